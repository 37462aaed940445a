// What the command line gives scripts and editors: the dry run's diff through the real patch and
// git apply, JSON records, plain reasons, findings, several files at once.
#include "CliTestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

using namespace clitest;

// --- The dry run's diff ---------------------------------------------------------------------------

// The lines of crate_lod0.slt with the given line ends: "crlf", "lf", "cr", "mixed" (each of CR
// LF, LF and CR in turn), "no final end" (CR LF, none after the last line).
QByteArray withLineEnds(const QByteArray &crlfText, const char *kind)
{
    QList<QByteArray> lines = crlfText.split('\n');
    lines.removeLast(); // after the last line end
    for (QByteArray &l : lines)
        l.chop(1); // its CR
    const QByteArray k(kind);
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const char *const mixed[] = {"\r\n", "\n", "\r"};
        const char *end = k == "lf" ? "\n" : k == "cr" ? "\r" : k == "mixed" ? mixed[i % 3] : "\r\n";
        out += lines[i];
        if (!(k == "no final end" && i + 1 == lines.size()))
            out += end;
    }
    return out;
}

class DryRunDiff : public InFolder {};

// Applied to a copy of the source, the diff gives what build writes, byte for byte: patch -p0
// patches the file on the --- line, git apply -p0 the one on the +++ line.
TEST_F(DryRunDiff, RebuildsTheOutputThroughPatchAndGitApply)
{
    const QString patch = QStandardPaths::findExecutable(QStringLiteral("patch"));
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (patch.isEmpty() || git.isEmpty())
        GTEST_SKIP() << "patch or git is not installed (tools/dev.sh installs them)";
    // git looks no further up than the test's folder for a repository.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), dir.path());

    const QByteArray crate = readAll(data("crate_lod0.slt"));
    write(QStringLiteral("crate_low.slt"), readAll(data("crate_lod1.slt")));
    mkdir(QStringLiteral("out"));
    struct Case {
        QByteArray source;
        QStringList values;
        const char *name;
    };
    QList<Case> cases;
    for (const char *ends : {"crlf", "lf", "cr", "mixed", "no final end"}) {
        cases.append({withLineEnds(crate, ends), {}, ends});
        cases.append({withLineEnds(crate, ends), {"--texture", "crate.tga", "--lod1", "crate_low.slt"}, ends});
    }
    cases.append({readAll(data("barrel_two_lod.slt")), {"--autolod", "0.5,0.1"}, "re-saved two-LOD file"});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.values.join(' ').toStdString());
        write(QStringLiteral("crate.slt"), c.source);
        const QStringList args = QStringList{"build", "crate.slt", "-o", "out/crate.slt"} + c.values;
        const Ran dry = runCli(args + QStringList{"--dry-run"});
        ASSERT_EQ(dry.status, 0) << dry.err.constData();
        EXPECT_EQ(dry.err, QByteArray());
        ASSERT_EQ(runCli(args).status, 0);
        const QByteArray built = readAll(path(QStringLiteral("out/crate.slt")));
        if (built == c.source) {
            EXPECT_EQ(dry.out, QByteArray()); // nothing to apply
            continue;
        }
        EXPECT_TRUE(dry.out.startsWith("--- crate.slt\n+++ out/crate.slt\n@@ ")) << dry.out.constData();
        write(QStringLiteral("crate.diff"), dry.out);

        // patch -p0, in a folder that holds a copy of the source under its name.
        mkdir(QStringLiteral("p"));
        write(QStringLiteral("p/crate.slt"), c.source);
        Ran r = runProgram(patch, {"-p0", "--batch", "--silent"}, path(QStringLiteral("p")), dry.out);
        EXPECT_EQ(r.status, 0) << r.out.constData() << r.err.constData();
        EXPECT_TRUE(readAll(path(QStringLiteral("p/crate.slt"))) == built);

        // git apply -p0, on a copy of the source put where the output goes.
        mkdir(QStringLiteral("g/out"));
        write(QStringLiteral("g/out/crate.slt"), c.source);
        r = runProgram(git, {"apply", "-p0", "--whitespace=nowarn", path(QStringLiteral("crate.diff"))},
                       path(QStringLiteral("g")), {}, env);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_TRUE(readAll(path(QStringLiteral("g/out/crate.slt"))) == built);
        QDir(path(QStringLiteral("p"))).removeRecursively();
        QDir(path(QStringLiteral("g"))).removeRecursively();
    }
}

