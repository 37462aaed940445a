// Folders on Linux and other POSIX systems: making and listing them, and the folders many files
// are saved into.

#include "platform/FileIOPosix.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>

#include <filesystem>
#include <system_error>

namespace mw {

using namespace platform;

// Makes and lists folders, and backs Folder, which saves use to ask about names and to sync.
// Folder::open resolves the path and, as asked, reads all names into a snapshot, keeps the
// descriptor, or both. Later calls work on the descriptor while there is one and otherwise go by
// the resolved path; entry() answers from the snapshot when there is one. The functions that
// return an optional text give nullopt for success and the reason for a failure.
std::optional<QString> makeFolders(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(nativePath(folder).toStdString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    return std::nullopt;
}

// A folder that cannot be opened gives an empty list, just as an empty one does. The names come in
// the order the system yields them, unsorted.
QStringList folderEntries(const QString &folder)
{
    QStringList out;
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return out;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            out << pathFromNative(name);
    }
    ::closedir(dir);
    return out;
}

// When reading fails midway, the reason is returned and entries keeps what was read up to then.
std::optional<QString> listFolder(const QString &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return errorFromErrno(errno).description;
    const int fd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            // Saved first, because closedir may change errno.
            const int failed = errno;
            ::closedir(dir);
            if (failed != 0)
                return errorFromErrno(failed).description;
            return std::nullopt;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        FolderEntry out;
        out.name = pathFromNative(name);
        unsigned char type = entry->d_type;
        out.link = type == DT_LNK;
        // Only where the listing does not say what the entry is, or it is a link, is it asked.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st{};
            // This follows a link, so a link to a folder becomes a Folder with link set, while one
            // whose target is missing becomes Other.
            if (::fstatat(fd, entry->d_name, &st, 0) == 0)
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
            else
                type = DT_UNKNOWN;
            // The call above saw the target, so an entry of unknown type needs a second look at
            // the name itself to learn whether it is a link.
            if (!out.link) {
                struct stat own{};
                out.link = ::fstatat(fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
            }
        }
        out.kind = type == DT_REG ? FolderEntry::File : type == DT_DIR ? FolderEntry::Folder : FolderEntry::Other;
        entries.push_back(std::move(out));
    }
}

// --- Folders many files are saved into -------------------------------------------------------------

Folder::Folder() : d(new Private) {}

Folder::~Folder()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

namespace {

// Link can come out only when mode was read without following links. A folder counts as Other.
Folder::Kind kindOfEntry(mode_t mode)
{
    if (S_ISLNK(mode))
        return Folder::Kind::Link;
    return S_ISREG(mode) ? Folder::Kind::Regular : Folder::Kind::Other;
}

} // namespace

// Gives nullptr when the path cannot be resolved or, where a descriptor is needed, opened. A
// listing that fails is no such failure: the Folder is returned without a snapshot, and entry()
// asks for each name instead.
std::shared_ptr<Folder> Folder::open(const QString &path, bool list, bool keepOpen)
{
    const QByteArray native = nativePath(path);
    char *real = ::realpath(native.isEmpty() ? "." : native.constData(), nullptr);
    if (!real)
        return nullptr;
    const QByteArray resolved(real);
    ::free(real);
    std::shared_ptr<Folder> folder(new Folder);
    folder->d->path = pathFromNative(resolved);
    // Its names are looked up by path one by one.
    if (!list && !keepOpen)
        return folder;
    const int fd = openFolder(resolved);
    if (fd < 0)
        return nullptr;
    // Handed over before the next check, so that the destructor closes it if fstat fails.
    folder->d->fd = fd;
    if (::fstat(fd, &folder->d->st) != 0)
        return nullptr;
    if (list) {
        // closedir closes the descriptor that fdopendir took over, so the listing gets a duplicate
        // and fd stays usable for fstatat and for keepOpen.
        const int listing = ::dup(fd);
        DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir && listing >= 0)
            ::close(listing);
        if (dir) {
            folder->d->listed = true;
            for (;;) {
                // Clearing errno on each round also wipes what a failed fstatat left behind, so
                // after the loop it speaks for the last readdir alone.
                errno = 0;
                const struct dirent *e = ::readdir(dir);
                if (!e)
                    break;
                const QByteArray name(e->d_name);
                if (name == "." || name == "..")
                    continue;
                Entry entry;
                // The listing gives an inode number but no device, so the folder's own device is
                // taken.
                entry.device = quint64(folder->d->st.st_dev);
                entry.inode = quint64(e->d_ino);
                switch (e->d_type) {
                case DT_LNK:
                    entry.kind = Kind::Link;
                    // A link's own inode is not that of the file it leads to, so no numbers are
                    // kept for it; entry() sets none for links either.
                    entry.device = entry.inode = 0;
                    break;
                case DT_REG:
                    entry.kind = Kind::Regular;
                    break;
                case DT_UNKNOWN: {
                    // The file system does not say in its listing: asked by name.
                    struct stat st;
                    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    entry.kind = kindOfEntry(st.st_mode);
                    entry.device = quint64(st.st_dev);
                    entry.inode = quint64(st.st_ino);
                    if (entry.kind == Kind::Link)
                        entry.device = entry.inode = 0;
                    break;
                }
                default:
                    entry.kind = Kind::Other;
                    break;
                }
                folder->d->names.insert(name, entry);
            }
            // A listing cut short says nothing of the names it did not reach.
            if (errno != 0) {
                folder->d->listed = false;
                folder->d->names.clear();
            }
            ::closedir(dir);
        }
    }
    if (!keepOpen) {
        ::close(fd);
        // The number may soon belong to another file, so it must be forgotten here or the
        // destructor would close that one.
        folder->d->fd = -1;
    }
    return folder;
}

