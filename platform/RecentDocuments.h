#pragma once
// The desktop's own list of recently used documents: on Windows the shell's, which the taskbar's
// jump list shows for a registered file type; elsewhere there is none to tell.

#include <QString>

namespace mw {

// Adds a file, by its absolute path, to the desktop's recent documents. Failures go unnoticed.
void addToRecentDocuments(const QString &path);

} // namespace mw
