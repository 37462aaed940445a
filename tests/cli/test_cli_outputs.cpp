// What the command line gives scripts and editors: the dry run's diff through the real patch and
// git apply, JSON records, plain reasons, findings, several files at once.
#include "CliTestSupport.h"
#include "checks/Checks.h"
#include "cli/Documents.h"
#include "core/TestSupport.h"
#include "object/Keywords.h"

#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

using namespace clitest;

// --- The dry run's diff ---------------------------------------------------------------------------

// The lines of crate_lod0.slt with the given line ends: "crlf", "lf", "cr", "mixed" (each of CR
// LF, LF and CR in turn), "no final end" (CR LF, none after the last line).
QByteArray withLineEnds(const QByteArray &crlfText, const char *kind)
{
    // The text must end each line, the last one too, in CR LF. "a\r\nb\r\n" splits at LF into
    // "a\r", "b\r" and an empty piece, so dropping the last piece and one byte of each other
    // leaves "a" and "b". With other line ends the two steps would cut real text.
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
        // Holds only for the last line, where i + 1 equals the number of lines, so that line alone
        // goes out bare.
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
    MW_FIND_PROGRAMS_OR_SKIP(programs, "tools/dev.sh installs it", "patch", "git");
    const QString patch = programs[0], git = programs[1];
    // git looks no further up than the test's folder for a repository.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), dir.path());

    const QByteArray crate = readBytes(dataPath("crate_lod0.slt"));
    write(QStringLiteral("crate_low.slt"), readBytes(dataPath("crate_lod1.slt")));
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
    cases.append({readBytes(dataPath("barrel_two_lod.slt")), {"--autolod", "0.5,0.1"}, "re-saved two-LOD file"});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.values.join(' ').toStdString());
        write(QStringLiteral("crate.slt"), c.source);
        const QStringList args = QStringList{"build", "crate.slt", "-o", "out/crate.slt"} + c.values;
        const Ran dry = runCli(args + QStringList{"--dry-run"});
        ASSERT_EQ(dry.status, 0) << dry.err.constData();
        EXPECT_EQ(dry.err, QByteArray());
        ASSERT_EQ(runCli(args).status, 0);
        const QByteArray built = readBytes(path(QStringLiteral("out/crate.slt")));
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
        EXPECT_TRUE(readBytes(path(QStringLiteral("p/crate.slt"))) == built);

        // git apply -p0, on a copy of the source put where the output goes.
        mkdir(QStringLiteral("g/out"));
        write(QStringLiteral("g/out/crate.slt"), c.source);
        r = runProgram(git, {"apply", "-p0", "--whitespace=nowarn", path(QStringLiteral("crate.diff"))},
                       path(QStringLiteral("g")), {}, env);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_TRUE(readBytes(path(QStringLiteral("g/out/crate.slt"))) == built);
        QDir(path(QStringLiteral("p"))).removeRecursively();
        QDir(path(QStringLiteral("g"))).removeRecursively();
    }
}

// Nothing to change, nothing printed: as diff prints nothing for equal files.
TEST_F(DryRunDiff, NoChangePrintsNothing)
{
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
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
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
    const QStringList build{"build", "crate.slt", "--texture", "crate.tga", "-o", "target.slt"};
    const QStringList check = build + QStringList{"--dry-run", "--exit-code"};
    Ran r = runCli(check);
    EXPECT_EQ(r.status, 1) << "no target yet";
    EXPECT_FALSE(r.out.isEmpty());
    ASSERT_EQ(runCli(build).status, 0);
    r = runCli(check);
    EXPECT_EQ(r.status, 0) << "the target holds the output already: " << r.err.constData();
    EXPECT_FALSE(r.out.isEmpty()) << "the diff is against the source, which still differs";
    write(QStringLiteral("target.slt"), readBytes(dataPath("crate_lod0.slt")));
    EXPECT_EQ(runCli(check).status, 1) << "a target of another content";
    // The whole output, and more after it.
    for (const QByteArray &tail : {QByteArray("\r\n"), QByteArray("TextureMap=crate.tga\r\n")}) {
        write(QStringLiteral("target.slt"), readBytes(dataPath("expected_single.slt")) + tail);
        EXPECT_EQ(runCli(check).status, 1) << "a target with trailing bytes: " << tail.constData();
    }
    // Same size, one byte apart.
    QByteArray almost = readBytes(dataPath("expected_single.slt"));
    ASSERT_TRUE(almost.contains("crate.tga"));
    almost.replace("crate.tga", "crate.tgb");
    write(QStringLiteral("target.slt"), almost);
    EXPECT_EQ(runCli(check).status, 1) << "a target of the same size";
    EXPECT_EQ(runCli(build + QStringList{"--exit-code"}).status, 2);
    EXPECT_EQ(readBytes(path(QStringLiteral("target.slt"))), almost);
    // Trouble is 2, as diff says it: 1 says only that the output would differ.
    write(QStringLiteral("barrel.slt"), readBytes(dataPath("barrel_two_lod.slt")));
    mkdir(QStringLiteral("folder.slt"));
    const QStringList trouble[] = {
        {"build", "missing.slt", "-o", "target.slt"},
        {"build", "crate.slt", "--lod1", "barrel.slt", "-o", "target.slt"},
        {"build", "crate.slt", "-o", "folder.slt"},
        {"build", "crate.slt", "-o", "none/target.slt"},
    };
    for (const QStringList &args : trouble) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(runCli(args + QStringList{"--dry-run", "--exit-code"}).status, 2);
        EXPECT_EQ(runCli(args + QStringList{"--dry-run"}).status, 1);
    }
    EXPECT_EQ(readBytes(path(QStringLiteral("target.slt"))), almost);
}

