// The built meshwright-cli as a user runs it: with argument bytes that are no valid name, and
// under system call faults injected by strace, which fail the save where a real disk would.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/TestSupport.h"
#include "tests/common/CopyOnWriteFolder.h"

#include <cctype>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const QByteArray Program = QByteArrayLiteral(MW_CLI_BINARY);

QByteArray readAll(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using mwtest::entriesOf;

using mwtest::Outcome;

Outcome spawn(const std::vector<QByteArray> &argv)
{
    Outcome run = mwtest::runProgram(argv);
    EXPECT_TRUE(run.started) << run.err.constData();
    return run;
}

const QByteArray kOld = "[Material - 0]\r\nTextureMap=keep.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";

class CliBinaryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QByteArray path(const QByteArray &name) const { return QFile::encodeName(dir.path()) + '/' + name; }
    QByteArray write(const QByteArray &name, const QByteArray &bytes) const
    {
        const QByteArray p = path(name);
        QFile f(QFile::decodeName(p));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
};

QByteArray source(qsizetype atLeast)
{
    QByteArray out = "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n"
                     "[LOD 0]\r\nNumberOfSurfaces=9\r\n";
    for (int i = 0; out.size() < atLeast; ++i)
        out += "Surface " + QByteArray::number(i) + "=0 1 2\r\n";
    return out;
}

// --- Names that are not valid in the system's encoding ----------------------------------------

TEST_F(CliBinaryTest, OutputNameThatIsNoValidNameIsRefused)
{
    MW_SKIP_WITHOUT(ArgumentBytes);
    const QByteArray src = write("src.slt", source(100));
    const Outcome r = spawn({Program, "build", src, "-o", path("out\xff.slt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("out%FF.slt: this name is not valid in the system's encoding")) << r.err.constData();
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("src.slt")});
}

// A value is written into the file and an output's folders are looked at by name: a byte that is
// no text would come out as another one there.
TEST_F(CliBinaryTest, ValueOrManifestNameThatIsNoValidNameIsRefused)
{
    MW_SKIP_WITHOUT(ArgumentBytes);
    const QByteArray src = write("src.slt", source(100));
    const QByteArray manifest = write("rows\xfd.csv", "lod0,output\nsrc.slt,out.slt\n");
    const struct {
        std::vector<QByteArray> argv;
        const char *named;
    } cases[] = {{{Program, "build", src, "-o", path("out.slt"), "--texture", "t\xfe.tga"}, "t%FE.tga"},
                 {{Program, "batch", manifest, "--json"}, "rows%FD.csv"}};
    for (const auto &c : cases) {
        const Outcome r = spawn(c.argv);
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_TRUE(r.err.contains(QByteArray(c.named) + ": this name is not valid in the system's encoding"))
            << r.err.constData();
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path("out.slt"))));
}

// Names are bytes: a source whose name is no valid text is read by its bytes, and one that cannot
// be read costs only its own report.
TEST_F(CliBinaryTest, SourceNamesOfAnyBytesAreReadAsThoseBytes)
{
    MW_SKIP_WITHOUT(ArgumentBytes);
    MW_SKIP_WITHOUT(ByteNames);
    // By their bytes: QFile would spell the names in UTF-8, and QTemporaryDir cannot remove them.
    std::vector<QByteArray> raw;
    const auto writeRaw = [&](const char *name, const QByteArray &bytes) {
        raw.push_back(path(name));
        std::FILE *f = std::fopen(raw.back().constData(), "wb");
        EXPECT_TRUE(f && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size()));
        EXPECT_TRUE(f && std::fclose(f) == 0);
        return raw.back();
    };
    const QByteArray bytes = source(100);
    const QByteArray a = write("a.slt", bytes);
    const QByteArray b = writeRaw("b\xff.slt", bytes);
    const QByteArray c = write("c.slt", bytes);
    const QByteArray lod1 = writeRaw("low\xfe.slt", source(60));

    Outcome r = spawn({Program, "info", a, b, path("gone\xfe.slt"), c, "--json"});
    EXPECT_EQ(r.status, 1) << r.err.constData();
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 5) << r.out.constData(); // four records and the last line end
    QList<QJsonObject> records;
    for (qsizetype i = 0; i < 4; ++i)
        records << QJsonDocument::fromJson(lines[i]).object();
    const char *status[] = {"shown", "shown", "failed", "shown"};
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_EQ(records[i].value(QStringLiteral("status")).toString(), QLatin1String(status[i])) << i;
    // The record keeps the name's bytes, each as U+DC80 plus the byte (as surrogateescape does).
    EXPECT_EQ(records[1].value(QStringLiteral("file")).toString(),
              QFile::decodeName(path("b")) + QChar(0xdcff) + QStringLiteral(".slt"));
    EXPECT_EQ(records[1].value(QStringLiteral("textureMap")).toString(), QStringLiteral("crate.tga"));
    // The message names the missing one, its byte shown as its Latin-1 character.
    EXPECT_TRUE(r.err.contains(path("gone") + "\xc3\xbe.slt: No such file or directory")) << r.err.constData();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();

    // A name in UTF-8 is shown as it is, one that is no UTF-8 one character a byte.
    const QByteArray utf8 = writeRaw("\xc3\xa9.slt", bytes);
    r = spawn({Program, "info", utf8, b});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith(path("\xc3\xa9.slt: TextureMap: crate.tga\n"))) << r.out.constData();
    EXPECT_TRUE(r.out.contains(path("b") + "\xc3\xbf.slt: TextureMap: crate.tga\n")) << r.out.constData();

    r = spawn({Program, "build", b, "--lod1", lod1, "-o", path("out.slt")});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(readAll(path("out.slt")).contains("[LOD 1]"));
    for (const QByteArray &name : raw)
        std::remove(name.constData());
}

// An empty name names no file, and still has its message and record.
TEST_F(CliBinaryTest, EmptyNameIsNamedInItsReport)
{
    const QByteArray a = write("a.slt", source(100));
    const Outcome r = spawn({Program, "info", a, "", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: '': the file name is empty\n");
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 3) << r.out.constData();
    const QJsonObject empty = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(empty.value(QStringLiteral("file")).toString(QStringLiteral("<none>")), QString());
    EXPECT_EQ(empty.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(empty.value(QStringLiteral("error")).toObject().value(QStringLiteral("reason")).toString(),
              QStringLiteral("the file name is empty"));
    EXPECT_EQ(spawn({Program, "info", ""}).err, "meshwright-cli: '': the file name is empty\n");
}

// --- Faults injected into the save ------------------------------------------------------------

QByteArray stracePath()
{
    return QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("strace")));
}

