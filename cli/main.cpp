#include "CliFlow.h"
#include "mw_version.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meshwright-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MW_VERSION_TEXT));
    return cli::run(QCoreApplication::arguments(), stdout, stderr);
}
