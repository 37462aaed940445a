#include "app/modMain.h"

#include "app/Shell.h"
#include "ui/frmMeshwright.h"

#include <QObject>
#include <QStringList>

mwui::frmMeshwright *Main(const QStringList &files)
{
    gAppName = QString::fromLatin1(ApplicationTitle);
    gDefaultDir.restore(gAppName);

    // The window lives until EndProgram ends the process.
    auto *window = new mwui::frmMeshwright(gDefaultDir);
    QObject::connect(window, &mwui::frmMeshwright::quitRequested, [] { EndProgram(); });
    window->show();
    // A file named at start opens as one picked with Browse; a folder or a manifest lists in
    // the Objects window.
    if (!files.isEmpty())
        window->openNamed(files.constFirst());
    return window;
}
