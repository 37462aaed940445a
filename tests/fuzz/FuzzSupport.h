#pragma once
// Shared by the fuzz targets: a scratch folder in memory for the files a target hands to the
// code, the line split the properties are checked against, and the way a broken property ends
// the run (an abort, which libFuzzer reports and saves the input for).

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Prints what broke, with the bytes involved escaped, and aborts.
[[noreturn]] inline void fail(const char *property, QByteArrayView detail = {})
{
    std::fprintf(stderr, "\nproperty broken: %s\n", property);
    if (!detail.isEmpty()) {
        std::fputs("  bytes: \"", stderr);
        for (char c : detail) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\')
                std::fputc(c, stderr);
            else
                std::fprintf(stderr, "\\x%02x", u);
        }
        std::fputs("\"\n", stderr);
    }
    std::abort();
}

// One folder per process on a tmpfs, so rewriting a file per input costs no disk: the folder in
// $MW_FUZZ_SCRATCH when set, else a new one in /dev/shm, $TMPDIR or /tmp. Removed at exit.
inline const QString &scratchFolder()
{
    static const QString folder = [] {
        QByteArray parent = qgetenv("MW_FUZZ_SCRATCH");
        if (parent.isEmpty())
            parent = access("/dev/shm", W_OK) == 0 ? QByteArray("/dev/shm") : qgetenv("TMPDIR");
        if (parent.isEmpty())
            parent = "/tmp";
        QByteArray name = parent + "/mw-fuzz-XXXXXX";
        if (!mkdtemp(name.data())) {
            std::perror("mw-fuzz: cannot make a scratch folder");
            std::exit(2);
        }
        std::atexit([] { QDir(scratchFolder()).removeRecursively(); });
        return QString::fromLocal8Bit(name);
    }();
    return folder;
}

inline void writeFile(const QString &path, QByteArrayView content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content.data(), content.size()) != content.size()) {
        std::fprintf(stderr, "mw-fuzz: cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// The lines of a text as the program means them: split at CR LF, lone CR and lone LF; a line
// end at the very end adds no empty line. Written here on its own, not taken from the code
// under test.
inline QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(text.sliced(start, i - start).toByteArray());
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

// Whether text holds needle, ASCII letters in either case.
inline bool containsFolded(QByteArrayView text, QByteArrayView needle)
{
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i + needle.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < needle.size() && fold(text[i + k]) == fold(needle[k]))
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

} // namespace fuzz
