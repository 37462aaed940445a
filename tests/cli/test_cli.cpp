// The command-line front end, run in-process on hand-made fixtures.
#include "CliFlow.h"
#include "mw_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sys/stat.h>

namespace {

const QString Data = QStringLiteral(MW_TEST_DATA_DIR);

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray drain(std::FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, qsizetype(n));
    std::fclose(f);
    return out;
}

struct CliResult {
    int status;
    QByteArray out;
    QByteArray err;
};

CliResult runCli(const QStringList &args)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    const int status = cli::run(QStringList{QStringLiteral("meshwright-cli")} + args, out, err);
    return {status, drain(out), drain(err)};
}

QString data(const char *name) { return Data + QLatin1Char('/') + QLatin1String(name); }

class CliTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out(const char *name = "out.slt") const { return dir.filePath(QLatin1String(name)); }
    QString write(const char *name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

// The three kinds of output file, byte for byte.
struct OutputCase {
    const char *name;
    QStringList args;
    const char *expected;
};

TEST_F(CliTest, BuildWritesTheThreeKindsOfOutputByteForByte)
{
    const OutputCase cases[] = {
        {"single-LOD", {data("crate_lod0.slt"), "--texture", "crate.tga"}, "expected_single.slt"},
        {"combined", {data("crate_lod0.slt"), "--texture", "crate.tga", "--lod1", data("crate_lod1.slt")},
         "expected_combined.slt"},
        {"re-saved two-LOD", {data("barrel_two_lod.slt")}, "expected_two_lod.slt"},
    };
    for (const OutputCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(QStringList{"build"} + c.args + QStringList{"-o", out()});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(r.out, QByteArray()); // success prints nothing unless asked
        EXPECT_EQ(readAll(out()), readAll(data(c.expected)));
    }
}

TEST_F(CliTest, InfoShowsWhatTheWindowWouldShow)
{
    CliResult r = runCli({"info", data("crate_lod0.slt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TextureMap: old_crate.tga\nColorKey: 255,0,255\nNumberOfLOD: 1\n");

    r = runCli({"info", data("barrel_two_lod.slt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TextureMap: barrel.tga\nColorKey: none\nNumberOfLOD: 2\n"
                     "AutoLOD#0: 0.300\nAutoLOD#1: 0.062\n");
}

TEST_F(CliTest, OptionsAreTakenAsTheWindowTakesThem)
{
    // 300 becomes 255; "07" is rewritten as the spin bar's 7; AutoLOD texts in three-decimal form.
    CliResult r = runCli({"build", data("crate_lod0.slt"), "-o", out(), "--colorkey", "300,07,1", "--lod1",
                    data("crate_lod1.slt"), "--autolod", "0.3,abc"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray written = readAll(out());
    EXPECT_TRUE(written.contains("\r\nColorKey=255,7,1\r\n"));
    EXPECT_TRUE(written.contains("\r\nNumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.300\r\nAutoLOD#1=0.000\r\n"));

    r = runCli({"build", data("crate_lod0.slt"), "-o", out(), "--no-colorkey"});
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(readAll(out()).contains("ColorKey"));
}

TEST_F(CliTest, FileColorKeyIsTakenAsTheFieldsTakeIt)
{
    const QByteArray head = "[Material - 0]\r\nTextureMap=t.tga\r\nColorKey=";
    const QByteArray tail = "\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";
    // Blanks around the channels: only the digits are kept, the colour key stays.
    const QString blanks = write("blanks.slt", head + "255, 128, 0" + tail);
    CliResult r = runCli({"build", blanks, "-o", out()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(readAll(out()).contains("\r\nColorKey=255,128,0\r\n"));

    // A channel the spin bar cannot hold is refused unless an option decides.
    const QString tooBig = write("big.slt", head + "300,0,0" + tail);
    r = runCli({"build", tooBig, "-o", out("refused.slt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Unexpected error in ReadColorKeyINI: Invalid property value ( 380)")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(out("refused.slt")));
    r = runCli({"build", tooBig, "-o", out(), "--colorkey", "1,2,3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(readAll(out()).contains("\r\nColorKey=1,2,3\r\n"));
    r = runCli({"info", tooBig});
    EXPECT_EQ(r.status, 1);
}

TEST_F(CliTest, VersionIsTheProjectsVersion)
{
    const CliResult r = runCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "meshwright-cli " MW_VERSION_TEXT "\n");
}

struct Refusal {
    const char *name;
    QStringList args;
    int status;
    const char *message;
};

TEST_F(CliTest, RefusalsAreOneLineOnStderrAndAFailingStatus)
{
    const QString o = out("never.slt");
    const Refusal cases[] = {
        {"no output", {"build", data("crate_lod0.slt")}, 2, "-o OUT.slt"},
        {"unknown command", {"merge", data("crate_lod0.slt")}, 2, "unknown command"},
        {"both colour key options", {"build", data("crate_lod0.slt"), "-o", o, "--colorkey", "1,2,3", "--no-colorkey"}, 2, "exclude"},
        {"colour key not digits", {"build", data("crate_lod0.slt"), "-o", o, "--colorkey", "1,x,3"}, 2, "one to three digits"},
        {"colour key four digits", {"build", data("crate_lod0.slt"), "-o", o, "--colorkey", "1,2,1000"}, 2, "one to three digits"},
        {"autolod without LOD 1", {"build", data("crate_lod0.slt"), "-o", o, "--autolod", "0.1,0.2"}, 1, "--lod1"},
        {"LOD 1 onto a two-LOD source", {"build", data("barrel_two_lod.slt"), "-o", o, "--lod1", data("crate_lod1.slt")}, 1, "already holds two levels of detail"},
        {"LOD 1 source with two LODs", {"build", data("crate_lod0.slt"), "-o", o, "--lod1", data("barrel_two_lod.slt")}, 1, "Error Reading SLT File: Invalid NumberOfLOD for LOD 1"},
        {"empty texture", {"build", data("crate_lod0.slt"), "-o", o, "--texture", ""}, 1, "Please enter a TextureMap name"},
        {"missing source", {"build", dir.filePath("none.slt"), "-o", o}, 1, "Error Reading SLT File: TextureMap Not Found"},
        {"output folder missing", {"build", data("crate_lod0.slt"), "-o", dir.filePath("no/such/dir/x.slt")}, 1, "Unexpected error in SaveFileLOD0: Path not found ( 76)"},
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
    const QByteArray written = readAll(out());
    EXPECT_EQ(written.size(), source.size());
    EXPECT_TRUE(written == source);
}

// A FIFO, devices and a folder as either source: refused at once, nothing written.
TEST_F(CliTest, SourcesThatAreNotRegularFilesAreRefused)
{
    const QString fifo = dir.filePath(QStringLiteral("fifo.slt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.slt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList sources{fifo, folder};
    for (const char *device : {"/dev/zero", "/dev/urandom"})
        if (QFileInfo::exists(QLatin1String(device)))
            sources << QLatin1String(device);
    const QString o = out("never.slt");
    for (const QString &source : sources) {
        const QByteArray message = "Error Reading SLT File: " + QFile::encodeName(source) + " is not a regular file";
        const QList<QStringList> commands{
            {"build", source, "-o", o},
            {"info", source},
            {"build", data("crate_lod0.slt"), "--lod1", source, "-o", o},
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
        const char *message;
    } cases[] = {
        {"missing texture key", {"build", noTexture, "-o", out()}, 1, noTexture, "TextureMap Not Found"},
        {"invalid NumberOfLOD", {"info", badCount}, 1, badCount, "Invalid NumberOfLOD"},
        {"invalid LOD 1 source", {"build", data("crate_lod0.slt"), "--lod1", badCount, "-o", out()}, 1, badCount,
         "Invalid NumberOfLOD for LOD 1"},
        {"output folder missing", {"build", data("crate_lod0.slt"), "-o", missingFolder}, 1, missingFolder,
         "Path not found ( 76)"},
        {"note: no TextureMap keyword", {"build", noKeyword, "-o", out(), "--texture", "x.tga"}, 0, noKeyword,
         "note: "},
        {"note: AutoLOD default", {"info", noAutoLOD}, 0, noAutoLOD, "note: "},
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

} // namespace
