#include "FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mw {

namespace {

constexpr qint64 MaxSourceSize = qint64(1) << 34; // 16 GiB: more is no SLT file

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

// The reason each number stands for already; any other is worth naming.
bool isPlainReason(int number, int errnum)
{
    return (number == err::DiskFull && errnum == ENOSPC) || (number == err::PermissionDenied && errnum == EACCES)
           || (number == err::PathNotFound && errnum == ENOENT) || (number == err::DeviceIO && errnum == EIO);
}

[[noreturn]] void raiseErrno(int errnum) { raise(errorFromErrno(errnum)); }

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
// file it points at and keeps the link.
QByteArray resolvedTarget(const QByteArray &path)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n <= 0)
            return current;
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

Error errorFromErrno(int errnum)
{
    Error e = err::make(errorNumberFor(errnum));
    if (!isPlainReason(e.number, errnum))
        e.description += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errnum));
    return e;
}

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

QString folderNotFlushedText(const QString &path, const Error &error)
{
    return QStringLiteral("%1 was saved, but its folder could not be flushed to disk (%2): after a crash the "
                          "file could still show its old content")
        .arg(path, error.description);
}

QString notRegularFileText(const QString &path)
{
    return QStringLiteral("Error Reading SLT File: %1 is not a regular file").arg(path);
}

namespace {

// Closes a descriptor however its reader leaves, an exception included.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

SourceReadProbe &readProbe()
{
    static SourceReadProbe probe;
    return probe;
}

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

bool sameIdentity(const SourceRead &a, const SourceRead &b)
{
    return a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs && a.device == b.device
           && a.inode == b.inode;
}

void failWith(SourceRead &out, SourceRead::Failure failure, int errnum)
{
    out.failure = failure;
    out.error = errorFromErrno(errnum);
    out.reason = QString::fromLocal8Bit(std::strerror(errnum));
}

// Reads the descriptor to its end into data, growing it only for bytes that are really there:
// a buffer of the file's size is not doubled just to see the end. Only bytes read are kept, so
// a file that shrank meanwhile leaves nothing but its own bytes. False with out's failure set.
bool readToEnd(int fd, QByteArray &data, SourceRead &out, const SourceReadProbe *probe = nullptr,
               const QString &path = QString())
{
    qsizetype got = 0;
    char chunk[65536];
    for (;;) {
        const bool full = got == data.size();
        char *const into = full ? chunk : data.data() + got;
        size_t room = full ? sizeof chunk : size_t(data.size() - got);
        if (probe && probe->maxChunk > 0)
            room = qMin(room, size_t(probe->maxChunk));
        const ssize_t n = ::read(fd, into, room);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                // A non-blocking descriptor handed down by the caller: wait for more.
                struct pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            failWith(out, SourceRead::ReadFailed, errno);
            return false;
        }
        if (n == 0)
            break;
        if (full) {
            if (got + n > MaxSourceSize) {
                out.failure = SourceRead::TooLarge;
                out.error = err::make(7);
                return false;
            }
            data.resize(qMin(MaxSourceSize, qMax(got + n, qMax<qsizetype>(data.capacity(), got * 2))));
            std::memcpy(data.data() + got, chunk, size_t(n));
        }
        got += n;
        if (probe && probe->afterRead)
            probe->afterRead(path, got);
    }
    data.truncate(got);
    out.size = got;
    return true;
}

// The clock the kernel stamps file times with; a file stamped at or after this instant may
// still change without its times showing it.
qint64 fileClockNow()
{
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

struct Attempt {
    SourceRead read;
    bool changed = false; // the file changed while it was read
    bool settled = false; // its times were older than the read, so a change would have shown
};

Attempt readSourceFileOnce(const QString &path)
{
    Attempt attempt;
    SourceRead &out = attempt.read;
    const QByteArray name = nativePath(path);
    const qint64 startedAt = fileClockNow();
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int errnum = errno;
        failWith(out, SourceRead::CannotOpen, errnum);
        if (errnum == ENOENT && QFileInfo(path).dir().exists())
            out.error = err::make(err::FileNotFound);
        return attempt;
    }
    const Descriptor open{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        failWith(out, SourceRead::ReadFailed, errno);
        return attempt;
    }
    if (!S_ISREG(st.st_mode)) {
        out.failure = SourceRead::NotRegular;
        out.error = err::make(err::PathFileAccess);
        return attempt;
    }
    if (st.st_size > MaxSourceSize) {
        out.failure = SourceRead::TooLarge;
        out.error = err::make(7);
        return attempt;
    }
    noteIdentity(out, st);
    const SourceRead atOpen = out;
    // One buffer of the file's size; a file that grew meanwhile is read on to its end.
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    const SourceReadProbe &probe = readProbe();
    if (!readToEnd(fd, data, out, probe.maxChunk > 0 || probe.afterRead ? &probe : nullptr, path))
        return attempt;
    // The same file, of the same size and times as at the start, and the path still names it.
    SourceRead after;
    struct stat now, named;
    if (::fstat(fd, &now) != 0 || ::stat(name.constData(), &named) != 0) {
        attempt.changed = true;
        return attempt;
    }
    noteIdentity(after, now);
    attempt.changed = !sameIdentity(atOpen, after) || out.size != atOpen.size || named.st_ino != now.st_ino
                      || named.st_dev != now.st_dev;
    attempt.settled = atOpen.modifiedNs < startedAt && atOpen.changedNs < startedAt;
    out.bytes = std::move(data);
    return attempt;
}

