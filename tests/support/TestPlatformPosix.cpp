// The tests' system on Linux and other POSIX systems.

#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace mwtest {

namespace {

// Paths cross into system calls as encoded bytes. The array is a temporary, so its constData()
// pointer is good only until the end of the full expression that uses it.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

std::string reasonOf(int errnum) { return std::strerror(errnum); }

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, just as an empty file does. tracedChild and
    // tracedChildIn lean on this: a /proc entry that is gone because its process ended becomes "no
    // child" and not an error.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Gives the reason a facility cannot be tested here, or nullptr where it can. Facilities without a
// case of their own reach the default and count as present.
const char *missing(Facility facility)
{
    switch (facility) {
    case Facility::AddressSpaceLimit:
#if defined(__SANITIZE_ADDRESS__)
        return "AddressSanitizer reserves more address space than the limit this test sets";
#else
        return nullptr;
#endif
    case Facility::Strace:
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            return "strace is not installed (tools/dev.sh installs it)";
        return nullptr;
    case Facility::Registry:
        return "POSIX has no registry: the settings are a file in the user's configuration folder";
    case Facility::WindowsPaths:
        return "POSIX paths have no drive letters or UNC names, and a backslash is a character of a name";
    default:
        return nullptr;
    }
}

// The kernel lets root past the permission bits of a file, so a test that takes permissions away
// sees no failure when the effective user is root.
bool ignoresPermissions() { return ::geteuid() == 0; }

QString systemText(unsigned long code) { return QString::fromLocal8Bit(std::strerror(int(code))); }

QString fileNotFoundReason() { return systemText(ENOENT); }

// --- Kinds of file ------------------------------------------------------------------------------

bool makeFifo(const QString &path) { return ::mkfifo(native(path).constData(), 0644) == 0; }

QStringList deviceFiles()
{
    QStringList out;
    for (const char *device : {"/dev/zero", "/dev/urandom"})
        if (::access(device, F_OK) == 0)
            out << QLatin1String(device);
    return out;
}

bool makeSymbolicLink(const QByteArray &target, const QString &link)
{
    // The target stays raw bytes and is not resolved, so a link can be relative, dangling or hold
    // bytes that decode to no text.
    return ::symlink(target.constData(), native(link).constData()) == 0;
}

bool replaceFile(const QString &from, const QString &to)
{
    // rename puts the new file in the place of the old in one step: another process sees one or
    // the other. It fails across file systems.
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

// --- Faults -------------------------------------------------------------------------------------

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // Ignored before the limit is lowered: the default action of SIGXFSZ ends the process, while
    // with the signal ignored a write past the limit fails with EFBIG, which is the fault a test
    // wants.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    m_old[0] = qint64(old.rlim_cur);
    m_old[1] = qint64(old.rlim_max);
    // Only the soft limit goes down. The hard limit stays as it was, since a process without
    // privilege could not raise it again and the destructor could not put the old value back.
    rlimit lower = old;
    lower.rlim_cur = rlim_t(bytes);
    m_ok = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    // Undone in the reverse order: the limit is back before the signal gets its old handler, so no
    // write can meet the low limit with the default action in force.
    const rlimit old{rlim_t(m_old[0]), rlim_t(m_old[1])};
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, m_oldHandler);
}

