// Reading sources on Linux and other POSIX systems: whole, or piece by piece (SourceStream).

#include "platform/FileIOPosix.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/vfs.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace mw {

using namespace platform;

namespace {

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

// Opens a source as every read of one does: its kind first, as opening a device can have effects
// of its own; non-blocking, so that a FIFO put there since cannot hold up the open; then what was
// opened, whose status st holds and whose identity out notes. The descriptor, or -1 with out
// saying why.
int openSource(const QString &path, qint64 maxSize, struct stat &st, SourceRead &out)
{
    const QByteArray name = nativePath(path);
    if (unlessInterrupted([&] { return ::stat(name.constData(), &st); }) != 0) {
        const int errnum = errno;
        failWith(out, SourceRead::CannotOpen, errnum);
        if (errnum == ENOENT && QFileInfo(path).dir().exists())
            out.error = err::make(err::FileNotFound);
        return -1;
    }
    if (!acceptable(st, maxSize, out))
        return -1;
    const int fd = unlessInterrupted([&] { return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) {
        failWith(out, SourceRead::CannotOpen, errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        failWith(out, SourceRead::ReadFailed, errno);
        ::close(fd);
        return -1;
    }
    if (!acceptable(st, maxSize, out)) {
        ::close(fd);
        return -1;
    }
    noteIdentity(out, st);
    return fd;
}

} // namespace

namespace platform {

void pauseMs(int ms) { ::usleep(useconds_t(ms) * 1000); }

ReadAttempt readSourceOnce(const QString &path, qint64 maxSize)
{
    ReadAttempt attempt;
    SourceRead &out = attempt.read;
    const qint64 startedAt = fileClockNow();
    struct stat st;
    const int fd = openSource(path, maxSize, st, out);
    if (fd < 0)
        return attempt;
    const Descriptor open{fd};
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
    if (::stat(nativePath(path).constData(), &named) != 0) {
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
    const qint64 startedAt = fileClockNow();
    struct stat st;
    const int fd = openSource(m_path, maxSize, st, out);
    if (fd < 0)
        return out;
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
