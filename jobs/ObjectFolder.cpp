#include "jobs/ObjectFolder.h"

#include "platform/FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace slt {

namespace {

const QString Name = QStringLiteral("NAME");

bool isSltName(const QString &name) { return name.endsWith(QLatin1String(".slt"), Qt::CaseInsensitive); }

// The LOD 0 source's base name: its file name without its last suffix (".slt").
QString baseName(const QString &lod0) { return QFileInfo(lod0).completeBaseName(); }

// The same for a name a listing gave, already known to end in ".slt": no QFileInfo per name.
QString listedBaseName(const QString &sltName) { return sltName.chopped(4); }

QString named(const QString &pattern, const QString &base)
{
    QString out = pattern;
    return out.replace(Name, base);
}

// The SLT files of one folder, found by name as the file system spells them, then ignoring case,
// since the files come from Windows.
class SltNames {
public:
    explicit SltNames(std::vector<QString> names) : m_names(std::move(names))
    {
        std::sort(m_names.begin(), m_names.end());
        m_exact.reserve(qsizetype(m_names.size()));
        m_folded.reserve(qsizetype(m_names.size()));
        for (int i = 0; i < int(m_names.size()); ++i) {
            m_exact.insert(m_names[size_t(i)], i);
            const QString folded = m_names[size_t(i)].toCaseFolded();
            if (!m_folded.contains(folded))
                m_folded.insert(folded, i);
        }
    }
    const std::vector<QString> &names() const { return m_names; }
    int find(const QString &name) const
    {
        if (const auto it = m_exact.constFind(name); it != m_exact.constEnd())
            return *it;
        return m_folded.value(name.toCaseFolded(), -1);
    }

private:
    std::vector<QString> m_names; // in path order
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
};

// The patterns that can be used, asked once for a folder rather than once a name.
QStringList usablePatterns(const QStringList &patterns)
{
    QStringList out;
    for (const QString &pattern : patterns)
        if (!namePatternProblem(pattern))
            out << pattern;
    return out;
}

// The LOD 1 source the usable patterns give for the file at index, among names; -1 none.
int lod1Index(const SltNames &names, int index, const QStringList &usable)
{
    const QString base = listedBaseName(names.names()[size_t(index)]);
    for (const QString &pattern : usable) {
        const int found = names.find(named(pattern, base));
        if (found >= 0 && found != index)
            return found;
    }
    return -1;
}

QString listingProblem(const QString &folder, const QString &reason)
{
    return QStringLiteral("%1 cannot be listed: %2").arg(mw::shownPath(QDir::toNativeSeparators(folder)), reason);
}

// The objects of one folder; its sub-folders go to folders.
void scanOne(const QString &folder, const FolderScanOptions &options, std::vector<FoundObject> &out,
             QStringList &folders, QStringList *problems)
{
    std::vector<mw::FolderEntry> entries;
    if (const std::optional<QString> failed = mw::listFolder(folder, entries)) {
        if (problems)
            *problems << listingProblem(folder, *failed);
        return;
    }
    std::vector<QString> slt;
    for (const mw::FolderEntry &e : entries) {
        if (e.kind == mw::FolderEntry::File && isSltName(e.name))
            slt.push_back(e.name);
        else if (e.kind == mw::FolderEntry::Folder && !e.link && options.subFolders)
            folders << QDir(folder).filePath(e.name);
    }
    const SltNames names(std::move(slt));
    const int n = int(names.names().size());
    // Every name the patterns make from a base is longer than the base's own file, so in order of
    // length a file's place is settled before any file that could be its LOD 1 or its output.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return names.names()[size_t(a)].size() < names.names()[size_t(b)].size();
    });
    enum Place { Unsettled, Row, Lod1, Output };
    std::vector<Place> place(size_t(n), Unsettled);
    std::vector<int> lod1(size_t(n), -1);
    const bool outputUsable = !namePatternProblem(options.outputPattern);
    const QStringList patterns = usablePatterns(options.lod1Patterns);
    for (const int i : order) {
        if (place[size_t(i)] != Unsettled)
            continue;
        place[size_t(i)] = Row;
        const int low = lod1Index(names, i, patterns);
        if (low >= 0 && place[size_t(low)] == Unsettled) {
            place[size_t(low)] = Lod1;
            lod1[size_t(i)] = low;
        }
        if (outputUsable && options.outputFolder.isEmpty()) {
            const int output = names.find(named(options.outputPattern, listedBaseName(names.names()[size_t(i)])));
            if (output >= 0 && place[size_t(output)] == Unsettled)
                place[size_t(output)] = Output;
        }
    }
    const QDir dir(folder);
    for (int i = 0; i < n; ++i)
        if (place[size_t(i)] == Row)
            out.push_back({dir.filePath(names.names()[size_t(i)]),
                           lod1[size_t(i)] >= 0 ? dir.filePath(names.names()[size_t(lod1[size_t(i)])]) : QString()});
}

} // namespace

