// The file layer on Linux and other POSIX systems.

#include "platform/FileIOPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>


namespace mw {

namespace {

int errorNumberFor(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return err::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return err::PathNotFound;
    case EIO:
        return err::DeviceIO;
    default:
        return err::PathFileAccess;
    }
}

// The error for a failed system call: the program's error number, with the system's own reason
// in the description ("Disk full: No space left on device") where the number does not say it.
Error errorFromErrno(int errnum)
{
    const int number = errorNumberFor(errnum);
    // The reason each number stands for already; any other is worth naming.
    const bool plain = (number == err::DiskFull && errnum == ENOSPC) || (number == err::PermissionDenied && errnum == EACCES)
                       || (number == err::PathNotFound && errnum == ENOENT) || (number == err::DeviceIO && errnum == EIO);
    return platform::systemError(number, QString::fromLocal8Bit(std::strerror(errnum)), plain);
}

[[noreturn]] void raiseErrno(int errnum) { raise(errorFromErrno(errnum)); }

// A call that an arriving signal may interrupt, run again until it is not. Never for close():
// on Linux the descriptor is gone even when close() says EINTR.
template <class Call>
int unlessInterrupted(Call &&call)
{
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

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

// Closes a descriptor however its reader leaves, an exception included.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

// What the file was when it was read, to notice another program changing it later.
void noteIdentity(SourceRead &out, const struct stat &st)
{
    out.size = st.st_size;
    out.modifiedNs = nanoseconds(st.st_mtim);
    out.changedNs = nanoseconds(st.st_ctim);
    out.device = st.st_dev;
    out.inode = st.st_ino;
}

void failWith(SourceRead &out, SourceRead::Failure failure, int errnum)
{
    out.failure = failure;
    out.error = errorFromErrno(errnum);
    out.reason = QString::fromLocal8Bit(std::strerror(errnum));
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

// False, with out's failure set, for anything but a regular file of at most maxSize bytes.
bool acceptable(const struct stat &st, qint64 maxSize, SourceRead &out)
{
    out.kind = kindOf(st.st_mode);
    if (out.kind != FileKind::Regular) {
        out.failure = SourceRead::NotRegular;
        out.error = err::make(err::PathFileAccess);
        return false;
    }
    if (st.st_size > maxSize) {
        out.failure = SourceRead::TooLarge;
        out.error = err::make(7);
        out.size = st.st_size;
        return false;
    }
    return true;
}

qint64 monotonicNs()
{
    struct timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

// Makes the memory of a large source ready before the read fills it: one call per stretch
// instead of a page fault per page, in huge pages where the system gives them on request (fewer
// pages to clear, map and free). A huge page can be slow to come: the kernel may have to compact
// memory first, or a virtual machine's host has to back it anew. A stretch in huge pages that
// took longer than small pages would ends them for the rest of the buffer. Only hints: whatever
// is refused, the read faults the pages in as it always would. ready(at) follows the progress:
// everything before at is done, or given up.
void prepareLargeBuffer(quintptr begin, quintptr end, const std::function<void(quintptr)> &ready)
{
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
    constexpr quintptr Huge = quintptr(2) << 20;
    constexpr quintptr Stretch = 2 * Huge;
    // About what a stretch costs in small pages; huge pages that come at once take a fifth of it.
    constexpr qint64 StretchBudgetNs = 1600000;
    const auto populate = [&](quintptr from, quintptr to) {
        if (to > from && ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) != 0)
            return false;
        ready(to);
        return true;
    };
    const quintptr hugeBegin = (begin + Huge - 1) & ~(Huge - 1);
    const quintptr hugeEnd = end & ~(Huge - 1);
    if (hugeEnd <= hugeBegin) {
        populate(begin, end);
        return;
    }
    bool huge = ::madvise(reinterpret_cast<void *>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE) == 0;
    if (!populate(begin, hugeBegin))
        return;
    for (quintptr at = hugeBegin; at < hugeEnd;) {
        const quintptr next = qMin(hugeEnd, at + Stretch);
        const qint64 started = monotonicNs();
        if (!populate(at, next))
            return;
        at = next;
        if (huge && at < hugeEnd && monotonicNs() - started > StretchBudgetNs) {
            ::madvise(reinterpret_cast<void *>(at), hugeEnd - at, MADV_NOHUGEPAGE);
            huge = false;
        }
    }
    populate(hugeEnd, end);
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
    Q_UNUSED(ready);
#endif
}

// Prepares a large buffer (prepareLargeBuffer) in a thread of its own while the read fills it, so
// that the read's copy runs beside the making of the pages; the read follows behind and waits
// where it would overtake. Without a thread to be had, the buffer is prepared before the read.
class BufferPreparer {
public:
    BufferPreparer(char *data, qint64 size)
    {
        if (size < LargeSourceFrom)
            return;
        constexpr quintptr Page = 4096;
        m_begin = quintptr(data) & ~(Page - 1);
        m_end = (quintptr(data) + quintptr(size) + Page - 1) & ~(Page - 1);
        m_ready = m_begin;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            run();
        }
    }
    ~BufferPreparer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    BufferPreparer(const BufferPreparer &) = delete;
    BufferPreparer &operator=(const BufferPreparer &) = delete;

    // How much of room bytes at into the read may fill now: it waits until some are ready.
    qsizetype readyRoom(const char *into, qsizetype room)
    {
        const quintptr at = quintptr(into);
        if (at < m_begin || at >= m_end) // not this buffer: the file grew past it
            return room;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready > at; });
        return qsizetype(qMin<quintptr>(quintptr(room), m_ready - at));
    }

private:
    void run()
    {
        prepareLargeBuffer(m_begin, m_end, [this](quintptr at) { advance(at); });
        advance(m_end); // done, or given up: the read faults in the rest
    }
    void advance(quintptr at)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ready = qMax(m_ready, at);
        }
        m_changed.notify_one();
    }

    quintptr m_begin = 0;
    quintptr m_end = 0;
    quintptr m_ready = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};

