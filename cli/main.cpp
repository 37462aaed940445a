#include "cli/CliFlow.h"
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
    QByteArray invalid;
    const QStringList arguments = mw::programArguments(argc, argv, invalid);
    if (!invalid.isEmpty()) {
        std::fprintf(stderr, "meshwright-cli: %s: this name is not valid in the system's encoding; "
                             "rename the file or pass a name in that encoding\n",
                     invalid.constData());
        return 2;
    }
    return cli::run(arguments, stdout, stderr);
}
