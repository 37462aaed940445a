#pragma once
// What the tests ask of the system where platforms differ: faults and kinds of file to set up,
// programs to start. A test that needs what its platform lacks skips, giving the reason that
// missing() names (MW_SKIP_WITHOUT in TestSupport.h). One implementation per platform
// (TestPlatformPosix.cpp, TestPlatformWindows.cpp); the tests themselves stay alike.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mwtest {

enum class Facility {
    FileSizeLimit,     // a limit on the size of the files a process writes (RLIMIT_FSIZE)
    AddressSpaceLimit, // a child process with less address space than the file it reads
    Fifos,             // named pipes in the file system
    DeviceFiles,       // device files named by a path (/dev/zero, NUL)
    OwnersAndModes,    // files of other users and groups, modes, acting as another user
    InodeFlags,        // append-only and immutable files and folders
    SymbolicLinks,
    Strace,            // system call faults injected by strace
    ArgumentBytes,     // arguments handed over as bytes, which need not be a valid name
    ByteNames,         // file names that are bytes, valid in no encoding
    SmallDisk,         // a file system small enough to fill (a tmpfs)
    ReplacingOpenFiles, // putting a file in the place of one that a program holds open
    CaseSensitiveNames, // names in one folder that differ only in case
    WindowsPaths,      // drive letters, backslashes and UNC paths as the system reads them
    Registry,          // the Windows registry, where QSettings keeps its native settings
    Terminals,         // pseudo-terminals of a given width to run a program on (forkpty)
    OpenFileLimit,     // a limit on the open files of a program started from a shell (ulimit -n)
};

// Why this platform, or this machine, cannot give the facility; nullptr when it can.
const char *missing(Facility facility);

// True where the process may write whatever file permissions say (root on POSIX).
bool ignoresPermissions();

// The system's own words for an error code of this platform (errno; a Windows error code), as
// the program passes them on, and those for a file that is not there.
QString systemText(unsigned long code);
QString fileNotFoundReason();

// --- Kinds of file ------------------------------------------------------------------------------

bool makeFifo(const QString &path);
// Device files that exist here, as a path names them; the first reads as endless zeros where
// there is such a device.
QStringList deviceFiles();
// A symbolic link at link whose text is target, as given.
bool makeSymbolicLink(const QByteArray &target, const QString &link);
// Puts from in to's place in one step, as a program that writes beside its file does.
bool replaceFile(const QString &from, const QString &to);

// --- Faults -------------------------------------------------------------------------------------

// Writes beyond the limit fail as on a full disk, for root too, while it lives. Nothing can be
// printed to a file while the limit holds.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    qint64 m_old[2] = {0, 0};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// A folder on a small file system of its own that a test may fill: a tmpfs mounted at where for
// the test's lifetime, or on Windows a fresh folder on the small disk that the test run mounts
// (MESHWRIGHT_TEST_SMALL_DISK, set by CTest; see tests/support/small-disk.sh).
class SmallFileSystem {
public:
    SmallFileSystem(const QString &where, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool ready() const { return !m_folder.isEmpty(); }
    const std::string &reason() const { return m_reason; }
    QString folder() const { return m_folder; }
    qint64 freeBytes() const;

private:
    QString m_folder;
    bool m_mounted = false;
    std::string m_reason;
};

enum class InodeFlagKind { AppendOnly, Immutable };

// Sets an inode flag on a file or folder (as chattr does) and clears it again at the end.
class InodeFlag {
public:
    InodeFlag(const QString &path, InodeFlagKind flag);
    ~InodeFlag();
    InodeFlag(const InodeFlag &) = delete;
    InodeFlag &operator=(const InodeFlag &) = delete;
    bool set() const { return m_set; }
    const std::string &reason() const { return m_reason; }

private:
    bool change(bool on);
    QByteArray m_path;
    InodeFlagKind m_flag;
    bool m_set = false;
    std::string m_reason;
};

// Keeps the program from reading a file while it lives: no permission for anyone on POSIX (which
// root ignores), a handle that shares nothing on Windows.
class Unreadable {
public:
    explicit Unreadable(const QString &path);
    ~Unreadable();
    Unreadable(const Unreadable &) = delete;
    Unreadable &operator=(const Unreadable &) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    void *m_handle = nullptr;
    bool m_ok = false;
};

// --- Owners and modes (OwnersAndModes) ----------------------------------------------------------

struct FileOwner {
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned gid = 0;
};
std::optional<FileOwner> ownerOf(const QString &path);
// The reason it failed, or "" when done.
std::string setOwnerAndMode(const QString &path, unsigned uid, unsigned gid, unsigned mode);
std::string setMode(const QString &path, unsigned mode);
// Runs body in a child that acts as uid:gid and returns what it returned; nullopt when the child
// could not become that user.
std::optional<std::string> asUser(unsigned uid, unsigned gid, const std::function<std::string()> &body);

// --- Processes ----------------------------------------------------------------------------------

struct Outcome {
    bool started = false;
    int status = -1; // the exit status; -1 when it did not exit normally
    QByteArray out;
    QByteArray err;
};

// Runs argv as given (on POSIX byte for byte) with no input; standard output and error are
// caught whole.
Outcome runProgram(const std::vector<QByteArray> &argv);

// In a child with at most bytes of address space, runs body and gives its result; nullopt when
// the child could not be made (AddressSpaceLimit).
std::optional<bool> inChildWithAddressSpace(qint64 bytes, const std::function<bool()> &body);
// The descriptors the process holds open now.
int openDescriptors();

// Runs program on a pseudo-terminal of columns, standard input, output and error all on it, with
// env ("NAME=value") on top of this process's environment; out is everything the terminal was
// sent, as it was sent (the terminal turns a line feed into CR LF). Terminals.
Outcome runOnTerminal(const QString &program, const QStringList &args, int columns, const QStringList &env = {});

// For a program run under strace: the process strace started; 0 while there is none.
qint64 tracedChild(qint64 stracePid);
// The process strace started, once it sits in the named system call in any of its threads; 0
// while it does not.
qint64 tracedChildIn(qint64 stracePid, const char *systemCall);
// Asks the process to end (SIGTERM).
bool requestTermination(qint64 pid);
// Lets a stopped process (SIGSTOP) go on (SIGCONT).
bool resumeStopped(qint64 pid);

} // namespace mwtest