// Whether strace injected a fault (its -y trace) into a call on the temporary of folder/name: a
// hidden temporary, or the unnamed file in the folder (shown as "#INODE (deleted)").
bool injectedIntoTemporary(const QByteArray &trace, const QByteArray &folder, const QByteArray &name)
{
    for (const QByteArray &line : trace.split('\n'))
        if (line.contains("(INJECTED)")
            && (line.contains("." + name + ".mw-") || (line.contains(folder + "/#") && line.contains("(deleted)"))))
            return true;
    return false;
}

struct FaultCase {
    const char *name;
    const char *syscalls;
    const char *inject;
    qsizetype size; // of the source, and about that of the output
    const char *reason; // as the command line gives it: the system's own words
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class InjectedFaultTable : public CliBinaryTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override
    {
        MW_SKIP_WITHOUT(Strace);
        strace = stracePath();
        const Outcome probe = spawn({strace, "-f", "-o", "/dev/null", Program, "--version"});
        if (probe.status != 0)
            GTEST_SKIP() << "strace cannot trace here (is ptrace permitted?): " << probe.err.constData();
    }
    QByteArray strace;
};

// The save fails where the disk failed: the old file stays as it was and no temporary file is
// left, and the message gives the file and the reason.
TEST_P(InjectedFaultTable, SaveFailsAndKeepsTheOldFile)
{
    const FaultCase &c = GetParam();
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    const QByteArray src = write("src.slt", source(c.size));
    const QByteArray out = write("out.slt", kOld);
    const QStringList before = entriesOf(dir.path());

    const Outcome r = spawn({strace, "-f", "-y", "-o", log, "-e", QByteArray("trace=") + c.syscalls, "-e",
                         QByteArray("inject=") + c.inject, Program, "build", src, "--texture", "wall.tga", "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: " + out + ": " + c.reason + "\n");
    EXPECT_EQ(readAll(out), kOld);
    EXPECT_EQ(entriesOf(dir.path()), before);
    // The fault hit the save's own temporary file, not something else: a hidden temporary, or
    // the unnamed file in the target's folder (shown as "#INODE (deleted)").
    const QByteArray trace = readAll(log);
    EXPECT_TRUE(injectedIntoTemporary(trace, QFile::encodeName(dir.path()), "out.slt")) << trace.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Strace, InjectedFaultTable,
    ::testing::Values(
        FaultCase{"data_sync_fails", "fdatasync", "fdatasync:error=EIO", 1000, "Input/output error"},
        FaultCase{"first_write_fails", "write", "write:error=EIO:when=1", 1000, "Input/output error"},
        // The buffered head goes first, then the long stretch of the source that fails.
        FaultCase{"long_write_fails", "write", "write:error=EIO:when=2", 3 << 20, "Input/output error"},
        FaultCase{"disk_full_in_a_long_write", "write", "write:error=ENOSPC:when=2", 3 << 20, "No space left on device"},
        FaultCase{"quota_exceeded", "write", "write:error=EDQUOT:when=1", 1000, "Disk quota exceeded"},
        // Past the first step of the writeback, which reports a failed write of the disk's.
        FaultCase{"writeback_fails", "sync_file_range", "sync_file_range:error=EIO", 9 << 20, "Input/output error"},
        FaultCase{"mode_cannot_be_kept", "fchmod", "fchmod:error=EPERM", 1000,
                  "Operation not permitted"},
        FaultCase{"rename_fails", "rename,renameat,renameat2", "rename,renameat,renameat2:error=EXDEV", 1000,
                  "Invalid cross-device link"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Once the new file has its name, a failed sync of the folder is still reported: the name may
// not have reached the disk. The target is then the whole new file, never a part of it.
// The folder is flushed after the rename: the file is saved by then, so the run succeeds and
// says what could not be made durable.
TEST_F(CliBinaryTest, FailedFolderSyncIsReported)
{
    MW_SKIP_WITHOUT(Strace);
    const QByteArray strace = stracePath();
    if (spawn({strace, "-f", "-o", "/dev/null", Program, "--version"}).status != 0)
        GTEST_SKIP() << "strace cannot trace here (is ptrace permitted?)";
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray out = write("out.slt", kOld);
    const Outcome r = spawn({strace, "-f", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO", Program,
                         "build", src, "-o", out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "meshwright-cli: " + out
                         + ": note: saved, but its folder could not be flushed to disk (Input/output error): after a "
                           "crash the file could still show its old content\n");
    EXPECT_EQ(readAll(out), source(1000));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("out.slt"), QStringLiteral("src.slt")}));
}

// --- Tests under strace, beyond the save's own faults ------------------------------------------

class TracedTest : public CliBinaryTest {
protected:
    void SetUp() override
    {
        MW_SKIP_WITHOUT(Strace);
        strace = stracePath();
        if (spawn({strace, "-f", "-o", "/dev/null", Program, "--version"}).status != 0)
            GTEST_SKIP() << "strace cannot trace here (is ptrace permitted?)";
    }
    // The program under strace with these strace options before it, its log written to log.
    Outcome traced(std::vector<QByteArray> options, const std::vector<QByteArray> &arguments,
                   const QByteArray &log = "/dev/null") const
    {
        std::vector<QByteArray> argv{strace, "-f", "-o", log};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(Program);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return spawn(argv);
    }
    // The same for options that inject a fault: the case fails unless strace's log shows one.
    Outcome injected(std::vector<QByteArray> options, const std::vector<QByteArray> &arguments) const
    {
        QTemporaryDir logDir;
        const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
        const Outcome r = traced(std::move(options), arguments, log);
        EXPECT_TRUE(readAll(log).contains("(INJECTED)")) << readAll(log).constData();
        return r;
    }
    QByteArray manifest(int rows)
    {
        QByteArray csv = "lod0,output\n";
        for (int i = 0; i < rows; ++i)
            csv += "src.slt,out/" + QByteArray::number(i) + ".slt\n";
        write("src.slt", source(1000));
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        return write("m.csv", csv);
    }
    QByteArray strace;
};

struct UnreadableCase {
    const char *name;
    const char *syscall;
    const char *error;
    bool asLOD1;
    const char *reason;
};

void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }

class UnreadableSourceTable : public TracedTest, public ::testing::WithParamInterface<UnreadableCase> {};

// The reason is the system's, with the file's name: not a key that seems to be missing.
TEST_P(UnreadableSourceTable, SaysWhy)
{
    const UnreadableCase &c = GetParam();
    const QByteArray lod0 = write("lod0.slt", source(1000));
    const QByteArray lod1 = write("lod1.slt", source(500));
    const QByteArray bad = c.asLOD1 ? lod1 : lod0;
    std::vector<QByteArray> args{"build", lod0, "-o", path("out.slt")};
    if (c.asLOD1) {
        args.push_back("--lod1");
        args.push_back(lod1);
    }
    const Outcome r = traced({"-P", bad, "-e", QByteArray("trace=") + c.syscall, "-e",
                              QByteArray("inject=") + c.syscall + ":error=" + c.error},
                             args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: " + bad + ": " + c.reason + "\n");
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path("out.slt"))));
}

