// What a batch tells its user while and after it runs: rows in the manifest's order whatever the
// number of jobs, a row's findings before its verdict, the progress line (on pipes and on real
// terminals of a given width) and the options that govern it.
#include "CliTestSupport.h"
#include "cli/ProgressLine.h"
#include "core/TestSupport.h"
#include "support/TestPlatform.h"

#include <QRegularExpression>

namespace {

using namespace clitest;

const QString Program = QStringLiteral(MW_CLI_PATH);

// The lines of a text cut at CR and LF, the erase-line sequence taken out: each is what one
// write from the start of a line put on the screen.
QList<QByteArray> segments(QByteArray text)
{
    text.replace("\033[K", "");
    text.replace('\r', '\n');
    QList<QByteArray> out;
    for (const QByteArray &s : text.split('\n'))
        if (!s.isEmpty())
            out << s;
    return out;
}

QList<QByteArray> progressSegments(const QByteArray &text, const QByteArray &rows)
{
    QList<QByteArray> out;
    for (const QByteArray &s : segments(text))
        if (s.contains(" of " + rows + " rows, "))
            out << s;
    return out;
}

// The screen a terminal of columns shows after text: CR back to the line's start, LF to the next
// line, ESC [ K erases to the line's end, a character beyond the last column wraps.
QStringList screen(const QByteArray &text, int columns)
{
    QStringList lines{QString()};
    int column = 0;
    const QString s = QString::fromUtf8(text);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\r')) {
            column = 0;
        } else if (c == QLatin1Char('\n')) {
            lines << QString();
            column = 0;
        } else if (s.mid(i, 3) == QLatin1String("\033[K")) {
            lines.last().truncate(column);
            i += 2;
        } else {
            if (column == columns) {
                lines << QString();
                column = 0;
            }
            QString &line = lines.last();
            if (line.size() <= column)
                line += QString(column - line.size() + 1, QLatin1Char(' '));
            line[column++] = c;
        }
    }
    // What erasing with spaces leaves looks empty.
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines;
}

// --- The order of the rows --------------------------------------------------------------------

class BatchOutput : public InFolder {
protected:
    void SetUp() override
    {
        InFolder::SetUp();
        writeCrate();
    }
    // rows rows: written, failed (no source), with a warning, failed (no folder), in turn.
    void manifest(const QString &name, int rows) const
    {
        QByteArray text = "lod0,lod1,output\n";
        for (int i = 0; i < rows; ++i) {
            const QByteArray n = QByteArray::number(i);
            const char *kinds[] = {"crate.slt,,", "missing.slt,,", "crate.slt,crate_low.slt,", "crate.slt,,no/"};
            text += kinds[i % 4] + n + ".slt\n";
        }
        write(name, text);
    }
};

// Eight jobs finish their rows in any order; messages and records come in the manifest's, the
// same on every run.
TEST_F(BatchOutput, RowsComeInTheManifestsOrderWhateverTheJobs)
{
    manifest(QStringLiteral("m.csv"), 40);
    const QRegularExpression time(QStringLiteral(" in \\d+\\.\\d s\\n$"));
    const QRegularExpression row(QStringLiteral("^(?:meshwright-cli: )?m\\.csv:\\d+: row (\\d+): "));
    Ran first;
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        Ran r = runCli({"batch", "m.csv", "-j", "8", "--check", "--json"});
        EXPECT_EQ(r.status, 1);
        r.err = QString::fromUtf8(r.err).replace(time, QStringLiteral(" in TIME\n")).toUtf8();
        if (run == 0) {
            first = r;
            ASSERT_TRUE(r.err.endsWith(": 40 rows: 20 written, 20 failed, 10 with warnings in TIME\n"))
                << r.err.constData();
            QList<int> printed;
            for (const QByteArray &line : r.err.split('\n')) {
                const QRegularExpressionMatch m = row.match(QString::fromUtf8(line));
                if (m.hasMatch())
                    printed << m.captured(1).toInt();
            }
            EXPECT_EQ(printed.size(), 30) << r.err.constData(); // a line a failure and a warning
            EXPECT_TRUE(std::is_sorted(printed.begin(), printed.end())) << r.err.constData();
            QList<int> recorded;
            for (const QJsonObject &o : jsonLines(r.out))
                recorded << o.value("row").toInt();
            QList<int> all;
            for (int i = 1; i <= 40; ++i)
                all << i;
            EXPECT_EQ(recorded, all);
            continue;
        }
        EXPECT_EQ(r.err, first.err);
        EXPECT_EQ(r.out, first.out);
    }
}