SmallFileSystem::SmallFileSystem(const QString &where, qint64 bytes)
{
    QDir().mkpath(where);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // The size option caps the tmpfs, so that writes into it run out of space after the given
    // number of bytes. m_folder is set only on success, and m_mounted decides whether the
    // destructor unmounts.
    if (::mount("tmpfs", native(where).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0) {
        m_mounted = true;
        m_folder = where;
    } else {
        m_reason = "cannot mount a tmpfs here (needs root and the right to mount): " + reasonOf(errno);
    }
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH takes the mount out of the tree at once even if a file in it is still open; a
    // plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(native(m_folder).constData(), MNT_DETACH);
}

qint64 SmallFileSystem::freeBytes() const
{
    struct statvfs st;
    // f_bavail counts the blocks open to users without privilege, in units of f_frsize: 256 blocks
    // of 4096 bytes give 1048576. A failed call gives -1, which no real amount can be.
    return ::statvfs(native(m_folder).constData(), &st) == 0 ? qint64(st.f_bavail) * qint64(st.f_frsize) : -1;
}

InodeFlag::InodeFlag(const QString &path, InodeFlagKind flag) : m_path(native(path)), m_flag(flag)
{
    m_set = change(true);
}

InodeFlag::~InodeFlag()
{
    // Cleared only if this object set it. While the flag is on, the file cannot be deleted, so a
    // test's folder could not be cleaned up.
    if (m_set)
        change(false);
}

bool InodeFlag::change(bool on)
{
    const int bit = m_flag == InodeFlagKind::AppendOnly ? FS_APPEND_FL : FS_IMMUTABLE_FL;
    // O_NONBLOCK keeps the open from waiting for a writer should the path be a FIFO. Reading
    // rights are enough, as the flags are changed through ioctl and not by writing.
    const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_reason = reasonOf(errno);
        return false;
    }
    int flags = 0;
    // FS_IOC_SETFLAGS replaces the whole set, so the present flags are read first and only the one
    // bit is changed. Otherwise the other flags of the file would be lost.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | bit) : (flags & ~bit);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The reason is taken before close, which could overwrite the errno left by the failed ioctl.
    if (!ok)
        m_reason = "cannot set the inode flag here (needs root and a file system that has it, such as ext4): "
                   + reasonOf(errno);
    ::close(fd);
    return ok;
}

Unreadable::Unreadable(const QString &path) : m_path(path)
{
    // Empty permissions are mode 0000. As root this would hide nothing, so the file is left alone
    // and m_ok stays false.
    m_ok = !ignoresPermissions() && QFile::setPermissions(path, QFileDevice::Permissions());
}

Unreadable::~Unreadable()
{
    if (m_ok)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- Owners and modes ---------------------------------------------------------------------------

std::optional<FileOwner> ownerOf(const QString &path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type:
    // 0100644 becomes 0644. stat follows links, so the owner is that of the target.
    return FileOwner{unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid)};
}

std::string setOwnerAndMode(const QString &path, unsigned uid, unsigned gid, unsigned mode)
{
    // The owner goes first because chown may clear the setuid and setgid bits; a mode set before
    // it could come out changed. An empty string means both steps worked.
    if (::chown(native(path).constData(), uid, gid) != 0)
        return reasonOf(errno);
    return setMode(path, mode);
}

std::string setMode(const QString &path, unsigned mode)
{
    return ::chmod(native(path).constData(), mode) == 0 ? std::string() : reasonOf(errno);
}

// Runs body in a forked child under another identity, so the test process keeps its own, and
// brings the returned text back through a pipe. Changes body makes to variables stay in the child.
std::optional<std::string> asUser(unsigned uid, unsigned gid, const std::function<std::string()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        // This one byte stands for "the identity could not be taken" and reaches the caller as
        // nullopt. body replaces it only after all three calls below succeed.
        std::string out = "\x01";
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups or gid.
        if (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0)
            out = body();
        // A write to a pipe can take fewer bytes than asked, so the rest is sent from where the
        // last one stopped.
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string got;
    char buf[4096];
    ssize_t n;
    // Read to the end before waiting: a child with more text than the pipe holds would block in
    // write and never exit. The end comes only because the parent closed its own writing side
    // above.
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        got.append(buf, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got == "\x01")
        return std::nullopt;
    return got;
}

// --- Processes ----------------------------------------------------------------------------------

Outcome runProgram(const std::vector<QByteArray> &argv)
{
    // Output goes to files and not pipes, so the program can write any amount to both streams
    // without blocking. The folder is removed when this goes out of scope, after the files have
    // been read.
    QTemporaryDir io;
    const QByteArray outPath = native(io.filePath(QStringLiteral("out")));
    const QByteArray errPath = native(io.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> args;
    // posix_spawn wants char pointers but does not write through them. They point into the arrays
    // of argv, which must stay alive until the call is over.
    for (const QByteArray &a : argv)
        args.push_back(const_cast<char *>(a.constData()));
    args.push_back(nullptr);
    Outcome run;
    pid_t pid = 0;
    // The error comes back as the return value and not in errno. args[0] has to be a path, since
    // posix_spawn, unlike posix_spawnp, does not search PATH.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot start " + argv[0] + ": " + QByteArray(std::strerror(spawned));
        return run;
    }
    run.started = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit code: started is true then, while status keeps the
    // value Outcome begins with.
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = readAll(QFile::decodeName(outPath));
    run.err = readAll(QFile::decodeName(errPath));
    return run;
}

