#include "CliFlow.h"
#include "Process.h"
#include "mw_version.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    mw::keepRunningOnFailedWrites();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meshwright-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MW_VERSION_TEXT));
    // The arguments as the file system spells names; one that would not come back to the same
    // bytes cannot name a file reliably.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString decoded = QFile::decodeName(raw);
        if (QFile::encodeName(decoded) != raw) {
            std::fprintf(stderr, "meshwright-cli: %s: this name is not valid in the system's encoding; "
                                 "rename the file or pass a name in that encoding\n",
                         raw.toPercentEncoding("/.-_ ").constData());
            return 2;
        }
        arguments << decoded;
    }
    return cli::run(arguments, stdout, stderr);
}