// Under --strict a held-back row's findings come first, then the line that says it was not
// written, as build prints them.
TEST_F(BatchOutput, StrictPutsARowsFindingsBeforeItsVerdict)
{
    write(QStringLiteral("m.csv"), "lod0,lod1,output\ncrate.slt,crate_low.slt,a.slt\nmissing.slt,,b.slt\n");
    const Ran r = runCli({"batch", "m.csv", "--strict", "-j", "2"});
    EXPECT_EQ(r.status, 1);
    QList<QByteArray> lines = r.err.split('\n');
    ASSERT_EQ(lines.size(), 5) << r.err.constData();
    EXPECT_TRUE(lines[0].startsWith("m.csv:2: row 1: crate_low.slt:5: warning: TEXTURE_NAME_DIFFERS: "))
        << r.err.constData();
    EXPECT_EQ(lines[1], "meshwright-cli: m.csv:2: row 1: a.slt: not written: 1 warning and --strict");
    EXPECT_TRUE(lines[2].startsWith("meshwright-cli: m.csv:3: row 2: missing.slt: ")) << r.err.constData();
    EXPECT_TRUE(lines[3].startsWith("meshwright-cli: m.csv: 2 rows: 0 written, 1 failed, 1 not written because "
                                    "of warnings in "))
        << r.err.constData();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.slt"))));
}

// -j is --jobs; --progress takes its three words; a bad value is a usage error as --jobs's are.
TEST_F(BatchOutput, OptionsAndTheirUsageErrors)
{
    manifest(QStringLiteral("m.csv"), 1);
    const struct {
        QStringList args;
        int status;
        QByteArray err; // the whole of it, for a usage error
    } cases[] = {
        {{"-j", "3"}, 0, ""},
        {{"-j3"}, 0, ""},
        {{"--progress", "never"}, 0, ""},
        {{"--progress=auto"}, 0, ""},
        {{"-q", "--progress=always"}, 0, ""},
        {{"-j", "0"}, 2, "meshwright-cli: --jobs takes a whole number from 1 to 1024 (not \"0\")\n"},
        {{"-j", "2", "--jobs", "3"}, 2, "meshwright-cli: -j/--jobs is given 2 times; give it once\n"},
        {{"--progress=sometimes"}, 2, "meshwright-cli: --progress takes auto, always or never (not \"sometimes\")\n"},
        {{"--progress", "Never"}, 2, "meshwright-cli: --progress takes auto, always or never (not \"Never\")\n"},
        {{"--progress="}, 2, "meshwright-cli: --progress takes auto, always or never (not \"\")\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Ran r = runCli(QStringList{"batch", "m.csv"} + c.args);
        EXPECT_EQ(r.status, c.status) << r.err.constData();
        if (c.status == 2) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_FALSE(r.err.contains('\r')) << "no progress line where standard error is no terminal";
        }
    }
}

// --- Open files ------------------------------------------------------------------------------

// Rows waiting for their flush each hold an open file. Under `ulimit -n 64` a batch of many more
// rows than that still writes every one; more jobs than the limit lets run are fewer, and a -j
// that asked for them is told so.
TEST_F(BatchOutput, LowLimitOnOpenFilesWritesEveryRow)
{
    MW_SKIP_WITHOUT(OpenFileLimit);
    constexpr int Rows = 400;
    QByteArray rows = "lod0,lod1,output\n";
    for (int i = 0; i < Rows; ++i)
        rows += "crate.slt," + QByteArray(i % 2 ? "crate_low.slt" : "") + ",out/" + QByteArray::number(i) + ".slt\n";
    write(QStringLiteral("m.csv"), rows);
    const struct {
        QStringList jobs;
        const char *note; // "" for none
    } cases[] = {
        {{}, ""}, // as many as the limit lets run, unsaid
        {{"-j", "1"}, ""},
        {{"-j", "64"}, "meshwright-cli: m.csv: note: the limit on open files (64) lets 9 of 64 jobs run at once; the "
                       "rows run on 9\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jobs.join(' ').toStdString());
        QDir(path(QStringLiteral("out"))).removeRecursively();
        mkdir(QStringLiteral("out"));
        const Ran r = runProgram(QStringLiteral("/bin/sh"),
                                 QStringList{"-c", "ulimit -n 64 && exec \"$0\" \"$@\"", Program, "batch", "m.csv"}
                                     + c.jobs,
                                 dir.path());
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_TRUE(r.err.startsWith(QByteArray(c.note) + "meshwright-cli: m.csv: 400 rows: 400 written, 0 failed in "))
            << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), QByteArray(c.note).count('\n') + 1) << r.err.constData();
        ASSERT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).size(), Rows);
        const QByteArray single = readBytes(path(QStringLiteral("out/0.slt")));
        const QByteArray combined = readBytes(path(QStringLiteral("out/1.slt")));
        EXPECT_EQ(single, readBytes(dataPath("crate_lod0.slt")));
        EXPECT_TRUE(combined.contains("[LOD 1]")) << combined.constData();
        for (int i = 2; i < Rows; ++i)
            ASSERT_EQ(readBytes(path(QStringLiteral("out/%1.slt").arg(i))), i % 2 ? combined : single) << i;
    }
}

