// The program as a user runs it, on objects it cannot write as asked: a LOD 1 source whose block
// would not be added, a combined file that would not declare its second level, a value no line of
// the output would hold. Each is refused by build, check and a batch row, and nothing is written;
// what the output holds already is written as before.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

const QString Program = QStringLiteral(MW_CLI_PATH);

const QByteArray kOneLOD = "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\nV=0\r\n";

QByteArray withMaterial(const QByteArray &lines, const QByteArray &lod = kOneLOD)
{
    return "[Material - 0]\r\n" + lines + lod;
}

class HeldValues : public InFolder {
protected:
    Ran run(const QStringList &args) const { return runProgram(Program, args, dir.path()); }
    // The last line the program printed, the refusal after any notes, without its name in front.
    static QByteArray said(const Ran &r)
    {
        const QByteArray last = r.err.trimmed().split('\n').last();
        EXPECT_TRUE(last.startsWith("meshwright-cli: ")) << r.err.constData();
        return last.mid(int(qstrlen("meshwright-cli: ")));
    }
};

TEST_F(HeldValues, LOD1SourceWithoutItsExactBlockHeaderIsRefused)
{
    write(QStringLiteral("high.slt"), withMaterial("TextureMap=a.tga\r\n"));
    for (const char *header : {"[lod 0]", "[LOD 0] "}) {
        SCOPED_TRACE(header);
        QByteArray low = withMaterial("TextureMap=b.tga\r\n");
        low.replace("[LOD 0]", header);
        write(QStringLiteral("low.slt"), low);
        const QByteArray refusal = "low.slt:5: no line reads exactly [LOD 0] (letter case as shown, no blanks), "
                                   "where the level-of-detail block that is added starts";
        for (const QStringList &args : {QStringList{"build", "high.slt", "--lod1", "low.slt", "-o", "out.slt"},
                                        QStringList{"check", "high.slt", "--lod1", "low.slt"}}) {
            const Ran r = run(args);
            EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
            EXPECT_EQ(said(r), refusal);
        }
        write(QStringLiteral("m.csv"), "lod0,lod1,output\nhigh.slt,low.slt,out.slt\nhigh.slt,,single.slt\n");
        const Ran batch = run({"batch", "m.csv"});
        EXPECT_EQ(batch.status, 1);
        EXPECT_TRUE(batch.err.contains("meshwright-cli: m.csv:2: row 1: " + refusal + "\n")) << batch.err.constData();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.slt"))));
        EXPECT_TRUE(QFile::remove(path(QStringLiteral("single.slt"))));
    }
}