QStringList defaultLOD1Patterns()
{
    return {QStringLiteral("NAME_low.slt"), QStringLiteral("NAME_lod1.slt"), QStringLiteral("NAME.lod1.slt"),
            QStringLiteral("NAME_1.slt")};
}

std::optional<QString> namePatternProblem(const QString &pattern)
{
    if (!pattern.contains(Name))
        return QStringLiteral("\"%1\" has no NAME, which stands for the LOD 0 source's name").arg(pattern);
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        if (pattern.contains(c))
            return QStringLiteral("\"%1\" has a folder part; a pattern names a file, the folder is given apart")
                .arg(pattern);
    if (!isSltName(pattern))
        return QStringLiteral("\"%1\" does not end in \".slt\"").arg(pattern);
    if (pattern.compare(QLatin1String("NAME.slt"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"%1\" names the LOD 0 source itself").arg(pattern);
    return std::nullopt;
}

QString outputPathFor(const QString &lod0, const QString &outputFolder, const QString &pattern)
{
    if (lod0.isEmpty())
        return QString();
    const QString beside = QFileInfo(lod0).path();
    // A relative folder is taken from the source's: "out" is a folder beside each source.
    const QString folder = outputFolder.isEmpty()                ? beside
                           : QDir::isAbsolutePath(outputFolder) ? outputFolder
                                                                : QDir(beside).filePath(outputFolder);
    return QDir::cleanPath(QDir(folder).filePath(named(pattern, baseName(lod0))));
}

std::vector<FoundObject> scanFolder(const QString &folder, const FolderScanOptions &options,
                                    const std::atomic<bool> *stop, QStringList *problems)
{
    std::vector<FoundObject> out;
    QStringList pending{QDir::cleanPath(QFileInfo(folder).absoluteFilePath())};
    while (!pending.isEmpty()) {
        if (stop && stop->load())
            break;
        QStringList folders;
        scanOne(pending.takeFirst(), options, out, folders, problems);
        pending = folders + pending;
    }
    // Outputs that go elsewhere are left out once every folder is listed: a folder of outputs
    // among the sub-folders holds no objects of its own.
    if (!options.outputFolder.isEmpty() && !namePatternProblem(options.outputPattern)) {
        const auto key = [](const QString &path) { return mw::namesIgnoreCase() ? path.toCaseFolded() : path; };
        QSet<QString> outputs;
        for (const FoundObject &o : out)
            outputs.insert(key(outputPathFor(o.lod0, options.outputFolder, options.outputPattern)));
        out.erase(std::remove_if(out.begin(), out.end(), [&](const FoundObject &o) { return outputs.contains(key(o.lod0)); }),
                  out.end());
    }
    // One folder's rows come in path order already; only sub-folders can leave them out of it.
    const auto byPath = [](const FoundObject &a, const FoundObject &b) { return a.lod0 < b.lod0; };
    if (!std::is_sorted(out.begin(), out.end(), byPath))
        std::sort(out.begin(), out.end(), byPath);
    return out;
}

QString suggestedLOD1(const QString &lod0, const QStringList &patterns)
{
    const QFileInfo info(lod0);
    std::vector<mw::FolderEntry> entries;
    if (mw::listFolder(info.path(), entries))
        return QString();
    std::vector<QString> slt;
    for (const mw::FolderEntry &e : entries)
        if (e.kind == mw::FolderEntry::File && isSltName(e.name))
            slt.push_back(e.name);
    const SltNames names(std::move(slt));
    const int self = names.find(info.fileName());
    if (self < 0)
        return QString();
    const int low = lod1Index(names, self, usablePatterns(patterns));
    return low >= 0 ? QDir(info.path()).filePath(names.names()[size_t(low)]) : QString();
}

} // namespace slt