INSTANTIATE_TEST_SUITE_P(
    Strace, UnreadableSourceTable,
    ::testing::Values(UnreadableCase{"lod0_no_permission", "openat", "EACCES", false, "Permission denied"},
                      UnreadableCase{"lod0_read_error", "read", "EIO", false, "Input/output error"},
                      UnreadableCase{"lod1_no_permission", "openat", "EACCES", true, "Permission denied"},
                      UnreadableCase{"lod1_read_error", "read", "EIO", true, "Input/output error"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// The open source cannot be looked at after its read (its file system failed): the read fails
// with the system's reason and nothing is written, rather than taking bytes that nothing showed
// to be one version of the file.
TEST_F(TracedTest, SourceThatCannotBeLookedAtAfterItsReadFails)
{
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray out = path("out.slt");
    // A read looks at the source four times: its path, the open file, the open file again after
    // the read, its path again.
    const Outcome r = spawn({strace, "-f", "-y", "-o", log, "-P", src, "-e", "trace=newfstatat,read", "-e",
                             "inject=newfstatat:error=EIO:when=3", Program, "build", src, "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: " + src + ": Input/output error\n");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("src.slt")});
    const QList<QByteArray> trace = readAll(log).split('\n');
    qsizetype injected = 0;
    while (injected < trace.size() && !trace[injected].contains("(INJECTED)"))
        ++injected;
    ASSERT_LT(injected, trace.size()) << readAll(log).constData();
    EXPECT_TRUE(trace[injected].contains("AT_EMPTY_PATH")) << trace[injected].constData();
    EXPECT_TRUE(injected > 0 && trace[injected - 1].contains("read(") && trace[injected - 1].endsWith("= 0"))
        << readAll(log).constData();
}

// A dry run whose target cannot be looked at (its file system failed) says so, rather than
// taking the target for a file yet to be made.
TEST_F(TracedTest, DryRunWhoseTargetCannotBeLookedAtFails)
{
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray out = write("out.slt", kOld);
    // The first look at the target is the link test, which passes; the second the look at what it is.
    const Outcome r = spawn({strace, "-f", "-o", log, "-P", out, "-e", "trace=newfstatat", "-e",
                             "inject=newfstatat:error=EIO:when=2", Program, "build", src, "-o", out, "--dry-run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("meshwright-cli: " + out + ": Input/output error\n")) << r.err.constData();
    EXPECT_EQ(readAll(out), kOld);
    bool hit = false;
    for (const QByteArray &line : readAll(log).split('\n'))
        hit |= line.contains("(INJECTED)") && !line.contains("AT_SYMLINK_NOFOLLOW");
    EXPECT_TRUE(hit) << readAll(log).constData();
}

// A target that is a symbolic link, whose resolution fails for another reason than a missing
// file: the save fails with the system's reason, the link and the file it points at stay as they
// were, and nothing is left beside them. Taking the link for the file would replace the link.
struct LinkFaultCase {
    const char *name;
    const char *syscall;
    const char *shows; // in the call that failed
};

void PrintTo(const LinkFaultCase &c, std::ostream *os) { *os << c.name; }

class LinkedTargetFaultTable : public TracedTest, public ::testing::WithParamInterface<LinkFaultCase> {};

TEST_P(LinkedTargetFaultTable, SaveFailsAndKeepsTheLink)
{
    MW_SKIP_WITHOUT(SymbolicLinks);
    const LinkFaultCase &c = GetParam();
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray real = write("real.slt", kOld);
    const QByteArray link = path("out.slt");
    ASSERT_TRUE(mwtest::makeSymbolicLink("real.slt", QFile::decodeName(link)));
    const QStringList before = entriesOf(dir.path());

    const Outcome r = spawn({strace, "-f", "-o", log, "-P", link, "-e", QByteArray("trace=") + c.syscall, "-e",
                             QByteArray("inject=") + c.syscall + ":error=EIO:when=1", Program, "build", src,
                             "--texture", "wall.tga", "-o", link});
    // strace says what -P resolved the link to; the rest is the program's.
    QByteArray said;
    for (const QByteArray &line : r.err.split('\n'))
        if (!line.isEmpty() && !line.startsWith(strace + ": "))
            said += line + '\n';
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(said, "meshwright-cli: " + link + ": Input/output error\n");
    EXPECT_EQ(QFileInfo(QFile::decodeName(link)).symLinkTarget(), QFile::decodeName(real));
    EXPECT_EQ(readAll(real), kOld);
    EXPECT_EQ(entriesOf(dir.path()), before);
    bool hit = false;
    for (const QByteArray &line : readAll(log).split('\n'))
        hit |= line.contains("(INJECTED)") && line.contains(c.shows);
    EXPECT_TRUE(hit) << readAll(log).constData();
}

INSTANTIATE_TEST_SUITE_P(
    Strace, LinkedTargetFaultTable,
    ::testing::Values(LinkFaultCase{"looking_at_the_link_fails", "newfstatat", "AT_SYMLINK_NOFOLLOW"},
                      LinkFaultCase{"reading_the_link_fails", "readlink", "readlink("}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// An interrupted call that may be made again is made again: the save goes through. Each call
// of the kind is interrupted once (the first, third, fifth...: the calls made again between).
enum class Aim { Any, Source, Temporary };

struct InterruptCase {
    const char *name;
    const char *syscalls;
    bool batch;
    Aim aim = Aim::Any; // the file whose calls alone are interrupted
};

void PrintTo(const InterruptCase &c, std::ostream *os) { *os << c.name; }

class InterruptedCallTable : public TracedTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedCallTable, IsMadeAgain)
{
    const InterruptCase &c = GetParam();
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    std::vector<QByteArray> options{"-y", "-o", log, "-e", QByteArray("trace=") + c.syscalls, "-e",
                                    QByteArray("inject=") + c.syscalls + ":error=EINTR:when=1+2"};
    if (c.aim == Aim::Source) {
        options.push_back("-P");
        options.push_back(path("src.slt"));
    }
    const auto hitTheAim = [&] {
        const QByteArray trace = readAll(log);
        if (c.aim == Aim::Temporary)
            EXPECT_TRUE(injectedIntoTemporary(trace, QFile::encodeName(dir.path()), "out.slt")) << trace.constData();
        else
            EXPECT_TRUE(trace.contains("(INJECTED)")) << trace.constData();
    };
    if (c.batch) {
        const QByteArray m = manifest(3);
        write("out/1.slt", kOld); // replaced, so that its mode is given
        const Outcome r = traced(options, {"batch", m, "--jobs", "1"});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        for (const char *name : {"out/0.slt", "out/1.slt", "out/2.slt"})
            EXPECT_EQ(readAll(path(name)), source(1000)) << name;
        EXPECT_EQ(entriesOf(dir.path() + QStringLiteral("/out")).size(), 3);
        hitTheAim();
        return;
    }
    // Large enough for the output to go in several writes.
    const QByteArray src = write("src.slt", source(3 << 20));
    const QByteArray out = write("out.slt", kOld);
    const Outcome r = traced(options, {"build", src, "-o", out});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_TRUE(readAll(out) == source(3 << 20));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("out.slt"), QStringLiteral("src.slt")}));
    hitTheAim();
}

INSTANTIATE_TEST_SUITE_P(
    Strace, InterruptedCallTable,
    ::testing::Values(InterruptCase{"data_sync", "fdatasync", false}, InterruptCase{"mode", "fchmod", false},
                      InterruptCase{"naming", "linkat", false},
                      InterruptCase{"rename", "rename,renameat,renameat2", false},
                      InterruptCase{"folder_sync", "fsync", false},
                      InterruptCase{"batch_flush", "syncfs", true},
                      InterruptCase{"batch_rename", "rename,renameat,renameat2", true},
                      InterruptCase{"write", "write", false, Aim::Temporary},
                      InterruptCase{"source_open", "openat,open", false, Aim::Source},
                      InterruptCase{"source_read", "read", false, Aim::Source}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Where the file cannot be written back by range, the flush at the end does all of it: the save
// goes through, and it is tried no more for that file.
TEST_F(TracedTest, WritebackThatIsNotSupportedIsLeftToTheFlush)
{
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    const QByteArray src = write("src.slt", source(20 << 20));
    const QByteArray out = write("out.slt", kOld);
    const Outcome r = spawn({strace, "-f", "-o", log, "-e", "trace=sync_file_range", "-e",
                             "inject=sync_file_range:error=EINVAL", Program, "build", src, "-o", out});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_TRUE(readAll(out) == source(20 << 20));
    EXPECT_EQ(readAll(log).count("sync_file_range("), 1) << readAll(log).constData();
}

// On a file system that shares blocks, a failed sharing of them fails the save as a failed
// write does, keeping the old file; one the file system turns down leaves the bytes to be written.
struct ShareFaultCase {
    const char *name;
    const char *error;
    int status;
    const char *message; // nullptr: saved
};

void PrintTo(const ShareFaultCase &c, std::ostream *os) { *os << c.name; }

class SharedBlocksFaultTable : public TracedTest, public ::testing::WithParamInterface<ShareFaultCase> {};

TEST_P(SharedBlocksFaultTable, FailsCleanlyOrWrites)
{
    const ShareFaultCase &c = GetParam();
    cowtest::CopyOnWriteFolder fs;
    if (!fs.ready())
        GTEST_SKIP() << "no copy-on-write file system here: " << fs.reason().toStdString();
    const QByteArray src = QFile::encodeName(fs.path(QStringLiteral("src.slt")));
    const QByteArray out = QFile::encodeName(fs.path(QStringLiteral("out.slt")));
    for (const auto &[path, bytes] : {std::pair{src, source(3 << 20)}, std::pair{out, kOld}}) {
        QFile f(QFile::decodeName(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the file clock's tick: the source is as it was read when saved
    // The sharing of blocks is the only ioctl of a build; a name of the same length keeps the
    // blocks after it where they were.
    const Outcome r = traced({"-e", "trace=ioctl", "-e", QByteArray("inject=ioctl:error=") + c.error},
                             {"build", src, "-o", out, "--texture", "other.tga"});
    EXPECT_EQ(r.status, c.status) << r.err.constData();
    if (c.message) {
        EXPECT_EQ(r.err, "meshwright-cli: " + out + ": " + c.message + "\n");
        EXPECT_EQ(readAll(out), kOld);
    } else {
        EXPECT_EQ(r.err, QByteArray());
        EXPECT_TRUE(readAll(out) == QByteArray(source(3 << 20)).replace("crate.tga", "other.tga"));
    }
    EXPECT_EQ(entriesOf(QFileInfo(QFile::decodeName(out)).path()),
              (QStringList{QStringLiteral("out.slt"), QStringLiteral("src.slt")}));
}

INSTANTIATE_TEST_SUITE_P(
    Strace, SharedBlocksFaultTable,
    ::testing::Values(ShareFaultCase{"device_fails", "EIO", 1, "Input/output error"},
                      ShareFaultCase{"disk_full", "ENOSPC", 1, "No space left on device"},
                      ShareFaultCase{"not_supported", "EOPNOTSUPP", 0, nullptr},
                      ShareFaultCase{"other_file_system", "EXDEV", 0, nullptr}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A folder that cannot be opened for its flush gets the same notice as one whose flush fails:
// the file is saved, its name may not be on disk yet.
TEST_F(TracedTest, FolderThatCannotBeOpenedForItsFlushIsReported)
{
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray out = write("out.slt", kOld);
    // The folder's first open is for the unnamed file, the second for the flush.
    const QByteArray folder = QFile::encodeName(dir.path());
    const Outcome r = traced({"-P", folder, "-e", "trace=openat", "-e", "inject=openat:error=EACCES:when=2"},
                             {"build", src, "-o", out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "meshwright-cli: " + out
                         + ": note: saved, but its folder could not be flushed to disk (Permission denied): after a "
                           "crash the file could still show its old content\n");
    EXPECT_EQ(readAll(out), source(1000));
}

// A save killed before it is complete leaves the old file and nothing beside it: the new content
// has no name until it is on disk.
struct KillCase {
    const char *name;
    const char *syscall; // killed as it makes this call
    bool batch;
};

void PrintTo(const KillCase &c, std::ostream *os) { *os << c.name; }

class KilledSaveTable : public TracedTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledSaveTable, LeavesNoTemporary)
{
    const KillCase &c = GetParam();
    const std::vector<QByteArray> options{"-e", QByteArray("trace=") + c.syscall, "-e",
                                          QByteArray("inject=") + c.syscall + ":signal=KILL:when=1"};
    if (c.batch) {
        const QByteArray m = manifest(20);
        write("out/3.slt", kOld);
        const Outcome r = traced(options, {"batch", m});
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(entriesOf(dir.path() + QStringLiteral("/out")), QStringList{QStringLiteral("3.slt")});
        EXPECT_EQ(readAll(path("out/3.slt")), kOld);
        return;
    }
    const QByteArray src = write("src.slt", source(3 << 20));
    const QByteArray out = write("out.slt", kOld);
    const Outcome r = traced(options, {"build", src, "-o", out});
    EXPECT_EQ(r.status, -1); // killed
    EXPECT_EQ(readAll(out), kOld);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("out.slt"), QStringLiteral("src.slt")}));
}

INSTANTIATE_TEST_SUITE_P(
    Strace, KilledSaveTable,
    ::testing::Values(KillCase{"while_writing", "write", false}, KillCase{"at_the_flush", "fdatasync", false},
                      KillCase{"batch_at_its_flush", "syncfs", true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A large source is made ready and counted beside threads of its own where the system starts
// them; where it starts none, the same work is done without them.
TEST_F(TracedTest, LargeSourceWithoutThreads)
{
    const QByteArray src = write("src.slt", source(20 << 20));
    const QByteArray out = write("out.slt", kOld);
    const Outcome r = traced({"-e", "trace=clone3,clone", "-e", "inject=clone3,clone:error=EAGAIN"},
                             {"build", src, "-o", out, "--texture", "wall.tga"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(readAll(out) == QByteArray(source(20 << 20)).replace("crate.tga", "wall.tga"));
}

// A worker thread the system will not start stops no batch: it goes on with those that did,
// or in its own thread, and says so.
TEST_F(TracedTest, BatchGoesOnWhenAThreadCannotStart)
{
    const QByteArray m = manifest(6);
    // The first call starts the first worker; 1+ refuses every thread.
    for (const char *when : {"1", "2", "1+"}) {
        SCOPED_TRACE(when);
        QDir(dir.path() + QStringLiteral("/out")).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        const Outcome r = traced({"-e", "trace=clone3,clone", "-e", QByteArray("inject=clone3,clone:error=EAGAIN:when=") + when},
                                 {"batch", m, "--jobs", "2"});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        const QByteArray note = QByteArray(when) == "2"
                                    ? "note: only 1 of 2 worker threads could be started (Resource temporarily "
                                      "unavailable); the rows run on 1\n"
                                    : "note: no worker thread could be started (Resource temporarily unavailable); "
                                      "the rows run one at a time\n";
        EXPECT_TRUE(r.err.startsWith("meshwright-cli: " + m + ": " + note)) << r.err.constData();
        EXPECT_TRUE(r.err.contains(": 6 rows: 6 written, 0 failed in ")) << r.err.constData();
        EXPECT_EQ(entriesOf(dir.path() + QStringLiteral("/out")).size(), 6);
    }
}

// --- Faults and stops in a batch ----------------------------------------------------------------

class BatchUnderStrace : public TracedTest {
protected:
    void SetUp() override
    {
        TracedTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
        src = write("src.slt", source(1000));
    }
    // A CSV manifest with the given outputs, all built from src.slt with a new texture name.
    QByteArray manifest(const QList<QByteArray> &outputs) const
    {
        QByteArray rows = "lod0,texture,output\n";
        for (const QByteArray &o : outputs)
            rows += "src.slt,wall.tga," + o + '\n';
        return write("m.csv", rows);
    }
    // The lines strace wrote for each thread (-ff), by file name.
    static QList<QList<QByteArray>> threadLogs(const QString &folder)
    {
        QList<QList<QByteArray>> out;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
            out << readAll(QFile::encodeName(folder + QLatin1Char('/') + name)).split('\n');
        return out;
    }
    QByteArray src;
};

// The shared flush of a wave fails: none of its rows is published. Old targets keep their bytes,
// new ones do not appear, no temporary is left, and every row is reported failed.
TEST_F(BatchUnderStrace, FailedFlushPublishesNoRowOfTheWave)
{
    const QByteArray kept = write("out/old.slt", kOld);
    const QByteArray m = manifest({"out/old.slt", "out/new.slt", "out/third.slt"});
    const Outcome r = injected({"-e", "trace=syncfs", "-e", "inject=syncfs:error=EIO"}, {"batch", m});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readAll(kept), kOld);
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("old.slt")});
    const QList<QByteArray> outputs{"out/old.slt", "out/new.slt", "out/third.slt"};
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(r.err.contains("meshwright-cli: " + m + ':' + QByteArray::number(row + 1) + ": row "
                                   + QByteArray::number(row) + ": " + path(outputs[row - 1])
                                   + ": Input/output error\n"))
            << r.err.constData();
    EXPECT_TRUE(r.err.contains(m + ": 3 rows: 0 written, 3 failed in ")) << r.err.constData();
    EXPECT_EQ(r.err.count('\n'), 4) << r.err.constData();
}

// The flush of one folder fails once its rows are in place: those rows are written, whole, each
// with the note that its name may not be on disk yet; the rows of the other folder, put in place
// by the same worker, have none.
TEST_F(BatchUnderStrace, FailedFolderFlushAfterPublishingGivesItsRowsNotes)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
    write("out/old.slt", kOld);
    const QList<QByteArray> outputs{"out/old.slt", "other/a.slt", "out/new.slt", "other/b.slt"};
    const QByteArray m = manifest(outputs);
    const Outcome r = injected({"-P", path("out"), "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"},
                               {"batch", m, "--jobs", "1", "--json"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    const QByteArray note = "saved, but its folder could not be flushed to disk (Input/output error): after a crash "
                            "the file could still show its old content";
    QByteArray said;
    for (const int row : {1, 3})
        said += "meshwright-cli: " + m + ':' + QByteArray::number(row + 1) + ": row " + QByteArray::number(row) + ": "
                + path(outputs[row - 1]) + ": note: " + note + '\n';
    EXPECT_EQ(r.err.left(said.size()), said) << r.err.constData();
    EXPECT_TRUE(r.err.mid(said.size()).startsWith("meshwright-cli: " + m + ": 4 rows: 4 written, 0 failed in "))
        << r.err.constData();
    QList<QByteArray> records = r.out.split('\n');
    EXPECT_EQ(records.takeLast(), QByteArray());
    ASSERT_EQ(records.size(), 4) << r.out.constData();
    const QByteArray built = QByteArray(source(1000)).replace("crate.tga", "wall.tga");
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        const QJsonObject record = QJsonDocument::fromJson(records[row - 1]).object();
        EXPECT_EQ(record.value("status"), QJsonValue("written"));
        const QJsonArray notes = record.value("notes").toArray();
        if (outputs[row - 1].startsWith("out/")) {
            ASSERT_EQ(notes.size(), 1) << records[row - 1].constData();
            EXPECT_EQ(notes[0].toObject().value("message"), QJsonValue(QString::fromLatin1(note)));
        } else {
            EXPECT_TRUE(notes.isEmpty()) << records[row - 1].constData();
        }
        EXPECT_TRUE(readAll(path(outputs[row - 1])) == built);
    }
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))),
              (QStringList{QStringLiteral("new.slt"), QStringLiteral("old.slt")}));
}

// With --mkdir, a folder the system will not make (a full disk) fails its row alone, with the
// system's reason; the other rows are written, into folders made for them.
TEST_F(BatchUnderStrace, FolderThatCannotBeMadeFailsItsRow)
{
    const QList<QByteArray> outputs{"new/a/1.slt", "new/b/2.slt", "new/a/3.slt"};
    const QByteArray m = manifest(outputs);
    const Outcome r = injected({"-P", path("new/b"), "-e", "trace=mkdir,mkdirat", "-e", "inject=mkdir,mkdirat:error=ENOSPC"},
                               {"batch", m, "--mkdir", "--jobs", "2"});
    EXPECT_EQ(r.status, 1);
    const QByteArray said = "meshwright-cli: " + m + ":3: row 2: " + path("new/b/2.slt") + ": the folder "
                            + path("new/b") + " could not be made: No space left on device\n";
    EXPECT_EQ(r.err.left(said.size()), said) << r.err.constData();
    EXPECT_TRUE(r.err.mid(said.size()).startsWith("meshwright-cli: " + m + ": 3 rows: 2 written, 1 failed in "))
        << r.err.constData();
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("new"))), QStringList{QStringLiteral("a")});
    EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("new/a"))),
              (QStringList{QStringLiteral("1.slt"), QStringLiteral("3.slt")}));
}

