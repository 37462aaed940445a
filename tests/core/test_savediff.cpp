// What a dry run shows: the changes found from the edits, and the unified diff of a save.

#include "jobs/ObjectBuild.h"
#include "jobs/SaveDiff.h"
#include "object/Keywords.h"
#include "object/Request.h"
#include "TestSupport.h"

namespace {

using slt::LineChange;
using slt::LineList;

LineList tenLines() { return LineList::fromBytes("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"); }

struct EditCase {
    const char *name;
    void (*edit)(LineList &);
    std::vector<LineChange> expected;
};

TEST(LineChanges, FoundFromTheEdits)
{
    const EditCase cases[] = {
        {"none", [](LineList &) {}, {}},
        {"replaced", [](LineList &l) { l.replace(2, "X"); }, {{2, 1, 2, 1}}},
        {"rewritten as it was", [](LineList &l) { l.replace(2, "c"); }, {}},
        {"inserted first", [](LineList &l) { l.insert(0, "N"); }, {{0, 0, 0, 1}}},
        {"appended", [](LineList &l) { l.append("N"); }, {{10, 0, 10, 1}}},
        {"last removed", [](LineList &l) { l.removeAt(9); }, {{9, 1, 9, 0}}},
        {"leading lines dropped", [](LineList &l) { l.removeFirst(3); }, {{0, 3, 0, 0}}},
        {"several",
         [](LineList &l) {
             l.replace(1, "B");
             l.insert(2, "new");
             l.removeAt(8); // the old "h"
         },
         {{1, 1, 1, 2}, {7, 1, 8, 0}}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const LineList before = tenLines();
        LineList after = before;
        c.edit(after);
        EXPECT_EQ(slt::lineChanges(before, after), c.expected);
    }
    // Lists that share no source: one change from the first difference to the last.
    LineList edited = mwtest::lineList({"a", "b", "X", "d", "Y", "f", "g", "h", "i", "j"});
    EXPECT_EQ(slt::lineChanges(tenLines(), edited), std::vector<LineChange>({{2, 3, 2, 3}}));
}

TEST(UnifiedDiff, ContextAndLineNumbers)
{
    const LineList before = tenLines();
    LineList after = before;
    after.insert(0, "top");
    EXPECT_EQ(slt::unifiedDiff(before, after, slt::lineChanges(before, after), "a/x", "b/y", 1),
              QByteArray("--- a/x\n+++ b/y\n@@ -1 +1,2 @@\n+top\n a\n"));
    // Changes two contexts apart share a hunk.
    after = before;
    after.replace(2, "X");
    after.replace(5, "Y");
    EXPECT_EQ(slt::unifiedDiff(before, after, slt::lineChanges(before, after), "a/x", "b/y", 1),
              QByteArray("--- a/x\n+++ b/y\n@@ -2,6 +2,6 @@\n b\n-c\n+X\n d\n e\n-f\n+Y\n g\n"));
    // Without context an insertion names the line it follows, as diff does.
    after = before;
    after.insert(5, "X");
    after.removeAt(8);
    EXPECT_EQ(slt::unifiedDiff(before, after, slt::lineChanges(before, after), "a/x", "b/y", 0),
              QByteArray("--- a/x\n+++ b/y\n@@ -5,0 +6 @@\n+X\n@@ -8 +8,0 @@\n-h\n"));
    EXPECT_EQ(slt::unifiedDiff(before, before, {}, "a/x", "b/y"), QByteArray("--- a/x\n+++ b/y\n"));
}

TEST(GroupedNumber, ThousandsSeparated)
{
    EXPECT_EQ(slt::groupedNumber(0), QStringLiteral("0"));
    EXPECT_EQ(slt::groupedNumber(999), QStringLiteral("999"));
    EXPECT_EQ(slt::groupedNumber(1234), QStringLiteral("1,234"));
    EXPECT_EQ(slt::groupedNumber(1234567), QStringLiteral("1,234,567"));
}

class SaveDiff : public ::testing::Test {
protected:
    mwtest::TempFolder dir;
};

const QByteArray Lod0 = mwtest::crlf({"[Object]", "Name=Crate", "", "[Material - 0]", "TextureMap=old.tga",
                                      "ColorKey=1,2,3", "Shininess=0.5", "Ambient=1", "Diffuse=1", "Specular=1",
                                      "Emissive=0", "", "[LOD Information]", "NumberOfLOD=1", "Distance=100", "",
                                      "[LOD 0]", "NumberOfSurfaces=1", "[LOD 0 Surface 0]", "Vertex0=0,0,0"});
const QByteArray Lod1 = mwtest::crlf({"[Material - 0]", "TextureMap=low.tga", "[LOD Information]", "NumberOfLOD=1",
                                      "[LOD 0]", "NumberOfSurfaces=1", "[LOD 0 Surface 0]", "Vertex0=0,0,0"});

TEST_F(SaveDiff, TheRewrittenLinesAndTheAppendedBlock)
{
    slt::Request r;
    r.lod0 = dir.write(QStringLiteral("lod0.slt"), Lod0);
    r.lod1 = dir.write(QStringLiteral("lod1.slt"), Lod1);
    r.plain.insert(slt::TextureMapKeyword, QStringLiteral("new.tga"));
    r.noColorKey = true;
    r.output = dir.path(QStringLiteral("out.slt"));
    slt::ObjectBuild job(r);
    const mw::Report prepared = job.prepare();
    ASSERT_TRUE(prepared.ok()) << mwtest::joined(prepared);
    const QByteArray expected = "--- " + mwtest::diffName("a", r.lod0) + "\n+++ " + mwtest::diffName("b", r.output)
                                + "\n"
                                  "@@ -2,8 +2,7 @@\n"
                                  " Name=Crate\n"
                                  " \n"
                                  " [Material - 0]\n"
                                  "-TextureMap=old.tga\n"
                                  "-ColorKey=1,2,3\n"
                                  "+TextureMap=new.tga\n"
                                  " Shininess=0.5\n"
                                  " Ambient=1\n"
                                  " Diffuse=1\n"
                                  "@@ -11,7 +10,10 @@\n"
                                  " Emissive=0\n"
                                  " \n"
                                  " [LOD Information]\n"
                                  "-NumberOfLOD=1\n"
                                  "+NumberOfLOD=2\n"
                                  "+UseAutoLOD=T\n"
                                  "+AutoLOD#0=0.250\n"
                                  "+AutoLOD#1=0.000\n"
                                  " Distance=100\n"
                                  " \n"
                                  " [LOD 0]\n"
                                  "+ 4 lines of LOD 1 appended from "
                                + r.lod1.toUtf8() + " (every \"LOD 0\" renamed \"LOD 1\")\n";
    EXPECT_EQ(job.diff(), expected);
}

TEST_F(SaveDiff, NothingChangedAndOtherLineEnds)
{
    slt::Request r;
    r.lod0 = dir.write(QStringLiteral("lod0.slt"), Lod0);
    r.output = QStringLiteral("out.slt");
    slt::ObjectBuild same(r);
    const mw::Report prepared = same.prepare();
    ASSERT_TRUE(prepared.ok()) << mwtest::joined(prepared);
    EXPECT_EQ(same.diff(), "--- " + mwtest::diffName("a", r.lod0) + "\n+++ b/out.slt\n");

    QByteArray lf = Lod0;
    lf.replace("\r\n", "\n");
    r.lod0 = dir.write(QStringLiteral("lf.slt"), lf);
    slt::ObjectBuild other(r);
    const mw::Report otherPrepared = other.prepare();
    ASSERT_TRUE(otherPrepared.ok()) << mwtest::joined(otherPrepared);
    EXPECT_EQ(other.diff(), "--- " + mwtest::diffName("a", r.lod0) + "\n+++ b/out.slt\n\\ every line end written as CR LF, the last line's too\n");
}

} // namespace
