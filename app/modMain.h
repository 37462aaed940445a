#pragma once
// Start-up of the desktop program.

// Names the program, restores the default folder (or takes the working folder) and shows the
// main window, which centres itself and sets its colour key while it loads.
// A file given opens as the LOD 0 source, through the same checks as Browse.
#include <QStringList>
void Main(const QStringList &files = {});
