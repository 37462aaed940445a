#include "texture/TextureLookups.h"

#include "platform/FileIO.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>

namespace slt {

namespace {

// A folder changed within its clock's tick (two seconds on FAT) may change again unseen: it is
// looked at again each time until it is older than this.
constexpr qint64 SettledMs = 3000;

constexpr qint64 Forever = std::numeric_limits<qint64>::max();

qint64 modifiedOf(const QString &folder) { return QFileInfo(folder).lastModified().toMSecsSinceEpoch(); }

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// One folder as it was at one modification time.
struct Folder {
    std::atomic<qint64> modified{0}; // the time what is kept is true at; -1 once it is not
    // Kept until then at most: forever for a folder settled when looked at; otherwise a change made
    // in the same clock tick as the time kept, unseen, is missed no longer than SettledMs.
    std::atomic<qint64> until{Forever};
    std::mutex mutex; // held while it is listed, so that rows asking at once wait for one listing
    std::optional<QStringList> entries;
    QHash<QByteArray, TextureLookup> found; // by the name looked for
    // The names looked for, by each spelling of theirs folded to one case, to forget those an
    // entry made by the run may be found as.
    QHash<QString, QList<QByteArray>> spelt;

    void keep(const QByteArray &name, const TextureLookup &lookup)
    {
        found.insert(name, lookup);
        for (const QString &spelling : nameSpellings(lookup.fileName.toLatin1()))
            spelt[spelling.toCaseFolded()].append(name);
    }

    // Forgets what was found for names that entry compares with, as findNamed compares them.
    void forgetFound(const QString &entry)
    {
        for (const QString &spelling : {entry, mw::shownPath(entry)})
            for (const QByteArray &name : spelt.take(spelling.toCaseFolded()))
                found.remove(name);
    }

    bool keptAt(qint64 time, qint64 at) const { return modified == time && at <= until; }
};

} // namespace

struct TextureLookups::State {
    struct Kept {
        std::shared_ptr<Folder> folder;
        qint64 own = 0; // the folder's time right after the run's own last change to it
    };
    std::mutex mutex;
    std::mutex changing; // the run's own changes, one at a time
    QHash<QString, Kept> folders;

    // What may be kept of the folder at this time; nullptr when nothing may.
    std::shared_ptr<Folder> folder(const QString &path, qint64 modified)
    {
        const qint64 at = now();
        const std::lock_guard<std::mutex> lock(mutex);
        Kept &k = folders[path];
        if (k.folder && k.folder->keptAt(modified, at))
            return k.folder;
        // Changed just now by someone else, it may change again unseen within the tick: looked at
        // each time. Changed just now by the run itself, a listing taken now is kept, but only
        // for the tick's length, for a change someone else made in the same tick as ours.
        const bool settled = at - modified > SettledMs;
        if (!settled && modified != k.own)
            return nullptr;
        k.folder = std::make_shared<Folder>();
        k.folder->modified = modified;
        k.folder->until = settled ? Forever : at + SettledMs;
        return k.folder;
    }
};

TextureLookups::TextureLookups() : m_state(std::make_unique<State>()) {}

TextureLookups::~TextureLookups() = default;

TextureLookup TextureLookups::find(QByteArrayView textureMap, const QString &lod0SourcePath)
{
    const QString path = QFileInfo(QDir::fromNativeSeparators(lod0SourcePath)).absolutePath();
    const qint64 modified = modifiedOf(path);
    const std::shared_ptr<Folder> folder = modified == 0 ? nullptr : m_state->folder(path, modified);
    if (!folder)
        return findTexture(textureMap, lod0SourcePath);
    const QByteArray name = textureMap.toByteArray();
    const std::lock_guard<std::mutex> lock(folder->mutex);
    if (const auto it = folder->found.constFind(name); it != folder->found.constEnd())
        return *it;
    const TextureLookup lookup = findTexture(textureMap, lod0SourcePath, QString(), [&](const QString &listed) {
        if (QDir::cleanPath(listed) != path)
            return sortedFolderEntries(listed);
        if (!folder->entries)
            folder->entries = sortedFolderEntries(listed);
        return *folder->entries;
    });
    folder->keep(name, lookup);
    return lookup;
}

// The folder's time is looked at right before and right after the change. What is kept stays
// only where the time before is still the one it was kept at: nothing else changed the folder
// since, unless in the very tick of that time. The time after is then taken as this change's;
// something else done in the same tick, or while the change ran, cannot be told apart by the time,
// so what is kept through a change is kept for a tick's length (SettledMs) from it at most, and
// listed again after that. Any other time, and a change that fails, drops what is kept.
void TextureLookups::ownChange(const QString &filePath, const std::function<void()> &change)
{
    const QFileInfo file(QDir::fromNativeSeparators(filePath));
    const QString path = file.absolutePath();
    const QString name = file.fileName();
    const std::lock_guard<std::mutex> changing(m_state->changing);
    const qint64 before = modifiedOf(path);
    const auto forget = [&] {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        State::Kept &k = m_state->folders[path];
        if (k.folder)
            k.folder->modified = -1;
        k.folder.reset();
        k.own = 0;
    };
    try {
        change();
    } catch (...) {
        forget();
        throw;
    }
    const qint64 after = modifiedOf(path);
    std::shared_ptr<Folder> folder;
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        State::Kept &k = m_state->folders[path];
        k.own = after;
        folder = k.folder;
    }
    if (!folder)
        return;
    const std::lock_guard<std::mutex> lock(folder->mutex);
    if (after == 0 || before != folder->modified) {
        folder->modified = -1;
        return;
    }
    if (folder->entries) {
        QStringList &entries = *folder->entries;
        const bool present = mw::identityOf(QDir(path).filePath(name)).has_value();
        const auto at = std::lower_bound(entries.begin(), entries.end(), name);
        const bool listed = at != entries.end() && *at == name;
        // Spelt otherwise on disk than here (a case the folder kept where names ignore case, a
        // byte not read back the same): not known exactly, listed again.
        const bool otherSpelling = present && !listed && mw::namesIgnoreCase()
            && std::any_of(entries.cbegin(), entries.cend(),
                           [&](const QString &e) { return e.compare(name, Qt::CaseInsensitive) == 0; });
        if (otherSpelling || mw::pathFromNative(mw::nativePath(name)) != name) {
            folder->modified = -1;
            return;
        }
        if (present && !listed)
            entries.insert(at, name);
        else if (!present && listed)
            entries.erase(at);
    }
    folder->forgetFound(name);
    folder->until = std::min<qint64>(folder->until, now() + SettledMs);
    folder->modified = after;
}

} // namespace slt
