// The tests' system on Windows: what POSIX alone has is missing, with the reason.

#include "support/TestPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <windows.h>

#include <string>

namespace mwtest {

namespace {

// The wide Windows functions get backslashes, whichever separator the test wrote.
std::wstring wide(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

// Shared by missing, setOwnerAndMode and setMode, so a skipped test and a failed call give the
// same words.
const char NoOwners[] = "Windows has no POSIX owners, groups and modes: a file's security is its access control list, "
                        "which the save keeps through ReplaceFileW";

} // namespace

const char *missing(Facility facility)
{
    // The cases are listed without a default, so that a compiler which checks switches over enums
    // can point out a facility added later.
    switch (facility) {
    case Facility::FileSizeLimit:
        return "Windows has no limit on the size of the files a process writes (RLIMIT_FSIZE)";
    case Facility::AddressSpaceLimit:
        return "Windows has no fork, and no address space limit (RLIMIT_AS) to give a child";
    case Facility::Fifos:
        return "Windows has no named pipes in the file system (FIFOs): its pipes live in a namespace of their own";
    case Facility::OwnersAndModes:
        return NoOwners;
    case Facility::InodeFlags:
        return "Windows has no append-only or immutable flags (chattr +a, +i)";
    case Facility::SymbolicLinks:
        return "symbolic links on Windows need a privilege or developer mode, and the save does not follow them there";
    case Facility::Strace:
        return "strace injects system call faults into Linux programs only";
    case Facility::ArgumentBytes:
        return "Windows hands a program its arguments as UTF-16 text: no argument is bytes that fail to decode";
    case Facility::ByteNames:
        return "names on Windows are UTF-16 text: no file is named with bytes that fail to decode";
    case Facility::CaseSensitiveNames:
        return "names on Windows ignore case: names that differ only in case are one file";
    case Facility::ReplacingOpenFiles:
        return "Windows puts no file in the place of one that a program holds open (the reader does)";
    case Facility::Terminals:
        return "Windows has no pseudo-terminals to open with a width (forkpty): a console is a window of its own";
    case Facility::OpenFileLimit:
        return "Windows sets no limit on a process's open files that a test could lower (ulimit -n)";
    case Facility::DeviceFiles:
    case Facility::WindowsPaths:
    case Facility::Registry:
        return nullptr;
    case Facility::SmallDisk:
        // The variable has to name a folder that exists; set but pointing elsewhere, it counts as
        // no small disk. It is read anew on each call.
        if (qEnvironmentVariableIsEmpty("MESHWRIGHT_TEST_SMALL_DISK")
            || !QFileInfo(qEnvironmentVariable("MESHWRIGHT_TEST_SMALL_DISK")).isDir())
            return "no small disk to fill: the test run mounts one when it runs as root "
                   "(tests/support/small-disk.sh, MESHWRIGHT_TEST_SMALL_DISK)";
        return nullptr;
    }
    return nullptr;
}

bool ignoresPermissions() { return false; }

QString systemText(unsigned long code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function makes the buffer itself and stores its
    // address here, hence the cast of a pointer to a pointer. LocalFree has to release it.
    wchar_t *buffer = nullptr;
    // Some system messages contain placeholders such as %1. No arguments are passed here, so they
    // have to be left as they stand.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // System messages end in a full stop and a line break. Both come off, so "The file exists."
    // followed by a line break becomes "The file exists" and fits inside a longer sentence. An
    // unknown code gives an empty string.
    QString text = n > 0 ? QString::fromWCharArray(buffer, int(n)).trimmed() : QString();
    if (buffer)
        ::LocalFree(buffer);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString fileNotFoundReason() { return systemText(ERROR_FILE_NOT_FOUND); }

// --- Kinds of file ------------------------------------------------------------------------------

bool makeFifo(const QString &) { return false; }

// The device every folder has a name for.
QStringList deviceFiles() { return {QStringLiteral("NUL")}; }

bool makeSymbolicLink(const QByteArray &, const QString &) { return false; }

bool replaceFile(const QString &from, const QString &to)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails and does not turn into a copy,
    // much as rename does on POSIX.
    return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// --- Faults -------------------------------------------------------------------------------------

FileSizeLimit::FileSizeLimit(qint64) {}

FileSizeLimit::~FileSizeLimit() {}

SmallFileSystem::SmallFileSystem(const QString &, qint64)
{
    // Nothing is mounted here: the folder is made on a disk the test run has prepared. The size
    // asked for is ignored, so tests must go by freeBytes().
    if (const char *why = missing(Facility::SmallDisk)) {
        m_reason = why;
        return;
    }
    const QDir disk(qEnvironmentVariable("MESHWRIGHT_TEST_SMALL_DISK"));
    // A fresh name for each object keeps tests that share the disk out of each other's folders,
    // and lets the destructor remove the whole folder.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!disk.mkdir(name)) {
        m_reason = "cannot make a folder on the small disk " + disk.path().toStdString();
        return;
    }
    // Set before the check below, because freeBytes() measures the volume that m_folder is on.
    m_folder = disk.filePath(name);
    // Filled to the last bytes by the test: never a disk of any size.
    if (freeBytes() > qint64(16) << 20) {
        // 16 shifted left by 20 is 16777216 bytes. A disk with exactly that much free still
        // passes.
        m_reason = disk.path().toStdString() + " is no small disk: it has more than 16 MiB free";
        // Removed before the name is cleared: an empty m_folder tells the destructor that there is
        // nothing to remove.
        QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
}

SmallFileSystem::~SmallFileSystem()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

qint64 SmallFileSystem::freeBytes() const
{
    ULARGE_INTEGER available;
    // The name ends in a separator because this function requires one for network shares. The
    // first number it returns is what the calling user may fill, which a quota can make smaller
    // than the free space.
    if (!::GetDiskFreeSpaceExW(wide(m_folder + QLatin1Char('/')).c_str(), &available, nullptr, nullptr))
        return -1;
    return qint64(available.QuadPart);
}

InodeFlag::InodeFlag(const QString &path, InodeFlagKind flag) : m_path(path.toUtf8()), m_flag(flag)
{
    // Only the reason is filled in. No flag is touched, so the destructor has nothing to undo.
    m_reason = missing(Facility::InodeFlags);
}

InodeFlag::~InodeFlag() {}

bool InodeFlag::change(bool) { return false; }

Unreadable::Unreadable(const QString &path) : m_path(path)
{
    // A share mode of 0 makes later attempts to open the file fail for as long as this handle
    // lives. The contents and the access control list stay as they are, so closing the handle
    // restores everything.
    const HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, so a test against
    // null would take a failed open for a good one.
    m_ok = h != INVALID_HANDLE_VALUE;
    if (m_ok)
        m_handle = h;
}

Unreadable::~Unreadable()
{
    if (m_ok)
        ::CloseHandle(static_cast<HANDLE>(m_handle));
}

// --- Owners and modes ---------------------------------------------------------------------------

std::optional<FileOwner> ownerOf(const QString &) { return std::nullopt; }

std::string setOwnerAndMode(const QString &, unsigned, unsigned, unsigned) { return NoOwners; }

std::string setMode(const QString &, unsigned) { return NoOwners; }

std::optional<std::string> asUser(unsigned, unsigned, const std::function<std::string()> &) { return std::nullopt; }

// --- Processes ----------------------------------------------------------------------------------

Outcome runProgram(const std::vector<QByteArray> &argv)
{
    Outcome run;
    // An empty argv returns as not started, since argv[0] is read below.
    if (argv.empty())
        return run;
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromUtf8(argv[i]);
    QProcess p;
    // A program that reads its standard input meets the end at once and does not wait for a test
    // that never writes.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QString::fromUtf8(argv[0]), arguments);
    if (!p.waitForStarted()) {
        run.err = "cannot start " + argv[0] + ": " + p.errorString().toUtf8();
        return run;
    }
    run.started = true;
    // Waits without a time limit. QProcess collects both output streams meanwhile, so a program
    // that writes a lot does not block on a full pipe.
    p.waitForFinished(-1);
    // A crash has no meaningful exit code, so status keeps the value Outcome begins with, as it
    // does for a signal on POSIX.
    if (p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

std::optional<bool> inChildWithAddressSpace(qint64, const std::function<bool()> &) { return std::nullopt; }

int openDescriptors()
{
    // Counts handles of all kinds, such as threads and events, and not files alone. Two counts can
    // be compared with each other, but not with the number of open files.
    DWORD count = 0;
    return ::GetProcessHandleCount(::GetCurrentProcess(), &count) ? int(count) : -1;
}

qint64 tracedChild(qint64) { return 0; }

qint64 tracedChildIn(qint64, const char *) { return 0; }

bool requestTermination(qint64) { return false; }

bool resumeStopped(qint64) { return false; }

Outcome runOnTerminal(const QString &, const QStringList &, int, const QStringList &)
{
    Outcome run;
    // The run comes back as not started, with the reason where a real failure would put it.
    run.err = missing(Facility::Terminals);
    return run;
}

} // namespace mwtest
