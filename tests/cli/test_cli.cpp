// The command-line front end, run in-process on hand-made fixtures.
#include "jobs/Batch.h"
#include "cli/CliFlow.h"
#include "CliTestSupport.h"
#include "jobs/Manifest.h"
#include "mw_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/TestSupport.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace {

using mwtest::dataPath;
using mwtest::readBytes;
using clitest::runCli;
using CliResult = clitest::Ran;

class CliTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out(const char *name = "out.slt") const { return dir.filePath(QLatin1String(name)); }
    QString write(const char *name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(QLatin1String(name));
        mwtest::writeBytes(path, bytes);
        return path;
    }
};

// The three kinds of output file, byte for byte.
struct OutputCase {
    const char *name;
    // The arguments between the command and the -o that the loop adds.
    QStringList args;
    // A file in the test data folder that the output must equal.
    const char *expected;
};

// Starts meshwright-cli batch ARGUMENTS under strace, which holds the batch's flush back for that
// many microseconds, and waits until the batch sits in it; the traced program's process, or 0 when
// it never got there.
qint64 startBatchHeldInItsFlush(QProcess &cli, int microseconds, const QStringList &arguments)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // LeakSanitizer cannot look at a traced process and fails its exit status.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    cli.setProcessEnvironment(env);
    cli.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                  QStringLiteral("-e"), QStringLiteral("trace=syncfs"), QStringLiteral("-e"),
                                  QStringLiteral("inject=syncfs:delay_enter=%1").arg(microseconds),
                                  QStringLiteral(MW_CLI_PATH), QStringLiteral("batch")}
                          + arguments);
    if (!cli.waitForStarted())
        return 0;
    for (int i = 0; i < 2000 && cli.state() == QProcess::Running; ++i) {
        if (const qint64 pid = mwtest::tracedChildIn(cli.processId(), "syncfs"); pid > 0)
            return pid;
        cli.waitForFinished(5);
    }
    return 0;
}

TEST_F(CliTest, BuildWritesTheThreeKindsOfOutputByteForByte)
{
    const OutputCase cases[] = {
        {"single-LOD", {dataPath("crate_lod0.slt"), "--texture", "crate.tga"}, "expected_single.slt"},
        {"combined", {dataPath("crate_lod0.slt"), "--texture", "crate.tga", "--lod1", dataPath("crate_lod1.slt")},
         "expected_combined.slt"},
        {"re-saved two-LOD", {dataPath("barrel_two_lod.slt")}, "expected_two_lod.slt"},
    };
    for (const OutputCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(QStringList{"build"} + c.args + QStringList{"-o", out()});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(r.out, QByteArray()); // success prints nothing unless asked
        EXPECT_EQ(readBytes(out()), readBytes(dataPath(c.expected)));
    }
}