const QString &Folder::path() const { return d->path; }

std::optional<quint64> Folder::fileSystem() const
{
    if (d->fd < 0)
        return DurableFile::fileSystemOf(d->path);
    return quint64(d->st.st_dev);
}

bool Folder::isOpen() const { return d->fd >= 0; }

// With a snapshot, names created or removed since open() go unnoticed, and a name not in it gives
// a default Entry. Without one, the file system is asked on every call.
Folder::Entry Folder::entry(const QString &name) const
{
    // The snapshot is keyed by the raw bytes of the listing, and nativePath restores them exactly:
    // a byte 0xff that is not UTF-8 is held as U+DCFF in name and becomes 0xff again.
    const QByteArray native = nativePath(name);
    if (d->listed)
        return d->names.value(native);
    struct stat st;
    const int found = d->fd >= 0 ? ::fstatat(d->fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW)
                                 : ::lstat((nativePath(d->path) + '/' + native).constData(), &st);
    Entry entry;
    if (found != 0) {
        // Only a missing name is absent; anything else is left to the save, which says why.
        entry.kind = errno == ENOENT ? Kind::Absent : Kind::Other;
        return entry;
    }
    entry.kind = kindOfEntry(st.st_mode);
    if (entry.kind != Kind::Link) {
        entry.device = quint64(st.st_dev);
        entry.inode = quint64(st.st_ino);
    }
    return entry;
}

// Compares what the paths lead to, not their spelling, so a link to the folder matches too. Inode
// numbers are unique only within one file system, hence the device as well. With a descriptor, the
// folder as opened is compared, even if it was renamed since.
bool Folder::isNamedBy(const QString &path) const
{
    const QByteArray native = nativePath(path);
    struct stat st;
    if (::stat(native.isEmpty() ? "." : native.constData(), &st) != 0)
        return false;
    struct stat mine;
    if (d->fd < 0) // never opened: the folder its own path names now
        return ::stat(nativePath(d->path).constData(), &mine) == 0 && st.st_dev == mine.st_dev
               && st.st_ino == mine.st_ino;
    return st.st_dev == d->st.st_dev && st.st_ino == d->st.st_ino;
}

void Folder::sync() const
{
    if (d->fd < 0) {
        DurableFile::syncFolder(d->path);
        return;
    }
    // Some file systems cannot sync a folder; that is no failure.
    if (unlessInterrupted([&] { return ::fsync(d->fd); }) != 0 && errno != EINVAL && errno != EROFS)
        raiseErrno(errno);
}

// syncfs writes out the whole file system that holds the folder, not just its names. Unlike in
// sync(), no error is passed over.
void Folder::syncFileSystem() const
{
    if (d->fd < 0) {
        DurableFile::syncFileSystem(d->path);
        return;
    }
    if (unlessInterrupted([&] { return ::syncfs(d->fd); }) != 0)
        raiseErrno(errno);
}

} // namespace mw
