#include "texture/TextureLookups.h"

#include "platform/FileIO.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <mutex>
#include <optional>

namespace slt {

namespace {

// A folder changed within its clock's tick (two seconds on FAT) may change again unseen: it is
// looked at again each time until it is older than this.
constexpr qint64 SettledMs = 3000;

// One folder as it was at one modification time.
struct Folder {
    qint64 modified = 0;
    std::mutex mutex; // held while it is listed, so that rows asking at once wait for one listing
    std::optional<QStringList> entries;
    QHash<QByteArray, TextureLookup> found; // by the name looked for
};

} // namespace

struct TextureLookups::State {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<Folder>> folders;

    std::shared_ptr<Folder> folder(const QString &path, qint64 modified)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::shared_ptr<Folder> &f = folders[path];
        if (!f || f->modified != modified) {
            f = std::make_shared<Folder>();
            f->modified = modified;
        }
        return f;
    }
};

TextureLookups::TextureLookups() : m_state(std::make_unique<State>()) {}

TextureLookups::~TextureLookups() = default;

TextureLookup TextureLookups::find(QByteArrayView textureMap, const QString &lod0SourcePath)
{
    const QString path = QFileInfo(QDir::fromNativeSeparators(lod0SourcePath)).absolutePath();
    const qint64 modified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    if (modified == 0 || QDateTime::currentMSecsSinceEpoch() - modified <= SettledMs)
        return findTexture(textureMap, lod0SourcePath);
    const std::shared_ptr<Folder> folder = m_state->folder(path, modified);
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
    folder->found.insert(name, lookup);
    return lookup;
}

} // namespace slt