// Reads the descriptor to its end (platform::readToEnd), behind the preparer of its buffer.
bool readDescriptor(int fd, QByteArray &data, SourceRead &out, qint64 maxSize, const QString &path = QString(),
                    BufferPreparer *prepared = nullptr)
{
    return platform::readToEnd(data, out, maxSize, path, [&](char *into, qsizetype room) -> qint64 {
        if (prepared)
            room = prepared->readyRoom(into, room);
        for (;;) {
            const ssize_t n = ::read(fd, into, size_t(room));
            if (n >= 0)
                return n;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                // A non-blocking descriptor handed down by the caller: wait for more.
                struct pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            failWith(out, SourceRead::ReadFailed, errno);
            return -1;
        }
    });
}

// The clock the kernel stamps file times with; a file stamped at or after this instant may
// still change without its times showing it.
qint64 fileClockNow()
{
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

} // namespace

namespace platform {

void pauseMs(int ms) { ::usleep(useconds_t(ms) * 1000); }

ReadAttempt readSourceOnce(const QString &path, qint64 maxSize)
{
    ReadAttempt attempt;
    SourceRead &out = attempt.read;
    const QByteArray name = nativePath(path);
    const qint64 startedAt = fileClockNow();
    // The kind first: opening a device can have effects of its own.
    struct stat st;
    if (unlessInterrupted([&] { return ::stat(name.constData(), &st); }) != 0) {
        const int errnum = errno;
        failWith(out, SourceRead::CannotOpen, errnum);
        if (errnum == ENOENT && QFileInfo(path).dir().exists())
            out.error = err::make(err::FileNotFound);
        return attempt;
    }
    if (!acceptable(st, maxSize, out))
        return attempt;
    // Non-blocking, so that a FIFO put there since cannot hold up the open.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failWith(out, SourceRead::CannotOpen, errno);
        return attempt;
    }
    const Descriptor open{fd};
    if (::fstat(fd, &st) != 0) {
        failWith(out, SourceRead::ReadFailed, errno);
        return attempt;
    }
    if (!acceptable(st, maxSize, out))
        return attempt;
    noteIdentity(out, st);
    const SourceRead atOpen = out;
    // One buffer of the file's size; a file that grew meanwhile is read on to its end.
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    BufferPreparer prepared(data.data(), data.size()); // done with the buffer before it goes
    if (!readDescriptor(fd, data, out, maxSize, path, &prepared))
        return attempt;
    // The same file, of the same size and times as at the start, and the path still names it.
    // The open file that cannot say what it is now fails the read, as at the open; a path that
    // names nothing now is read again, and that read says why.
    struct stat now, named;
    if (::fstat(fd, &now) != 0) {
        failWith(out, SourceRead::ReadFailed, errno);
        return attempt;
    }
    if (::stat(name.constData(), &named) != 0) {
        attempt.changed = true;
        return attempt;
    }
    attempt.changed = now.st_size != st.st_size || out.size != st.st_size
                      || nanoseconds(now.st_mtim) != atOpen.modifiedNs || nanoseconds(now.st_ctim) != atOpen.changedNs
                      || named.st_ino != now.st_ino || named.st_dev != now.st_dev;
    attempt.settled = atOpen.modifiedNs < startedAt && atOpen.changedNs < startedAt;
    out.bytes = std::move(data);
    return attempt;
}