// A stop request while the first row is writing its temporary: that row is staged but never put
// in place, no later row starts, every target stays as it was and no temporary is left; the
// status is a shell's for the signal, and every row still has its record. The signal comes from
// strace at the row's first write, so nothing depends on timing.
TEST_F(BatchUnderStrace, StopDropsStagedRows)
{
    const struct {
        const char *signal;
        int status;
    } stops[] = {{"SIGINT", 130}, {"SIGTERM", 143}};
    for (const auto &[signal, status] : stops) {
        SCOPED_TRACE(signal);
        const QList<QByteArray> outputs{"out/a.slt", "out/b.slt", "out/c.slt"};
        for (const QByteArray &o : outputs)
            write(o, kOld);
        const QByteArray m = manifest(outputs);
        QTemporaryDir logDir;
        const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("t")));
        const Outcome r = spawn({strace, "-ff", "-y", "-o", log, "-e", "trace=write", "-e",
                                 QByteArray("inject=write:signal=") + signal + ":when=1", Program, "batch", m,
                                 "--jobs", "1", "--json"});
        // The signal came while a row wrote its output, not anywhere else.
        bool atTheOutput = false;
        for (const QList<QByteArray> &thread : threadLogs(logDir.path()))
            for (qsizetype i = 1; i < thread.size(); ++i)
                atTheOutput |= thread[i].startsWith(QByteArray("--- ") + signal)
                               && thread[i - 1].startsWith("write(") && thread[i - 1].contains(path("out/"));
        EXPECT_TRUE(atTheOutput);
        EXPECT_EQ(r.status, status) << r.err.constData();
        EXPECT_EQ(r.err, "meshwright-cli: " + m
                             + ": 3 rows: 0 written, 0 failed, 3 stopped (not written, their targets unchanged) in "
                             + r.err.mid(r.err.lastIndexOf(" in ") + 4));
        QList<QByteArray> records = r.out.split('\n');
        EXPECT_EQ(records.takeLast(), QByteArray());
        ASSERT_EQ(records.size(), 3) << r.out.constData();
        for (int row = 1; row <= 3; ++row) {
            const QJsonObject record = QJsonDocument::fromJson(records[row - 1]).object();
            EXPECT_EQ(record.value("row"), QJsonValue(row)) << records[row - 1].constData();
            EXPECT_EQ(record.value("status"), QJsonValue("stopped")) << records[row - 1].constData();
            EXPECT_TRUE(record.value("error").isNull()) << records[row - 1].constData();
        }
        for (const QByteArray &o : outputs)
            EXPECT_EQ(readAll(path(o)), kOld) << o.constData();
        EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))),
                  (QStringList{QStringLiteral("a.slt"), QStringLiteral("b.slt"), QStringLiteral("c.slt")}));
    }
}