size_t bytesKey(const QByteArray &bytes) { return qHashBits(bytes.constData(), size_t(bytes.size()), 0x6d77); }

SourceRead stableSourceRead(const QString &path)
{
    // Waits between attempts: long enough for the file clock to move on, short enough not to
    // be noticed when a writer finishes quickly.
    static const int pauseMs[] = {10, 40, 160};
    std::optional<std::pair<SourceRead, size_t>> unsettled;
    for (int attempt = 0;; ++attempt) {
        Attempt a = readSourceFileOnce(path);
        if (a.read.failure != SourceRead::None)
            return std::move(a.read);
        if (!a.changed) {
            if (a.settled)
                return std::move(a.read);
            // Stamped within the current tick of the file clock: a write in the same tick would
            // not show in the times, so the bytes count only once a second read gives the same.
            const size_t key = bytesKey(a.read.bytes);
            if (unsettled && unsettled->second == key && sameIdentity(unsettled->first, a.read))
                return std::move(a.read);
            a.read.bytes = QByteArray();
            unsettled = std::make_pair(std::move(a.read), key);
        } else {
            unsettled.reset();
        }
        if (attempt == int(std::size(pauseMs))) {
            SourceRead out;
            out.failure = SourceRead::Changed;
            out.error = err::make(err::PathFileAccess);
            return out;
        }
        ::usleep(useconds_t(pauseMs[attempt]) * 1000);
    }
}

// Runs a reader; running out of memory for the bytes is the file's failure, reported as such.
template <class Reader>
SourceRead outOfMemoryAsFailure(Reader &&read)
{
    try {
        return read();
    } catch (const std::bad_alloc &) {
        SourceRead out;
        out.failure = SourceRead::TooLarge;
        out.error = err::make(7);
        return out;
    }
}

} // namespace

void setSourceReadProbeForTesting(SourceReadProbe probe) { readProbe() = std::move(probe); }

SourceRead readSourceFile(const QString &path)
{
    return outOfMemoryAsFailure([&] { return stableSourceRead(path); });
}

static SourceRead readStandardInputOnce()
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
        out.error = err::make(err::PathFileAccess);
        return out;
    }
    noteIdentity(out, st);
    QByteArray data;
    if (S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= MaxSourceSize)
        data.reserve(qsizetype(st.st_size) + 1);
    if (!readToEnd(fd, data, out))
        return out;
    data.squeeze();
    out.bytes = std::move(data);
    return out;
}

SourceRead readStandardInput()
{
    return outOfMemoryAsFailure([] { return readStandardInputOnce(); });
}

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), S_ISREG(st.st_mode)};
}

DurableFile::DurableFile(const QString &target) : m_target(nativePath(target)) {}

DurableFile::DurableFile(int descriptor) : m_fd(descriptor), m_ownsFd(false) {}

DurableFile::~DurableFile() { discard(); }

