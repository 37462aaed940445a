#include "texture/TextureLookups.h"

#include "platform/FileIO.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace slt {

namespace {

// A folder changed within its clock's tick (two seconds on FAT) may change again unseen: it is
// looked at again each time until it is older than this.
constexpr qint64 SettledMs = 3000;

constexpr qint64 Forever = std::numeric_limits<qint64>::max();

qint64 modifiedOf(const QString &folder) { return QFileInfo(folder).lastModified().toMSecsSinceEpoch(); }

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// One folder as it was at one modification time, and the run's own changes since.
struct Folder {
    // Under the lookups' mutex: the time what is kept is true at (-1 once it is not), until when
    // it is kept at most, and the names the run's own changes put in place since it was taken in.
    qint64 modified = 0;
    // Forever for a folder settled when looked at. Otherwise a change made unseen in the same
    // clock tick as the time kept is missed no longer than SettledMs.
    qint64 until = Forever;
    std::vector<QString> added;

    // Held while it is listed, so that rows asking at once wait for one listing, and for these.
    std::mutex mutex;
    std::optional<QStringList> entries;
    quint64 generation = 0; // how many times files of the run's own were taken in
    QHash<QByteArray, TextureLookup> found; // by the name looked for
    // The names looked for, by each spelling of theirs folded to one case, to forget those a file
    // of the run's own may be found as.
    QHash<QString, QList<QByteArray>> spelt;

    bool keptAt(qint64 time, qint64 at) const { return modified == time && at <= until; }

    void keep(const QByteArray &name, const TextureLookup &lookup)
    {
        found.insert(name, lookup);
        for (const QString &spelling : nameSpellings(lookup.fileName.toLatin1()))
            spelt[spelling.toCaseFolded()].append(name);
    }

    // Takes in a file the run put in place at name; false when it cannot be known exactly.
    bool takeIn(const QString &path, const QString &name)
    {
        // Spelt otherwise on disk than here (a byte not read back the same, a case the folder
        // kept where names ignore case): not known exactly.
        if (mw::pathFromNative(mw::nativePath(name)) != name)
            return false;
        if (entries) {
            const bool present = mw::identityOf(QDir(path).filePath(name)).has_value();
            const auto at = std::lower_bound(entries->begin(), entries->end(), name);
            const bool listed = at != entries->end() && *at == name;
            if (present && !listed && mw::namesIgnoreCase()
                && std::any_of(entries->cbegin(), entries->cend(),
                               [&](const QString &e) { return e.compare(name, Qt::CaseInsensitive) == 0; }))
                return false;
            if (present && !listed)
                entries->insert(at, name);
            else if (!present && listed)
                entries->erase(at);
        }
        // What was found for the names it compares with, as findNamed compares them, is forgotten.
        for (const QString &spelling : {name, mw::shownPath(name)})
            for (const QByteArray &looked : spelt.take(spelling.toCaseFolded()))
                found.remove(looked);
        return true;
    }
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

    // The run's own files put in place since folder was last looked in; false when one of them
    // cannot be taken in, and folder is no longer kept.
    bool takeIn(const QString &path, Folder &folder)
    {
        std::vector<QString> added;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            added.swap(folder.added);
        }
        if (!added.empty())
            ++folder.generation;
        for (const QString &name : added)
            if (!folder.takeIn(path, name)) {
                const std::lock_guard<std::mutex> lock(mutex);
                folder.modified = -1;
                return false;
            }
        return true;
    }
};

TextureLookups::TextureLookups() : m_state(std::make_unique<State>()) {}

TextureLookups::~TextureLookups() = default;

TextureLookup TextureLookups::find(QByteArrayView textureMap, const QString &lod0SourcePath)
{
    const QString path = QFileInfo(QDir::fromNativeSeparators(lod0SourcePath)).absolutePath();
    qint64 modified = modifiedOf(path);
    std::shared_ptr<Folder> folder = modified == 0 ? nullptr : m_state->folder(path, modified);
    if (!folder && modified != 0) {
        // Looked at while a change of the run's own was under way, its time is not yet known as
        // the run's: looked at again once the change is done.
        const std::lock_guard<std::mutex> changing(m_state->changing);
        modified = modifiedOf(path);
        folder = modified == 0 ? nullptr : m_state->folder(path, modified);
    }
    if (!folder)
        return findTexture(textureMap, lod0SourcePath);
    const QByteArray name = textureMap.toByteArray();
    quint64 generation = 0;
    {
        const std::lock_guard<std::mutex> lock(folder->mutex);
        if (!m_state->takeIn(path, *folder))
            return findTexture(textureMap, lod0SourcePath);
        if (const auto it = folder->found.constFind(name); it != folder->found.constEnd())
            return *it;
        generation = folder->generation;
    }
    // Looked up outside the lock, rows side by side scanning the listing at once.
    const TextureLookup lookup = findTexture(textureMap, lod0SourcePath, QString(), [&](const QString &listed) {
        if (QDir::cleanPath(listed) != path)
            return sortedFolderEntries(listed);
        const std::lock_guard<std::mutex> lock(folder->mutex);
        if (!folder->entries)
            folder->entries = sortedFolderEntries(listed);
        return *folder->entries;
    });
    const std::lock_guard<std::mutex> lock(folder->mutex);
    // Kept unless a file of the run's own was taken in meanwhile, which it may not know of.
    if (folder->generation == generation)
        folder->keep(name, lookup);
    return lookup;
}

// The folder's time is looked at right before and right after the change. What is kept stays
// only where the time before is still the one it was kept at: nothing else changed the folder
// since, unless in the very tick of that time. The time after is then taken as this change's;
// something else done in the same tick, or while the change ran, cannot be told apart by the time,
// so what is kept through a change is kept for a tick's length (SettledMs) from it at most, and
// listed again after that. Any other time, and a change that fails, drops what is kept. The new
// name is taken in by the next lookup in the folder, which looks whether it is there.
void TextureLookups::ownChange(const QString &filePath, const std::function<void()> &change)
{
    const QFileInfo file(QDir::fromNativeSeparators(filePath));
    const QString path = file.absolutePath();
    const std::lock_guard<std::mutex> changing(m_state->changing);
    const qint64 before = modifiedOf(path);
    std::optional<qint64> after;
    std::exception_ptr failure;
    try {
        change();
        after = modifiedOf(path);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    State::Kept &k = m_state->folders[path];
    k.own = after.value_or(0);
    if (k.folder && after && *after != 0 && k.folder->modified == before) {
        k.folder->added.push_back(file.fileName());
        k.folder->modified = *after;
        k.folder->until = std::min(k.folder->until, now() + SettledMs);
    } else if (k.folder) {
        k.folder->modified = -1;
        k.folder.reset();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace slt