std::optional<bool> inChildWithAddressSpace(qint64 bytes, const std::function<bool()> &body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // The limit is set in the child alone, as a lowered hard limit would last for the rest of the
    // test process. The child leaves through _exit, so it runs no exit handlers and flushes no
    // buffers copied from the parent.
    if (child == 0) {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_AS, &limit);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return std::nullopt;
    // A child that crashes under the limit counts as false, the same as a body that returns false;
    // nullopt is kept for a child that could not be started or waited for.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int openDescriptors()
{
    int n = 0;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        // The entries "." and ".." and the descriptor opendir itself uses are counted too: three
        // open files give 6. Compare two results with each other, not one with an expected number.
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

qint64 tracedChild(qint64 stracePid)
{
    const QByteArray children = readAll(QStringLiteral("/proc/%1/task/%1/children").arg(stracePid));
    // The kernel lists the children's ids with spaces between them, and the first is taken. An
    // empty list turns into 0, which callers read as no child.
    return qMax<qint64>(0, children.trimmed().split(' ').value(0).toLongLong());
}

qint64 tracedChildIn(qint64 stracePid, const char *systemCall)
{
    const qint64 pid = tracedChild(stracePid);
    if (pid <= 0)
        return 0;
    long number = -1;
    // Names are mapped to numbers by hand, and a name not listed here gives 0. Add a branch for
    // each further call a test waits on.
    if (std::strcmp(systemCall, "syncfs") == 0)
        number = SYS_syncfs;
    if (number < 0)
        return 0;
    // Any of its threads: a batch's workers make the calls.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray now = readAll(tasks + QLatin1Char('/') + task + QStringLiteral("/syscall"));
        // The line of a thread blocked in a system call starts with the call's number. The space
        // after it keeps 30 from matching 306.
        if (now.startsWith(QByteArray::number(qint64(number)) + ' '))
            return pid;
    }
    return 0;
}

bool requestTermination(qint64 pid) { return ::kill(pid_t(pid), SIGTERM) == 0; }

bool resumeStopped(qint64 pid) { return ::kill(pid_t(pid), SIGCONT) == 0; }

Outcome runOnTerminal(const QString &program, const QStringList &args, int columns, const QStringList &env)
{
    // Everything the child needs is made before the fork: the test program may have threads.
    std::vector<QByteArray> argv{native(program)};
    for (const QString &a : args)
        argv.push_back(native(a));
    std::vector<QByteArray> settings;
    for (char **e = environ; *e; ++e) {
        const QByteArray setting(*e);
        // The name keeps its equals sign, so "TERM=" matches an override "TERM=dumb" but not
        // "TERMINFO=x". An inherited setting that is overridden is left out, as a name listed
        // twice would leave the choice to the program.
        const QByteArray name = setting.left(setting.indexOf('=') + 1);
        bool replaced = false;
        for (const QString &own : env)
            replaced = replaced || own.toLocal8Bit().startsWith(name);
        if (!replaced)
            settings.push_back(setting);
    }
    for (const QString &own : env)
        settings.push_back(own.toLocal8Bit());
    // These pointers lead into argv and settings, so both lists must be complete before this
    // point: growing them later could move the arrays.
    std::vector<char *> argp, envp;
    for (QByteArray &a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (QByteArray &e : settings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Outcome run;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int terminal = -1;
    // The child gets the terminal as its standard input, output and error, so what it writes to
    // either stream ends up together in run.out.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) {
        run.err = "cannot open a pseudo-terminal: " + QByteArray(std::strerror(errno));
        return run;
    }
    if (pid == 0) {
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // Set once the fork has worked. A program that could not be executed therefore shows as
    // started with status 127, not as a start that failed.
    run.started = true;
    // Until the child's side closes: Linux then fails the read with EIO.
    char buf[4096];
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        // The minute counts from the last output and not from the start, so a long run that keeps
        // writing is not cut off.
        const int n = ::poll(&ready, 1, 60000);
        if (n < 0 && errno == EINTR)
            continue;
        // On a timeout or a failed poll the child is killed first; otherwise the waitpid below
        // could wait forever.
        if (n <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t got = ::read(terminal, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        run.out.append(buf, qsizetype(got));
    }
    ::close(terminal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace mwtest
