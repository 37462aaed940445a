// Standard output that cannot take what the program prints: a full device is a failure with its
// reason, a reader that went away (head) ends the program quietly, in every command.
#include "CliTestSupport.h"
#include "core/TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using namespace clitest;

const QByteArray Program = QByteArrayLiteral(MW_CLI_PATH);

enum class Output {
    Full,   // /dev/full: every write fails with "No space left on device"
    Closed, // a pipe whose reader has gone before the first byte
};

#ifdef _WIN32
// Runs the program in folder with standard output on output (Closed: Windows has no full device).
Ran runOn(Output output, const QStringList &args, const QString &folder)
{
    Ran run;
    EXPECT_EQ(output, Output::Closed);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        ADD_FAILURE() << "no pipe: " << ::GetLastError();
        return run;
    }
    ::CloseHandle(readEnd);
    QTemporaryDir io;
    const QString errPath = io.filePath(QStringLiteral("err"));
    const HANDLE err = ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(errPath).utf16()),
                                     GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                    OPEN_EXISTING, 0, nullptr);
    const QString program = QDir::toNativeSeparators(QString::fromLocal8Bit(Program));
    QString commandLine = QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString &a : args)
        commandLine += QStringLiteral(" \"%1\"").arg(a);
    std::wstring line = commandLine.toStdWString();
    const std::wstring where = QDir::toNativeSeparators(folder).toStdWString();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = writeEnd;
    start.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, where.c_str(),
                                          &start, &process);
    EXPECT_TRUE(started) << "cannot start the program: " << ::GetLastError();
    ::CloseHandle(writeEnd);
    ::CloseHandle(err);
    ::CloseHandle(in);
    if (started) {
        DWORD status = 0;
        if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0
            && ::GetExitCodeProcess(process.hProcess, &status))
            run.status = int(status);
        else
            ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    run.err = readBytes(errPath);
    return run;
}
#else
// Runs the program in folder with standard output on output, SIGPIPE as a shell leaves it.
Ran runOn(Output output, const QStringList &args, const QString &folder)
{
    int fd = -1;
    int pipeFds[2] = {-1, -1};
    if (output == Output::Full) {
        fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (::pipe2(pipeFds, O_CLOEXEC) == 0) {
        ::close(pipeFds[0]);
        fd = pipeFds[1];
    }
    EXPECT_GE(fd, 0) << std::strerror(errno);
    QTemporaryDir io;
    const QByteArray errPath = QFile::encodeName(io.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray where = QFile::encodeName(folder);
    posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<QByteArray> argv{Program};
    for (const QString &a : args)
        argv.push_back(QFile::encodeName(a));
    std::vector<char *> pointers;
    for (QByteArray &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fd);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    Ran run; // status -1: ended by a signal
    int status = 0;
    while (spawned == 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (spawned == 0 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.err = readBytes(QFile::decodeName(errPath));
    return run;
}
#endif

class StandardOutput : public InFolder {
protected:
    void SetUp() override
    {
        InFolder::SetUp();
        writeCrate();
        write(QStringLiteral("rows.csv"), "lod0,output\ncrate.slt,out/a.slt\ncrate.slt,out/b.slt\n");
        mkdir(QStringLiteral("out"));
    }

    Ran run(Output output, const QStringList &args) { return runOn(output, args, dir.path()); }
};

// Every command, with each kind of output it prints there.
const QList<QStringList> &everyOutput()
{
    static const QList<QStringList> list{
        {QStringLiteral("info"), QStringLiteral("crate.slt")},
        {QStringLiteral("info"), QStringLiteral("crate.slt"), QStringLiteral("--json")},
        {QStringLiteral("check"), QStringLiteral("crate.slt"), QStringLiteral("--texture"), QStringLiteral("gone.tga")},
        {QStringLiteral("check"), QStringLiteral("crate.slt"), QStringLiteral("--json")},
        {QStringLiteral("build"), QStringLiteral("crate.slt"), QStringLiteral("-o"), QStringLiteral("new.slt"),
         QStringLiteral("--dry-run"), QStringLiteral("--texture"), QStringLiteral("z.tga")},
        {QStringLiteral("build"), QStringLiteral("crate.slt"), QStringLiteral("-o"), QStringLiteral("new.slt"),
         QStringLiteral("--json")},
        {QStringLiteral("build"), QStringLiteral("crate.slt"), QStringLiteral("-o"), QStringLiteral("new.slt"),
         QStringLiteral("--verbose")},
        {QStringLiteral("batch"), QStringLiteral("rows.csv"), QStringLiteral("--json"), QStringLiteral("-q")},
        {QStringLiteral("--help")},
        {QStringLiteral("--version")},
        {QStringLiteral("help"), QStringLiteral("build")},
        {QStringLiteral("info"), QStringLiteral("--help")},
    };
    return list;
}

// What a script reads is not all there was: status 1 and the reason, never 0.
TEST_F(StandardOutput, FullDeviceFailsEveryCommandWithTheReason)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no full device here (/dev/full)";
    for (const QStringList &args : everyOutput()) {
        const Ran r = run(Output::Full, args);
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.status, 1) << what << "\n" << r.err.constData();
        EXPECT_TRUE(r.err.endsWith("meshwright-cli: standard output: No space left on device\n"))
            << what << "\n" << r.err.constData();
        EXPECT_EQ(r.err.count("standard output"), 1) << what << "\n" << r.err.constData();
    }
    // The files are written as asked all the same: only what is said about them is lost.
    EXPECT_EQ(readBytes(path(QStringLiteral("out/a.slt"))), readBytes(dataPath("crate_lod0.slt")));
    // With --exit-code, 1 would say the target differs: a diff that could not be written is trouble.
    const Ran r = run(Output::Full, {QStringLiteral("build"), QStringLiteral("crate.slt"), QStringLiteral("-o"),
                                     QStringLiteral("new.slt"), QStringLiteral("--dry-run"), QStringLiteral("--exit-code"),
                                     QStringLiteral("--texture"), QStringLiteral("z.tga")});
    EXPECT_EQ(r.status, 2) << r.err.constData();
    EXPECT_TRUE(r.err.endsWith("meshwright-cli: standard output: No space left on device\n")) << r.err.constData();
}

// A reader that has gone (head) ends the program at once, without a word: 141, as a shell shows a
// program that SIGPIPE ended (on Windows too); the second file of info is never looked at.
TEST_F(StandardOutput, ClosedPipeEndsQuietly)
{
    for (const QStringList &args : everyOutput()) {
        const Ran r = run(Output::Closed, args);
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.status, 141) << what << "\n" << r.err.constData();
        EXPECT_EQ(r.err, QByteArray()) << what;
    }
    const Ran r = run(Output::Closed, {QStringLiteral("info"), QStringLiteral("crate.slt"),
                                       QStringLiteral("missing.slt")});
    EXPECT_EQ(r.status, 141);
    EXPECT_EQ(r.err, QByteArray());
}

// A batch whose records nobody reads any more stops as Ctrl+C stops it: no further row starts
// (one row at a time, each put in place by itself, so the stop comes after the first), no
// summary, no temporary left behind.
TEST_F(StandardOutput, ClosedPipeStopsABatch)
{
    QByteArray rows = "lod0,output\n";
    for (int i = 0; i < 400; ++i)
        rows += "crate.slt,many/" + QByteArray::number(i) + ".slt\n";
    write(QStringLiteral("many.csv"), rows);
    mkdir(QStringLiteral("many"));
    const Ran r = run(Output::Closed, {QStringLiteral("batch"), QStringLiteral("many.csv"), QStringLiteral("--json"),
                                       QStringLiteral("-j"), QStringLiteral("1"), QStringLiteral("--sync-each")});
    EXPECT_EQ(r.status, 141);
    EXPECT_EQ(r.err, QByteArray());
    const QStringList written = QDir(path(QStringLiteral("many"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LT(written.size(), 400);
    for (const QString &name : written)
        EXPECT_TRUE(name.endsWith(QLatin1String(".slt")) && !name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

} // namespace
