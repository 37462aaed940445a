#pragma once
// The current user's part of the Windows registry, where the settings are kept there; other
// systems keep them in files.

#include <QString>
#include <QtGlobal>

namespace mw {

#ifdef Q_OS_WIN
// Whether the key below HKEY_CURRENT_USER is there, looked at read-only so that nothing is made.
bool userRegistryKeyExists(const QString &keyPath);
#endif

} // namespace mw
