// Writes what the build makes from the command descriptions, for installing beside the program:
//   meshwright-cli-documents man|bash|zsh FILE
//   meshwright-cli-documents help-page PAGE FILE   (PAGE: the help page with its marker)
//   meshwright-cli-documents lists SOURCE_DIR      (the README's and the help page's generated
//                                                   lists, written anew in place)
// A file is replaced only once it is written whole.
#include "cli/Documents.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

int fail(const char *file, const QString &reason)
{
    std::fprintf(stderr, "meshwright-cli-documents: %s: %s\n", file, reason.toLocal8Bit().constData());
    return 1;
}

int write(const QString &path, const QString &text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QFile::encodeName(path).constData(), file.errorString());
    return 0;
}

// Every source document with its lists made anew; a document already current stays untouched.
int writeLists(const QString &sourceDir)
{
    for (const cli::SourceDocument &d : cli::sourceDocuments()) {
        const QString path = sourceDir + QLatin1Char('/') + QLatin1String(d.path);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return fail(d.path, in.errorString());
        const QString text = QString::fromUtf8(in.readAll());
        in.close();
        const cli::WithLists made = cli::withGeneratedLists(text, d.lists);
        if (!made.problem.isEmpty())
            return fail(d.path, made.problem);
        if (made.text == text)
            continue;
        if (const int status = write(path, made.text))
            return status;
        std::printf("%s: its lists written anew\n", d.path);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    struct Kind {
        const char *name;
        QString (*make)();
    };
    const Kind kinds[] = {{"man", &cli::manPage}, {"bash", &cli::bashCompletion}, {"zsh", &cli::zshCompletion}};
    const Kind *kind = nullptr;
    for (const Kind &k : kinds)
        if (argc == 3 && std::strcmp(argv[1], k.name) == 0)
            kind = &k;
    const bool page = argc == 4 && std::strcmp(argv[1], "help-page") == 0;
    if (argc == 3 && std::strcmp(argv[1], "lists") == 0)
        return writeLists(QString::fromLocal8Bit(argv[2]));
    if (!kind && !page) {
        std::fprintf(stderr, "usage: meshwright-cli-documents man|bash|zsh FILE\n"
                             "       meshwright-cli-documents help-page PAGE FILE\n"
                             "       meshwright-cli-documents lists SOURCE_DIR\n");
        return 2;
    }
    QString text;
    if (page) {
        QFile in(QString::fromLocal8Bit(argv[2]));
        if (!in.open(QIODevice::ReadOnly))
            return fail(argv[2], in.errorString());
        const std::optional<QString> made = cli::helpPage(QString::fromUtf8(in.readAll()));
        if (!made)
            return fail(argv[2], QStringLiteral("the page needs exactly one marker for the command line's section"));
        text = *made;
    } else {
        text = kind->make();
    }
    return write(QString::fromLocal8Bit(argv[argc - 1]), text);
}