// A combined file whose NumberOfLOD line the save cannot find, and transition points given for a
// two-LOD file with no line to hold them.
TEST_F(HeldValues, LODLinesTheSaveCannotFindAreRefused)
{
    write(QStringLiteral("blank.slt"), withMaterial("TextureMap=a.tga\r\n", "[LOD Information]\r\nNumberOfLOD =1\r\n"
                                                                            "[LOD 0]\r\nNumberOfSurfaces=2\r\n"));
    write(QStringLiteral("low.slt"), withMaterial("TextureMap=b.tga\r\n"));
    const QByteArray two = withMaterial("TextureMap=a.tga\r\n", "[LOD Information]\r\nNumberOfLOD =2\r\n[LOD 0]\r\n");
    write(QStringLiteral("two.slt"), two);

    Ran r = run({"build", "blank.slt", "--lod1", "low.slt", "-o", "out.slt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(said(r), "blank.slt:4: a file with a LOD 1 source added declares NumberOfLOD=2, but the output would "
                       "still read NumberOfLOD 1 from line 4 (\"NumberOfLOD =1\"), which no save rewrites: only a line "
                       "holding \"NumberOfLOD=\", without a blank before the \"=\", is; nothing is written");
    r = run({"build", "two.slt", "--autolod", "0.3,0", "-o", "out.slt", "--dry-run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.endsWith("two.slt:4: --autolod gave 0.3,0, but the output would hold no AutoLOD#0 in [LOD "
                               "Information]: no line holds \"AutoLOD#0=\" to be rewritten, and none holds "
                               "\"NumberOfLOD=\" to put one after; nothing is written\n"))
        << r.err.constData();
    EXPECT_EQ(r.out, QByteArray());
    write(QStringLiteral("m.csv"), "lod0,lod1,autolod,output\nblank.slt,low.slt,,out.slt\n"
                                   "two.slt,,\"0.3,0\",out2.slt\ntwo.slt,,,kept.slt\n");
    r = run({"batch", "m.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("m.csv:2: row 1: blank.slt:4: a file with a LOD 1 source added")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("m.csv:3: row 2: two.slt:4: the autolod column gave 0.3,0, but")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.slt"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out2.slt"))));
    // Not asked for, the transition points are left as the file has them: re-saved as before.
    EXPECT_EQ(readBytes(path(QStringLiteral("kept.slt"))), two);
}

// A value given on the command line or in a manifest row that no line of the output would hold is
// refused, the line named; one the output holds already is written, with the note as before.
TEST_F(HeldValues, GivenValuesNoLineHoldsAreRefused)
{
    write(QStringLiteral("blank_texture.slt"), withMaterial("TextureMap =a.tga\r\n"));
    write(QStringLiteral("blank_key.slt"), withMaterial("TextureMap=a.tga\r\nColorKey =1,2,3\r\n"));
    write(QStringLiteral("no_key.slt"), withMaterial("TextureMap=a.tga\r\n"));
    const QByteArray cannot = ", which no save rewrites: only a line holding \"";
    const struct {
        QStringList args;
        QByteArray message; // "": written
    } cases[] = {
        {{"blank_texture.slt", "--texture", "z.tga"},
         "blank_texture.slt:2: --texture gave z.tga, but the output would still read TextureMap a.tga from line 2 "
         "(\"TextureMap =a.tga\")" + cannot + "TextureMap=\", without a blank before the \"=\", is; nothing is written"},
        {{"blank_texture.slt", "--colorkey", "1,2,3"},
         "blank_texture.slt:2: --colorkey gave 1,2,3, but the output would hold no ColorKey in [Material - 0]: no line "
         "holds \"ColorKey=\" to be rewritten, and none holds \"TextureMap=\" to put one after; nothing is written"},
        {{"blank_key.slt", "--no-colorkey"},
         "blank_key.slt:3: --no-colorkey was given, but the output would still read ColorKey 1,2,3 from line 3 "
         "(\"ColorKey =1,2,3\")" + cannot + "ColorKey=\", without a blank before the \"=\", is; nothing is written"},
        {{"blank_texture.slt", "--texture", "a.tga"}, ""},
        {{"blank_key.slt", "--colorkey", "1,2,3"}, ""},
        {{"no_key.slt", "--no-colorkey"}, ""},
    };
    for (const auto &c : cases) {
        const QStringList args = QStringList{"build"} + c.args + QStringList{"-o", "out.slt"};
        SCOPED_TRACE(args.join(' ').toStdString());
        write(QStringLiteral("out.slt"), "old");
        const Ran r = run(args);
        if (c.message.isEmpty()) {
            EXPECT_EQ(r.status, 0) << r.err.constData();
            EXPECT_NE(readBytes(path(QStringLiteral("out.slt"))), QByteArray("old"));
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(readBytes(path(QStringLiteral("out.slt"))), QByteArray("old"));
        EXPECT_EQ(run(QStringList{"check"} + c.args).status, 1);
    }
    // A manifest's cells as the options: the row is refused, the others are written.
    write(QStringLiteral("m.jsonl"), "{\"lod0\": \"blank_texture.slt\", \"texture\": \"z.tga\", \"output\": \"x.slt\"}\n"
                                     "{\"lod0\": \"blank_key.slt\", \"colorkey\": false, \"output\": \"y.slt\"}\n"
                                     "{\"lod0\": \"no_key.slt\", \"texture\": \"z.tga\", \"output\": \"z.slt\"}\n");
    const Ran r = run({"batch", "m.jsonl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("m.jsonl:1: row 1: blank_texture.slt:2: the texture column gave z.tga, but"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains("m.jsonl:2: row 2: blank_key.slt:3: the colorkey column gave none, but"))
        << r.err.constData();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.slt"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("y.slt"))));
    EXPECT_TRUE(readBytes(path(QStringLiteral("z.slt"))).contains("\r\nTextureMap=z.tga\r\n"));
}

} // namespace