// Nothing to change, nothing printed: as diff prints nothing for equal files.
TEST_F(DryRunDiff, NoChangePrintsNothing)
{
    write(QStringLiteral("crate.slt"), readAll(data("crate_lod0.slt")));
    const Ran r = runCli({"build", "crate.slt", "-o", "same.slt", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("same.slt"))));
}

// --exit-code: 0 when the target already holds what the build would write, 1 when it would
// change or does not exist yet, as diff and git diff --exit-code say it; only with --dry-run.
TEST_F(DryRunDiff, ExitCodeSaysWhetherTheTargetWouldChange)
{
    write(QStringLiteral("crate.slt"), readAll(data("crate_lod0.slt")));
    const QStringList build{"build", "crate.slt", "--texture", "crate.tga", "-o", "target.slt"};
    const QStringList check = build + QStringList{"--dry-run", "--exit-code"};
    Ran r = runCli(check);
    EXPECT_EQ(r.status, 1) << "no target yet";
    EXPECT_FALSE(r.out.isEmpty());
    ASSERT_EQ(runCli(build).status, 0);
    r = runCli(check);
    EXPECT_EQ(r.status, 0) << "the target holds the output already: " << r.err.constData();
    EXPECT_FALSE(r.out.isEmpty()) << "the diff is against the source, which still differs";
    write(QStringLiteral("target.slt"), readAll(data("crate_lod0.slt")));
    EXPECT_EQ(runCli(check).status, 1) << "a target of another content";
    // Same size, one byte apart.
    QByteArray almost = readAll(data("expected_single.slt"));
    ASSERT_TRUE(almost.contains("crate.tga"));
    almost.replace("crate.tga", "crate.tgb");
    write(QStringLiteral("target.slt"), almost);
    EXPECT_EQ(runCli(check).status, 1) << "a target of the same size";
    EXPECT_EQ(runCli(build + QStringList{"--exit-code"}).status, 2);
    EXPECT_EQ(readAll(path(QStringLiteral("target.slt"))), almost);
}

// --- Missing output folders -----------------------------------------------------------------------

class MakeFolders : public InFolder {};

