// The shell's recent documents on Windows.

#include "platform/RecentDocuments.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace mw {

void addToRecentDocuments(const QString &path)
{
    // The shell makes a shortcut for the file through COM, which this thread may not have
    // started yet (the windows start it; a thread of our own would not).
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring wide = path.toStdWString();
    ::SHAddToRecentDocs(SHARD_PATHW, wide.c_str());
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

} // namespace mw
