#include "CliFlow.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meshwright-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));
    return cli::run(QCoreApplication::arguments(), stdout, stderr);
}