// --- Where the rows' outputs go ------------------------------------------------------------------

// One output folder named in every spelling: relative, with "./", from the root, through a linked
// folder; a target that is a link, and one that is replaced. Each lands where its path says, a
// link stays a link, a replaced file keeps its mode, nothing else is left in the folder, and a
// second row into a file already taken by another spelling is refused. With many rows the folder
// is read once, with few each name is looked at: both ways alike.
TEST_F(BatchOutput, OutputFolderInEverySpelling)
{
    MW_SKIP_WITHOUT(SymbolicLinks);
    for (const int padding : {0, 80}) {
        SCOPED_TRACE(padding);
        for (const char *name : {"out", "elsewhere"})
            QDir(path(QLatin1String(name))).removeRecursively();
        QFile::remove(path(QStringLiteral("linked")));
        mkdir(QStringLiteral("out"));
        mkdir(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("out")), path(QStringLiteral("linked"))));
        write(QStringLiteral("elsewhere/real.slt"), "old\r\n");
        ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/real.slt")), path(QStringLiteral("out/e.slt"))));
        write(QStringLiteral("out/f.slt"), "old\r\n");
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("out/f.slt")), mode));
        const QByteArray absolute = QFile::encodeName(path(QStringLiteral("out")));
        QByteArray rows = "lod0,output\n"
                          "crate.slt,out/a.slt\n"
                          "crate.slt,./out/b.slt\n"
                          "crate.slt," + absolute + "/c.slt\n"
                          "crate.slt,linked/d.slt\n"
                          "crate.slt,out/e.slt\n"
                          "crate.slt,out/f.slt\n"
                          "crate.slt,linked/a.slt\n";
        QStringList expected{"a.slt", "b.slt", "c.slt", "d.slt", "e.slt", "f.slt"};
        for (int i = 0; i < padding; ++i) {
            rows += "crate.slt,out/" + QByteArray::number(i) + ".slt\n";
            expected << QString::number(i) + QStringLiteral(".slt");
        }
        write(QStringLiteral("m.csv"), rows);
        const Ran r = runProgram(Program, {"batch", "m.csv", "--jobs", "3"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.err.constData();
        EXPECT_TRUE(r.err.contains("m.csv:8: row 7: linked/a.slt is also the output of row 1\n"))
            << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), 2) << r.err.constData();
        const QByteArray built = readBytes(dataPath("crate_lod0.slt"));
        expected.sort();
        QStringList found = QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        found.sort();
        EXPECT_EQ(found, expected);
        for (const QString &name : expected) {
            if (name != QLatin1String("e.slt")) {
                EXPECT_EQ(readBytes(path(QStringLiteral("out/") + name)), built) << name.toStdString();
            }
        }
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("linked"))).isSymLink());
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("out/e.slt"))).isSymLink());
        EXPECT_EQ(readBytes(path(QStringLiteral("elsewhere/real.slt"))), built);
        EXPECT_EQ(QFile::permissions(path(QStringLiteral("out/f.slt"))) & 0x7077, mode & 0x7077);
    }
}

// --- The progress line ------------------------------------------------------------------------

slt::BatchProgress progressOf(qint64 rows, qint64 processed, double seconds)
{
    slt::BatchProgress p;
    p.rows = rows;
    p.processed = processed;
    p.written = processed;
    p.seconds = seconds;
    return p;
}

