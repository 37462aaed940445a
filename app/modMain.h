#pragma once
// Start-up of the desktop program.

// Names the program, restores the default folder (or takes the working folder) and shows the
// main window, which centres itself and sets its colour key while it loads.
// A file given opens as the LOD 0 source, through the same checks as Browse; a folder or a batch
// manifest (.csv, .jsonl) lists its objects in the Objects window. Returns the window,
// which lives until EndProgram ends the process.
#include <QStringList>

namespace mwui {
class frmMeshwright;
} // namespace mwui

mwui::frmMeshwright *Main(const QStringList &files = {});