TEST_F(CliTest, InfoShowsWhatTheWindowWouldShow)
{
    CliResult r = runCli({"info", dataPath("crate_lod0.slt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, mwtest::infoKeywordLines(readBytes(dataPath("crate_lod0.slt")), {{"TextureMap", "old_crate.tga"}})
                         + "ColorKey: 255,0,255\nNumberOfLOD: 1\n");

    r = runCli({"info", dataPath("barrel_two_lod.slt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, mwtest::infoKeywordLines(readBytes(dataPath("barrel_two_lod.slt")), {{"TextureMap", "barrel.tga"}})
                         + "ColorKey: none\nNumberOfLOD: 2\nAutoLOD#0: 0.300\nAutoLOD#1: 0.062\n");
}

TEST_F(CliTest, OptionsAreTakenAsTheWindowTakesThem)
{
    // 300 becomes 255; "07" is rewritten as the spin bar's 7; AutoLOD texts in three-decimal form.
    CliResult r = runCli({"build", dataPath("crate_lod0.slt"), "-o", out(), "--colorkey", "300,07,1", "--lod1",
                    dataPath("crate_lod1.slt"), "--autolod", "0.3,0.0004"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray written = readBytes(out());
    EXPECT_TRUE(written.contains("\r\nColorKey=255,7,1\r\n"));
    EXPECT_TRUE(written.contains("\r\nNumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.300\r\nAutoLOD#1=0.000\r\n"));

    r = runCli({"build", dataPath("crate_lod0.slt"), "-o", out(), "--no-colorkey"});
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(readBytes(out()).contains("ColorKey"));
}

TEST_F(CliTest, FileColorKeyIsTakenAsTheFieldsTakeIt)
{
    const QByteArray head = "[Material - 0]\r\nTextureMap=t.tga\r\nColorKey=";
    const QByteArray tail = "\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";
    // Blanks around the channels: only the digits are kept, the colour key stays.
    const QString blanks = write("blanks.slt", head + "255, 128, 0" + tail);
    CliResult r = runCli({"build", blanks, "-o", out()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(readBytes(out()).contains("\r\nColorKey=255,128,0\r\n"));

    // A channel the spin bar cannot hold is refused unless an option decides.
    const QString tooBig = write("big.slt", head + "300,0,0" + tail);
    r = runCli({"build", tooBig, "-o", out("refused.slt")});
    EXPECT_EQ(r.status, 1);
    // The file, the line and what is wrong with it, in plain words.
    EXPECT_EQ(r.err, "meshwright-cli: " + tooBig.toUtf8()
                         + ":3: ColorKey red channel 300 is outside 0 to 255 (choose --colorkey R,G,B or --no-colorkey)\n");
    EXPECT_FALSE(QFile::exists(out("refused.slt")));
    r = runCli({"build", tooBig, "-o", out(), "--colorkey", "1,2,3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(readBytes(out()).contains("\r\nColorKey=1,2,3\r\n"));
    r = runCli({"info", tooBig});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("meshwright-cli: " + tooBig.toUtf8() + ":3: ColorKey red channel 300 is outside 0 to 255\n"))
        << r.err.constData();
}

TEST_F(CliTest, VersionIsTheProjectsVersion)
{
    const CliResult r = runCli({"--version"});
    EXPECT_EQ(r.status, 0);
    // The version text is joined in as a literal from mw_version.h, so a new version needs no
    // change here.
    EXPECT_EQ(r.out, "meshwright-cli " MW_VERSION_TEXT "\n");
}

struct Refusal {
    const char *name;
    QStringList args;
    // In the table below, 2 goes with a command line that cannot be accepted as written, and 1
    // with one that is understood but fails on its sources, its values or its target.
    int status;
    // A part of the expected text. Where an entry ends in a newline, it also pins the end of the
    // message.
    QByteArray message;
};

TEST_F(CliTest, RefusalsAreOneLineOnStderrAndAFailingStatus)
{
    const QString o = out("never.slt");
    const Refusal cases[] = {
        {"no output", {"build", dataPath("crate_lod0.slt")}, 2, "-o OUT.slt"},
        {"unknown command", {"merge", dataPath("crate_lod0.slt")}, 2, "unknown command"},
        {"both colour key options", {"build", dataPath("crate_lod0.slt"), "-o", o, "--colorkey", "1,2,3", "--no-colorkey"}, 2, "exclude"},
        {"colour key not digits", {"build", dataPath("crate_lod0.slt"), "-o", o, "--colorkey", "1,x,3"}, 2, "one to three digits"},
        {"colour key four digits", {"build", dataPath("crate_lod0.slt"), "-o", o, "--colorkey", "1,2,1000"}, 2, "one to three digits"},
        {"autolod without LOD 1", {"build", dataPath("crate_lod0.slt"), "-o", o, "--autolod", "0.1,0.2"}, 1, "--lod1"},
        {"LOD 1 onto a two-LOD source", {"build", dataPath("barrel_two_lod.slt"), "-o", o, "--lod1", dataPath("crate_lod1.slt")}, 1, "already holds two levels of detail"},
        {"LOD 1 source with two LODs", {"build", dataPath("crate_lod0.slt"), "-o", o, "--lod1", dataPath("barrel_two_lod.slt")}, 1, "barrel_two_lod.slt:8: NumberOfLOD 2 is not 1: a LOD 1 source holds one level of detail\n"},
        {"empty texture", {"build", dataPath("crate_lod0.slt"), "-o", o, "--texture", ""}, 1, "crate_lod0.slt: the TextureMap name is empty\n"},
        {"missing source", {"build", dir.filePath("none.slt"), "-o", o}, 1, "none.slt: " + mwtest::fileNotFoundReason().toUtf8() + "\n"},
        {"output folder missing", {"build", dataPath("crate_lod0.slt"), "-o", dir.filePath("no/such/dir/x.slt")}, 1, "x.slt: the folder " + dir.filePath("no/such/dir").toUtf8() + " does not exist\n"},
        {"dry run into a missing folder", {"build", dataPath("crate_lod0.slt"), "--dry-run", "-o", dir.filePath("no/x.slt")}, 1, "x.slt: the folder " + dir.filePath("no").toUtf8() + " does not exist\n"},
        // Values a script passes must be what they say.
        {"autolod not numbers", {"build", dataPath("crate_lod0.slt"), "-o", o, "--lod1", dataPath("crate_lod1.slt"), "--autolod", "abc,def"}, 2, "--autolod takes two transition points, plain decimal numbers as A0,A1 such as 0.250,0.000 (not \"abc,def\")"},
        {"autolod one number", {"build", dataPath("crate_lod0.slt"), "-o", o, "--lod1", dataPath("crate_lod1.slt"), "--autolod", "0.5"}, 2, "--autolod takes two transition points"},
        {"autolod trailing text", {"check", dataPath("crate_lod0.slt"), "--lod1", dataPath("crate_lod1.slt"), "--autolod", "0.5x,0"}, 2, "--autolod takes two transition points"},
        // Values that would be written otherwise than given.
        {"texture with a line feed", {"build", dataPath("crate_lod0.slt"), "-o", o, "--texture", "a\nb.tga"}, 2, "meshwright-cli: --texture holds a line break, which no line of the file can hold\n"},
        {"texture with a carriage return", {"check", dataPath("crate_lod0.slt"), "--texture", "a\rb.tga"}, 2, "meshwright-cli: --texture holds a line break"},
        {"texture longer than a read gives back", {"build", dataPath("crate_lod0.slt"), "-o", o, "--texture", QString(251, QLatin1Char('x')) + ".tga"}, 2, "meshwright-cli: --texture is 255 bytes long as written; a later read of the file gives back only its first 254\n"},
        {"autolod beyond three decimals", {"build", dataPath("crate_lod0.slt"), "-o", o, "--lod1", dataPath("crate_lod1.slt"), "--autolod", "99999999999999999999,0"}, 2, "meshwright-cli: --autolod takes transition points of at most 12 digits before the point, which three decimals keep exactly (99999999999999999999 would be written as 100000000000000000000.000)\n"},
        {"output twice", {"build", dataPath("crate_lod0.slt"), "-o", o, "-o", out("other.slt")}, 2, "-o/--output is given 2 times; give it once"},
        {"output twice, long form", {"build", dataPath("crate_lod0.slt"), "--output=" + o, "-o", o}, 2, "-o/--output is given 2 times"},
        {"LOD 1 twice", {"build", dataPath("crate_lod0.slt"), "-o", o, "--lod1", dataPath("crate_lod1.slt"), "--lod1", dataPath("crate_lod1.slt")}, 2, "--lod1 is given 2 times"},
        {"option of another command", {"info", dataPath("crate_lod0.slt"), "--texture", "x.tga"}, 2, "--texture belongs to build and check, not info"},
        {"option of two other commands", {"check", dataPath("crate_lod0.slt"), "--mkdir"}, 2, "--mkdir belongs to build and batch, not check"},
        {"option of one other command", {"build", dataPath("crate_lod0.slt"), "-o", o, "--jobs", "2"}, 2, "-j/--jobs belongs to batch, not build"},
        {"unknown option", {"build", dataPath("crate_lod0.slt"), "-o", o, "--colourkey", "1,2,3"}, 2, "Unknown option 'colourkey'"},
        {"standard input twice", {"build", "-", "--lod1", "-", "-o", o}, 2, "standard input can be read only once"},
        {"jobs not a number", {"batch", "m.csv", "--jobs", "many"}, 2, "--jobs takes a whole number from 1 to 1024 (not \"many\")"},
        {"jobs zero", {"batch", "m.csv", "--jobs", "0"}, 2, "--jobs takes a whole number"},
        {"two files", {"build", dataPath("crate_lod0.slt"), dataPath("crate_lod1.slt"), "-o", o}, 2, "build takes exactly one SLT file (given 2)"},
        {"no file", {"check", "--texture", "t.tga"}, 2, "check takes one SLT file or more (given none)"},
        {"standard input twice among files", {"info", "-", dataPath("crate_lod0.slt"), "-"}, 2, "standard input can be read only once; - is given 2 times"},
        {"command after options", {"--lod1", "x", "build"}, 2, "the command comes first"},
        {"help on no command", {"help", "merge"}, 2, "help takes one of the commands"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_FALSE(QFile::exists(o));
    }
}

// Every message names its file, whatever the file is called: a name that also stands in the text
// ("e" in "Error") is no reason to leave it out.
TEST_F(CliTest, MessagesNameTheirFileWhateverItIsCalled)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    write("e", "[LOD Information]\r\nNumberOfLOD=1\r\n");
    write("r", readBytes(dataPath("crate_lod0.slt")));
    // Not "E" beside "e": the names of a folder on Windows are one whatever their case.
    QDir(dir.path()).mkpath(QStringLiteral("U"));
    CliResult r = runCli({"build", "e", "-o", "o.slt"});
    EXPECT_EQ(r.err, "meshwright-cli: e: no TextureMap in [Material - 0]\n");
    r = runCli({"build", "r", "-o", "U"});
    EXPECT_EQ(r.err, "meshwright-cli: U: is a folder, not a file\n");
    write("m.csv", "lod0,output\ne,o.slt\n");
    r = runCli({"batch", "m.csv"});
    EXPECT_TRUE(r.err.startsWith("meshwright-cli: m.csv:2: row 1: e: no TextureMap in [Material - 0]\n"))
        << r.err.constData();
    QDir::setCurrent(before);
    EXPECT_FALSE(QFile::exists(out("o.slt")));
}

TEST_F(CliTest, UnchangedHalfMebibyteFileComesBackAsItWas)
{
    // The rewritten TextureMap and ColorKey lines are buffered ahead of the long stretch after them.
    QByteArray source = "[Material - 0]\r\nTextureMap=crate.tga\r\nColorKey=255,0,255\r\n"
                        "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=9\r\n";
    for (int i = 0; source.size() < (1 << 19); ++i)
        source += "Surface " + QByteArray::number(i) + "=0 " + QByteArray::number(i % 31) + " 2\r\n";
    const QString path = write("big.slt", source);
    const CliResult r = runCli({"build", path, "-o", out()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray written = readBytes(out());
    EXPECT_EQ(written.size(), source.size());
    EXPECT_TRUE(written == source);
}

// A FIFO, devices and a folder as either source: refused at once, nothing written.
TEST_F(CliTest, SourcesThatAreNotRegularFilesAreRefused)
{
    const QString folder = dir.filePath(QStringLiteral("folder.slt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList sources{folder};
    if (const char *why = mwtest::missing(mwtest::Facility::Fifos)) {
        mwtest::skipCase("a FIFO", why);
    } else {
        const QString fifo = dir.filePath(QStringLiteral("fifo.slt"));
        ASSERT_TRUE(mwtest::makeFifo(fifo));
        sources << fifo;
    }
    if (const char *why = mwtest::missing(mwtest::Facility::DeviceFiles))
        mwtest::skipCase("devices", why);
    else
        sources << mwtest::deviceFiles();
    const QString o = out("never.slt");
    for (const QString &source : sources) {
        const QByteArray message = QFile::encodeName(source) + ": is not a regular file";
        const QList<QStringList> commands{
            {"build", source, "-o", o},
            {"info", source},
            {"build", dataPath("crate_lod0.slt"), "--lod1", source, "-o", o},
        };
        for (const QStringList &args : commands) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const CliResult r = runCli(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "meshwright-cli: " + message + "\n");
            EXPECT_EQ(r.out, QByteArray());
            EXPECT_FALSE(QFile::exists(o));
        }
    }
}

// Every refusal and note names the file it is about.
TEST_F(CliTest, EveryMessageNamesItsFile)
{
    const QString noTexture = write("no_texture.slt", "[Material - 0]\r\nShininess=1\r\n[LOD Information]\r\nNumberOfLOD=1\r\n");
    const QString badCount = write("bad_count.slt", "[Material - 0]\r\nTextureMap=t.tga\r\n[LOD Information]\r\nNumberOfLOD=7\r\n");
    const QString noKeyword = write("no_keyword.slt", "[Material - 0]\r\nTextureMap =t.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n");
    const QString noAutoLOD = write("no_autolod.slt", "[Material - 0]\r\nTextureMap=t.tga\r\n[LOD Information]\r\nNumberOfLOD=2\r\nAutoLOD#0=0.5\r\n");
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/dir/x.slt"));
    const struct {
        const char *name;
        QStringList args;
        int status;
        QString subject;
        QByteArray message;
    } cases[] = {
        {"missing texture key", {"build", noTexture, "-o", out()}, 1, noTexture, ": no TextureMap in [Material - 0]"},
        {"invalid NumberOfLOD", {"info", badCount}, 1, badCount, ":4: NumberOfLOD 7 is not 1 or 2"},
        {"invalid LOD 1 source", {"build", dataPath("crate_lod0.slt"), "--lod1", badCount, "-o", out()}, 1, badCount,
         ":4: NumberOfLOD 7 is not 1: a LOD 1 source holds one level of detail"},
        {"output folder missing", {"build", dataPath("crate_lod0.slt"), "-o", missingFolder}, 1, missingFolder,
         ": the folder " + dir.filePath(QStringLiteral("no/such/dir")).toUtf8() + " does not exist"},
        {"note: no TextureMap keyword", {"build", noKeyword, "-o", out(), "--texture", "t.tga"}, 0, noKeyword,
         "note: "},
        {"a value no line holds", {"build", noKeyword, "-o", out(), "--texture", "x.tga"}, 1, noKeyword,
         ":2: --texture gave x.tga, but the output would still read TextureMap t.tga"},
        {"note: AutoLOD default", {"info", noAutoLOD}, 0, noAutoLOD, ": note: no AutoLOD#1 in [LOD Information]; 0.000 is taken"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        ASSERT_FALSE(r.err.isEmpty());
        for (const QByteArray &line : lines)
            EXPECT_TRUE(line.contains(QFile::encodeName(c.subject))) << line.constData();
    }
}

// --- Checks, dry runs and JSON -----------------------------------------------------------------

QJsonObject parsedJson(const QByteArray &text)
{
    // If the text does not parse, the document is null and object() gives an empty object. The
    // caller then goes on with missing values and its own checks fail, without a crash.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

TEST_F(CliTest, InfoAsJson)
{
    CliResult r = runCli({"info", dataPath("crate_lod0.slt"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject o = parsedJson(r.out);
    EXPECT_EQ(o.value("file").toString(), dataPath("crate_lod0.slt"));
    EXPECT_EQ(o.value("textureMap").toString(), QStringLiteral("old_crate.tga"));
    EXPECT_EQ(o.value("colorKey").toArray(), QJsonArray({255, 0, 255}));
    EXPECT_EQ(o.value("numberOfLOD").toInt(), 1);
    EXPECT_TRUE(o.value("autoLOD").isNull());
    EXPECT_EQ(o.value("lines").toInt(), 20);
    EXPECT_EQ(o.value("bytes").toInt(), 317);

    r = runCli({"info", dataPath("barrel_two_lod.slt"), "--json"});
    o = parsedJson(r.out);
    EXPECT_TRUE(o.value("colorKey").isNull());
    EXPECT_EQ(o.value("autoLOD").toArray(), QJsonArray({0.3, 0.062}));

    // The file's bytes as Latin-1 characters.
    const QString latin = write("latin.slt", "[Material - 0]\r\nTextureMap=caf\xe9.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n");
    o = parsedJson(runCli({"info", latin, "--json"}).out);
    EXPECT_EQ(o.value("textureMap").toString(), QString::fromUtf8("caf\u00e9.tga"));
}

TEST_F(CliTest, CheckPrintsWarningsAndSaysSoInItsStatus)
{
    // crate_lod1.slt names another texture on its line 5.
    const QStringList withLod1{"check", dataPath("crate_lod0.slt"), "--lod1", dataPath("crate_lod1.slt")};
    CliResult r = runCli(withLod1);
    EXPECT_EQ(r.status, 3);
    // On standard output, as compilers give their findings.
    EXPECT_EQ(r.out, dataPath("crate_lod1.slt").toUtf8()
                         + ":5: warning: TEXTURE_NAME_DIFFERS: crate_lod1.slt, the LOD 1 source, names the texture map "
                           "crate_low.tga; the output names old_crate.tga\n");
    EXPECT_EQ(r.err, QByteArray());

    r = runCli(withLod1 + QStringList{"--json", "--texture", "crate_low.tga", "--autolod", "0.1,0.5", "-o", dataPath("crate_lod0.slt")});
    EXPECT_EQ(r.status, 3);
    const QJsonObject o = parsedJson(r.out);
    EXPECT_EQ(o.value("file").toString(), dataPath("crate_lod0.slt"));
    EXPECT_FALSE(o.value("clean").toBool(true));
    const QJsonArray warnings = o.value("warnings").toArray();
    ASSERT_EQ(warnings.size(), 2);
    const QJsonObject order = warnings.at(0).toObject();
    EXPECT_EQ(order.value("code").toString(), QStringLiteral("AUTOLOD_ORDER"));
    EXPECT_EQ(order.value("file").toString(), dataPath("crate_lod0.slt"));
    EXPECT_EQ(order.value("line").toInt(), 11);
    EXPECT_TRUE(order.value("message").toString().contains(QLatin1String("AutoLOD#0 (0.100) is not above AutoLOD#1 (0.500)")));
    const QJsonObject same = warnings.at(1).toObject();
    EXPECT_EQ(same.value("code").toString(), QStringLiteral("OUTPUT_IS_SOURCE"));
    EXPECT_TRUE(same.value("line").isNull());

    r = runCli({"check", dataPath("crate_lod0.slt"), "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(parsedJson(r.out).value("clean").toBool());
    EXPECT_EQ(parsedJson(r.out).value("warnings").toArray(), QJsonArray());
}

// The texture the output names, decoded and counted: missing, not a TGA, no texel of the key,
// more near misses than exact texels, and a clean one.
TEST_F(CliTest, CheckLooksAtTheTexture)
{
    const QString lod0 = write("crate.slt", readBytes(dataPath("crate_lod0.slt"))); // names old_crate.tga
    auto tga = [](std::initializer_list<std::array<int, 3>> texels) {
        QByteArray out("\0\0\x02\0\0\0\0\0\0\0\0\0", 12);
        out += char(texels.size()) + QByteArray("\0\x01\0\x18\0", 5); // one row, 24 bit
        for (const auto &t : texels)
            out += char(t[2]) + QByteArray(1, char(t[1])) + char(t[0]);
        return out;
    };
    const struct {
        const char *name;
        QByteArray texture; // "" for none
        const char *code;   // "" for clean
    } cases[] = {
        {"missing", {}, "TEXTURE_NOT_FOUND"},
        {"not a TGA", "not an image", "TEXTURE_UNREADABLE"},
        {"no texel of the key", tga({{1, 2, 3}, {4, 5, 6}}), "COLORKEY_NO_TEXEL"},
        {"near misses", tga({{255, 0, 255}, {250, 3, 251}, {251, 0, 255}}), "COLORKEY_NEAR_MISSES"},
        {"clean", tga({{255, 0, 255}, {10, 20, 30}}), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath(QStringLiteral("old_crate.tga")));
        if (!c.texture.isEmpty())
            write("old_crate.tga", c.texture);
        const CliResult r = runCli({"check", lod0, "--json"});
        const QJsonArray warnings = parsedJson(r.out).value("warnings").toArray();
        if (*c.code == '\0') {
            EXPECT_EQ(r.status, 0) << r.out.constData();
            EXPECT_TRUE(warnings.isEmpty()) << r.out.constData();
            continue;
        }
        EXPECT_EQ(r.status, 3);
        ASSERT_EQ(warnings.size(), 1) << r.out.constData();
        EXPECT_EQ(warnings.at(0).toObject().value("code").toString(), QLatin1String(c.code));
    }
}

// A texture name outside ASCII: the source's byte 0xe9 is found as a file named with that byte or
// in UTF-8, and info, check and the path looked for all show it as "café.tga" (in UTF-8).
TEST_F(CliTest, TextureNamesOutsideAsciiAreFoundAndShownAlike)
{
    const QByteArray source = "[Material - 0]\r\nTextureMap=caf\xe9.tga\r\nColorKey=1,2,3\r\n"
                              "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n";
    const QString lod0 = write("cafe.slt", source);
    const QString cafe = QString::fromUtf8("caf\u00e9.tga");
    const QString shown = dir.filePath(cafe);

    CliResult r = runCli({"info", lod0});
    EXPECT_EQ(r.out,
              mwtest::infoKeywordLines(source, {{"TextureMap", cafe.toUtf8()}}) + "ColorKey: 1,2,3\nNumberOfLOD: 1\n");
    EXPECT_EQ(parsedJson(runCli({"info", lod0, "--json"}).out).value("textureMap").toString(), cafe);

    r = runCli({"check", lod0, "--json"});
    QJsonArray warnings = parsedJson(r.out).value("warnings").toArray();
    ASSERT_EQ(warnings.size(), 1) << r.out.constData();
    EXPECT_EQ(warnings.at(0).toObject().value("message").toString(),
              QStringLiteral("the texture file %1 named by cafe.slt was not found: looked for %2").arg(cafe, shown));

    for (const bool rawByte : {true, false}) {
        SCOPED_TRACE(rawByte ? "named with the byte" : "named in UTF-8");
        if (rawByte && mwtest::missing(mwtest::Facility::ByteNames)) {
            mwtest::skipCase("a file named with the byte", mwtest::missing(mwtest::Facility::ByteNames));
            continue;
        }
        // The byte's name through the file system's bytes; the UTF-8 one as any other name.
        const QByteArray path = rawByte ? QFile::encodeName(dir.path()) + "/caf\xe9.tga" : QFile::encodeName(shown);
        if (rawByte) {
            std::FILE *f = std::fopen(path.constData(), "wb");
            ASSERT_TRUE(f);
            EXPECT_GE(std::fputs("not an image", f), 0);
            EXPECT_EQ(std::fclose(f), 0);
        } else {
            QFile f(shown);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not an image");
        }
        r = runCli({"check", lod0, "--json"});
        std::remove(path.constData()); // QTemporaryDir cannot remove a name that is no UTF-8
        warnings = parsedJson(r.out).value("warnings").toArray();
        ASSERT_EQ(warnings.size(), 1) << r.out.constData();
        const QJsonObject w = warnings.at(0).toObject();
        EXPECT_EQ(w.value("code").toString(), QStringLiteral("TEXTURE_UNREADABLE"));
        EXPECT_EQ(QDir::fromNativeSeparators(w.value("file").toString()), shown);
        EXPECT_TRUE(w.value("message").toString().startsWith(QStringLiteral("the texture file %1 cannot be decoded").arg(cafe)))
            << w.value("message").toString().toStdString();
    }
}

// Values a build would change or leave beside its own, as check sees them.
TEST_F(CliTest, CheckWarnsOfValuesTheBuildWouldChangeOrDuplicate)
{
    const QString lod0 = write("one.slt", "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\n"
                                          "UseAutoLOD=F\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n");
    write("crate.tga", "x");
    const struct {
        QStringList args;
        const char *code;
        int line;
    } cases[] = {
        {{"--lod1", dataPath("crate_lod1.slt")}, "LOD_KEY_DUPLICATED", 4},
        {{"--colorkey", "999,0,0"}, "COLORKEY_CLAMPED", 2},
        {{"--texture", "maps/crate.tga"}, "TEXTURE_FOLDER_NOT_FOUND", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const CliResult r = runCli(QStringList{"check", lod0, "--json"} + c.args);
        EXPECT_EQ(r.status, 3);
        bool found = false;
        for (const QJsonValue &v : parsedJson(r.out).value("warnings").toArray())
            if (v.toObject().value("code").toString() == QLatin1String(c.code)) {
                found = true;
                EXPECT_EQ(v.toObject().value("line").toInt(), c.line);
            }
        EXPECT_TRUE(found) << r.out.constData();
    }
    // A build writes what it warned of.
    CliResult r = runCli({"build", lod0, "--lod1", dataPath("crate_lod1.slt"), "-o", out()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(readBytes(out()).contains("UseAutoLOD=F\r\nNumberOfLOD=2\r\nUseAutoLOD=T\r\n"));
    // A channel written as 255 is said without --check too, by a build and by a batch row; the
    // other findings wait for --check.
    r = runCli({"build", lod0, "--colorkey", "999,0,0", "--texture", "maps/crate.tga", "-o", out()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.err, lod0.toUtf8() + ":2: warning: COLORKEY_CLAMPED: --colorkey gave 999,0,0, and a channel above 255 "
                                     "is written as 255: the output of one.slt has the colour key 255,0,0\n");
    EXPECT_TRUE(readBytes(out()).contains("ColorKey=255,0,0"));
    const QString manifest = write("clamp.csv", "lod0,colorkey,output\none.slt,\"999,0,0\",clamped.slt\n");
    r = runCli({"batch", manifest, "--json"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.err.contains(":2: row 1: " + lod0.toUtf8() + ":2: warning: COLORKEY_CLAMPED: ")) << r.err.constData();
    EXPECT_EQ(parsedJson(r.out).value("warnings").toArray().size(), 1) << r.out.constData();
}

TEST_F(CliTest, BuildWithChecksAndStrict)
{
    const QStringList args{"build", dataPath("crate_lod0.slt"), "--lod1", dataPath("crate_lod1.slt"), "-o", out()};
    CliResult r = runCli(args + QStringList{"--strict"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.startsWith(dataPath("crate_lod1.slt").toUtf8() + ":5: warning: TEXTURE_NAME_DIFFERS: "))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains(out().toUtf8() + ": not written: 1 warning and --strict")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(out()));

    r = runCli(args + QStringList{"--check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.contains("warning: TEXTURE_NAME_DIFFERS"));
    EXPECT_TRUE(QFile::exists(out()));

    // Without warnings --strict builds.
    r = runCli({"build", dataPath("crate_lod0.slt"), "--strict", "-o", out("clean.slt")});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_TRUE(QFile::exists(out("clean.slt")));
}

TEST_F(CliTest, DryRunPrintsTheDiffAndWritesNothing)
{
    const CliResult r = runCli({"build", dataPath("crate_lod0.slt"), "--texture", "crate.tga", "--no-colorkey", "--lod1",
                                dataPath("crate_lod1.slt"), "-o", out(), "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The source's bytes against the output's, CR bytes kept, the LOD 1 block as added lines.
    EXPECT_EQ(r.out, "--- " + dataPath("crate_lod0.slt").toUtf8() + "\n+++ " + out().toUtf8() + "\n"
                     "@@ -3,12 +3,14 @@\n"
                     " ; hand-made fixture, high detail\r\n"
                     " \r\n"
                     " [Material - 0]\r\n"
                     "-TextureMap=old_crate.tga\r\n"
                     "-ColorKey=255,0,255\r\n"
                     "+TextureMap=crate.tga\r\n"
                     " Shininess=0.5\r\n"
                     " \r\n"
                     " [LOD Information]\r\n"
                     "-NumberOfLOD=1\r\n"
                     "+NumberOfLOD=2\r\n"
                     "+UseAutoLOD=T\r\n"
                     "+AutoLOD#0=0.250\r\n"
                     "+AutoLOD#1=0.000\r\n"
                     " Distance=100\r\n"
                     " \r\n"
                     " [LOD 0]\r\n"
                     "@@ -18,3 +20,8 @@\n"
                     " Vertex1=1.0,0.0,0.0\r\n"
                     " [LOD 0 Surface 1]\r\n"
                     " Vertex0=0.0,1.0,0.0\r\n"
                     "+[LOD 1]\r\n"
                     "+NumberOfSurfaces=1\r\n"
                     "+[LOD 1 Surface 0]\r\n"
                     "+Vertex0=0.0,0.0,0.0 ; LOD 1 and LOD 1 again\r\n"
                     "+lod 0 stays\r\n");
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A dry run refuses a target the save could not write, with the save's own message and status,
// and writes nothing; nor does the save then.
TEST_F(CliTest, DryRunRefusesWhatTheSaveWouldRefuse)
{
    const QByteArray old = "[Material - 0]\r\nTextureMap=keep.tga\r\n";
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.slt")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked")));
    write("file.txt", "a file");
    const char *noFifo = mwtest::missing(mwtest::Facility::Fifos);
    if (!noFifo) {
        ASSERT_TRUE(mwtest::makeFifo(dir.filePath(QStringLiteral("fifo.slt"))));
    }
    write("locked.slt", old);
    const mwtest::InodeFlag lockedFile(dir.filePath(QStringLiteral("locked.slt")), mwtest::InodeFlagKind::Immutable);
    const mwtest::InodeFlag lockedFolder(dir.filePath(QStringLiteral("locked")), mwtest::InodeFlagKind::Immutable);
    const std::string noFlag = lockedFile.set() ? std::string() : lockedFile.reason();
    const std::string noFolderFlag = lockedFolder.set() ? std::string() : lockedFolder.reason();
    const struct {
        const char *name;
        QString target;
        std::string missing; // why the case cannot be set up here; "" when it can
        QByteArray message;
    } cases[] = {
        {"folder missing", dir.filePath(QStringLiteral("no/x.slt")), "",
         "the folder " + dir.filePath(QStringLiteral("no")).toUtf8() + " does not exist"},
        {"target is a folder", dir.filePath(QStringLiteral("folder.slt")), "", "is a folder, not a file"},
        {"folder is a file", dir.filePath(QStringLiteral("file.txt/x.slt")), "",
         dir.filePath(QStringLiteral("file.txt")).toUtf8() + " is not a folder"},
        {"target is a FIFO", dir.filePath(QStringLiteral("fifo.slt")), noFifo ? noFifo : "", "is not a regular file"},
        {"immutable target", dir.filePath(QStringLiteral("locked.slt")), noFlag, "Operation not permitted"},
        {"immutable folder", dir.filePath(QStringLiteral("locked/x.slt")), noFolderFlag, "Operation not permitted"},
    };
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.missing.empty()) {
            mwtest::skipCase(c.name, c.missing);
            continue;
        }
        const QStringList args{"build", dataPath("crate_lod0.slt"), "--texture", "crate.tga", "-o", c.target};
        const CliResult dry = runCli(args + QStringList{"--dry-run"});
        EXPECT_EQ(dry.status, 1);
        EXPECT_EQ(dry.err, "meshwright-cli: " + c.target.toUtf8() + ": " + c.message + "\n");
        EXPECT_EQ(dry.out, QByteArray());
        const CliResult save = runCli(args);
        EXPECT_EQ(save.status, dry.status);
        EXPECT_EQ(save.err, dry.err);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("locked"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("locked.slt"))), old);
    }
}

TEST_F(CliTest, HelpForEachCommand)
{
    CliResult r = runCli({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char *command : {"info", "check", "build", "batch", "help"})
        EXPECT_TRUE(r.out.contains(QByteArray("\n  ") + command + ' ')) << command;
    EXPECT_TRUE(r.out.contains("Exit status:"));
    for (const char *command : {"info", "check", "build", "batch"}) {
        SCOPED_TRACE(command);
        r = runCli({"help", command});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith(QByteArray("Usage: meshwright-cli ") + command + ' ')) << r.out.constData();
        EXPECT_TRUE(r.out.contains("\nExit status:\n  0 ")) << r.out.constData();
        EXPECT_EQ(runCli({command, "--help"}).out, r.out);
    }
    EXPECT_TRUE(runCli({"help", "info"}).out.contains("--json"));
    EXPECT_FALSE(runCli({"help", "info"}).out.contains("--lod1"));
    EXPECT_TRUE(runCli({"help", "check"}).out.contains("\"line\" (1-based, or null)"));
}

// --- Standard input and output, through the real program ---------------------------------------

// The real program, input on its standard input.
clitest::Ran runWithInput(const QStringList &args, const QByteArray &input)
{
    // runCli hands over streams for output and errors but none for input, so these tests start the
    // built program as a process of its own.
    return clitest::runProgram(QStringLiteral(MW_CLI_PATH), args, QString(), input);
}

TEST_F(CliTest, StandardInputAndOutput)
{
    const QByteArray lod0 = readBytes(dataPath("crate_lod0.slt"));
    const QByteArray lod1 = readBytes(dataPath("crate_lod1.slt"));
    const QByteArray expected = readBytes(dataPath("expected_combined.slt"));

    clitest::Ran r = runWithInput({"build", "-", "--texture", "crate.tga", "--lod1", dataPath("crate_lod1.slt"), "-o", "-"}, lod0);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, QByteArray());

    r = runWithInput({"build", dataPath("crate_lod0.slt"), "--texture", "crate.tga", "--lod1", "-", "-o", out(), "--verbose"}, lod1);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(readBytes(out()), expected);
    EXPECT_EQ(r.out, "wrote " + out().toUtf8() + ": combined two-LOD file, 28 lines\n");

    // The report of a build to standard output stays out of the data.
    r = runWithInput({"build", "-", "-o", "-", "--verbose"}, lod0);
    EXPECT_EQ(r.out, lod0); // nothing to change: the file as it came
    EXPECT_EQ(r.err, "wrote standard output: single-LOD file, 20 lines\n");

    r = runWithInput({"info", "-", "--json"}, lod0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(parsedJson(r.out).value("file").toString(), QStringLiteral("-"));

    r = runWithInput({"info", "-"}, QByteArray());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: standard input: no TextureMap in [Material - 0]\n");

    r = runWithInput({"build", "-", "--lod1", "-", "-o", "-"}, lod0);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, QByteArray());
}

// A source, a LOD 1 source and an output named in several scripts, handed to the real program as
// its arguments: read and written under those names, nothing lost to an encoding on the way.
TEST_F(CliTest, NamesInAnyScriptThroughTheProgram)
{
    const QString folder = dir.filePath(QString::fromUtf8("\u00e9t\u00e9 \u043c\u043e\u0434\u0435\u043b\u0438"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString lod0 = folder + QString::fromUtf8("/\u6a21\u578b \u03a9.slt");
    const QString lod1 = folder + QString::fromUtf8("/n\u00e4he \U0001F4E6.slt");
    const QString output = folder + QString::fromUtf8("/\u00d6l \u0444\u0438\u043d\u0430\u043b.slt");
    ASSERT_TRUE(QFile::copy(dataPath("crate_lod0.slt"), lod0));
    ASSERT_TRUE(QFile::copy(dataPath("crate_lod1.slt"), lod1));
    clitest::Ran r = runWithInput({"build", lod0, "--texture", "crate.tga", "--lod1", lod1, "-o", output, "--verbose"},
                                 QByteArray());
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(r.out, "wrote " + output.toUtf8() + ": combined two-LOD file, 28 lines\n");
    EXPECT_EQ(readBytes(output), readBytes(dataPath("expected_combined.slt")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).size(), 3);
    // The messages name the files as they are called.
    const QString missing = folder + QString::fromUtf8("/\u043d\u0435\u0442 \u7121.slt");
    r = runWithInput({"info", missing}, QByteArray());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: " + missing.toUtf8() + ": " + mwtest::fileNotFoundReason().toUtf8() + "\n");
}

// --- Batches -----------------------------------------------------------------------------------

// A stop request (SIGINT, SIGTERM) that comes before a row is in place leaves its target as it
// was and no temporary beside it; a signal sent to the real program does the same.
TEST_F(CliTest, StoppedBatchLeavesNothingBehind)
{
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    QByteArray rows = "lod0,output\n";
    for (int i = 0; i < 200; ++i)
        rows += dataPath("crate_lod0.slt").toUtf8() + ",out/" + QByteArray::number(i) + ".slt\n";
    const QString manifestPath = write("many.csv", rows);
    slt::Manifest manifest;
    const mw::Report read = slt::readManifest(manifestPath, manifest);
    ASSERT_TRUE(read.ok()) << read.texts().join(QLatin1Char('|')).toStdString();
    struct Quiet : slt::BatchObserver {
        void rowFinished(const slt::RowOutcome &) override {}
    } quiet;
    const std::atomic<bool> stop{true};
    slt::BatchOptions options;
    options.stop = &stop;
    const slt::BatchSummary s = slt::runBatch(manifest, options, quiet);
    EXPECT_EQ(s.written, 0);
    EXPECT_EQ(s.stopped, 200);
    EXPECT_EQ(s.failed, 0);
    EXPECT_TRUE(QDir(out("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The real program, stopped while its rows wait for their flush: strace holds the flush back
    // long enough for the signal to arrive during it, and no row may be put in place after. The
    // status says it was stopped, though a row failed too.
    MW_SKIP_WITHOUT(Strace);
    QByteArray more = "lod0,output\nmissing.slt,out/missing.slt\n";
    for (int i = 0; i < 50; ++i)
        more += dataPath("crate_lod0.slt").toUtf8() + ",out/" + QByteArray::number(i) + ".slt\n";
    QProcess cli;
    const qint64 pid = startBatchHeldInItsFlush(cli, 3000000, {write("more.csv", more)});
    ASSERT_GT(pid, 0) << "the batch never reached its flush";
    ASSERT_TRUE(mwtest::requestTermination(pid));
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 143);
    const QByteArray err = cli.readAllStandardError();
    EXPECT_TRUE(err.contains(": 51 rows: 0 written, 1 failed, 50 stopped (not written, their targets unchanged) in "))
        << err.constData();
    EXPECT_TRUE(QDir(out("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The rows' output folder moved away and another put in its place while the rows wait for their
// flush: the rows were written into the folder that moved, which their paths no longer name, so
// they fail and leave nothing in either folder; the targets in the moved folder keep their bytes.
TEST_F(CliTest, BatchOutputFolderReplacedWhileItRuns)
{
    MW_SKIP_WITHOUT(Strace);
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    const QByteArray old = "old bytes\r\n";
    write("out/0.slt", old);
    QByteArray rows = "lod0,output\n";
    for (int i = 0; i < 3; ++i)
        rows += dataPath("crate_lod0.slt").toUtf8() + ",out/" + QByteArray::number(i) + ".slt\n";
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    const qint64 pid =
        startBatchHeldInItsFlush(cli, 2000000, {write("rows.csv", rows), QStringLiteral("--jobs"), QStringLiteral("1")});
    ASSERT_GT(pid, 0) << "the batch never reached its flush";
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QByteArray err = cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 1) << err.constData();
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(err.contains(QStringLiteral(":%1: row %2: %3: ").arg(row + 1).arg(row).arg(dir.filePath(QStringLiteral("out/%1.slt").arg(row - 1))).toUtf8()
                                 + "its folder was moved or replaced while the batch ran"))
            << err.constData();
    EXPECT_TRUE(err.contains(": 3 rows: 0 written, 3 failed in ")) << err.constData();
    EXPECT_TRUE(QDir(out("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(out("moved")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("0.slt")});
    EXPECT_EQ(readBytes(out("moved/0.slt")), old);
}

TEST_F(CliTest, BatchFailedRowsStopNoOther)
{
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    const QString manifest = write("jobs.csv",
                                   "lod0,lod1,texture,output\n"
                                   + dataPath("crate_lod0.slt").toUtf8() + ',' + dataPath("crate_lod1.slt").toUtf8() + ",crate.tga,out/a.slt\n"
                                   "missing.slt,,,out/b.slt\n"
                                   + dataPath("crate_lod0.slt").toUtf8() + ",,crate.tga,out/c.slt\n"
                                   + dataPath("barrel_two_lod.slt").toUtf8() + ",,,out/a.slt\n");
    const CliResult r = runCli({"batch", manifest, "--jobs", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readBytes(out("out/a.slt")), readBytes(dataPath("expected_combined.slt")));
    EXPECT_EQ(readBytes(out("out/c.slt")), readBytes(dataPath("expected_single.slt")));
    EXPECT_FALSE(QFile::exists(out("out/b.slt")));
    EXPECT_EQ(QDir(out("out")).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporaries left
    EXPECT_TRUE(r.err.contains("meshwright-cli: " + manifest.toUtf8() + ":3: row 2: "
                               + out("missing.slt").toUtf8() + ": " + mwtest::fileNotFoundReason().toUtf8() + "\n"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains(":5: row 4: " + out("out/a.slt").toUtf8() + " is also the output of row 1\n"));
    EXPECT_TRUE(r.err.endsWith(": 4 rows: 2 written, 2 failed in " + r.err.mid(r.err.lastIndexOf(" in ") + 4)));
    EXPECT_EQ(r.err.count('\n'), 3);
    EXPECT_EQ(r.out, QByteArray());
}

// A value is written as given or refused: the longest name a later read gives back whole survives a
// plain rebuild, and a manifest's escapes fail only their own row.
TEST_F(CliTest, ValuesAreWrittenAsGivenOrRefused)
{
    const QString longest = QString(250, QLatin1Char('x')) + QStringLiteral(".tga");
    CliResult r = runCli({"build", dataPath("crate_lod0.slt"), "-o", out(), "--texture", longest});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    r = runCli({"build", out(), "-o", out("again.slt")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(readBytes(out("again.slt")).contains("\r\nTextureMap=" + longest.toLatin1() + "\r\n"));

    // Written by Qt's JSON, which escapes the NUL and the line ends as \u0000, \r and \n.
    QByteArray rows;
    const auto row = [&](const char *output, const char *key, const QString &value) {
        QJsonObject o{{"lod0", dataPath("crate_lod0.slt")}, {"output", QLatin1String(output)}, {key, value}};
        if (QByteArrayView(key) == "autolod")
            o.insert("lod1", dataPath("crate_lod1.slt"));
        rows += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    };
    row("nul.slt", "texture", QStringLiteral("a") + QChar(0) + QStringLiteral("b.tga"));
    row("crlf.slt", "texture", QStringLiteral("a\r\nb.tga"));
    row("digits.slt", "autolod", QStringLiteral("0.25,99999999999999999999"));
    row("good.slt", "texture", QStringLiteral("crate.tga"));
    const QString manifest = write("rows.jsonl", rows);
    r = runCli({"batch", manifest});
    EXPECT_EQ(r.status, 1);
    const QByteArray named = "meshwright-cli: " + manifest.toUtf8();
    EXPECT_TRUE(r.err.contains(named + ":1: row 1: the texture column holds a NUL character, where a reader of the "
                                       "file would end the value\n"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains(named + ":2: row 2: the texture column holds a line break, which no line of the file "
                                       "can hold\n"));
    EXPECT_TRUE(r.err.contains(named + ":3: row 3: the autolod column takes transition points of at most 12 digits "
                                       "before the point"));
    for (const char *refused : {"nul.slt", "crlf.slt", "digits.slt"})
        EXPECT_FALSE(QFile::exists(out(refused))) << refused;
    EXPECT_EQ(readBytes(out("good.slt")), readBytes(dataPath("expected_single.slt")));
}

// A long manifest has its rows' files looked at by several threads, each a part of the rows: a row
// still finds the rows it would get in the way of, wherever they are.
TEST_F(CliTest, BatchConflictsFoundAcrossALongManifest)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out/sub")));
    const QByteArray source = readBytes(dataPath("crate_lod0.slt"));
    write("first.slt", source);
    write("src.slt", source);
    const int count = 3000;
    QByteArray rows = "lod0,lod1,texture,output\nfirst.slt,,crate.tga,out/0001.slt\n";
    for (int n = 2; n <= count - 2; ++n)
        rows += "src.slt,,crate.tga,out/" + QByteArray::number(n).rightJustified(4, '0') + ".slt\n";
    rows += "src.slt,,crate.tga,first.slt\n"
            "src.slt,,crate.tga,out/sub/../0002.slt\n";
    const QString manifest = write("long.csv", rows);

    const CliResult r = runCli({"batch", manifest, "--jobs", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral(":%1: row %2: %3 is a source of row 1; the rows of a batch run at the "
                                              "same time, so one row cannot feed another\n")
                                   .arg(count)
                                   .arg(count - 1)
                                   .arg(out("first.slt"))
                                   .toUtf8()))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains(QStringLiteral(":%1: row %2: %3 is also the output of row 2\n")
                                   .arg(count + 1)
                                   .arg(count)
                                   .arg(out("out/sub/../0002.slt"))
                                   .toUtf8()))
        << r.err.constData();
    // Grouped as the progress line groups them.
    EXPECT_TRUE(r.err.contains(": 3,000 rows: 2,998 written, 2 failed in ")) << r.err.constData();
    EXPECT_EQ(readBytes(out("first.slt")), source);
    const QByteArray expected = readBytes(dataPath("expected_single.slt"));
    for (const char *name : {"out/0001.slt", "out/0002.slt", "out/2998.slt"})
        EXPECT_EQ(readBytes(out(name)), expected) << name;
}

// A row whose output is another row's source is failed before any row runs: the source keeps its
// bytes, so the row reading it builds from it as it was. A row may replace its own source.
TEST_F(CliTest, BatchRowThatWouldFeedAnotherIsRefused)
{
    const struct {
        const char *name;
        QByteArray rows;      // after the header lod0,lod1,texture,output
        int refusedRow;       // 0: none
        const char *fed;      // the refused row's output as the manifest names it
        int readerRow;
        const char *output;   // what the reader writes ...
        const char *expected; // ... byte for byte
    } cases[] = {
        {"writer first", "a.slt,,,b.slt\nb.slt,,crate.tga,b_out.slt\n", 1, "b.slt", 2, "b_out.slt",
         "expected_single.slt"},
        {"writer last", "b.slt,,crate.tga,b_out.slt\na.slt,,,b.slt\n", 2, "b.slt", 1, "b_out.slt",
         "expected_single.slt"},
        {"the LOD 1 source", "a.slt,,,low.slt\nb.slt,low.slt,crate.tga,b_out.slt\n", 1, "low.slt", 2, "b_out.slt",
         "expected_combined.slt"},
        {"another spelling", "b.slt,,crate.tga,b_out.slt\na.slt,,,sub/../b.slt\n", 2, "sub/../b.slt", 1,
         "b_out.slt", "expected_single.slt"},
        {"through a link", "b.slt,,crate.tga,b_out.slt\na.slt,,,link.slt\n", 2, "link.slt", 1, "b_out.slt",
         "expected_single.slt"},
        {"through a linked folder", "b.slt,,crate.tga,b_out.slt\na.slt,,,alias/b.slt\n", 2, "alias/b.slt", 1,
         "b_out.slt", "expected_single.slt"},
        {"its own source", "b.slt,,crate.tga,b.slt\n", 0, "", 1, "b.slt", "expected_single.slt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString at = folder.path() + QLatin1Char('/');
        const auto put = [&](const char *name, const QByteArray &bytes) {
            QFile f(at + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const QByteArray a = readBytes(dataPath("barrel_two_lod.slt"));
        const QByteArray b = readBytes(dataPath("crate_lod0.slt"));
        const QByteArray low = readBytes(dataPath("crate_lod1.slt"));
        put("a.slt", a);
        put("b.slt", b);
        put("low.slt", low);
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        const char *noLinks = mwtest::missing(mwtest::Facility::SymbolicLinks);
        if (!noLinks) {
            ASSERT_TRUE(mwtest::makeSymbolicLink(QFile::encodeName(at + QStringLiteral("b.slt")), at + QStringLiteral("link.slt")));
            ASSERT_TRUE(mwtest::makeSymbolicLink(QFile::encodeName(folder.path()), at + QStringLiteral("alias")));
        } else if (QByteArray(c.rows).contains("link") || QByteArray(c.rows).contains("alias")) {
            mwtest::skipCase(c.name, noLinks);
            continue;
        }
        const QString manifest = at + QStringLiteral("m.csv");
        put("m.csv", "lod0,lod1,texture,output\n" + c.rows);

        const CliResult r = runCli({"batch", manifest, "--jobs", "2"});
        EXPECT_EQ(readBytes(at + QLatin1String(c.output)), readBytes(dataPath(c.expected)));
        if (c.refusedRow == 0) {
            EXPECT_EQ(r.status, 0) << r.err.constData();
            continue;
        }
        EXPECT_EQ(r.status, 1);
        const QString reader = c.readerRow == 1 ? QStringLiteral("1") : QStringLiteral("2");
        EXPECT_TRUE(r.err.contains(QStringLiteral("%1:%2: row %3: %4%5 is a source of row %6; the rows of a batch "
                                                  "run at the same time, so one row cannot feed another\n")
                                       .arg(manifest)
                                       .arg(c.refusedRow + 1)
                                       .arg(c.refusedRow)
                                       .arg(at, QLatin1String(c.fed), reader)
                                       .toUtf8()))
            << r.err.constData();
        EXPECT_TRUE(r.err.contains(": 2 rows: 1 written, 1 failed in ")) << r.err.constData();
        // Nothing of the refused row: its target is the other row's source, as it was.
        EXPECT_EQ(readBytes(at + QStringLiteral("b.slt")), b);
        EXPECT_EQ(readBytes(at + QStringLiteral("low.slt")), low);
        EXPECT_EQ(readBytes(at + QStringLiteral("a.slt")), a);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), noLinks ? 5 : 6)
            << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString();
    }
}

// A row whose output is the manifest itself, in any spelling, is failed before any row runs: the
// manifest keeps its bytes, and the other rows are written.
TEST_F(CliTest, BatchRowThatWouldWriteOverItsManifestIsRefused)
{
    const QByteArray source = readBytes(dataPath("crate_lod0.slt"));
    write("crate.slt", source);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const char *noLinks = mwtest::missing(mwtest::Facility::SymbolicLinks);
    const struct {
        const char *name;
        const char *manifest;
        const char *output; // of the first row, as the manifest names it
    } cases[] = {
        {"CSV", "m.csv", "m.csv"},
        {"JSON lines", "m.jsonl", "m.jsonl"},
        {"another spelling", "m.csv", "sub/../m.csv"},
        {"through a link", "m.csv", "link.csv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QByteArray(c.output).contains("link")) {
            if (noLinks) {
                mwtest::skipCase(c.name, noLinks);
                continue;
            }
            QFile::remove(out("link.csv"));
            ASSERT_TRUE(mwtest::makeSymbolicLink(QFile::encodeName(out(c.manifest)), out("link.csv")));
        }
        QFile::remove(out("other.slt"));
        const QByteArray rows =
            QByteArray(c.manifest).endsWith(".jsonl")
                ? QByteArray("{\"lod0\": \"crate.slt\", \"output\": \"") + c.output
                      + "\"}\n{\"lod0\": \"crate.slt\", \"output\": \"other.slt\"}\n"
                : QByteArray("lod0,output\ncrate.slt,") + c.output + "\ncrate.slt,other.slt\n";
        const QString manifest = write(c.manifest, rows);
        const CliResult r = runCli({"batch", manifest, "--jobs", "2", "--json"});
        EXPECT_EQ(r.status, 1) << r.err.constData();
        EXPECT_EQ(readBytes(manifest), rows);
        EXPECT_EQ(readBytes(out("other.slt")), source);
        const int line = QByteArray(c.manifest).endsWith(".jsonl") ? 1 : 2;
        EXPECT_TRUE(r.err.contains(QStringLiteral("%1:%2: row 1: %3 is the manifest itself; a batch does not write "
                                                  "over its own manifest\n")
                                       .arg(manifest)
                                       .arg(line)
                                       .arg(out(c.output))
                                       .toUtf8()))
            << r.err.constData();
        EXPECT_TRUE(r.err.contains(": 2 rows: 1 written, 1 failed in ")) << r.err.constData();
        const QList<QJsonObject> records = clitest::jsonLines(r.out);
        ASSERT_EQ(records.size(), 2) << r.out.constData();
        EXPECT_EQ(records[0].value("error").toObject().value("kind").toString(), QStringLiteral("refused"));
        // Nothing of the refused row beside the manifest.
        QStringList expected{QStringLiteral("crate.slt"), QStringLiteral("m.csv"), QStringLiteral("other.slt")};
        if (QFile::exists(out("m.jsonl")))
            expected << QStringLiteral("m.jsonl");
        if (QFileInfo(out("link.csv")).isSymLink())
            expected << QStringLiteral("link.csv");
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    }
}

// Windows spellings in a manifest: backslashes, a drive letter, a name in another case. Each row
// writes where its spelling points, and one that would write another row's source in another
// spelling is refused before any row runs.
TEST_F(CliTest, BatchTakesWindowsSpellingsOfAPath)
{
    MW_SKIP_WITHOUT(WindowsPaths);
    QDir(dir.path()).mkpath(QStringLiteral("out\\low"));
    const QString absolute = QDir::toNativeSeparators(out("out/absolute.slt"));
    ASSERT_EQ(absolute.mid(1, 2), QStringLiteral(":\\"));
    write("b.slt", readBytes(dataPath("crate_lod0.slt")));
    const QString manifest = write("m.csv", "lod0,lod1,texture,output\n"
                                            "b.slt,,crate.tga,out\\low\\single.slt\n"
                                            + QDir::toNativeSeparators(dataPath("crate_lod0.slt")).toUtf8() + ","
                                            + QDir::toNativeSeparators(dataPath("crate_lod1.slt")).toUtf8() + ",crate.tga,"
                                            + absolute.toUtf8() + "\n"
                                            + dataPath("barrel_two_lod.slt").toUtf8() + ",,,B.SLT\n");
    const CliResult r = runCli({"batch", manifest});
    EXPECT_EQ(r.status, 1) << r.err.constData();
    EXPECT_EQ(readBytes(out("out/low/single.slt")), readBytes(dataPath("expected_single.slt")));
    EXPECT_EQ(readBytes(out("out/absolute.slt")), readBytes(dataPath("expected_combined.slt")));
    EXPECT_TRUE(r.err.contains(":4: row 3: " + QDir(dir.path()).filePath(QStringLiteral("B.SLT")).toUtf8()
                               + " is a source of row 1"))
        << r.err.constData();
    EXPECT_EQ(readBytes(out("b.slt")), readBytes(dataPath("crate_lod0.slt")));
    EXPECT_TRUE(r.err.contains(": 3 rows: 2 written, 1 failed in ")) << r.err.constData();
}

TEST_F(CliTest, BatchWritesWhatSingleBuildsWrite)
{
    // Forty rows with varied values, as JSON lines.
    QByteArray rows;
    QList<QStringList> singles;
    for (int i = 0; i < 40; ++i) {
        const bool twoLOD = i % 5 == 4;
        const QString lod0 = dataPath(twoLOD ? "barrel_two_lod.slt" : "crate_lod0.slt");
        QJsonObject row{{"lod0", lod0}, {"output", QStringLiteral("batch_%1.slt").arg(i)}};
        QStringList single{"build", lod0, "-o", out(qPrintable(QStringLiteral("single_%1.slt").arg(i)))};
        if (!twoLOD && i % 2 == 0) {
            row.insert("lod1", dataPath("crate_lod1.slt"));
            single << "--lod1" << dataPath("crate_lod1.slt");
            if (i % 4 == 0) {
                const QString points = QStringLiteral("0.%1,0.0%2").arg(i + 10).arg(i % 10);
                row.insert("autolod", points);
                single << "--autolod" << points;
            }
        }
        if (i % 3 == 0) {
            row.insert("texture", QStringLiteral("t%1.tga").arg(i));
            single << "--texture" << QStringLiteral("t%1.tga").arg(i);
        }
        if (i % 3 == 1) {
            row.insert("colorkey", QJsonArray{i, 2 * i, 255 - i});
            single << "--colorkey" << QStringLiteral("%1,%2,%3").arg(i).arg(2 * i).arg(255 - i);
        } else if (i % 6 == 2) {
            row.insert("colorkey", false);
            single << "--no-colorkey";
        }
        rows += QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n';
        singles << single;
    }
    const CliResult r = runCli({"batch", write("rows.jsonl", rows), "--jobs", "8"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.err.contains(": 40 rows: 40 written, 0 failed in ")) << r.err.constData();
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(runCli(singles[i]).status, 0);
        const QByteArray written = readBytes(out(qPrintable(QStringLiteral("batch_%1.slt").arg(i))));
        EXPECT_EQ(written, readBytes(out(qPrintable(QStringLiteral("single_%1.slt").arg(i)))));
        EXPECT_NE(written, "<missing>");
    }
}

TEST_F(CliTest, BatchChecksDryRunsAndStrictness)
{
    const QString manifest = write("m.csv", "lod0,lod1,output\n"
                                            + dataPath("crate_lod0.slt").toUtf8() + ',' + dataPath("crate_lod1.slt").toUtf8() + ",a.slt\n"
                                            + dataPath("crate_lod0.slt").toUtf8() + ",,b.slt\n");
    CliResult r = runCli({"batch", manifest, "--check", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.err.startsWith(manifest.toUtf8() + ":2: row 1: " + dataPath("crate_lod1.slt").toUtf8()
                                 + ":5: warning: TEXTURE_NAME_DIFFERS: "))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains(": 2 rows: 2 would be written, 0 failed, 1 with warnings in ")) << r.err.constData();
    EXPECT_TRUE(r.err.endsWith(" s (dry run: nothing written)\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // the manifest alone

    r = runCli({"batch", manifest, "--strict"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.contains(":2: row 1: " + out("a.slt").toUtf8() + ": not written: 1 warning and --strict"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains(": 2 rows: 1 written, 0 failed, 1 not written because of warnings in "));
    EXPECT_FALSE(QFile::exists(out("a.slt")));
    EXPECT_EQ(readBytes(out("b.slt")), readBytes(dataPath("crate_lod0.slt")));

    r = runCli({"batch", out("none.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meshwright-cli: " + out("none.csv").toUtf8() + ": cannot be read as a manifest: " + mwtest::fileNotFoundReason().toUtf8() + "\n");
}

} // namespace
