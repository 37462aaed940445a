// The durable write on Linux and other POSIX systems: a file that replaces its target only once
// it is complete and on disk.

#include "platform/FileIOPosix.h"

#include <QFile>

#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <atomic>
#include <optional>
#include <vector>

namespace mw {

using namespace platform;

namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

// The file a path names, through any symbolic links, so a save through a link replaces the
// file it points at and keeps the link. Only "no such file" ends the path where it is (a new
// file there); any other failure raises, as taking the link itself for the file would replace
// the link with a regular file.
QByteArray resolvedTarget(const QByteArray &path)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (unlessInterrupted([&] { return ::lstat(current.constData(), &st); }) != 0) {
            if (errno == ENOENT)
                return current;
            raiseErrno(errno);
        }
        if (!S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n < 0) {
            // Removed or replaced by a file since: looked at again.
            if (errno == ENOENT || errno == EINVAL)
                continue;
            raiseErrno(errno);
        }
        if (n == 0) // an empty link names nothing
            raiseErrno(ENOENT);
        if (n == ssize_t(link.size()))
            raiseErrno(ENAMETOOLONG);
        link.truncate(n);
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
    raiseErrno(ELOOP);
}

bool writeAll(int fd, const char *data, qsizetype size, int &errnum)
{
    while (size > 0) {
        // In pieces of 1 MiB: one huge write is markedly slower than the same bytes in pieces.
        const ssize_t n = ::write(fd, data, size_t(qMin<qsizetype>(size, qsizetype(1) << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            errnum = errno;
            return false;
        }
        if (n == 0) {
            errnum = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

struct KnownTarget::Data {
    QByteArray path;
    std::shared_ptr<Folder> folder;
    QByteArray name;
    Folder::Kind kind;
    Data *outer = nullptr;
};

namespace {
thread_local KnownTarget::Data *knownTargets = nullptr;
}

KnownTarget::KnownTarget(const QString &path, std::shared_ptr<Folder> folder, const QString &name, Folder::Kind kind)
    : d(new Data{nativePath(path), std::move(folder), nativePath(name), kind, knownTargets})
{
    knownTargets = d.get();
}

KnownTarget::~KnownTarget() { knownTargets = d->outer; }

// --- Saving ---------------------------------------------------------------------------------------

struct DurableFile::Private {
    QByteArray target;
    QByteArray temp; // the named temporary; empty while the file has no name
    int fd = -1;
    bool ownsFd = true;
    bool unnamed = false;
    bool replacing = false;
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned gid = 0;
    std::optional<Error> folderSyncError;
    qint64 written = 0;        // bytes written so far
    qint64 writebackFrom = 0;  // the first byte whose writeback has not been started
    bool writeback = false;    // writeback is started as the file is written

    // The source files whose blocks the file shares, open while it is written.
    struct SharedSource {
        QString path;
        int fd = -1; // -1: not as it was read, or on another file system
    };
    std::vector<SharedSource> sources;
    bool sharing = true; // false once the file system said it cannot share blocks
    qint64 blockSize = -1;
    // Set: target and temp are names in this open folder, else paths.
    std::shared_ptr<Folder> folder;

    int dir() const { return folder ? folder->d->fd : AT_FDCWD; }

    ~Private() { closeSources(); }
    void startWriteback();
    qint64 shareBlockSize();
    int sourceFor(const SourceOrigin &origin);
    bool share(int source, const SourceOrigin &origin, qint64 from, qint64 length);
    void closeSources()
    {
        for (const SharedSource &s : sources)
            if (s.fd >= 0)
                ::close(s.fd);
        sources.clear();
    }

    QByteArray newTemporaryName() const
    {
        // A short name of its own beside the target, so that even a target whose name is at the
        // length limit can be replaced.
        const QByteArray name = "." + nameOf(target).left(32) + ".mw-" + platform::temporarySuffix();
        return folder ? name : folderOf(target) + '/' + name;
    }
    void closeChecked()
    {
        const int was = fd;
        fd = -1;
        if (::close(was) != 0)
            raiseErrno(errno);
    }
    void nameUnnamed();
    bool linkAsTarget();
    int linkAs(const QByteArray &name) const;
};

namespace {

// Where an unnamed file can be given a name: through /proc, or by the descriptor itself, which
// needs a privilege.
QByteArray procPathOf(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// Asked once: /proc stays mounted or not for the life of the process.
bool canNameUnnamed(int fd)
{
    static std::atomic<int> known{0}; // 1 yes, -1 no
    if (known.load(std::memory_order_relaxed) == 0)
        known = ::access(procPathOf(fd).constData(), F_OK) == 0 || ::geteuid() == 0 ? 1 : -1;
    return known.load(std::memory_order_relaxed) > 0;
}

// What stands in the way of replacing target, or of making a file in its folder. Raises it.
void checkWritable(const QByteArray &target, bool exists)
{
    // Replacing the file whole would slip past its read-only flag: refuse as writing would.
    if (exists && ::access(target.constData(), W_OK) != 0)
        raiseErrno(errno);
}

// The same for a name in an open folder whose status is known: for its owner the mode answers
// (an access list never changes what the owner may), and the superuser may write any file the
// open and the rename let through; for anyone else the system is asked.
void checkWritableIn(int dir, const QByteArray &name, const struct stat &st)
{
    static const uid_t me = ::getuid();
    if (me == 0)
        return;
    if (me == st.st_uid) {
        if (!(st.st_mode & S_IWUSR))
            raiseErrno(EACCES);
        return;
    }
    if (::faccessat(dir, name.constData(), W_OK, 0) != 0)
        raiseErrno(errno);
}

} // namespace

void DurableFile::Private::startWriteback()
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (!writeback || written - writebackFrom < WritebackStep)
        return;
    // Starts writing and returns; the flush at commit still waits for all of it. A file that
    // cannot be written back by range has it done by that flush alone.
    if (unlessInterrupted([&] {
            return ::sync_file_range(fd, writebackFrom, written - writebackFrom, SYNC_FILE_RANGE_WRITE);
        }) != 0) {
        if (errno != EINVAL && errno != ESPIPE && errno != ENOSYS && errno != EOPNOTSUPP)
            raiseErrno(errno);
        writeback = false;
        return;
    }
    writebackFrom = written;
#endif
}

namespace {

// The file is the one read, and as it was then.
bool asRead(const struct stat &st, const SourceOrigin &origin)
{
    return S_ISREG(st.st_mode) && quint64(st.st_dev) == origin.device && quint64(st.st_ino) == origin.inode
           && st.st_size == origin.size && nanoseconds(st.st_mtim) == origin.modifiedNs
           && nanoseconds(st.st_ctim) == origin.changedNs;
}

// The file system cannot share these blocks, or not between these files: they are written.
bool cannotShare(int errnum)
{
    return errnum == EOPNOTSUPP || errnum == ENOTTY || errnum == EXDEV || errnum == EINVAL || errnum == ENOSYS
           || errnum == EPERM || errnum == ETXTBSY;
}

} // namespace

qint64 DurableFile::Private::shareBlockSize()
{
    if (!sharing || !ownsFd)
        return 0;
    if (blockSize < 0) {
        struct stat st;
        blockSize = ::fstat(fd, &st) == 0 && st.st_blksize > 0 ? qint64(st.st_blksize) : 0;
    }
    return blockSize;
}

int DurableFile::Private::sourceFor(const SourceOrigin &origin)
{
    for (const SharedSource &s : sources)
        if (s.path == origin.path)
            return s.fd;
    SharedSource source{origin.path, -1};
    int fd;
    do
        fd = ::open(nativePath(origin.path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    struct stat st, mine;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && asRead(st, origin) && ::fstat(this->fd, &mine) == 0
        && mine.st_dev == st.st_dev) {
        source.fd = fd;
    } else if (fd >= 0) {
        ::close(fd);
    }
    sources.push_back(source);
    return source.fd;
}

bool DurableFile::Private::share(int source, const SourceOrigin &origin, qint64 from, qint64 length)
{
#ifdef FICLONERANGE
    struct file_clone_range range{};
    range.src_fd = source;
    range.src_offset = quint64(from);
    range.src_length = quint64(length);
    range.dest_offset = quint64(written);
    if (unlessInterrupted([&] { return ::ioctl(fd, FICLONERANGE, &range); }) != 0) {
        const int errnum = errno;
        if (!cannotShare(errnum))
            raiseErrno(errnum);
        sharing = false;
        return false;
    }
    // Shared blocks hold what the file holds at that moment: the bytes read only if it has not
    // changed since. Otherwise the caller writes them over with what was read.
    struct stat st;
    if (::fstat(source, &st) != 0 || !asRead(st, origin)) {
        for (SharedSource &s : sources)
            if (s.fd == source) {
                ::close(s.fd);
                s.fd = -1;
            }
        return false;
    }
    if (::lseek(fd, written + length, SEEK_SET) < 0)
        raiseErrno(errno);
    written += length;
    writebackFrom = written;
    return true;
#else
    Q_UNUSED(source);
    Q_UNUSED(origin);
    Q_UNUSED(from);
    Q_UNUSED(length);
    return false;
#endif
}

// Gives the unnamed file the name, through /proc where it is mounted, else by its descriptor
// (which needs a privilege); 0 or -1 with errno, as linkat.
int DurableFile::Private::linkAs(const QByteArray &name) const
{
    const QByteArray proc = procPathOf(fd);
    int linked = unlessInterrupted(
        [&] { return ::linkat(AT_FDCWD, proc.constData(), dir(), name.constData(), AT_SYMLINK_FOLLOW); });
    if (linked != 0 && errno == ENOENT)
        linked = unlessInterrupted([&] { return ::linkat(fd, "", dir(), name.constData(), AT_EMPTY_PATH); });
    return linked;
}

void DurableFile::Private::nameUnnamed()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = newTemporaryName();
        if (linkAs(temp) == 0) {
            unnamed = false;
            return;
        }
        if (errno != EEXIST) {
            const int errnum = errno;
            temp.clear();
            raiseErrno(errnum);
        }
    }
    temp.clear();
    raiseErrno(EEXIST);
}

// A new target: the unnamed file takes the target's name itself, in one step and without a
// rename. False when a file of that name has appeared meanwhile; that one is replaced as usual.
bool DurableFile::Private::linkAsTarget()
{
    if (linkAs(target) != 0) {
        if (errno == EEXIST)
            return false;
        raiseErrno(errno);
    }
    unnamed = false;
    try {
        closeChecked();
    } catch (...) {
        // The name is ours alone: nothing was there before.
        ::unlinkat(dir(), target.constData(), 0);
        throw;
    }
    return true;
}

DurableFile::DurableFile(const QString &target) : d(new Private)
{
    d->target = nativePath(target);
}

DurableFile::DurableFile(int descriptor) : d(new Private)
{
    d->fd = descriptor;
    d->ownsFd = false;
}

DurableFile::~DurableFile() { discard(); }

const std::optional<Error> &DurableFile::folderSyncError() const { return d->folderSyncError; }

void DurableFile::open()
{
    if (!d->ownsFd)
        return;
    struct stat st;
    // A target whose folder a batch opened and looked at: its name there, looked up only when it
    // was there then. A link is followed by path, as below.
    const KnownTarget::Data *known = knownTargets;
    while (known && known->path != d->target)
        known = known->outer;
    bool looked = false;
    if (known && known->folder && known->folder->isOpen()
        && (known->kind == Folder::Kind::Absent || known->kind == Folder::Kind::Regular)) {
        const int dir = known->folder->d->fd;
        bool byName = true;
        if (known->kind == Folder::Kind::Regular) {
            if (unlessInterrupted([&] { return ::fstatat(dir, known->name.constData(), &st, AT_SYMLINK_NOFOLLOW); }) == 0) {
                if (S_ISLNK(st.st_mode)) {
                    byName = false; // became a link since: followed by path
                } else {
                    if (!S_ISREG(st.st_mode))
                        raise(err::make(err::PathFileAccess, QStringLiteral("is not a regular file")));
                    checkWritableIn(dir, known->name, st);
                    d->replacing = true;
                }
            } else if (errno != ENOENT) {
                raiseErrno(errno);
            }
        }
        if (byName) {
            d->folder = known->folder;
            d->target = known->name;
            looked = true;
        }
    }
    if (!looked) {
        d->target = resolvedTarget(d->target);
        if (unlessInterrupted([&] { return ::stat(d->target.constData(), &st); }) == 0) {
            if (!S_ISREG(st.st_mode))
                raise(err::make(err::PathFileAccess, QStringLiteral("is not a regular file")));
            checkWritable(d->target, true);
            d->replacing = true;
        } else if (errno != ENOENT) {
            raiseErrno(errno);
        }
    }
    if (d->replacing) {
        d->mode = st.st_mode & 07777;
        d->uid = st.st_uid;
        d->gid = st.st_gid;
    }
    // An unnamed file where the file system has them: it gets a name only once it is complete
    // and on disk, so a crash before that leaves nothing behind. 0666 lets the umask decide a
    // new file's mode, as for any other new file.
    if (platform::temporaryPolicy().unnamed) {
        do
            d->fd = d->folder ? ::openat(d->dir(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                              : ::open(folderOf(d->target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        while (d->fd < 0 && errno == EINTR);
        if (d->fd >= 0 && !canNameUnnamed(d->fd)) {
            ::close(d->fd);
            d->fd = -1;
        }
        d->unnamed = d->fd >= 0;
    }
    // Elsewhere a named temporary, made exclusively; any fault of the folder shows here with its
    // own reason.
    for (int attempt = 0; d->fd < 0 && attempt < 100; ++attempt) {
        d->temp = d->newTemporaryName();
        do
            d->fd = ::openat(d->dir(), d->temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (d->fd < 0 && errno == EINTR);
        if (d->fd < 0 && errno != EEXIST) {
            const int errnum = errno;
            d->temp.clear();
            raiseErrno(errnum);
        }
    }
    if (d->fd < 0) {
        d->temp.clear();
        raiseErrno(EEXIST);
    }
    if (d->replacing) {
        // Owner and group first: changing them clears set-id bits that the mode then restores.
        struct stat mine;
        if (::fstat(d->fd, &mine) != 0)
            raiseErrno(errno);
        if ((mine.st_uid != d->uid || mine.st_gid != d->gid)
            && unlessInterrupted([&] { return ::fchown(d->fd, d->uid, d->gid); }) != 0) {
            const QString why = QStringLiteral("the file belongs to another user or group, and a replaced "
                                               "file would change who may read it");
            raise(platform::systemError(err::PermissionDenied, why, false));
        }
        // In a batch, a mode the new file has already (the umask gave it) needs no change.
        if ((!d->folder || (mine.st_mode & 07777) != d->mode) && unlessInterrupted([&] { return ::fchmod(d->fd, d->mode); }) != 0)
            raiseErrno(errno);
    }
    d->writeback = true;
}

void DurableFile::write(const char *data, qsizetype size)
{
    // Up to the next step of the writeback at a time, so that a long piece starts it too.
    while (size > 0) {
        const qsizetype part = d->writeback ? qMin<qint64>(size, WritebackStep - (d->written - d->writebackFrom)) : size;
        int errnum = 0;
        if (!writeAll(d->fd, data, part, errnum))
            raiseErrno(errnum);
        d->written += part;
        data += part;
        size -= part;
        d->startWriteback();
    }
}

qsizetype DurableFile::writeFrom(const SourceOrigin &origin, qint64 from, const char *data, qsizetype size)
{
    // Blocks can be shared where they lie at the same place within a block in both files: the
    // part before the first whole block and after the last one is written.
    const qint64 block = d->shareBlockSize();
    if (block <= 0 || (d->written - from) % block != 0)
        return 0;
    const qint64 head = (block - from % block) % block;
    const qint64 middle = size > head ? (size - head) / block * block : 0;
    if (middle <= 0)
        return 0;
    const int source = d->sourceFor(origin);
    if (source < 0)
        return 0;
    write(data, head);
    if (!d->share(source, origin, from + head, middle))
        return head;
    write(data + head + middle, size - head - middle);
    return size;
}

void DurableFile::commit()
{
    if (d->ownsFd && unlessInterrupted([&] { return ::fdatasync(d->fd); }) != 0)
        raiseErrno(errno);
    finishUnflushed();
    publish();
    // The new name on disk too. The file is in its place by now, complete and on disk, so a
    // failure here is no failed save: it is kept for the caller to mention.
    if (d->ownsFd) {
        try {
            syncFolder(targetFolder());
        } catch (const ErrorException &e) {
            d->folderSyncError = e.error();
        }
    }
}

void DurableFile::finishUnflushed()
{
    d->closeSources();
    // An unnamed file stays open: closing it would lose it.
    if (!d->ownsFd || d->unnamed)
        return;
    d->closeChecked();
}

void DurableFile::publish()
{
    if (!d->ownsFd)
        return;
    if (d->unnamed) {
        if (!d->replacing && d->linkAsTarget())
            return;
        // Named at the last moment, just before it takes the target's place.
        d->nameUnnamed();
        d->closeChecked();
    }
    // The file replaced is freed when its last reference goes. Left to the rename, that happens
    // while the folder is locked, and freeing can take long (a disk told of every freed block):
    // every other save into the folder waits. Held open here, it is freed after, in parallel.
    int replaced = -1;
#ifdef O_PATH
    if (d->replacing)
        replaced = ::openat(d->dir(), d->target.constData(), O_PATH | O_CLOEXEC);
#endif
    const int renamed = unlessInterrupted(
        [&] { return ::renameat(d->dir(), d->temp.constData(), d->dir(), d->target.constData()); });
    const int errnum = errno;
    if (replaced >= 0)
        ::close(replaced);
    if (renamed != 0)
        raiseErrno(errnum);
    d->temp.clear();
}

QString DurableFile::targetFolder() const
{
    return d->folder ? d->folder->path() : QFile::decodeName(folderOf(d->target));
}

std::shared_ptr<Folder> DurableFile::folder() const { return d->folder; }

void DurableFile::discard()
{
    d->closeSources();
    if (!d->ownsFd)
        return;
    if (d->fd >= 0) {
        ::close(d->fd);
        d->fd = -1;
    }
    if (!d->temp.isEmpty()) {
        ::unlinkat(d->dir(), d->temp.constData(), 0);
        d->temp.clear();
    }
}

void DurableFile::checkTarget(const QString &target)
{
    const QByteArray resolved = resolvedTarget(nativePath(target));
    struct stat st;
    const bool exists = ::stat(resolved.constData(), &st) == 0;
    // Only a target that is not there is a new one; any other failure is the dry run's answer.
    if (!exists && errno != ENOENT)
        raiseErrno(errno);
    if (exists && !S_ISREG(st.st_mode))
        raise(err::make(err::PathFileAccess, QStringLiteral("is not a regular file")));
    checkWritable(resolved, exists);
    // The temporary is made in the target's folder.
    if (::access(folderOf(resolved).constData(), W_OK | X_OK) != 0)
        raiseErrno(errno);
}

std::optional<quint64> DurableFile::fileSystemOf(const QString &folder)
{
    struct stat st;
    if (::stat(nativePath(folder).constData(), &st) != 0)
        return std::nullopt;
    return quint64(st.st_dev);
}

void DurableFile::syncFileSystem(const QString &folder)
{
    const int fd = openFolder(nativePath(folder));
    if (fd < 0)
        raiseErrno(errno);
    const Descriptor open{fd};
    if (unlessInterrupted([&] { return ::syncfs(fd); }) != 0)
        raiseErrno(errno);
}

void DurableFile::syncFolder(const QString &folder)
{
    const int dir = openFolder(nativePath(folder));
    if (dir < 0)
        raiseErrno(errno);
    const int synced = unlessInterrupted([&] { return ::fsync(dir); });
    const int errnum = errno;
    ::close(dir);
    // Some file systems cannot sync a folder; that is no failure.
    if (synced != 0 && errnum != EINVAL && errnum != EROFS)
        raiseErrno(errnum);
}

} // namespace mw
