#include "cli/CliFlow.h"
#include "cli/Printing.h"
#include "platform/Process.h"
#include "mw_version.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A long batch holds the program's files as the window does: the Windows setup asks to close it.
    mw::markRunning();
    mw::keepRunningOnFailedWrites();
    mw::useBinaryStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meshwright-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MW_VERSION_TEXT));
    const int status = cli::run(mw::programArguments(argc, argv), stdout, stderr);
    // A file system may report a failed write only when the file is closed.
    return cli::endOutput(stdout, stderr, status, true);
}