SourceRead readStandardInputOnce()
{
    SourceRead out;
    const int fd = STDIN_FILENO;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        failWith(out, SourceRead::CannotOpen, errno);
        return out;
    }
    if (S_ISDIR(st.st_mode) || ::isatty(fd)) {
        out.failure = SourceRead::NotRegular;
        out.kind = S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Device;
        out.error = err::make(err::PathFileAccess);
        return out;
    }
    noteIdentity(out, st);
    QByteArray data;
    if (S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= MaxSourceSize)
        data.reserve(qsizetype(st.st_size) + 1);
    if (!readDescriptor(fd, data, out, MaxSourceSize))
        return out;
    data.squeeze();
    out.bytes = std::move(data);
    return out;
}

} // namespace platform

namespace {

bool continues(const QByteArray &b, qsizetype at, unsigned char low = 0x80, unsigned char high = 0xbf)
{
    return at < b.size() && uchar(b[at]) >= low && uchar(b[at]) <= high;
}

// The length of the well-formed UTF-8 sequence at i, 0 when there is none: no overlong forms,
// no surrogates, nothing above U+10FFFF, as Qt's decoder takes it.
qsizetype utf8Length(const QByteArray &b, qsizetype i)
{
    const uchar c = uchar(b[i]);
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf)
        return continues(b, i + 1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        const bool second = c == 0xe0 ? continues(b, i + 1, 0xa0) : c == 0xed ? continues(b, i + 1, 0x80, 0x9f)
                                                                               : continues(b, i + 1);
        return second && continues(b, i + 2) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        const bool second = c == 0xf0 ? continues(b, i + 1, 0x90) : c == 0xf4 ? continues(b, i + 1, 0x80, 0x8f)
                                                                               : continues(b, i + 1);
        return second && continues(b, i + 2) && continues(b, i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QByteArray nativePath(const QString &path)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !platform::isKeptByte(path, i))
            continue;
        if (from == 0 && i == path.size())
            return QFile::encodeName(path);
        out += QFile::encodeName(path.mid(from, i - from));
        if (i < path.size())
            out += char(path[i].unicode() - platform::KeptByteBase);
        from = i + 1;
    }
    return out;
}

QString pathFromNative(const QByteArray &bytes)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (const qsizetype n = utf8Length(bytes, i)) {
            i += n;
            continue;
        }
        out += QFile::decodeName(bytes.mid(from, i - from));
        out += QChar(char16_t(platform::KeptByteBase + uchar(bytes[i])));
        from = ++i;
    }
    if (from == 0)
        return QFile::decodeName(bytes);
    return out + QFile::decodeName(bytes.mid(from));
}

bool namesIgnoreCase() { return false; }

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), S_ISREG(st.st_mode), S_ISDIR(st.st_mode)};
}

