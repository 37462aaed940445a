// Paths on Windows: the bytes a name is kept in, and which file a path names.

#include "platform/FileIOWindows.h"

namespace mw {

using namespace platform;

// Names are UTF-16 on Windows; their bytes are UTF-8, not the ANSI code page, which would lose
// the characters it does not have.
QByteArray nativePath(const QString &path) { return path.toUtf8(); }

QString pathFromNative(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

bool namesIgnoreCase() { return true; }

std::optional<FileIdentity> identityOf(const QString &path)
{
    const std::optional<Identity> id = identityOfPath(systemPath(path));
    if (!id)
        return std::nullopt;
    return FileIdentity{id->volume, id->index, !id->folder, id->folder};
}

} // namespace mw