// Where the close of a temporary falls in a trace of `strace -f -y -e trace=openat,open,close`:
// the descriptor the temporary of folder/name was opened on, named (".NAME.mw-") or unnamed
// (O_TMPFILE in folder), and the ordinal of its close among the closes of the thread that closed
// it. strace counts each thread's calls by themselves when it injects a fault.
struct CloseInTrace {
    int ordinal = 0;         // 0: not found
    int mostOtherCloses = 0; // the most closes any other thread made
};

CloseInTrace closeOfTemporary(const QByteArray &trace, const QByteArray &folder, const QByteArray &name)
{
    QHash<QByteArray, QByteArray> pending; // a thread's call that strace showed unfinished
    QHash<QByteArray, int> closes;
    QList<QByteArray> temporaries;
    QByteArray closer;
    CloseInTrace out;
    for (const QByteArray &line : trace.split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        const QByteArray tid = line.left(blank);
        QByteArray call = line.mid(blank + 1).trimmed(); // the column of ids is padded
        bool starts = true;
        if (call.startsWith("<... ")) {
            const qsizetype resumed = call.indexOf(" resumed>");
            if (resumed < 0)
                continue;
            call = pending.take(tid) + call.mid(resumed + 9);
            starts = false;
        } else if (call.endsWith("<unfinished ...>")) {
            pending.insert(tid, call.chopped(16));
            if (!call.startsWith("close("))
                continue;
        }
        if (starts && call.startsWith("close(")) {
            const int n = ++closes[tid];
            for (qsizetype i = 0; i < temporaries.size() && out.ordinal == 0; ++i) {
                const QByteArray head = "close(" + temporaries[i];
                if (call.startsWith(head + '<') || call.startsWith(head + ')')) {
                    out.ordinal = n;
                    closer = tid;
                }
            }
            continue;
        }
        if (!(call.startsWith("openat(") || call.startsWith("open(")) || call.endsWith("<unfinished ...>"))
            continue;
        if (!call.contains(folder + "/." + name + ".mw-") && !(call.contains("O_TMPFILE") && call.contains(folder)))
            continue;
        const qsizetype eq = call.lastIndexOf(" = ");
        qsizetype end = eq + 3;
        while (eq > 0 && end < call.size() && std::isdigit(static_cast<unsigned char>(call[end])))
            ++end;
        if (eq > 0 && end > eq + 3)
            temporaries << call.mid(eq + 3, end - eq - 3);
    }
    for (auto it = closes.cbegin(); it != closes.cend(); ++it)
        if (it.key() != closer)
            out.mostOtherCloses = qMax(out.mostOtherCloses, it.value());
    return out;
}

