/*
 * Reads and writes the window's settings as strings under one key for the current user. load and
 * store must agree on the names and forms of the values: numbered patterns with a count, "1" or
 * "0" for the sub-folders, and one comma-separated list for the widths. A number that load cannot
 * read ends only its own list, and the other settings are still read.
 */
#include "desktop/ObjectsSettings.h"

namespace mw {

namespace {

// One value a pattern, "LOD1Pattern1" up, their count in "LOD1Patterns": a pattern may hold any
// character a file name can, so no separator is safe.
const QString PatternCount = QStringLiteral("LOD1Patterns");
QString patternValue(int i) { return QStringLiteral("LOD1Pattern%1").arg(i + 1); }

} // namespace

QString ObjectsSettings::keyPath(const QString &applicationName)
{
    return settingsKeyPath(applicationName) + QStringLiteral("\\Objects");
}

ObjectsSettings ObjectsSettings::load(const QString &applicationName)
{
    const QString key = keyPath(applicationName);
    const auto get = [&key](const QString &name) { return GetRegStr(key, name, HKEY_CURRENT_USER_ROOT); };
    ObjectsSettings s;
    bool ok = false;
    const int count = get(PatternCount).toInt(&ok);
    // A count that is no number leaves ok false and skips the loop. The limit of 64 bounds the
    // reads when the stored count is huge.
    for (int i = 0; ok && i < count && i < 64; ++i) {
        const QString pattern = get(patternValue(i));
        if (!pattern.isEmpty())
            s.lod1Patterns << pattern;
    }
    s.subFolders = get(QStringLiteral("SubFolders")) == QLatin1String("1");
    s.lastFolder = get(QStringLiteral("LastFolder"));
    for (const QString &width : get(QStringLiteral("ColumnWidths")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int w = width.toInt(&ok);
        // Widths go by position, so reading stops at the first bad one: "120,80,x,60" gives 120
        // and 80, and the 60 does not slip into the third column.
        if (!ok || w < 0)
            break;
        s.columnWidths << w;
    }
    s.outputFolder = get(QStringLiteral("OutputFolder"));
    s.outputPattern = get(QStringLiteral("OutputPattern"));
    return s;
}

void ObjectsSettings::store(const QString &applicationName) const
{
    const QString key = keyPath(applicationName);
    const auto set = [&key](const QString &name, const QString &value) {
        SaveRegStr(name, value, key, HKEY_CURRENT_USER_ROOT);
    };
    if (!lod1Patterns.isEmpty()) {
        set(PatternCount, QString::number(lod1Patterns.size()));
        // A shorter list leaves old values behind, but load stops at the count: 2 patterns stored
        // after 5 leave LOD1Pattern3 to LOD1Pattern5 unread.
        for (int i = 0; i < lod1Patterns.size(); ++i)
            set(patternValue(i), lod1Patterns.at(i));
    }
    set(QStringLiteral("SubFolders"), subFolders ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("LastFolder"), lastFolder);
    QStringList widths;
    for (int w : columnWidths)
        widths << QString::number(w);
    set(QStringLiteral("ColumnWidths"), widths.join(QLatin1Char(',')));
    set(QStringLiteral("OutputFolder"), outputFolder);
    set(QStringLiteral("OutputPattern"), outputPattern);
}

} // namespace mw
