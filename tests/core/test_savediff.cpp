// What a dry run shows: the changes found from the edits, and the unified diff of a save.

#include "jobs/ObjectBuild.h"
#include "jobs/SaveDiff.h"
#include "object/Keywords.h"
#include "object/Request.h"
#include "TestSupport.h"

namespace {

using slt::LineChange;
using slt::LineList;

// The lines have indexes 0 to 9, so "c" is 2 and "j" is 9. CR LF ends each line and is not kept in
// it, which is why the diffs of these lists show no CR.
LineList tenLines() { return LineList::fromBytes("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"); }

struct EditCase {
    const char *name;
    // A lambda without captures converts to this plain function pointer, so an edit can work only
    // on the list it is handed.
    void (*edit)(LineList &);
    // A change reads old start, old count, new start, new count, with starts counted from zero. An
    // old count of zero is an insertion, a new count of zero a removal.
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
             // The insertion moved "h" from 7 to 8. The change therefore starts at 7 on the old
             // side and at 8 on the new side, where nothing is left of it.
             l.removeAt(8); // the old "h"
         },
         {{1, 1, 1, 2}, {7, 1, 8, 0}}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const LineList before = tenLines();
        // The edits must be made to a copy: sharing a source with the original is what lets
        // separate changes be told apart. Two lists built independently get the coarser result
        // tested at the end.
        LineList after = before;
        c.edit(after);
        EXPECT_EQ(slt::lineChanges(before, after), c.expected);
    }
    // Lists that share no source: one change from the first difference to the last.
    LineList edited = mwtest::lineList({"a", "b", "X", "d", "Y", "f", "g", "h", "i", "j"});
    // Indexes 2 and 4 differ. The equal "d" between them is swept in, which gives three lines from
    // index 2 on both sides.
    EXPECT_EQ(slt::lineChanges(tenLines(), edited), std::vector<LineChange>({{2, 3, 2, 3}}));
}

// Lines as diff reads them: LF ends a line, a CR before it is part of it.
slt::DiffText lfText(const LineList &lines)
{
    QByteArray bytes;
    // The last line gets its LF too, so no marker for a missing newline appears. Each list line
    // must give exactly one line of text, because the changes found in the lists are used as
    // positions in these texts.
    for (qsizetype i = 0; i < lines.count(); ++i)
        bytes += lines.at(i) + '\n';
    return slt::DiffText::bytes(bytes);
}

TEST(UnifiedDiff, ContextAndLineNumbers)
{
    const LineList before = tenLines();
    const auto diff = [&](const LineList &after, int context) {
        return slt::unifiedDiff(lfText(before), lfText(after), slt::lineChanges(before, after), "x", "y", context);
    };
    LineList after = before;
    after.insert(0, "top");
    // Nothing stands before the insertion, so the only context is the "a" after it. Hunk headers
    // count from one and leave out a count of 1: "-1" is one old line, "+1,2" two new ones.
    EXPECT_EQ(diff(after, 1), QByteArray("--- x\n+++ y\n@@ -1 +1,2 @@\n+top\n a\n"));
    // Changes two contexts apart share a hunk.
    after = before;
    after.replace(2, "X");
    after.replace(5, "Y");
    EXPECT_EQ(diff(after, 1), QByteArray("--- x\n+++ y\n@@ -2,6 +2,6 @@\n b\n-c\n+X\n d\n e\n-f\n+Y\n g\n"));
    // Without context an insertion names the line it follows, as diff does.
    after = before;
    after.insert(5, "X");
    after.removeAt(8);
    EXPECT_EQ(diff(after, 0), QByteArray("--- x\n+++ y\n@@ -5,0 +6 @@\n+X\n@@ -8 +8,0 @@\n-h\n"));
    // No change, no diff: not even the headers.
    EXPECT_EQ(diff(before, 3), QByteArray());
}

TEST(UnifiedDiff, LinesAsDiffReadsThem)
{
    // CR bytes stay in their lines; a last line without LF is marked as diff marks it.
    const slt::DiffText before = slt::DiffText::bytes("a\r\nb\rc\nd");
    ASSERT_EQ(before.count(), 3);
    EXPECT_EQ(before.at(0), QByteArray("a\r"));
    EXPECT_EQ(before.at(1), QByteArray("b\rc"));
    EXPECT_EQ(before.at(2), QByteArray("d"));
    EXPECT_FALSE(before.ended(2));
    // The list is read from LF lines, but its written form has the line ends of a save, so "d" is
    // expected back as "d\r\n".
    const LineList written = LineList::fromBytes("a\nd\n");
    const slt::DiffText after = slt::DiffText::written({&written});
    EXPECT_EQ(slt::unifiedDiff(before, after, {{1, 2, 1, 1}}, "x", "y"),
              QByteArray("--- x\n+++ y\n@@ -1,3 +1,2 @@\n a\r\n-b\rc\n-d\n\\ No newline at end of file\n+d\r\n"));
    // Names as git and patch read them.
    EXPECT_EQ(slt::diffHeaderName("out/crate.slt"), QByteArray("out/crate.slt"));
    EXPECT_EQ(slt::diffHeaderName("shed, old \"A\".slt"), QByteArray("\"shed, old \\\"A\\\".slt\""));
    // Inside the quotes a tab becomes \t, a backslash is doubled and byte 1 is written as three
    // octal digits.
    EXPECT_EQ(slt::diffHeaderName("a\tb\\c\x01"), QByteArray("\"a\\tb\\\\c\\001\""));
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
    // The test framework builds a new fixture for each test, so both tests can write a lod0.slt
    // without meeting.
    mwtest::TempFolder dir;
};