// --mkdir makes the output's folders, and only once the build went through everything else.
TEST_F(MakeFolders, BuildMakesThemOnlyWhenAskedAndWhenTheBuildWentThrough)
{
    write(QStringLiteral("crate.slt"), readAll(data("crate_lod0.slt")));
    write(QStringLiteral("crate_low.slt"), readAll(data("crate_lod1.slt")));
    write(QStringLiteral("file.txt"), "a file");
    const QStringList build{"build", "crate.slt", "--texture", "crate.tga", "-o", "out/a/crate.slt"};
    Ran r = runCli(build);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: out/a/crate.slt: the folder out/a does not exist\n");
    r = runCli(build + QStringList{"--mkdir", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out")))) << "a dry run makes nothing";
    // Held back by its warning (the LOD 1 source names another texture): no folder either.
    r = runCli(build + QStringList{"--mkdir", "--strict", "--lod1", "crate_low.slt"});
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    r = runCli(build + QStringList{"--mkdir"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(readAll(path(QStringLiteral("out/a/crate.slt"))), readAll(data("expected_single.slt")));
    // A file where a folder should be.
    for (const QString &target : {QStringLiteral("file.txt/crate.slt"), QStringLiteral("file.txt/a/crate.slt")}) {
        r = runCli({"build", "crate.slt", "-o", target, "--mkdir"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.startsWith("meshwright-cli: " + target.toUtf8() + ": the folder ")) << r.err.constData();
        EXPECT_EQ(runCli({"build", "crate.slt", "-o", target, "--mkdir", "--dry-run"}).status, 1);
    }
}

// A batch makes the folders of the rows it writes, and none for a row that fails or is held back.
TEST_F(MakeFolders, BatchMakesThemForTheRowsItWrites)
{
    write(QStringLiteral("crate.slt"), readAll(data("crate_lod0.slt")));
    write(QStringLiteral("crate_low.slt"), readAll(data("crate_lod1.slt")));
    write(QStringLiteral("old_crate.tga"), readAll(data("old_crate.tga"))); // the texture crate.slt names
    write(QStringLiteral("m.csv"), "lod0,lod1,output\n"
                                   "crate.slt,,new/a/crate.slt\n"
                                   "missing.slt,,failed/crate.slt\n"
                                   "crate.slt,crate_low.slt,held/crate.slt\n"
                                   "crate.slt,,new/b/crate.slt\n");
    Ran r = runCli({"batch", "m.csv", "--strict", "--mkdir", "--dry-run"});
    EXPECT_EQ(r.status, 1) << r.err.constData(); // the missing source
    EXPECT_TRUE(r.err.contains(": 4 rows: 2 would be written, 1 failed, 1 not written because of warnings"))
        << r.err.constData();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    r = runCli({"batch", "m.csv", "--strict", "--mkdir", "--jobs", "4"});
    EXPECT_EQ(r.status, 1) << r.err.constData();
    EXPECT_EQ(readAll(path(QStringLiteral("new/a/crate.slt"))), readAll(data("crate_lod0.slt")));
    EXPECT_EQ(readAll(path(QStringLiteral("new/b/crate.slt"))), readAll(data("crate_lod0.slt")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("new")});
}

// --- Findings --------------------------------------------------------------------------------------

class Findings : public InFolder {};

// check's findings on standard output, each a line that an editor's "%f:%l: %m" takes; refusals,
// with the line of the value refused, on standard error.
TEST_F(Findings, CheckPrintsThemAsCompilersDo)
{
    write(QStringLiteral("crate.slt"), readAll(data("crate_lod0.slt"))); // old_crate.tga is not beside it
    write(QStringLiteral("crate_low.slt"), readAll(data("crate_lod1.slt")));
    Ran r = runCli({"check", "crate.slt", "--lod1", "crate_low.slt", "--autolod", "0.1,0.5"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, QByteArray());
    const QRegularExpression editor(QStringLiteral("^([^:]+):(\\d+): warning: ([A-Z0-9_]+): (.+)$"));
    QStringList where;
    for (const QByteArray &line : r.out.trimmed().split('\n')) {
        const QRegularExpressionMatch m = editor.match(QString::fromUtf8(line));
        ASSERT_TRUE(m.hasMatch()) << line.constData();
        where << m.captured(1) + QLatin1Char(':') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    }
    EXPECT_EQ(where, (QStringList{"crate_low.slt:5 TEXTURE_NAME_DIFFERS", "crate.slt:11 AUTOLOD_ORDER",
                                  "crate.slt:6 TEXTURE_NOT_FOUND"}));

    write(QStringLiteral("bad.slt"), "[Material - 0]\r\nTextureMap=t.tga\r\nColorKey=1,2,3\r\n"
                                     "[LOD Information]\r\nNumberOfLOD=7\r\n");
    r = runCli({"check", "bad.slt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, "meshwright-cli: bad.slt:5: NumberOfLOD 7 is not 1 or 2\n");
}

// With LOD 0 from standard input there is no folder to find the texture in: a note names the
// checks not made, instead of silence that reads as "no texture problem".
TEST_F(Findings, CheckOfStandardInputSaysWhichChecksItSkips)
{
    const QByteArray crate = readAll(data("crate_lod0.slt"));
    const Ran r = runProgram(QStringLiteral(MW_CLI_PATH), {"check", "-"}, dir.path(), crate);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, "meshwright-cli: standard input: note: TEXTURE_NOT_FOUND, TEXTURE_UNREADABLE, "
                     "COLORKEY_NO_TEXEL, COLORKEY_NEAR_MISSES not checked: the texture file is looked for in the "
                     "folder of the LOD 0 source, and standard input has none\n");
    // The same file by its name is checked for its texture.
    write(QStringLiteral("crate.slt"), crate);
    EXPECT_TRUE(runCli({"check", "crate.slt"}).out.contains(": warning: TEXTURE_NOT_FOUND: "));
}

} // namespace