// --- Missing output folders -----------------------------------------------------------------------

class MakeFolders : public InFolder {};

// --mkdir makes the output's folders, and only once the build went through everything else.
TEST_F(MakeFolders, BuildMakesThemOnlyWhenAskedAndWhenTheBuildWentThrough)
{
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
    write(QStringLiteral("crate_low.slt"), readBytes(dataPath("crate_lod1.slt")));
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
    EXPECT_EQ(readBytes(path(QStringLiteral("out/a/crate.slt"))), readBytes(dataPath("expected_single.slt")));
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
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
    write(QStringLiteral("crate_low.slt"), readBytes(dataPath("crate_lod1.slt")));
    write(QStringLiteral("old_crate.tga"), readBytes(dataPath("old_crate.tga"))); // the texture crate.slt names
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
    EXPECT_EQ(readBytes(path(QStringLiteral("new/a/crate.slt"))), readBytes(dataPath("crate_lod0.slt")));
    EXPECT_EQ(readBytes(path(QStringLiteral("new/b/crate.slt"))), readBytes(dataPath("crate_lod0.slt")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("new")});
}

// A row whose folder cannot be made (a file stands where a folder should be, which binds root too)
// fails alone with the reason, and goes no further; the rows beside it are written.
TEST_F(MakeFolders, BatchRowWhoseFolderCannotBeMadeFailsAlone)
{
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
    write(QStringLiteral("file.txt"), "a file");
    write(QStringLiteral("m.csv"), "lod0,output\n"
                                   "crate.slt,new/a/1.slt\n"
                                   "crate.slt,file.txt/sub/2.slt\n"
                                   "crate.slt,file.txt/3.slt\n"
                                   "crate.slt,new/b/4.slt\n");
    const Ran r = runCli({"batch", "m.csv", "--mkdir", "--jobs", "2", "--json"});
    EXPECT_EQ(r.status, 1);
    const QList<QByteArray> lines = r.err.split('\n');
    ASSERT_EQ(lines.size(), 4) << r.err.constData(); // a line each failed row, the summary, the end
    const struct {
        int row;
        const char *output;
        const char *folder;
    } failed[] = {{2, "file.txt/sub/2.slt", "file.txt/sub"}, {3, "file.txt/3.slt", "file.txt"}};
    const QList<QJsonObject> records = jsonLines(r.out);
    ASSERT_EQ(records.size(), 4) << r.out.constData();
    for (const auto &f : failed) {
        SCOPED_TRACE(f.output);
        const QByteArray head = QStringLiteral("meshwright-cli: m.csv:%1: row %2: %3: the folder %4 could not be made: ")
                                    .arg(f.row + 1)
                                    .arg(f.row)
                                    .arg(QLatin1String(f.output), QDir::toNativeSeparators(QLatin1String(f.folder)))
                                    .toUtf8();
        const QByteArray &line = lines[f.row - 2];
        EXPECT_TRUE(line.startsWith(head) && line.size() > head.size()) << line.constData();
        const QJsonObject &record = records[f.row - 1];
        EXPECT_EQ(record.value("status").toString(), QStringLiteral("failed"));
        EXPECT_EQ("meshwright-cli: m.csv:" + QByteArray::number(f.row + 1) + ": row " + QByteArray::number(f.row)
                      + ": " + f.output + ": " + record.value("error").toObject().value("reason").toString().toUtf8(),
                  line);
    }
    EXPECT_TRUE(lines[2].startsWith("meshwright-cli: m.csv: 4 rows: 2 written, 2 failed in ")) << r.err.constData();
    for (const char *written : {"new/a/1.slt", "new/b/4.slt"})
        EXPECT_EQ(readBytes(path(QLatin1String(written))), readBytes(dataPath("crate_lod0.slt"))) << written;
    EXPECT_EQ(readBytes(path(QStringLiteral("file.txt"))), "a file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("new")});
}

// --- Findings --------------------------------------------------------------------------------------

class Findings : public InFolder {};

// check's findings on standard output, each a line that an editor's "%f:%l: %m" takes; refusals,
// with the line of the value refused, on standard error.
TEST_F(Findings, CheckPrintsThemAsCompilersDo)
{
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt"))); // old_crate.tga is not beside it
    write(QStringLiteral("crate_low.slt"), readBytes(dataPath("crate_lod1.slt")));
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
    const QByteArray crate = readBytes(dataPath("crate_lod0.slt"));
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

// A source of `bytes` bytes whose [LOD 0] block, with this NumberOfSurfaces, holds lines of `line`.
QByteArray largeSource(qint64 bytes, const QByteArray &surfaces, const QByteArray &line)
{
    QByteArray out = "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n"
                     "[LOD 0]\r\nNumberOfSurfaces=" + surfaces + "\r\n[LOD 0 Surface 0]\r\n";
    out.reserve(bytes);
    while (out.size() + line.size() <= bytes)
        out += line;
    return out;
}

// A build or a batch row that checks while its save streams says what a dry run, which reads
// the sources whole first, says, byte for byte. Held back by --strict once the whole output was
// written, it leaves the old file as it was and nothing beside it.
TEST_F(Findings, StreamedSavesSayWhatTheWholeSourcesSay)
{
    // LOD 1: fewer surfaces and bytes, more lines.
    write(QStringLiteral("lod0.slt"), largeSource(2 << 20, "2", "Vertex=1.000000,2.000000,3.000000\r\n"));
    write(QStringLiteral("lod1.slt"), largeSource(3 << 19, "1", "V=1,2,3\r\n"));
    for (const char *source : {"lod0.slt", "lod1.slt"}) {
        mwtest::makeSettled(path(QLatin1String(source)));
        if (HasFatalFailure())
            return;
    }
    const QByteArray old = "old file\r\n";
    write(QStringLiteral("old.slt"), old);
    write(QStringLiteral("m.csv"), "lod0,lod1,output\nlod0.slt,lod1.slt,old.slt\n");
    const QStringList build{"build", "lod0.slt", "--lod1", "lod1.slt", "-o", "old.slt"};
    const QStringList entries = mwtest::entriesOf(dir.path());
    // A batch's summary, its last line, says what a dry run would have written.
    const auto said = [](const Ran &r, bool batch) {
        return batch ? r.err.left(r.err.lastIndexOf("\nmeshwright-cli: m.csv: 1 row: ")) : r.err;
    };
    mwtest::ReadsFromTheStart reads;
    const struct {
        QStringList args;
        bool batch;
    } runs[] = {
        {build + QStringList{"--strict"}, false},
        {{"batch", "m.csv", "--strict"}, true},
        {{"batch", "m.csv", "--strict", "--sync-each"}, true},
        {build + QStringList{"--check"}, false},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.args.join(QLatin1Char(' ')).toStdString());
        const Ran whole = runCli(run.args + QStringList{"--dry-run"});
        EXPECT_TRUE(whole.err.contains(": warning: LOD1_NOT_LIGHTER: lod1.slt, the LOD 1 source, is not lighter "
                                       "than lod0.slt in data lines ("))
            << whole.err.constData();
        reads.take();
        const Ran streamed = runCli(run.args);
        // Once each: where the save streams, its pass gave the checks what they count.
        const QHash<QString, int> read = reads.take();
        EXPECT_EQ(read.value(QStringLiteral("lod0.slt")), 1);
        EXPECT_EQ(read.value(QStringLiteral("lod1.slt")), 1);
        EXPECT_EQ(streamed.status, whole.status) << streamed.err.constData();
        EXPECT_EQ(said(streamed, run.batch), said(whole, run.batch));
        if (!run.args.contains(QStringLiteral("--check"))) {
            EXPECT_EQ(readBytes(path(QStringLiteral("old.slt"))), old);
            EXPECT_EQ(mwtest::entriesOf(dir.path()), entries);
        }
    }
    EXPECT_NE(readBytes(path(QStringLiteral("old.slt"))), old) << "--check writes";
}

// --- JSON records -----------------------------------------------------------------------------------

// The fields of each command's records as the README and the help list them: those every record
// has, and those it may have besides.
struct RecordFields {
    // A record must have each field in always and may have those in besides; a field in neither
    // list makes expectDocumented fail.
    QStringList always;
    QStringList besides;
};
// The fields of info's records: one for each plain keyword among them.
QStringList infoFields()
{
    QStringList out{"file", "notes"};
    for (const slt::PlainKeyword &k : slt::plainKeywords())
        out << QLatin1String(k.jsonField);
    return out + QStringList{"colorKey", "colorKeyError", "numberOfLOD", "autoLOD", "lines", "bytes"};
}
const QMap<QString, RecordFields> &documentedFields()
{
    static const QMap<QString, RecordFields> fields{
        {"info", {{"schema", "command", "status", "error"}, infoFields()}},
        {"check", {{"schema", "command", "status", "error"},
                   {"file", "notes", "warnings", "skippedChecks", "clean"}}},
        {"build", {{"schema", "command", "status", "error"},
                   {"file", "lod1", "output", "notes", "warnings", "skippedChecks", "diff", "targetDiffers"}}},
        {"batch", {{"schema", "command", "status", "error"},
                   {"manifest", "row", "line", "file", "output", "warnings", "notes"}}},
    };
    return fields;
}
const QStringList Statuses{"shown", "checked", "written", "would-be-written", "held-back", "stopped", "failed"};
const QStringList ErrorKinds{"refused", "failed", "usage"};
const QStringList WarningCodes = slt::warningCodes();

QSet<QString> keysOf(const QJsonObject &o)
{
    // The list is kept in a variable because begin and end must come from the same list; two calls
    // of o.keys() would give iterators into two different ones. Comparing the sets then finds both
    // absent and extra keys, whatever their order.
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// Null stands for "no line". A key that is absent gives an undefined value, which is neither null
// nor a number and so fails. Lines count from 1: 0 fails, and so does 2.5, for which toInteger
// gives its default of 0.
bool isLine(const QJsonValue &v) { return v.isNull() || (v.isDouble() && v.toInteger() >= 1); }
// A source without a name must be null; an empty string is not accepted in its place.
bool isFile(const QJsonValue &v) { return v.isNull() || (v.isString() && !v.toString().isEmpty()); }

// Checks a record against the documented fields and their types; the command's records only.
void expectDocumented(const QJsonObject &r)
{
    SCOPED_TRACE(QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString());
    EXPECT_EQ(r.value("schema"), QJsonValue(1));
    const QString command = r.value("command").toString();
    // ASSERT leaves only this function, so the caller goes on. For an unknown command the lookup
    // would give empty lists, and each key of the record would be reported as undocumented.
    ASSERT_TRUE(documentedFields().contains(command));
    const RecordFields &f = documentedFields()[command];
    for (const QString &key : f.always)
        EXPECT_TRUE(r.contains(key)) << key.toStdString();
    for (const QString &key : r.keys())
        EXPECT_TRUE(f.always.contains(key) || f.besides.contains(key)) << "undocumented " << key.toStdString();
    EXPECT_TRUE(Statuses.contains(r.value("status").toString()));
    const QJsonValue error = r.value("error");
    // Tests both directions at once: a failed record must carry an error, and a record with any
    // other status must have null there.
    EXPECT_EQ(error.isNull(), r.value("status") != QJsonValue("failed"));
    if (error.isObject()) {
        const QJsonObject e = error.toObject();
        // The set must match exactly, so file and line have to be present even where they are
        // null.
        EXPECT_EQ(keysOf(e), QSet<QString>({"kind", "file", "line", "reason"}));
        EXPECT_TRUE(ErrorKinds.contains(e.value("kind").toString()));
        EXPECT_TRUE(isFile(e.value("file")));
        EXPECT_TRUE(isLine(e.value("line")));
        EXPECT_FALSE(e.value("reason").toString().isEmpty());
        // Plain words, never the window's internal texts.
        EXPECT_FALSE(e.value("reason").toString().contains(QLatin1String("Unexpected error")));
    }
    // An absent field reads as an empty array, so this loop and the two below simply do nothing
    // for records without such a field.
    for (const QJsonValue &w : r.value("warnings").toArray()) {
        const QJsonObject o = w.toObject();
        EXPECT_EQ(keysOf(o), QSet<QString>({"code", "file", "line", "message"}));
        EXPECT_TRUE(WarningCodes.contains(o.value("code").toString()));
        EXPECT_TRUE(isFile(o.value("file")));
        EXPECT_TRUE(isLine(o.value("line")));
    }
    for (const QJsonValue &n : r.value("notes").toArray()) {
        const QJsonObject o = n.toObject();
        EXPECT_EQ(keysOf(o), QSet<QString>({"file", "line", "message"}));
    }
    for (const QJsonValue &code : r.value("skippedChecks").toArray())
        EXPECT_TRUE(WarningCodes.contains(code.toString()));
}

class Records : public InFolder {
protected:
    void SetUp() override
    {
        InFolder::SetUp();
        writeCrate();
        write(QStringLiteral("barrel.slt"), readBytes(dataPath("barrel_two_lod.slt")));
    }
    // The one record of a run that prints one.
    static QJsonObject only(const Ran &r)
    {
        const QList<QJsonObject> records = jsonLines(r.out);
        EXPECT_EQ(records.size(), 1) << r.out.constData() << r.err.constData();
        for (const QJsonObject &o : records)
            expectDocumented(o);
        return records.value(0);
    }
};

TEST_F(Records, BuildGivesOneRecordWhateverHappens)
{
    // The cases run in turn in one folder. The first one leaves a.slt there, unchanged from the
    // source, which the last check of this test relies on. An empty reason means that the text is
    // not checked.
    const struct {
        const char *name;
        QStringList args;
        int status;
        const char *word;
        const char *kind; // "" for no error
        const char *reason;
    } cases[] = {
        {"written", {"build", "crate.slt", "-o", "a.slt"}, 0, "written", "", ""},
        {"dry run", {"build", "crate.slt", "--texture", "t.tga", "-o", "a.slt", "--dry-run"}, 0, "would-be-written", "", ""},
        {"held back", {"build", "crate.slt", "--lod1", "crate_low.slt", "-o", "b.slt", "--strict"}, 3, "held-back", "", ""},
        {"folder missing", {"build", "crate.slt", "-o", "out/c.slt"}, 1, "failed", "failed",
         "the folder out does not exist"},
        {"refused value", {"build", "crate.slt", "--lod1", "barrel.slt", "-o", "d.slt"}, 1, "failed", "refused",
         "NumberOfLOD 2 is not 1"},
        {"no output", {"build", "crate.slt"}, 2, "failed", "usage", "build needs the output file: -o OUT.slt"},
        {"unknown option", {"build", "crate.slt", "-o", "e.slt", "--bogus"}, 2, "failed", "usage",
         "Unknown option 'bogus'."},
        {"records and the file on one stream", {"build", "crate.slt", "-o", "-"}, 2, "failed", "usage", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must give a record, even where the command line itself is wrong: --json comes
        // last, after an unknown option or without an output, and still has to be honoured.
        const Ran r = runCli(c.args + QStringList{"--json"});
        EXPECT_EQ(r.status, c.status) << r.err.constData();
        const QJsonObject o = only(r);
        EXPECT_EQ(o.value("command").toString(), QStringLiteral("build"));
        EXPECT_EQ(o.value("status").toString(), QLatin1String(c.word));
        // A null error turns into an empty object here, and its kind into an empty string, which
        // is what the cases without an error have in the table.
        const QJsonObject error = o.value("error").toObject();
        EXPECT_EQ(error.value("kind").toString(), QLatin1String(c.kind));
        if (*c.reason) {
            EXPECT_TRUE(error.value("reason").toString().startsWith(QLatin1String(c.reason)))
                << error.value("reason").toString().toStdString();
        }
        // Only failures past the command line must name the file at fault. Usage errors are exempt
        // from this check and from the next one, on the source's name.
        if (QLatin1String(c.kind) != QLatin1String("usage") && *c.kind) {
            EXPECT_FALSE(error.value("file").toString().isEmpty());
        }
        if (QLatin1String(c.kind) != QLatin1String("usage")) {
            EXPECT_EQ(o.value("file").toString(), QStringLiteral("crate.slt"));
        }
    }
    // The held-back build names its warning; the dry run carries its diff, one character a byte.
    const Ran held = runCli({"build", "crate.slt", "--lod1", "crate_low.slt", "-o", "b.slt", "--strict", "--json"});
    const QJsonArray warnings = only(held).value("warnings").toArray();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).toObject().value("code").toString(), QStringLiteral("TEXTURE_NAME_DIFFERS"));
    EXPECT_EQ(warnings.at(0).toObject().value("file").toString(), QStringLiteral("crate_low.slt"));
    EXPECT_EQ(warnings.at(0).toObject().value("line").toInt(), 5);
    const QStringList dry{"build", "crate.slt", "--texture", "t.tga", "-o", "a.slt", "--dry-run"};
    // A JSON string holds characters, not raw bytes, so each byte of the diff is carried as the
    // character of the same number: byte 0xE9 as U+00E9. toLatin1 turns them back, and the result
    // must equal the output without --json.
    EXPECT_EQ(only(runCli(dry + QStringList{"--json"})).value("diff").toString().toLatin1(), runCli(dry).out);
    // Here a.slt exists but names the old texture, while this command would write t.tga, so the
    // target differs.
    const QJsonObject differs = only(runCli(dry + QStringList{"--json", "--exit-code"}));
    EXPECT_TRUE(differs.value("targetDiffers").toBool());
}

// One record a row, in the order the rows' lines are printed; a manifest that cannot be read is
// a record too.
TEST_F(Records, BatchGivesOneRecordARow)
{
    write(QStringLiteral("m.csv"), "lod0,lod1,output\n"
                                   "crate.slt,,a.slt\n"
                                   "missing.slt,,b.slt\n"
                                   "crate.slt,crate_low.slt,c.slt\n"
                                   "crate.slt,,out/d.slt\n");
    const Ran r = runCli({"batch", "m.csv", "--strict", "--json", "--jobs", "3"});
    EXPECT_EQ(r.status, 1);
    const QList<QJsonObject> records = jsonLines(r.out);
    ASSERT_EQ(records.size(), 4) << r.out.constData();
    QMap<int, QJsonObject> byRow;
    QList<int> failedInOrder;
    for (const QJsonObject &o : records) {
        expectDocumented(o);
        EXPECT_EQ(o.value("manifest").toString(), QStringLiteral("m.csv"));
        byRow.insert(o.value("row").toInt(), o);
        if (o.value("status") != QJsonValue("written"))
            failedInOrder << o.value("row").toInt();
    }
    EXPECT_EQ(byRow.keys(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(byRow[1].value("status").toString(), QStringLiteral("written"));
    EXPECT_EQ(byRow[1].value("line").toInt(), 2);
    EXPECT_EQ(byRow[2].value("error").toObject().value("reason").toString(), mwtest::fileNotFoundReason());
    EXPECT_EQ(byRow[3].value("status").toString(), QStringLiteral("held-back"));
    EXPECT_EQ(byRow[3].value("warnings").toArray().size(), 1);
    EXPECT_EQ(byRow[4].value("error").toObject().value("reason").toString(),
              QStringLiteral("the folder out does not exist"));
    // The rows' text lines come in the same order as their records.
    QList<int> printed;
    const QRegularExpression row(QStringLiteral("^meshwright-cli: m\\.csv:\\d+: row (\\d+): "));
    for (const QByteArray &line : r.err.split('\n')) {
        const QRegularExpressionMatch m = row.match(QString::fromUtf8(line));
        if (m.hasMatch() && (printed.isEmpty() || printed.last() != m.captured(1).toInt()))
            printed << m.captured(1).toInt();
    }
    EXPECT_EQ(printed, failedInOrder) << r.err.constData();

    const Ran none = runCli({"batch", "none.csv", "--json"});
    EXPECT_EQ(none.status, 1);
    const QJsonObject o = only(none);
    EXPECT_EQ(o.value("error").toObject().value("kind").toString(), QStringLiteral("failed"));
    EXPECT_FALSE(o.contains("row"));
}

// info and check: their fields as before, a schema, and one record a file.
TEST_F(Records, InfoAndCheckGiveOneRecordAFile)
{
    write(QStringLiteral("bad.slt"), "[Material - 0]\r\nTextureMap=t.tga\r\n[LOD Information]\r\nNumberOfLOD=7\r\n");
    Ran r = runCli({"info", "crate.slt", "bad.slt", "--json"});
    EXPECT_EQ(r.status, 1);
    QList<QJsonObject> records = jsonLines(r.out);
    ASSERT_EQ(records.size(), 2) << r.out.constData();
    for (const QJsonObject &o : records)
        expectDocumented(o);
    EXPECT_EQ(records[0].value("file").toString(), QStringLiteral("crate.slt"));
    EXPECT_EQ(records[0].value("textureMap").toString(), QStringLiteral("old_crate.tga"));
    EXPECT_EQ(records[0].value("colorKey").toArray(), QJsonArray({255, 0, 255}));
    EXPECT_EQ(records[1].value("file").toString(), QStringLiteral("bad.slt"));
    EXPECT_EQ(records[1].value("error").toObject().value("line").toInt(), 4);

    r = runCli({"check", "crate.slt", "bad.slt", "--lod1", "crate_low.slt", "--json"});
    EXPECT_EQ(r.status, 1);
    records = jsonLines(r.out);
    ASSERT_EQ(records.size(), 2) << r.out.constData();
    for (const QJsonObject &o : records)
        expectDocumented(o);
    EXPECT_EQ(records[0].value("warnings").toArray().size(), 1);
    // The default of true makes an absent field, or one that is not a boolean, fail here like a
    // wrong one.
    EXPECT_FALSE(records[0].value("clean").toBool(true));
    EXPECT_EQ(records[1].value("status").toString(), QStringLiteral("failed"));
}

// One rule for an error's kind in every command: "refused" for what the user mends in the input
// (a source's content, a value, the request), "failed" for what the system could not do (a file
// that could not be opened, read or written).
TEST_F(Records, ErrorKindsFollowOneRuleInEveryCommand)
{
    write(QStringLiteral("key.slt"), "[Material - 0]\r\nTextureMap=t.tga\r\nColorKey=300,0,0\r\n"
                                     "[LOD Information]\r\nNumberOfLOD=1\r\n");
    write(QStringLiteral("lods.slt"), "[Material - 0]\r\nTextureMap=t.tga\r\n[LOD Information]\r\nNumberOfLOD=7\r\n");
    mkdir(QStringLiteral("folder.slt"));
    const struct {
        const char *source;
        const char *kind;
        QString reason; // how it starts
    } sources[] = {
        {"missing.slt", "failed", mwtest::fileNotFoundReason()},
        {"folder.slt", "failed", QStringLiteral("is not a regular file")},
        {"key.slt", "refused", QStringLiteral("ColorKey red channel 300 is outside 0 to 255")},
        {"lods.slt", "refused", QStringLiteral("NumberOfLOD 7 is not 1 or 2")},
    };
    for (const auto &s : sources) {
        write(QStringLiteral("m.csv"), QByteArray("lod0,output\n") + s.source + ",out.slt\n");
        const QStringList runs[] = {{"info", s.source}, {"check", s.source}, {"build", s.source, "-o", "out.slt"},
                                    {"batch", "m.csv"}};
        for (const QStringList &args : runs) {
            SCOPED_TRACE((args.join(' ')).toStdString());
            const Ran r = runCli(args + QStringList{"--json"});
            EXPECT_EQ(r.status, 1) << r.err.constData();
            const QJsonObject error = only(r).value("error").toObject();
            EXPECT_EQ(error.value("kind").toString(), QLatin1String(s.kind));
            EXPECT_EQ(error.value("file").toString(), QLatin1String(s.source));
            EXPECT_TRUE(error.value("reason").toString().startsWith(s.reason))
                << error.value("reason").toString().toStdString();
        }
    }
    // Beyond the sources: the LOD 1 source, the request, the output, the manifest.
    write(QStringLiteral("quote.csv"), "lod0,output\n\"crate.slt,a.slt\n");
    write(QStringLiteral("twice.csv"), "lod0,output\ncrate.slt,a.slt\ncrate.slt,a.slt\n");
    const struct {
        QStringList args;
        const char *kind;
    } others[] = {
        {{"build", "crate.slt", "--lod1", "missing.slt", "-o", "a.slt"}, "failed"},
        {{"build", "crate.slt", "--lod1", "barrel.slt", "-o", "a.slt"}, "refused"},
        {{"build", "barrel.slt", "--autolod", "0.5,0.2", "--lod1", "crate_low.slt", "-o", "a.slt"}, "refused"},
        {{"build", "crate.slt", "--autolod", "0.5,0.2", "-o", "a.slt"}, "refused"},
        {{"build", "crate.slt", "-o", "out/a.slt"}, "failed"},
        {{"build", "crate.slt", "-o", "folder.slt"}, "failed"},
        {{"build", "crate.slt", "-o", "crate_low.slt/a/b.slt", "--mkdir"}, "failed"},
        {{"batch", "none.csv"}, "failed"},
        {{"batch", "quote.csv"}, "refused"},
    };
    for (const auto &c : others) {
        SCOPED_TRACE((c.args.join(' ')).toStdString());
        const Ran r = runCli(c.args + QStringList{"--json"});
        EXPECT_EQ(r.status, 1) << r.err.constData();
        EXPECT_EQ(only(r).value("error").toObject().value("kind").toString(), QLatin1String(c.kind));
    }
    const Ran r = runCli({"batch", "twice.csv", "--json"});
    const QList<QJsonObject> rows = jsonLines(r.out);
    ASSERT_EQ(rows.size(), 2) << r.out.constData();
    EXPECT_EQ(rows[1].value("error").toObject().value("kind").toString(), QStringLiteral("refused"));
}

// The README lists every field, status, error kind and code the records use.
TEST(RecordsInTheReadme, ListEveryFieldAndCode)
{
    QFile f(QStringLiteral(MW_README));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(f.readAll());
    const qsizetype from = readme.indexOf(QLatin1String("### Exit statuses and JSON"));
    ASSERT_GE(from, 0);
    // The section runs up to the next heading of level two. A deeper heading does not end it,
    // because "\n### " has a third # where the search wants a space.
    const QString section = readme.mid(from, readme.indexOf(QLatin1String("\n## "), from) - from);
    // Added by hand are the keys inside errors, warnings and notes that the table lacks; file and
    // line are in it already, as fields of the records themselves.
    QStringList named = Statuses + ErrorKinds + QStringList{"kind", "reason", "code", "message"};
    for (const RecordFields &f : documentedFields())
        named += f.always + f.besides;
    for (const QString &name : named) {
        // The marks around the name are part of the search: a plain search for line would also be
        // satisfied by lines.
        const bool listed = section.contains(QLatin1Char('`') + name + QLatin1Char('`'))
                            || section.contains(QLatin1Char('"') + name + QLatin1Char('"'));
        EXPECT_TRUE(listed) << name.toStdString();
    }
    for (const QString &code : WarningCodes)
        EXPECT_TRUE(readme.contains(QLatin1Char('`') + code + QLatin1Char('`'))) << code.toStdString();
}

// The README's exit statuses are the program's table, word for word (backticks aside).
TEST(RecordsInTheReadme, ExitStatusesAreTheProgramsTable)
{
    QFile f(QStringLiteral(MW_README));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(f.readAll());
    const qsizetype from = readme.indexOf(QLatin1String("\n| Status | Meaning |\n"));
    ASSERT_GE(from, 0);
    QStringList rows;
    for (const QString &line : readme.mid(from + 1).split(QLatin1Char('\n')).mid(2)) {
        if (!line.startsWith(QLatin1Char('|')))
            break;
        rows << QString(line).remove(QLatin1Char('`'));
    }
    QStringList table;
    for (const cli::ExitStatus &s : cli::program().statuses)
        table << QStringLiteral("| %1 | %2 |").arg(s.status).arg(s.text());
    EXPECT_EQ(rows, table);
}

// The README's and the help page's generated lists are the program's, as it makes them.
TEST(RecordsInTheReadme, GeneratedListsAreCurrent)
{
    for (const cli::SourceDocument &d : cli::sourceDocuments()) {
        SCOPED_TRACE(d.path);
        const QString text = QString::fromUtf8(readBytes(QStringLiteral(MW_SOURCE_DIR "/") + QLatin1String(d.path)));
        const cli::WithLists made = cli::withGeneratedLists(text, d.lists);
        ASSERT_EQ(made.problem.toStdString(), "");
        EXPECT_TRUE(made.text == text) << d.path << " is stale: " << cli::UpdateDocumentsCommand
                                       << " writes its lists anew";
    }
}

// A list is put where its markers are, the text around it kept; markers that do not make one
// place for each list are refused.
TEST(RecordsInTheReadme, ListsGoBetweenTheirMarkers)
{
    const std::vector<cli::GeneratedList> lists = {{"a", QStringLiteral("A")}, {"b", QStringLiteral("\nB\n")}};
    const QString text = QStringLiteral("x<!-- generated: a -->old<!-- end -->y<!-- generated: b --><!-- end -->");
    const QString made = cli::withGeneratedLists(text, lists).text;
    EXPECT_EQ(made, QStringLiteral("x<!-- generated: a -->A<!-- end -->y<!-- generated: b -->\nB\n<!-- end -->"));
    const struct {
        const char *text;
        const char *problem;
    } refused[] = {
        {"<!-- generated: a --><!-- end -->", "no list \"b\""},
        {"<!-- generated: a --><!-- end --><!-- generated: b --><!-- end --><!-- generated: a --><!-- end -->",
         "the list \"a\" twice"},
        {"<!-- generated: a --><!-- generated: b --><!-- end -->", "the list \"a\" has no end"},
        {"<!-- generated: a --><!-- end --><!-- generated: b -->", "the list \"b\" has no end"},
        {"<!-- generated: a --><!-- end --><!-- generated: b --><!-- end --><!-- generated: c --><!-- end -->",
         "a list the program does not make: \"c\""},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.text);
        EXPECT_TRUE(cli::withGeneratedLists(QLatin1String(r.text), lists).problem.startsWith(QLatin1String(r.problem)));
    }
}

// --- Several files -------------------------------------------------------------------------------

class SeveralFiles : public InFolder {};

// One report a file in the order given; the status the worst of them.
TEST_F(SeveralFiles, InfoAndCheckReportOnEachInTurn)
{
    write(QStringLiteral("crate.slt"), readBytes(dataPath("crate_lod0.slt")));
    write(QStringLiteral("old_crate.tga"), readBytes(dataPath("old_crate.tga")));
    write(QStringLiteral("barrel.slt"), readBytes(dataPath("barrel_two_lod.slt")));
    write(QStringLiteral("bad.slt"), "[Material - 0]\r\nShininess=1\r\n");
    Ran r = runCli({"info", "crate.slt", "barrel.slt"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, mwtest::infoKeywordLines(readBytes(dataPath("crate_lod0.slt")), {{"TextureMap", "old_crate.tga"}},
                                              "crate.slt: ")
                         + "crate.slt: ColorKey: 255,0,255\ncrate.slt: NumberOfLOD: 1\n"
                         + mwtest::infoKeywordLines(readBytes(dataPath("barrel_two_lod.slt")),
                                                    {{"TextureMap", "barrel.tga"}}, "barrel.slt: ")
                         + "barrel.slt: ColorKey: none\nbarrel.slt: NumberOfLOD: 2\n"
                           "barrel.slt: AutoLOD#0: 0.300\nbarrel.slt: AutoLOD#1: 0.062\n");
    r = runCli({"info", "bad.slt", "crate.slt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("crate.slt: TextureMap: ")) << "a refused file stops no other";
    EXPECT_EQ(r.err, "meshwright-cli: bad.slt: no TextureMap in [Material - 0]\n");

    // check: 0 clean, 3 warnings (barrel.tga is not there), 1 refused outweighs both.
    const struct {
        QStringList files;
        int status;
    } checks[] = {
        {{"crate.slt"}, 0},
        {{"crate.slt", "barrel.slt"}, 3},
        {{"barrel.slt", "crate.slt"}, 3},
        {{"bad.slt", "barrel.slt", "crate.slt"}, 1},
        {{"barrel.slt", "bad.slt"}, 1},
    };
    for (const auto &c : checks) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        r = runCli(QStringList{"check"} + c.files);
        EXPECT_EQ(r.status, c.status) << r.err.constData();
        EXPECT_EQ(r.out.count("barrel.slt:"), c.files.contains("barrel.slt") ? 1 : 0) << r.out.constData();
    }
    EXPECT_EQ(runCli({"check", "crate.slt", "barrel.slt", "-o", "x.slt"}).status, 2);
}

// --- The README's examples --------------------------------------------------------------------

// A command of the README's command-line section: from a sh block (its status 0, or the one its
// comment names: "# ... status 3 ..."), or after "$ " in a console block with the output that
// follows it there.
struct Example {
    // May hold several lines, joined by line feeds, when the README continues the command or gives
    // it a here-document.
    QString command;
    bool console = false;
    QByteArray output;
    int line = 0; // in the README
};

QList<Example> readmeExamples()
{
    QFile f(QStringLiteral(MW_README));
    // On failure the function returns an empty list, and the caller's minimum number of examples
    // stops the test.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << MW_README;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QList<Example> out;
    enum { Outside, Sh, Console } block = Outside;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Headings of level three do not match, so the subsections stay inside the section until
        // the next level-two heading.
        if (line.startsWith(QLatin1String("## ")))
            inSection = line == QLatin1String("## Command line");
        if (!inSection)
            continue;
        if (line.startsWith(QLatin1String("```"))) {
            // A fence closes an open block, whatever it says, and otherwise opens one by its
            // language. A language other than sh or console leaves the state at Outside, which the
            // check below reports, so that no example goes untested unnoticed.
            block = block != Outside                         ? Outside
                    : line == QLatin1String("```sh")         ? Sh
                    : line == QLatin1String("```console")    ? Console
                                                             : Outside;
            EXPECT_TRUE(block != Outside || line == QLatin1String("```")) << "a block of another kind: " << i + 1;
            continue;
        }
        if (block == Sh && !line.trimmed().isEmpty()) {
            // The number is taken before the loops below move i on, so it is that of the command's
            // first line.
            Example e{line, false, {}, int(i + 1)};
            // Continued lines, and a here-document up to its end marker.
            while (e.command.endsWith(QLatin1Char('\\')) && i + 1 < lines.size())
                e.command += QLatin1Char('\n') + lines[++i];
            const QRegularExpressionMatch here = QRegularExpression(QStringLiteral("<<'(\\w+)'")).match(e.command);
            // Appends up to and including the end marker, which the shell needs. For a
            // here-document with the lines a and EOF, i ends on EOF, and the outer loop goes on
            // with the line after it.
            if (here.hasMatch())
                while (i + 1 < lines.size() && lines[i] != here.captured(1))
                    e.command += QLatin1Char('\n') + lines[++i];
            out << e;
        } else if (block == Console) {
            if (line.startsWith(QLatin1String("$ ")))
                out << Example{line.mid(2), true, {}, int(i + 1)};
            else if (!out.isEmpty())
                out.last().output += line.toUtf8() + '\n';
        }
    }
    return out;
}

class ReadmeExamples : public InFolder {};

// Run one after the other in a folder holding the files they name, as a user would run them.
TEST_F(ReadmeExamples, RunAsWritten)
{
    MW_FIND_PROGRAMS_OR_SKIP(programs, "bash comes with the system; tools/dev.sh installs patch", "bash", "patch");
    const QString bash = programs[0], patch = programs[1];
    const QByteArray tga = readBytes(dataPath("old_crate.tga"));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"crate.slt", readBytes(dataPath("crate_lod0.slt"))}, {"crate_low.slt", readBytes(dataPath("crate_lod1.slt"))},
        {"crate.tga", tga},                             {"barrel.slt", readBytes(dataPath("barrel_two_lod.slt"))},
        {"barrel.tga", tga},                            {"shed, old.slt", readBytes(dataPath("crate_lod0.slt"))},
        {"shed \"A\".tga", tga},
    };
    for (const auto &f : files)
        write(QString::fromUtf8(f.name), f.bytes);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               QFileInfo(QStringLiteral(MW_CLI_PATH)).absolutePath() + QLatin1Char(':') + env.value("PATH"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const auto shell = [&](const QString &command) {
        needApplication();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(bash, {QStringLiteral("-c"), command});
        EXPECT_TRUE(p.waitForFinished(60000));
        return Ran{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll(), {}};
    };
    ASSERT_EQ(shell(QStringLiteral("gzip -c crate.slt > crate.slt.gz")).status, 0);

    const QList<Example> examples = readmeExamples();
    ASSERT_GE(examples.size(), 8);
    const QRegularExpression statusComment(QStringLiteral("#.*\\bstatus (\\d)"));
    for (const Example &e : examples) {
        SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + e.command.toStdString());
        const Ran r = shell(e.command);
        const QRegularExpressionMatch named = statusComment.match(e.command);
        if (r.status != 0) {
            EXPECT_TRUE(named.hasMatch() && named.captured(1).toInt() == r.status)
                << "status " << r.status << ":\n" << r.out.constData();
        }
        if (e.console) {
            QByteArray shown = r.out;
            shown.replace('\r', QByteArray()); // the README cannot show them
            EXPECT_EQ(shown, e.output);
        }
    }
    // What they made.
    EXPECT_EQ(shell(QStringLiteral("gunzip -c crate_final.slt.gz | head -c 8")).out, QByteArray("[Object]"));
    for (const char *written : {"out/barrel.slt", "out/shed.slt"})
        EXPECT_TRUE(QFileInfo(path(QLatin1String(written))).isFile()) << written;
}

} // namespace
