#include "modMain.h"
#include "mw_version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The program reads no arguments of its own; Qt's platform options still apply.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meshwright"));
    QApplication::setApplicationVersion(QStringLiteral(MW_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral("meshwright"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/meshwright/meshwright.png")));
    Main();
    return app.exec();
}
