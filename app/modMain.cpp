#include "modMain.h"

#include "Shell.h"
#include "frmMeshwright.h"

#include <QObject>

void Main()
{
    gAppName = QString::fromLatin1(ApplicationTitle);
    gDefaultDir.restore(gAppName);

    // The window lives until EndProgram ends the process.
    auto *window = new mwui::frmMeshwright(gDefaultDir);
    QObject::connect(window, &mwui::frmMeshwright::quitRequested, [] { EndProgram(); });
    window->show();
}
