#include "platform/Process.h"
#include "app/modMain.h"
#include "mw_version.h"

#include <QApplication>
#include <QIcon>


int main(int argc, char *argv[])
{
    // A file size limit must fail a save's write, not end the program halfway through it.
    mw::keepRunningOnFailedWrites();
    // Qt takes its own options (-platform and the like) out of the arguments; an SLT file named
    // after them is opened at start.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meshwright"));
    QApplication::setApplicationVersion(QStringLiteral(MW_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral("meshwright"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/meshwright/meshwright.png")));
    Main(QApplication::arguments().mid(1));
    return app.exec();
}