namespace {

// A call that an arriving signal may interrupt, run again until it is not. Never for close():
// on Linux the descriptor is gone even when close() says EINTR.
template <class Call>
int unlessInterrupted(Call &&call)
{
    int result;
    do
        result = call();
    while (result != 0 && errno == EINTR);
    return result;
}

TemporaryPolicy &temporaryPolicy()
{
    static TemporaryPolicy policy;
    return policy;
}

QByteArray temporarySuffix()
{
    if (const auto &suffix = temporaryPolicy().suffix)
        return suffix();
    return QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// Where an unnamed file can be given a name: through /proc, or by the descriptor itself, which
// needs a privilege.
QByteArray procPathOf(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

bool canNameUnnamed(int fd)
{
    return ::access(procPathOf(fd).constData(), F_OK) == 0 || ::geteuid() == 0;
}

} // namespace

void setTemporaryPolicyForTesting(TemporaryPolicy policy) { temporaryPolicy() = std::move(policy); }

QByteArray DurableFile::newTemporaryName() const
{
    // A short name of its own beside the target, so that even a target whose name is at the
    // length limit can be replaced.
    return folderOf(m_target) + "/." + nameOf(m_target).left(32) + ".mw-" + temporarySuffix();
}

void DurableFile::open()
{
    if (!m_ownsFd)
        return;
    m_target = resolvedTarget(m_target);
    struct stat st;
    if (unlessInterrupted([&] { return ::stat(m_target.constData(), &st); }) == 0) {
        if (!S_ISREG(st.st_mode))
            raise(err::make(err::PathFileAccess));
        // Replacing the file whole would slip past its read-only flag: refuse as writing would.
        if (::access(m_target.constData(), W_OK) != 0)
            raiseErrno(errno);
        m_replacing = true;
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    } else if (errno != ENOENT) {
        raiseErrno(errno);
    }
    // An unnamed file where the file system has them: it gets a name only once it is complete
    // and on disk, so a crash before that leaves nothing behind. 0666 lets the umask decide a
    // new file's mode, as for any other new file.
    if (temporaryPolicy().unnamed) {
        do
            m_fd = ::open(folderOf(m_target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd >= 0 && !canNameUnnamed(m_fd)) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_unnamed = m_fd >= 0;
    }
    // Elsewhere a named temporary, made exclusively; any fault of the folder shows here with its
    // own reason.
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        m_temp = newTemporaryName();
        do
            m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0 && errno != EEXIST) {
            const int errnum = errno;
            m_temp.clear();
            raiseErrno(errnum);
        }
    }
    if (m_fd < 0) {
        m_temp.clear();
        raiseErrno(EEXIST);
    }
    if (m_replacing) {
        // Owner and group first: changing them clears set-id bits that the mode then restores.
        struct stat mine;
        if (::fstat(m_fd, &mine) != 0)
            raiseErrno(errno);
        if ((mine.st_uid != m_uid || mine.st_gid != m_gid)
            && unlessInterrupted([&] { return ::fchown(m_fd, m_uid, m_gid); }) != 0) {
            Error e = err::make(err::PermissionDenied);
            e.description += QStringLiteral(": the file belongs to another user or group, and a replaced "
                                            "file would change who may read it");
            raise(e);
        }
        if (unlessInterrupted([&] { return ::fchmod(m_fd, m_mode); }) != 0)
            raiseErrno(errno);
    }
}

void DurableFile::write(const char *data, qsizetype size)
{
    int errnum = 0;
    if (!writeAll(m_fd, data, size, errnum))
        raiseErrno(errnum);
}

void DurableFile::commit()
{
    if (m_ownsFd && unlessInterrupted([&] { return ::fdatasync(m_fd); }) != 0)
        raiseErrno(errno);
    finishUnflushed();
    publish();
    // The new name on disk too. The file is in its place by now, complete and on disk, so a
    // failure here is no failed save: it is kept for the caller to mention.
    if (m_ownsFd) {
        try {
            syncFolder(folderOf(m_target));
        } catch (const ErrorException &e) {
            m_folderSyncError = e.error();
        }
    }
}

void DurableFile::finishUnflushed()
{
    // An unnamed file stays open: closing it would lose it.
    if (!m_ownsFd || m_unnamed)
        return;
    closeChecked();
}

void DurableFile::closeChecked()
{
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        raiseErrno(errno);
}

void DurableFile::nameUnnamed()
{
    const QByteArray proc = procPathOf(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = newTemporaryName();
        int linked = unlessInterrupted([&] {
            return ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, m_temp.constData(), AT_SYMLINK_FOLLOW);
        });
        if (linked != 0 && errno == ENOENT)
            linked = unlessInterrupted(
                [&] { return ::linkat(m_fd, "", AT_FDCWD, m_temp.constData(), AT_EMPTY_PATH); });
        if (linked == 0) {
            m_unnamed = false;
            return;
        }
        if (errno != EEXIST) {
            const int errnum = errno;
            m_temp.clear();
            raiseErrno(errnum);
        }
    }
    m_temp.clear();
    raiseErrno(EEXIST);
}

void DurableFile::publish()
{
    if (!m_ownsFd) {
        m_committed = true;
        return;
    }
    if (m_unnamed) {
        // Named at the last moment, just before it takes the target's place.
        nameUnnamed();
        closeChecked();
    }
    if (unlessInterrupted([&] { return ::rename(m_temp.constData(), m_target.constData()); }) != 0)
        raiseErrno(errno);
    m_temp.clear();
    m_committed = true;
}

QByteArray DurableFile::targetFolder() const { return folderOf(m_target); }

void DurableFile::syncFileSystem(int folderDescriptor)
{
    if (unlessInterrupted([&] { return ::syncfs(folderDescriptor); }) != 0)
        raiseErrno(errno);
}

void DurableFile::syncFolder(const QByteArray &folder)
{
    int dir;
    do
        dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

void DurableFile::discard()
{
    if (!m_ownsFd)
        return;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

} // namespace mw
