// Paths on Linux and other POSIX systems: the bytes the file system spells a name with, and
// which file a path names.

#include "platform/FileIOPlatform.h"

#include <QFile>

#include <sys/stat.h>

namespace mw {

namespace {

bool continues(const QByteArray &b, qsizetype at, unsigned char low = 0x80, unsigned char high = 0xbf)
{
    return at < b.size() && uchar(b[at]) >= low && uchar(b[at]) <= high;
}

// The length of the well-formed UTF-8 sequence at i, 0 when there is none: no overlong forms,
// no surrogates, nothing above U+10FFFF, as Qt's decoder takes it.
qsizetype utf8Length(const QByteArray &b, qsizetype i)
{
    const uchar c = uchar(b[i]);
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf)
        return continues(b, i + 1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        const bool second = c == 0xe0 ? continues(b, i + 1, 0xa0) : c == 0xed ? continues(b, i + 1, 0x80, 0x9f)
                                                                               : continues(b, i + 1);
        return second && continues(b, i + 2) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        const bool second = c == 0xf0 ? continues(b, i + 1, 0x90) : c == 0xf4 ? continues(b, i + 1, 0x80, 0x8f)
                                                                               : continues(b, i + 1);
        return second && continues(b, i + 2) && continues(b, i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QByteArray nativePath(const QString &path)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !platform::isKeptByte(path, i))
            continue;
        if (from == 0 && i == path.size())
            return QFile::encodeName(path);
        out += QFile::encodeName(path.mid(from, i - from));
        if (i < path.size())
            out += char(path[i].unicode() - platform::KeptByteBase);
        from = i + 1;
    }
    return out;
}

QString pathFromNative(const QByteArray &bytes)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (const qsizetype n = utf8Length(bytes, i)) {
            i += n;
            continue;
        }
        out += QFile::decodeName(bytes.mid(from, i - from));
        out += QChar(char16_t(platform::KeptByteBase + uchar(bytes[i])));
        from = ++i;
    }
    if (from == 0)
        return QFile::decodeName(bytes);
    return out + QFile::decodeName(bytes.mid(from));
}

bool namesIgnoreCase() { return false; }

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), S_ISREG(st.st_mode), S_ISDIR(st.st_mode)};
}

} // namespace mw