// Twenty lines, of which 5, 6 and 14 will change. The seven unchanged lines between are one more
// than two contexts of 3, so the diff has to split there.
const QByteArray Lod0 = mwtest::crlf({"[Object]", "Name=Crate", "", "[Material - 0]", "TextureMap=old.tga",
                                      "ColorKey=1,2,3", "Shininess=0.5", "Ambient=1", "Diffuse=1", "Specular=1",
                                      "Emissive=0", "", "[LOD Information]", "NumberOfLOD=1", "Distance=100", "",
                                      "[LOD 0]", "NumberOfSurfaces=1", "[LOD 0 Surface 0]", "Vertex0=0,0,0"});
// The first four lines do not reach the output. The block from [LOD 0] on is appended with its
// level renumbered to 1.
const QByteArray Lod1 = mwtest::crlf({"[Material - 0]", "TextureMap=low.tga", "[LOD Information]", "NumberOfLOD=1",
                                      "[LOD 0]", "NumberOfSurfaces=1", "[LOD 0 Surface 0]", "Vertex0=0,0,0"});

TEST_F(SaveDiff, TheRewrittenLinesAndTheAppendedBlock)
{
    slt::Request r;
    r.lod0 = dir.write(QStringLiteral("lod0.slt"), Lod0);
    r.lod1 = dir.write(QStringLiteral("lod1.slt"), Lod1);
    r.plain.insert(slt::TextureMapKeyword, QStringLiteral("new.tga"));
    // The ColorKey line goes without a replacement, so the first hunk is one line shorter on the
    // new side. The request sets no AutoLOD values; the 0.250 and 0.000 expected below come from
    // the job.
    r.noColorKey = true;
    r.output = dir.path(QStringLiteral("out.slt"));
    slt::ObjectBuild job(r);
    const mw::Report prepared = job.prepare();
    ASSERT_TRUE(prepared.ok()) << mwtest::joined(prepared);
    // Six unchanged lines lie between the rewritten NumberOfLOD and the appended block, exactly
    // two contexts, so they share the second hunk. Its 10 old lines become 17 with three AutoLOD
    // lines and four of LOD 1. It starts at 11 in the old file and 10 in the new because ColorKey
    // is gone.
    const QByteArray expected = r.lod0.toUtf8().prepend("--- ") + "\n+++ " + r.output.toUtf8()
                                + "\n"
                                  "@@ -2,8 +2,7 @@\n"
                                  " Name=Crate\r\n"
                                  " \r\n"
                                  " [Material - 0]\r\n"
                                  "-TextureMap=old.tga\r\n"
                                  "-ColorKey=1,2,3\r\n"
                                  "+TextureMap=new.tga\r\n"
                                  " Shininess=0.5\r\n"
                                  " Ambient=1\r\n"
                                  " Diffuse=1\r\n"
                                  "@@ -11,10 +10,17 @@\n"
                                  " Emissive=0\r\n"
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
                                  " NumberOfSurfaces=1\r\n"
                                  " [LOD 0 Surface 0]\r\n"
                                  " Vertex0=0,0,0\r\n"
                                  "+[LOD 1]\r\n"
                                  "+NumberOfSurfaces=1\r\n"
                                  "+[LOD 1 Surface 0]\r\n"
                                  "+Vertex0=0,0,0\r\n";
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
    // The two paths differ, but with no changed line there are no headers to show them.
    EXPECT_EQ(same.diff(), QByteArray());

    // Every line end the save changes is a changed line; lines after a lone CR are one line to diff.
    const QByteArray source = "[Material - 0]\r\nTextureMap=t.tga\n[LOD Information]\rNumberOfLOD=1\r\nEnd=1";
    // Split at LF the source has four lines. The save also ends a line at the lone CR and writes
    // five, hence 1,4 and 1,5 in the hunk header.
    r.lod0 = dir.write(QStringLiteral("mixed.slt"), source);
    slt::ObjectBuild other(r);
    const mw::Report otherPrepared = other.prepare();
    ASSERT_TRUE(otherPrepared.ok()) << mwtest::joined(otherPrepared);
    // The request changes no value, so the whole diff comes from line ends. Only the first line is
    // written with the bytes it had.
    EXPECT_EQ(other.diff(), r.lod0.toUtf8().prepend("--- ") + "\n+++ out.slt\n"
                                                                "@@ -1,4 +1,5 @@\n"
                                                                " [Material - 0]\r\n"
                                                                "-TextureMap=t.tga\n"
                                                                "-[LOD Information]\rNumberOfLOD=1\r\n"
                                                                "-End=1\n"
                                                                "\\ No newline at end of file\n"
                                                                "+TextureMap=t.tga\r\n"
                                                                "+[LOD Information]\r\n"
                                                                "+NumberOfLOD=1\r\n"
                                                                "+End=1\r\n");
}

} // namespace