// The close of a row's temporary fails (as it can on a network file system that reports a lost
// write only then): the row fails, its target keeps its bytes, no temporary is left, and the
// other rows are written. A first run finds which close that is; the second injects the fault
// there. Rows go before the marked one when that keeps every other thread short of the ordinal.
TEST_F(BatchUnderStrace, FailedCloseOfATemporaryFailsTheRow)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("marked")));
    const QByteArray folder = path("marked");
    const QByteArray target = path("marked/target.slt");
    const auto reset = [&] {
        for (const QString &name : entriesOf(dir.filePath(QStringLiteral("out"))))
            QFile::remove(dir.filePath(QStringLiteral("out/") + name));
        write("marked/target.slt", kOld);
    };
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    for (const int before : {100, 0}) {
        SCOPED_TRACE(before);
        QList<QByteArray> outputs;
        for (int i = 0; i < before; ++i)
            outputs << "out/" + QByteArray::number(i) + ".slt";
        outputs << "marked/target.slt";
        const QByteArray m = manifest(outputs);

        reset();
        const Outcome traced = spawn({strace, "-f", "-y", "-o", log, "-e", "trace=openat,open,close", Program,
                                      "batch", m, "--jobs", "1"});
        ASSERT_EQ(traced.status, 0) << traced.err.constData();
        const CloseInTrace found = closeOfTemporary(readAll(log), folder, "target.slt");
        ASSERT_GT(found.ordinal, 0) << "no close of the temporary of marked/target.slt in the trace";
        // A margin for the calls of a few more flushes in the second run.
        if (found.mostOtherCloses + 20 >= found.ordinal) {
            if (before == 0)
                ADD_FAILURE() << "another thread reaches close number " << found.ordinal << " as well";
            continue;
        }

        reset();
        const Outcome r = spawn({strace, "-f", "-y", "-o", log, "-e", "trace=close", "-e",
                                 "inject=close:error=EIO:when=" + QByteArray::number(found.ordinal), Program, "batch",
                                 m, "--jobs", "1"});
        bool hitTheTemporary = false;
        for (const QByteArray &line : readAll(log).split('\n'))
            if (line.contains("(INJECTED)")) {
                EXPECT_TRUE(line.contains(folder + '/')) << line.constData();
                hitTheTemporary |= line.contains(folder + '/');
            }
        EXPECT_TRUE(hitTheTemporary);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(readAll(target), kOld);
        EXPECT_EQ(entriesOf(QFile::decodeName(folder)), QStringList{QStringLiteral("target.slt")});
        EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("out"))).size(), before);
        for (int i = 0; i < before; ++i)
            ASSERT_EQ(readAll(path("out/" + QByteArray::number(i) + ".slt")), readAll(path("out/0.slt")));
        if (before > 0) {
            EXPECT_TRUE(readAll(path("out/0.slt")).contains("TextureMap=wall.tga"));
        }
        const QByteArray row = QByteArray::number(before + 1);
        EXPECT_TRUE(r.err.contains(m + ':' + QByteArray::number(before + 2) + ": row " + row + ": " + target
                                   + ": Input/output error\n"))
            << r.err.constData();
        EXPECT_TRUE(r.err.contains(m + ": " + row + (before == 0 ? " row: " : " rows: ") + QByteArray::number(before)
                                   + " written, 1 failed in "))
            << r.err.constData();
        return;
    }
}