std::optional<QString> makeFolders(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(nativePath(folder).toStdString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    return std::nullopt;
}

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

// --- Folders many files are saved into -------------------------------------------------------------

struct Folder::Private {
    QString path;
    int fd = -1;
    struct stat st{};
    bool listed = false;
    QHash<QByteArray, Folder::Entry> names;
};

Folder::Folder() : d(new Private) {}

Folder::~Folder()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

namespace {

Folder::Kind kindOfEntry(mode_t mode)
{
    if (S_ISLNK(mode))
        return Folder::Kind::Link;
    return S_ISREG(mode) ? Folder::Kind::Regular : Folder::Kind::Other;
}

int openFolder(const QByteArray &path)
{
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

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
    folder->d->fd = fd;
    if (::fstat(fd, &folder->d->st) != 0)
        return nullptr;
    if (list) {
        const int listing = ::dup(fd);
        DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir && listing >= 0)
            ::close(listing);
        if (dir) {
            folder->d->listed = true;
            for (;;) {
                errno = 0;
                const struct dirent *e = ::readdir(dir);
                if (!e)
                    break;
                const QByteArray name(e->d_name);
                if (name == "." || name == "..")
                    continue;
                Entry entry;
                entry.device = quint64(folder->d->st.st_dev);
                entry.inode = quint64(e->d_ino);
                switch (e->d_type) {
                case DT_LNK:
                    entry.kind = Kind::Link;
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

Folder::Entry Folder::entry(const QString &name) const
{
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

void Folder::syncFileSystem() const
{
    if (d->fd < 0) {
        DurableFile::syncFileSystem(d->path);
        return;
    }
    if (unlessInterrupted([&] { return ::syncfs(d->fd); }) != 0)
        raiseErrno(errno);
}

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
    int fd;
    do
        fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        raiseErrno(errno);
    const Descriptor open{fd};
    if (unlessInterrupted([&] { return ::syncfs(fd); }) != 0)
        raiseErrno(errno);
}

void DurableFile::syncFolder(const QString &folder)
{
    int dir;
    do
        dir = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (dir < 0 && errno == EINTR);
    if (dir < 0)
        raiseErrno(errno);
    const int synced = unlessInterrupted([&] { return ::fsync(dir); });
    const int errnum = errno;
    ::close(dir);
    // Some file systems cannot sync a folder; that is no failure.
    if (synced != 0 && errnum != EINVAL && errnum != EROFS)
        raiseErrno(errnum);
}

bool SourceStream::supported() { return true; }

SourceStream::SourceStream(const QString &path) : m_path(path) {}

SourceStream::~SourceStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SourceRead SourceStream::open(qint64 maxSize)
{
    SourceRead out;
    const QByteArray name = nativePath(m_path);
    const qint64 startedAt = fileClockNow();
    // As readSourceOnce: the kind first, then a non-blocking open, then what was opened.
    struct stat st;
    if (unlessInterrupted([&] { return ::stat(name.constData(), &st); }) != 0) {
        const int errnum = errno;
        failWith(out, SourceRead::CannotOpen, errnum);
        if (errnum == ENOENT && QFileInfo(m_path).dir().exists())
            out.error = err::make(err::FileNotFound);
        return out;
    }
    if (!acceptable(st, maxSize, out))
        return out;
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failWith(out, SourceRead::CannotOpen, errno);
        return out;
    }
    if (::fstat(fd, &st) != 0) {
        failWith(out, SourceRead::ReadFailed, errno);
        ::close(fd);
        return out;
    }
    if (!acceptable(st, maxSize, out)) {
        ::close(fd);
        return out;
    }
    noteIdentity(out, st);
    out.settled = out.modifiedNs < startedAt && out.changedNs < startedAt;
    m_fd = fd;
    m_opened = out;
    return out;
}

bool SourceStream::seek(qint64 offset)
{
    if (::lseek(m_fd, off_t(offset), SEEK_SET) != off_t(offset)) {
        failWith(m_failure, SourceRead::ReadFailed, errno);
        return false;
    }
    m_got = offset;
    return true;
}

qint64 SourceStream::read(char *into, qsizetype room)
{
    const SourceReadProbe *probe = platform::readProbe();
    if (probe && probe->maxChunk > 0)
        room = qMin(room, probe->maxChunk);
    for (;;) {
        const ssize_t n = ::read(m_fd, into, size_t(room));
        if (n >= 0) {
            m_got += n;
            if (n > 0 && probe && probe->afterRead)
                probe->afterRead(m_path, m_got);
            return n;
        }
        if (errno == EINTR)
            continue;
        failWith(m_failure, SourceRead::ReadFailed, errno);
        return -1;
    }
}

bool SourceStream::onSharingFileSystem() const
{
    struct statfs fs;
    if (m_fd < 0 || ::fstatfs(m_fd, &fs) != 0)
        return false;
    constexpr unsigned long Xfs = 0x58465342, Btrfs = 0x9123683e;
    return (unsigned long)fs.f_type == Xfs || (unsigned long)fs.f_type == Btrfs;
}

bool SourceStream::asOpened()
{
    if (m_fd < 0)
        return false;
    // As after a whole read: the open file that cannot say what it is fails the read; a path
    // that names nothing now is a change.
    struct stat now, named;
    if (::fstat(m_fd, &now) != 0) {
        failWith(m_failure, SourceRead::ReadFailed, errno);
        return false;
    }
    if (!m_opened.settled || ::stat(nativePath(m_path).constData(), &named) != 0)
        return false;
    const auto same = [this](const struct stat &st) {
        return st.st_size == m_opened.size && nanoseconds(st.st_mtim) == m_opened.modifiedNs
               && nanoseconds(st.st_ctim) == m_opened.changedNs && quint64(st.st_dev) == m_opened.device
               && quint64(st.st_ino) == m_opened.inode;
    };
    return same(now) && same(named);
}

} // namespace mw
