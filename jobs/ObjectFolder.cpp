#include "jobs/ObjectFolder.h"

namespace slt {

QStringList defaultLOD1Patterns()
{
    return {QStringLiteral("NAME_low.slt"), QStringLiteral("NAME_lod1.slt"), QStringLiteral("NAME.lod1.slt"),
            QStringLiteral("NAME_1.slt")};
}

std::optional<QString> namePatternProblem(const QString &pattern)
{
    Q_UNUSED(pattern);
    return std::nullopt;
}

QString outputPathFor(const QString &lod0, const QString &outputFolder, const QString &pattern)
{
    Q_UNUSED(lod0);
    Q_UNUSED(outputFolder);
    Q_UNUSED(pattern);
    return QString();
}

std::vector<FoundObject> scanFolder(const QString &folder, const FolderScanOptions &options,
                                    const std::atomic<bool> *stop)
{
    Q_UNUSED(folder);
    Q_UNUSED(options);
    Q_UNUSED(stop);
    return {};
}

QString suggestedLOD1(const QString &lod0, const QStringList &patterns)
{
    Q_UNUSED(lod0);
    Q_UNUSED(patterns);
    return QString();
}

} // namespace slt
