// Writes what the build makes from the command descriptions, for installing beside the program:
//   meshwright-cli-documents man|bash|zsh FILE
// The file is replaced only once it is written whole.
#include "cli/Documents.h"

#include <QSaveFile>

#include <cstdio>
#include <cstring>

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
    if (!kind) {
        std::fprintf(stderr, "usage: meshwright-cli-documents man|bash|zsh FILE\n");
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    const QByteArray text = kind->make().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        std::fprintf(stderr, "meshwright-cli-documents: %s: %s\n", argv[2],
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
