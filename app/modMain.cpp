#include "modMain.h"

#include "Shell.h"
#include "SettingsStore.h"
#include "frmMeshwright.h"

#include <QDir>

void Main()
{
    gAppName = QString::fromLatin1(ApplicationTitle);
    const QString stored = mw::GetRegStr(QStringLiteral("Software\\") + gAppName,
                                         QStringLiteral("DefaultDir"), mw::HKEY_CURRENT_USER_ROOT);
    // A stored folder is taken as it is, even one that no longer exists.
    gDefaultDir = stored.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : stored;

    // The window lives until EndProgram ends the process.
    auto *window = new mwui::frmMeshwright;
    window->show();
}