// A new target: the unnamed file takes the target's name itself, and then its close fails (as it
// can on a network file system that reports a lost write only then). The save fails, and the
// name goes again: no new file stays where a failure is reported. A first run finds which close
// that is; the second injects the fault there.
TEST_F(TracedTest, FailedCloseOfANewTargetTakesItsNameBack)
{
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray out = path("out.slt");
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    const Outcome first = spawn({strace, "-f", "-y", "-o", log, "-e", "trace=openat,open,close", Program, "build",
                                 src, "-o", out});
    ASSERT_EQ(first.status, 0) << first.err.constData();
    ASSERT_TRUE(QFile::remove(QFile::decodeName(out)));
    const CloseInTrace found = closeOfTemporary(readAll(log), QFile::encodeName(dir.path()), "out.slt");
    ASSERT_GT(found.ordinal, 0) << "no close of the temporary in the trace";

    const Outcome r = spawn({strace, "-f", "-y", "-o", log, "-e", "trace=close,linkat", "-e",
                             "inject=close:error=EIO:when=" + QByteArray::number(found.ordinal), Program, "build", src,
                             "-o", out});
    const QByteArray trace = readAll(log);
    // The close that failed came after the file took the target's name.
    const qsizetype linked = trace.indexOf("linkat(");
    const qsizetype injected = trace.indexOf("(INJECTED)");
    EXPECT_TRUE(linked >= 0 && trace.indexOf(out, linked) > linked && injected > linked) << trace.constData();
    EXPECT_TRUE(trace.lastIndexOf("close(", injected) > trace.lastIndexOf('\n', injected)) << trace.constData();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: " + out + ": Input/output error\n");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("src.slt")});
}