// The rate and the time left wait for 2 s and 5% of the rows; the first estimates of a large
// batch said "10960 s left".
TEST(ProgressText, EstimateOnlyOnceItMeansSomething)
{
    const struct {
        slt::BatchProgress p;
        const char *tail; // "" for none
    } cases[] = {
        {progressOf(100000, 20, 0.3), ""},
        {progressOf(100000, 4000, 1.9), ""},   // enough rows, too early
        {progressOf(100000, 4999, 30), ""},    // late, too few rows
        {progressOf(100000, 5000, 2.0), ", 2,500 rows/s, 38 s left"},
        {progressOf(10, 1, 5.0), ", 0.2 rows/s, 45 s left"},
        {progressOf(10, 10, 2.5), ", 4.0 rows/s, 0 s left"},
        {progressOf(0, 0, 3.0), ""},
    };
    for (const auto &c : cases) {
        const QString text = cli::progressText(QStringLiteral("m.csv"), c.p, 200);
        SCOPED_TRACE(text.toStdString());
        const QString head = QStringLiteral("meshwright-cli: m.csv: %1 of %2 rows, %1 written, 0 failed")
                                 .arg(mw::groupedNumber(c.p.processed), mw::groupedNumber(c.p.rows));
        EXPECT_EQ(text, head + QLatin1String(c.tail));
    }
}

// A dry run writes nothing: its line counts the rows that would be written, as its summary does.
// One row is "1 row".
TEST(ProgressText, SaysWhatADryRunWouldWrite)
{
    slt::BatchProgress p = progressOf(1, 1, 0.1);
    EXPECT_EQ(cli::progressText(QStringLiteral("m.csv"), p, 200),
              QStringLiteral("meshwright-cli: m.csv: 1 of 1 row, 1 written, 0 failed"));
    p.dryRun = true;
    EXPECT_EQ(cli::progressText(QStringLiteral("m.csv"), p, 200),
              QStringLiteral("meshwright-cli: m.csv: 1 of 1 row, 1 would be written, 0 failed"));
}

// Cut to one column less than the terminal has, never in the middle of a character.
TEST(ProgressText, FitsTheTerminal)
{
    const slt::BatchProgress p = progressOf(1000000, 900000, 100);
    const QString full = cli::progressText(QStringLiteral("m.csv"), p, 1000);
    for (const int columns : {1, 2, 20, 40, 80, int(full.size()), int(full.size()) + 1}) {
        SCOPED_TRACE(columns);
        const QString text = cli::progressText(QStringLiteral("m.csv"), p, columns);
        EXPECT_EQ(text, full.left(columns - 1));
    }
    // "\U0001F4E6" is two UTF-16 units: a cut between them would leave half a character.
    const QString name = QStringLiteral("m") + QString::fromUtf8("\U0001F4E6") + QStringLiteral(".csv");
    EXPECT_EQ(cli::progressText(name, p, 19), QStringLiteral("meshwright-cli: m"));
    EXPECT_EQ(cli::progressText(name, p, 20), QStringLiteral("meshwright-cli: m") + QString::fromUtf8("\U0001F4E6"));
}

// Where standard error is no terminal: no line unless asked for, then as wide as $COLUMNS says;
// -q leaves the rows' messages alone and takes the line and the summary away.
TEST_F(BatchOutput, ProgressOnAPipe)
{
    manifest(QStringLiteral("m.csv"), 8);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("COLUMNS"), QStringLiteral("40"));
    env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    const struct {
        QStringList args;
        bool progress;
        bool summary;
    } cases[] = {
        {{}, false, true},
        {{"--progress=always"}, true, true},
        {{"--progress=never"}, false, true},
        {{"-q"}, false, false},
        {{"--quiet", "--progress=always"}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Ran r = runProgram(Program, QStringList{"batch", "m.csv"} + c.args, dir.path(), {}, env);
        EXPECT_EQ(r.status, 1);
        const QList<QByteArray> shown = progressSegments(r.err, "8");
        EXPECT_EQ(!shown.isEmpty(), c.progress) << r.err.constData();
        for (const QByteArray &s : shown)
            EXPECT_LE(s.size(), 39) << s.constData();
        EXPECT_EQ(r.err.contains("m.csv: 8 rows: 4 written, 4 failed in "), c.summary) << r.err.constData();
        EXPECT_EQ(r.err.count(": row "), 4) << r.err.constData(); // the failed rows
    }
}

