/*
 * Opens the key below HKEY_CURRENT_USER for reading and closes it again; any failure to open
 * counts as absent.
 */
#include "platform/UserRegistry.h"

#include <windows.h>

namespace mw {

bool userRegistryKeyExists(const QString &keyPath)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(keyPath.utf16()), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

} // namespace mw
