#include "FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

// What the file was when it was read, to notice another program changing it later.
void noteIdentity(SourceRead &out, const struct stat &st)
{
    out.size = st.st_size;
    out.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.device = st.st_dev;
    out.inode = st.st_ino;
}

// Reads the descriptor to its end into data, growing it only for bytes that are really there:
// a buffer of the file's size is not doubled just to see the end. False with out's failure set.
bool readToEnd(int fd, QByteArray &data, SourceRead &out)
{
    qsizetype got = 0;
    char probe[65536];
    for (;;) {
        const bool full = got == data.size();
        char *const into = full ? probe : data.data() + got;
        const size_t room = full ? sizeof probe : size_t(data.size() - got);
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
            out.failure = SourceRead::ReadFailed;
            out.error = errorFromErrno(errno);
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
            std::memcpy(data.data() + got, probe, size_t(n));
        }
        got += n;
    }
    data.truncate(got);
    out.size = got;
    return true;
}

SourceRead readSourceFileOnce(const QString &path)
{
    SourceRead out;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    int fd;
    do
        fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.failure = SourceRead::CannotOpen;
        const int errnum = errno;
        out.error = errnum == ENOENT && QFileInfo(path).dir().exists() ? err::make(err::FileNotFound)
                                                                         : errorFromErrno(errnum);
        return out;
    }
    const Descriptor open{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        out.failure = SourceRead::ReadFailed;
        out.error = errorFromErrno(errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.failure = SourceRead::NotRegular;
        out.error = err::make(err::PathFileAccess);
        return out;
    }
    if (st.st_size > MaxSourceSize) {
        out.failure = SourceRead::TooLarge;
        out.error = err::make(7);
        return out;
    }
    noteIdentity(out, st);
    // One buffer of the file's size; a file that grew meanwhile is read on to its end.
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    if (!readToEnd(fd, data, out))
        return out;
    out.bytes = std::move(data);
    return out;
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

SourceRead readSourceFile(const QString &path)
{
    return outOfMemoryAsFailure([&] { return readSourceFileOnce(path); });
}

static SourceRead readStandardInputOnce()
{
    SourceRead out;
    const int fd = STDIN_FILENO;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        out.failure = SourceRead::CannotOpen;
        out.error = errorFromErrno(errno);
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

void DurableFile::open()
{
    if (!m_ownsFd)
        return;
    m_target = resolvedTarget(m_target);
    struct stat st;
    if (::stat(m_target.constData(), &st) == 0) {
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
    // A short name of its own beside the target, so that even a target whose name is at the
    // length limit can be replaced.
    const QByteArray folder = folderOf(m_target);
    const QByteArray stem = nameOf(m_target).left(32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray suffix = QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_temp = folder + "/." + stem + ".mw-" + suffix;
        // 0666 lets the umask decide a new file's mode, as for any other new file.
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST && errno != EINTR) {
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
        if ((mine.st_uid != m_uid || mine.st_gid != m_gid) && ::fchown(m_fd, m_uid, m_gid) != 0) {
            Error e = err::make(err::PermissionDenied);
            e.description += QStringLiteral(": the file belongs to another user or group, and a replaced "
                                            "file would change who may read it");
            raise(e);
        }
        if (::fchmod(m_fd, m_mode) != 0)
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
    if (m_ownsFd && ::fdatasync(m_fd) != 0)
        raiseErrno(errno);
    closeUnflushed();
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

void DurableFile::closeUnflushed()
{
    if (!m_ownsFd)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        raiseErrno(errno);
}

void DurableFile::publish()
{
    if (!m_ownsFd) {
        m_committed = true;
        return;
    }
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        raiseErrno(errno);
    m_temp.clear();
    m_committed = true;
}

QByteArray DurableFile::targetFolder() const { return folderOf(m_target); }

void DurableFile::syncFileSystem(int folderDescriptor)
{
    if (::syncfs(folderDescriptor) != 0)
        raiseErrno(errno);
}

void DurableFile::syncFolder(const QByteArray &folder)
{
    // Some file systems cannot sync a folder; that is no failure.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const int synced = ::fsync(dir);
    const int errnum = errno;
    ::close(dir);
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