// The line and the summary count alike: the same words for a dry run, the numbers grouped alike.
TEST_F(BatchOutput, ProgressAndSummaryCountAlike)
{
    QByteArray rows = "lod0,output\n";
    for (int i = 0; i < 1200; ++i)
        rows += "crate.slt," + QByteArray::number(i) + ".slt\n";
    write(QStringLiteral("m.csv"), rows);
    const Ran r = runProgram(Program, {"batch", "m.csv", "--dry-run", "--progress=always"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err.constData();
    const QList<QByteArray> shown = progressSegments(r.err, "1,200");
    ASSERT_FALSE(shown.isEmpty()) << r.err.constData();
    const QRegularExpression line(QStringLiteral("^meshwright-cli: m\\.csv: [\\d,]+ of 1,200 rows, [\\d,]+ would be "
                                                 "written, 0 failed"));
    for (const QByteArray &s : shown)
        EXPECT_TRUE(line.match(QString::fromUtf8(s)).hasMatch()) << s.constData();
    EXPECT_TRUE(r.err.contains("meshwright-cli: m.csv: 1,200 rows: 1,200 would be written, 0 failed in "))
        << r.err.constData();
    // One row.
    write(QStringLiteral("one.csv"), "lod0,output\ncrate.slt,a.slt\n");
    const Ran one = runProgram(Program, {"batch", "one.csv", "--progress=always"}, dir.path());
    EXPECT_EQ(one.status, 0) << one.err.constData();
    EXPECT_TRUE(one.err.contains("one.csv: 1 row: 1 written, 0 failed in ")) << one.err.constData();
    EXPECT_TRUE(one.err.contains(" of 1 row, ")) << one.err.constData();
}

// --- On a terminal ----------------------------------------------------------------------------

class BatchOnTerminal : public BatchOutput {
protected:
    void SetUp() override
    {
        BatchOutput::SetUp();
        MW_SKIP_WITHOUT(Terminals);
        // Long enough that its progress line is wider than 80 columns.
        QByteArray rows = "lod0,output\n";
        for (int i = 0; i < 40; ++i)
            rows += "crate.slt,out/" + QByteArray::number(i) + ".slt\n";
        write(Manifest, rows);
        mkdir(QStringLiteral("out"));
    }
    mwtest::Outcome run(const QStringList &args, const QString &term)
    {
        // $COLUMNS says otherwise: the terminal's own width wins.
        return mwtest::runOnTerminal(Program, QStringList{"batch", Manifest} + args, 80,
                                     {QStringLiteral("TERM=") + term, QStringLiteral("COLUMNS=200")});
    }
    const QString Manifest = QStringLiteral("rows-for-a-terminal-of-eighty-columns.csv");
};

// The line stops short of the last column, so that rewriting it leaves nothing behind; it goes
// before the summary; its first tick shows no estimate. TERM=dumb gets spaces, never an escape.
TEST_F(BatchOnTerminal, ProgressLineFitsAndLeavesNothingBehind)
{
    for (const QString &term : {QStringLiteral("xterm"), QStringLiteral("dumb")}) {
        SCOPED_TRACE(term.toStdString());
        const mwtest::Outcome r = run({}, term);
        ASSERT_TRUE(r.started) << r.err.constData();
        EXPECT_EQ(r.status, 0) << r.out.constData();
        const QList<QByteArray> shown = progressSegments(r.out, "40");
        ASSERT_FALSE(shown.isEmpty()) << r.out.constData();
        EXPECT_FALSE(shown.first().contains("s left")) << shown.first().constData();
        for (const QByteArray &s : segments(r.out)) {
            if (!s.contains(" rows: ")) { // the summary is a message, which may wrap
                EXPECT_LE(s.size(), 79) << s.constData();
            }
        }
        EXPECT_EQ(shown.last().size(), 79) << "the line is long enough to be cut";
        EXPECT_EQ(r.out.contains('\033'), term == QLatin1String("xterm")) << r.out.constData();
        const QStringList lines = screen(r.out, 80);
        ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString(); // the summary, wrapped once
        EXPECT_TRUE((lines[0] + lines[1]).startsWith(QStringLiteral("meshwright-cli: %1: 40 rows: 40 written, 0 failed in ").arg(Manifest)))
            << lines.join('|').toStdString();
        EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files).size(), 40);
    }
}

TEST_F(BatchOnTerminal, QuietAndNeverShowNoLine)
{
    mwtest::Outcome r = run({"--progress=never"}, QStringLiteral("xterm"));
    ASSERT_TRUE(r.started) << r.err.constData();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(progressSegments(r.out, "40").isEmpty()) << r.out.constData();
    EXPECT_FALSE(r.out.contains('\033'));
    EXPECT_TRUE(r.out.startsWith("meshwright-cli: " + Manifest.toUtf8() + ": 40 rows: 40 written, 0 failed in "))
        << r.out.constData();
    r = run({"-q"}, QStringLiteral("xterm"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray());
    // A failed row still says so.
    write(Manifest, "lod0,output\nmissing.slt,out/x.slt\n");
    r = run({"-q"}, QStringLiteral("xterm"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("meshwright-cli: " + Manifest.toUtf8() + ":2: row 1: missing.slt: "))
        << r.out.constData();
    EXPECT_EQ(r.out.count('\n'), 1) << r.out.constData();
}

} // namespace
