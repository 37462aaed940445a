// Writes what the build makes from the command descriptions, for installing beside the program:
//   meshwright-cli-documents man|bash|zsh FILE
//   meshwright-cli-documents help-page PAGE FILE   (PAGE: the help page with its marker)
// The file is replaced only once it is written whole.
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
    if (!kind && !page) {
        std::fprintf(stderr, "usage: meshwright-cli-documents man|bash|zsh FILE\n"
                             "       meshwright-cli-documents help-page PAGE FILE\n");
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
    const char *out = argv[argc - 1];
    QSaveFile file(QString::fromLocal8Bit(out));
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(out, file.errorString());
    return 0;
}
