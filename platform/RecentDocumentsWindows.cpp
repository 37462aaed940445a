// The shell's recent documents on Windows.

#include "platform/RecentDocuments.h"

#include <windows.h>
#include <shlobj.h>

namespace mw {

void addToRecentDocuments(const QString &path)
{
    const std::wstring wide = path.toStdWString();
    ::SHAddToRecentDocs(SHARD_PATHW, wide.c_str());
}

} // namespace mw