// A file of the target's name appears while a new target is written: the unnamed file cannot take
// that name (EEXIST), so it replaces the file there as it replaces any target. The program is
// stopped after its flush, just before the file gets its name, while the other file is put there.
TEST_F(TracedTest, TargetThatAppearedMeanwhileIsReplaced)
{
    const QByteArray src = write("src.slt", source(1000));
    const QByteArray out = path("out.slt");
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("strace.log"));
    QProcess cli;
    cli.start(QFile::decodeName(strace),
              {QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
               QStringLiteral("trace=fdatasync,linkat"), QStringLiteral("-e"),
               QStringLiteral("inject=fdatasync:signal=SIGSTOP:when=1"), QFile::decodeName(Program),
               QStringLiteral("build"), QFile::decodeName(src), QStringLiteral("--texture"), QStringLiteral("wall.tga"),
               QStringLiteral("-o"), QFile::decodeName(out)});
    ASSERT_TRUE(cli.waitForStarted());
    bool stopped = false;
    for (int i = 0; i < 2000 && !stopped && cli.state() == QProcess::Running; ++i) {
        stopped = readAll(QFile::encodeName(log)).contains("--- stopped by SIGSTOP ---");
        if (!stopped)
            cli.waitForFinished(10);
    }
    ASSERT_TRUE(stopped) << readAll(QFile::encodeName(log)).constData();
    write("out.slt", "another program's file\r\n");
    ASSERT_TRUE(mwtest::resumeStopped(mwtest::tracedChild(cli.processId())));
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardError(), QByteArray());
    EXPECT_TRUE(readAll(out) == QByteArray(source(1000)).replace("crate.tga", "wall.tga"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("out.slt"), QStringLiteral("src.slt")}));
    const QByteArray trace = readAll(QFile::encodeName(log));
    EXPECT_TRUE(trace.contains("= -1 EEXIST")) << trace.constData();
}

// Files side by side in one big folder share its listing: a check or a batch of many lists the
// folder once for the names it must look for ignoring case, not once a file.
TEST_F(TracedTest, ManyFilesInOneFolderListItOnce)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("objs")) && QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QByteArray objs = path("objs");
    std::vector<QByteArray> files;
    QByteArray csv = "lod0,output\n";
    for (int i = 0; i < 12; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Half find their texture in another case, half find none.
        if (i % 2 == 0)
            write("objs/tex" + n + ".tga", QByteArray(18, '\0'));
        files.push_back(write("objs/a" + n + ".slt", QByteArray(source(200)).replace("crate.tga", "Tex" + n + ".TGA")));
        csv += "objs/a" + n + ".slt,out/" + n + ".slt\n";
    }
    const QByteArray manifest = write("m.csv", csv);
    // A folder changed just now is looked at again each time: this one is settled.
    std::filesystem::last_write_time(QFile::decodeName(objs).toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto listings = [&](const std::vector<QByteArray> &arguments, int status) {
        QTemporaryDir logDir;
        const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
        const Outcome r = traced({"-e", "trace=open,openat"}, arguments, log);
        EXPECT_EQ(r.status, status) << r.err.constData();
        int n = 0;
        for (const QByteArray &line : readAll(log).split('\n'))
            if (line.contains('"' + objs + '"') && line.contains("O_DIRECTORY"))
                ++n;
        return n;
    };
    std::vector<QByteArray> check{"check"};
    check.insert(check.end(), files.begin(), files.end());
    EXPECT_EQ(listings(check, 3), 1);
    EXPECT_EQ(listings({"batch", manifest, "--check", "--dry-run"}, 0), 1);

    // A batch that writes its outputs into the folder, a few rows at a time (what `ulimit -n`
    // leaves one job lets four wait for their flush), between the rows that look for textures.
    // Its own outputs do not make the folder be listed again for each row; a listing kept through
    // them lasts a few seconds at most, so a slow run lists it a few times more.
    MW_SKIP_WITHOUT(OpenFileLimit);
    QByteArray beside = "lod0,output\n";
    for (int i = 0; i < 12; ++i)
        beside += "objs/a" + QByteArray::number(i) + ".slt,objs/a" + QByteArray::number(i) + "_final.slt\n";
    const QByteArray inPlace = write("beside.csv", beside);
    QTemporaryDir logDir;
    const QByteArray log = QFile::encodeName(logDir.filePath(QStringLiteral("strace.log")));
    QElapsedTimer clock;
    clock.start();
    const Outcome r = spawn({"/bin/sh", "-c", "ulimit -n 24 && exec \"$0\" \"$@\"", strace, "-f", "-o", log, "-e",
                             "trace=open,openat,rename,renameat,renameat2,linkat,stat,lstat,newfstatat,statx", Program, "batch", inPlace, "--check",
                             "--jobs", "1"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    int lists = 0, renames = 0, lookedAfter = 0;
    for (const QByteArray &line : readAll(log).split('\n')) {
        // opendir's flags: the folder opened to be read, not to be flushed or saved into.
        if (line.contains('"' + objs + '"') && line.contains("O_DIRECTORY") && line.contains("O_NONBLOCK"))
            ++lists;
        if ((line.contains("rename") || line.contains("linkat")) && line.contains("_final.slt"))
            ++renames;
        if (renames > 0 && line.contains(objs + "/Tex"))
            ++lookedAfter;
    }
    EXPECT_EQ(renames, 12);
    EXPECT_GT(lookedAfter, 0) << "no row looked for its texture after an output was put in place";
    EXPECT_GE(lists, 1);
    EXPECT_LE(lists, 1 + clock.elapsed() / 3000);
    EXPECT_EQ(r.err.count("TEXTURE_NOT_FOUND"), 6) << r.err.constData();
}

} // namespace
