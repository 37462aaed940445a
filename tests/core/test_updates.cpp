// Rewriting the material lines, the LOD information and the LOD 1 block.

#include "TestSupport.h"
#include "format/LineRewrites.h"
#include "object/Keywords.h"

using mwtest::Lines;

namespace {

TEST(FindKeyword, CapitalsAnywhereNoBlankBeforeEquals)
{
    const slt::LineList lines =
        mwtest::lineList({"TextureMap =a", "[Material - 0]", "  x texturemap=b", "TEXTUREMAP=c"});
    EXPECT_EQ(slt::findKeyword(lines, "TEXTUREMAP="), 2);
    EXPECT_EQ(slt::findKeyword(lines, "TEXTUREMAP=", 3), 3);
    EXPECT_EQ(slt::findKeyword(lines, "COLORKEY="), -1);
}

// A search that starts on an empty line of the file (the line after a rewritten one often is):
// the line found is counted from there, through every kind of line end.
struct EmptyStartCase {
    const char *name;
    // Raw bytes, not a list of lines, as the kind of line end is what these cases vary and the
    // parse has to meet it.
    QByteArray bytes;
    qsizetype from; // an empty line
    // Counted from the first line of the file, not from `from`; -1 when the key is only before
    // `from` or on no line.
    qsizetype expected;
};

TEST(FindKeyword, StartingOnAnEmptyLine)
{
    const EmptyStartCase cases[] = {
        {"crlf, keyword next", "a\r\n\r\nKEY=1\r\n", 1, 2},
        {"cr, keyword next", "a\r\rKEY=1\r", 1, 2},
        {"lf, keyword next", "a\n\nKEY=1\n", 1, 2},
        {"crlf, keyword further on", "a\r\n\r\n\r\nb\r\nKEY=1\r\n", 1, 4},
        {"cr, keyword further on", "a\r\r\rb\rKEY=1", 2, 4},
        {"lf then cr", "a\n\n\rKEY=1", 1, 3},
        {"cr before crlf", "a\r\r\nKEY=1", 1, 2},
        {"first line empty", "\r\nKEY=1\r\n", 0, 1},
        {"first line empty, lone cr", "\rKEY=1", 0, 1},
        {"keyword only before", "KEY=1\r\n\r\nb\r\n", 1, -1},
        {"last line empty", "KEY=1\r\nb\r\n\r\n", 2, -1},
        {"last line empty, lone cr", "KEY=1\rb\r\r", 2, -1},
        {"empty line ends the next keyword line's word", "KEY\r\n\r\nKEY\r\nKEY=2", 1, 3},
    };
    for (const EmptyStartCase &c : cases) {
        SCOPED_TRACE(c.name);
        const slt::LineList lines = slt::LineList::fromBytes(c.bytes);
        // Checks the table itself: a case whose start is not an empty line would pass without
        // testing what it is for. The assert ends the whole test, so the cases after it do not run
        // either.
        ASSERT_TRUE(lines.at(c.from).isEmpty());
        EXPECT_EQ(slt::findKeyword(lines, "KEY=", c.from), c.expected);
        // The place found is remembered for the next reads: they must see the same lines.
        if (c.expected >= 0) {
            EXPECT_TRUE(lines.at(c.expected).startsWith("KEY=")) << lines.at(c.expected).constData();
        }
        // The reference is a second list parsed from the same bytes and not searched, so a search
        // that disturbs how the lines are later read shows up as a difference.
        EXPECT_EQ(lines.toList(), slt::LineList::fromBytes(c.bytes).toList());
    }

    // An empty line of the program's own before the file's lines, and one after a rewritten line.
    slt::LineList edited = slt::LineList::fromBytes("a\r\nTextureMap=x\r\n\r\nb\r\nKEY=1\r\nKEY=2\r\n");
    edited.insert(0, "");
    edited.replace(2, "TextureMap=y");
    EXPECT_EQ(slt::findKeyword(edited, "KEY=", 0), 5);
    EXPECT_EQ(slt::findKeyword(edited, "KEY=", 3), 5);
    EXPECT_EQ(slt::findKeyword(edited, "KEY=", 6), 6);
    EXPECT_EQ(edited.at(5), QByteArray("KEY=1"));
    // A second empty line in front of the file's own one moves "KEY=1" from 5 to 6. The two
    // searches below start on the inserted line and on the file's line, and both must count the
    // insert.
    edited.insert(3, "");
    EXPECT_EQ(slt::findKeyword(edited, "KEY=", 3), 6);
    EXPECT_EQ(slt::findKeyword(edited, "KEY=", 4), 6);
}

// --- TextureMap ---------------------------------------------------------------------------------

struct TextureCase {
    const char *name;
    Lines before;
    const char *textureMap;
    Lines after;
    bool message; // "keyword not found"
};

class TextureMapTable : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureMapTable, RewritesTheFirstLine)
{
    const TextureCase &c = GetParam();
    slt::LineList lines = mwtest::lineList(c.before);
    // Place, procedure, notice and anchor all come from the keyword's row, so the test follows the
    // table and holds no copy of it. The pointer is used unchecked: the key must have a row.
    const slt::PlainKeyword &row = *slt::plainKeyword(slt::TextureMapKeyword);
    const mw::Report report = slt::UpdateKeywordLOD0(lines, slt::keyPlace(row), c.textureMap, row.procedure,
                                                     row.missingNotice, row.insertAfter);
    EXPECT_EQ(lines.toList(), c.after);
    // The whole list of texts is compared, so a second message, or one beside a successful
    // rewrite, fails too.
    EXPECT_EQ(report.texts(),
              c.message ? QStringList{QString::fromLatin1(slt::msg::TextureMapKeywordNotFound)} : QStringList());
}

// The line found is replaced entirely, not just its value: "Note TextureMap=old.tga ; x" becomes
// "TextureMap=new.tga", losing the text on both sides and taking the key's own capitals. The new
// name is not trimmed, so a single blank gives "TextureMap= ". Where no line matches, the list
// stays as it was and the message is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureMapTable,
    ::testing::Values(
        TextureCase{"plain", {"[Material - 0]", "TextureMap=old.tga", "X=1"}, "new.tga",
                    {"[Material - 0]", "TextureMap=new.tga", "X=1"}, false},
        TextureCase{"small_letters_leading_blanks", {"[Material - 0]", "   texturemap=old.tga"}, "new.tga",
                    {"[Material - 0]", "TextureMap=new.tga"}, false},
        TextureCase{"after_other_text", {"Note TextureMap=old.tga ; x"}, "new.tga", {"TextureMap=new.tga"}, false},
        TextureCase{"blank_before_equals", {"[Material - 0]", "TextureMap =old.tga"}, "new.tga",
                    {"[Material - 0]", "TextureMap =old.tga"}, true},
        TextureCase{"last_line", {"a", "TextureMap=old.tga"}, "new.tga", {"a", "TextureMap=new.tga"}, false},
        TextureCase{"only_first_of_two", {"TextureMap=a", "TextureMap=b"}, "new.tga", {"TextureMap=new.tga", "TextureMap=b"},
                    false},
        TextureCase{"any_section", {"[Other]", "TextureMap=x", "[Material - 0]", "TextureMap=y"}, "new.tga",
                    {"[Other]", "TextureMap=new.tga", "[Material - 0]", "TextureMap=y"}, false},
        TextureCase{"single_blank_name", {"TextureMap=old.tga"}, " ", {"TextureMap= "}, false},
        TextureCase{"empty_list", {}, "new.tga", {}, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- ColorKey -----------------------------------------------------------------------------------

struct ColorKeyCase {
    const char *name;
    Lines before;
    // 0 removes the first colour key line; 1 and 2 both write one, 2 being the greyed state of the
    // tick box.
    int addColorKey;
    // Joined with commas exactly as typed, blanks and leading zeros included: "07", " 1", "2 "
    // give "ColorKey=07, 1,2 ". With addColorKey 0 they do not reach the output.
    const char *fields[3];
    Lines after;
};

class ColorKeyTable : public ::testing::TestWithParam<ColorKeyCase> {};

TEST_P(ColorKeyTable, ReplacesRemovesOrInserts)
{
    const ColorKeyCase &c = GetParam();
    slt::LineList lines = mwtest::lineList(c.before);
    const QByteArray fields[3] = {c.fields[0], c.fields[1], c.fields[2]};
    const mw::Report report = slt::UpdateColorKeyLOD0(lines, c.addColorKey, fields);
    EXPECT_EQ(lines.toList(), c.after);
    // Holds for each case, also where a ticked colour key finds neither its own line nor a
    // TextureMap line to follow: nothing is written and nothing is reported.
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorKeyTable,
    ::testing::Values(
        ColorKeyCase{"replaced", {"TextureMap=a", "colorkey = 1", "ColorKey=0,0,0", "X"}, 1, {"255", "0", "128"},
                     {"TextureMap=a", "colorkey = 1", "ColorKey=255,0,128", "X"}},
        ColorKeyCase{"inserted_after_texture_map", {"0", "1", "2", "TextureMap=a", "4", "5"}, 1, {"1", "2", "3"},
                     {"0", "1", "2", "TextureMap=a", "ColorKey=1,2,3", "4", "5"}},
        ColorKeyCase{"inserted_at_end", {"[Material - 0]", "TextureMap=a"}, 1, {"1", "2", "3"},
                     {"[Material - 0]", "TextureMap=a", "ColorKey=1,2,3"}},
        ColorKeyCase{"last_line_replaced_not_added", {"TextureMap=a", "ColorKey=9,9,9"}, 1, {"1", "2", "3"},
                     {"TextureMap=a", "ColorKey=1,2,3"}},
        // A key with nothing after "=" is still the line to rewrite, where it stands.
        ColorKeyCase{"empty_value_replaced_in_place", {"TextureMap=a", "Shininess=1", "ColorKey=", "X"}, 1,
                     {"1", "2", "3"}, {"TextureMap=a", "Shininess=1", "ColorKey=1,2,3", "X"}},
        ColorKeyCase{"empty_value_unticked_removed", {"TextureMap=a", "ColorKey=", "X"}, 0, {"1", "2", "3"},
                     {"TextureMap=a", "X"}},
        ColorKeyCase{"greyed_counts_as_ticked", {"TextureMap=a"}, 2, {"1", "2", "3"}, {"TextureMap=a", "ColorKey=1,2,3"}},
        ColorKeyCase{"texts_as_they_stand", {"ColorKey=0,0,0"}, 1, {"07", " 1", "2 "}, {"ColorKey=07, 1,2 "}},
        ColorKeyCase{"unticked_removes_first_only", {"a", "ColorKey=1,1,1", "b", "ColorKey=2,2,2"}, 0, {"", "", ""},
                     {"a", "b", "ColorKey=2,2,2"}},
        ColorKeyCase{"unticked_nothing_to_remove", {"TextureMap=a", "b"}, 0, {"1", "2", "3"}, {"TextureMap=a", "b"}},
        ColorKeyCase{"no_lines_to_place_it", {"TextureMap =a", "b"}, 1, {"1", "2", "3"}, {"TextureMap =a", "b"}},
        ColorKeyCase{"empty_list", {}, 1, {"1", "2", "3"}, {}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- LOD information ------------------------------------------------------------------------------

struct LODInfoCase {
    const char *name;
    Lines before;
    // 1 turns a single-LOD header into one for two LODs; 2 is for a header that already has two
    // and sets only its pair of AutoLOD lines.
    int addLOD1;
    Lines after;
};

class LODInformationTable : public ::testing::TestWithParam<LODInfoCase> {};

TEST_P(LODInformationTable, Rewrites)
{
    const LODInfoCase &c = GetParam();
    slt::LineList lines = mwtest::lineList(c.before);
    // The first text goes to AutoLOD#0 and the second to AutoLOD#1, wherever the two lines stand;
    // the reversed-order case shows them matched by key and not by position.
    const mw::Report report = slt::UpdateLODInformation(lines, c.addLOD1, "0.250", "0.000");
    EXPECT_EQ(lines.toList(), c.after);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

// With 1, the NumberOfLOD line is replaced by four lines, and AutoLOD lines already there are kept
// below them, so "AutoLOD#0=9" ends up as a second one. With 2, each AutoLOD line present is
// rewritten in place. A missing #0 goes right after NumberOfLOD, ahead of UseAutoLOD, and a
// missing #1 right after #0. Without a "NumberOfLOD=" line to anchor them, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LODInformationTable,
    ::testing::Values(
        LODInfoCase{"one_lod_at_index_5",
                    {"[Material - 0]", "TextureMap=a", "", "[LOD Information]", "Foo=1", "NumberOfLOD=1", "Bar=2"},
                    1,
                    {"[Material - 0]", "TextureMap=a", "", "[LOD Information]", "Foo=1", "NumberOfLOD=2", "UseAutoLOD=T",
                     "AutoLOD#0=0.250", "AutoLOD#1=0.000", "Bar=2"}},
        LODInfoCase{"one_lod_small_letters", {"  numberoflod=1", "x"}, 1,
                    {"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.250", "AutoLOD#1=0.000", "x"}},
        LODInfoCase{"one_lod_blank_before_equals", {"NumberOfLOD =1", "x"}, 1, {"NumberOfLOD =1", "x"}},
        LODInfoCase{"one_lod_existing_lines_stay", {"NumberOfLOD=1", "AutoLOD#0=9"}, 1,
                    {"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.250", "AutoLOD#1=0.000", "AutoLOD#0=9"}},
        LODInfoCase{"one_lod_last_line", {"NumberOfLOD=1"}, 1,
                    {"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.250", "AutoLOD#1=0.000"}},
        LODInfoCase{"two_lod_both_present", {"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.5", "x", "autolod#1=0.1"}, 2,
                    {"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.250", "x", "AutoLOD#1=0.000"}},
        LODInfoCase{"two_lod_none_present", {"[LOD Information]", "NumberOfLOD=2", "UseAutoLOD=T", "[LOD 0]"}, 2,
                    {"[LOD Information]", "NumberOfLOD=2", "AutoLOD#0=0.250", "AutoLOD#1=0.000", "UseAutoLOD=T",
                     "[LOD 0]"}},
        LODInfoCase{"two_lod_only_second", {"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#1=0.1"}, 2,
                    {"NumberOfLOD=2", "AutoLOD#0=0.250", "UseAutoLOD=T", "AutoLOD#1=0.000"}},
        LODInfoCase{"two_lod_only_first", {"NumberOfLOD=2", "AutoLOD#0=0.4", "UseAutoLOD=T"}, 2,
                    {"NumberOfLOD=2", "AutoLOD#0=0.250", "AutoLOD#1=0.000", "UseAutoLOD=T"}},
        // Once the first pair is rewritten, later AutoLOD lines (a comment, another section) stay.
        LODInfoCase{"two_lod_later_pair_stays",
                    {"[LOD Information]", "NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.5", "AutoLOD#1=0.1",
                     "; was AutoLOD#0=0.9", "[Notes]", "AutoLOD#1=0.8", "AutoLOD#0=0.7"},
                    2,
                    {"[LOD Information]", "NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=0.250", "AutoLOD#1=0.000",
                     "; was AutoLOD#0=0.9", "[Notes]", "AutoLOD#1=0.8", "AutoLOD#0=0.7"}},
        LODInfoCase{"two_lod_reversed_order", {"NumberOfLOD=2", "AutoLOD#1=0.1", "AutoLOD#0=0.4"}, 2,
                    {"NumberOfLOD=2", "AutoLOD#1=0.000", "AutoLOD#0=0.250"}},
        LODInfoCase{"two_lod_nothing_to_place_them", {"NumberOfLOD =2", "x"}, 2, {"NumberOfLOD =2", "x"}},
        LODInfoCase{"empty_list", {}, 1, {}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A keyword written after another one's line where the source has none: inserted only with a
// value; replaced wherever it stands; a missing anchor adds nothing.
TEST(UpdateKeywordLOD0, InsertsAfterItsAnchorOnlyWithAValue)
{
    const struct {
        const char *name;
        Lines source;
        // Empty stops an insert but not a rewrite: a source with "shine=1" gets "Shine=", while a
        // source without the key gets no line.
        QByteArray value;
        Lines expected;
    } cases[] = {
        {"inserted", {"[Material - 0]", "TextureMap=a.tga", "x=1"}, "9", {"[Material - 0]", "TextureMap=a.tga", "Shine=9", "x=1"}},
        {"empty value, no line", {"[Material - 0]", "TextureMap=a.tga"}, "", {"[Material - 0]", "TextureMap=a.tga"}},
        {"replaced", {"TextureMap=a.tga", "shine=1"}, "", {"TextureMap=a.tga", "Shine="}},
        {"no anchor", {"[Material - 0]"}, "9", {"[Material - 0]"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slt::LineList lines = mwtest::lineList(c.source);
        // The last argument is the anchor, the key whose line an inserted one follows. The notice
        // before it is nullptr, and the case without an anchor then leaves both the lines and the
        // report empty of any change.
        const mw::Report report = slt::UpdateKeywordLOD0(lines, {slt::KeyRule::FirstAnywhere, "Material - 0", "Shine"}, c.value,
                                                          "UpdateShineLOD0", nullptr, "TextureMap");
        EXPECT_TRUE(report.isEmpty());
        EXPECT_EQ(lines.toList(), c.expected);
    }
}

// The line a save rewrites for a key, by its rule: the material keys' first line anywhere that
// holds "KEY=", or the line a read takes the value from. The finder that meets the lines one at a
// time picks the line the search over the list does.
TEST(FindKeyLine, ByTheKeysRule)
{
    using slt::KeyRule;
    // The two rules differ on purpose in what counts as the key. FirstAnywhere takes
    // "PreviewTextureMap=p.tga", as it contains "TextureMap=", but refuses "TextureMap =a".
    // InSection wants the whole key, so it passes over SpecularShininess and a commented line, yet
    // accepts "  shininess = 1" with its blanks.
    const struct {
        const char *name;
        KeyRule rule;
        const char *key;
        Lines lines;
        qsizetype expected;
    } cases[] = {
        {"anywhere: a longer key in another section", KeyRule::FirstAnywhere, "TextureMap",
         {"[Preview]", "PreviewTextureMap=p.tga", "[Material - 0]", "TextureMap=a.tga"}, 1},
        {"anywhere: after other text", KeyRule::FirstAnywhere, "TextureMap", {"; old texturemap=x", "TextureMap=a"}, 0},
        {"anywhere: a blank before =", KeyRule::FirstAnywhere, "TextureMap", {"[Material - 0]", "TextureMap =a"}, -1},
        {"in section: not a longer key, not another section", KeyRule::InSection, "Shininess",
         {"[Object]", "SpecularShininess=3", "[Other]", "Shininess=5", "[Material - 0]", "TextureMap=a", "Shininess=1"},
         6},
        {"in section: any letter case, blanks around", KeyRule::InSection, "Shininess",
         {"[MATERIAL - 0]", "  shininess = 1", "Shininess=2"}, 1},
        {"in section: none in it", KeyRule::InSection, "Shininess",
         {"[Material - 0]", "SpecularShininess=3", "; Shininess=1", "[Other]", "Shininess=5"}, -1},
        // A read looks only in the first section of the name.
        {"in section: only in a second one of the name", KeyRule::InSection, "Shininess",
         {"[Material - 0]", "TextureMap=a", "[Other]", "[Material - 0]", "Shininess=1"}, -1},
        {"in section: before any section", KeyRule::InSection, "Shininess", {"Shininess=1", "[Material - 0]"}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const slt::KeyPlace place{c.rule, "Material - 0", c.key};
        EXPECT_EQ(slt::findKeyLine(mwtest::lineList(c.lines), place), c.expected);
        // Keeps its progress from line to line, so each case needs a new one, fed from the first
        // line on in order.
        slt::KeyLineFinder finder(place);
        qsizetype met = -1;
        // The finder only says whether the line just given is the one, so the loop keeps the
        // count. If it said yes to a second line before being done, that line would replace the
        // first in `met` and the comparison would fail.
        for (qsizetype i = 0; i < c.lines.size() && !finder.done(); ++i)
            if (finder.take(c.lines[i]))
                met = i;
        EXPECT_EQ(met, c.expected);
    }
}

// Within its section, a key's line is rewritten or put after its anchor there; the lines of
// longer keys and of other sections stay as they are.
TEST(UpdateKeywordLOD0, WithinItsSectionByWholeKey)
{
    // Lines a search without regard to section or whole key would hit first: SpecularShininess
    // contains "Shininess=", and [Other] has both a Shininess line and a TextureMap line that
    // could pass for the anchor.
    const Lines around{"[Object]", "SpecularShininess=3", "[Other]", "TextureMap=o.tga", "Shininess=5"};
    const struct {
        const char *name;
        Lines material;
        Lines expected;
        const char *notice; // "": none
    } cases[] = {
        {"rewritten", {"TextureMap=a.tga", "shininess = 1"}, {"TextureMap=a.tga", "Shininess=0.7"}, ""},
        {"after its anchor", {"TextureMap=a.tga", "x=1"}, {"TextureMap=a.tga", "Shininess=0.7", "x=1"}, ""},
        {"no anchor in the section", {"x=1"}, {"x=1"},
         "no Shininess line in [Material - 0] to rewrite; the Shininess value is not written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slt::LineList lines = mwtest::lineList(around + Lines{"[Material - 0]"} + c.material);
        const mw::Report report = slt::UpdateKeywordLOD0(lines, {slt::KeyRule::InSection, "Material - 0", "Shininess"},
                                                          "0.7", "UpdateShininessLOD0", "No Shininess", "TextureMap");
        // Comparing the full list also proves the surrounding lines untouched. In the last case
        // the TextureMap line of [Other] must not serve as the anchor, so no line is added.
        EXPECT_EQ(lines.toList(), around + Lines{"[Material - 0]"} + c.expected);
        // An empty report has no first entry to read, hence the test before begin(); the null
        // string it gives compares equal to "". Only the first entry's reason is compared.
        EXPECT_EQ(report.isEmpty() ? QString() : report.begin()->reason, QLatin1String(c.notice));
    }
}

// Neither text is checked to be a number, and an empty one still gets its line, "AutoLOD#1=",
// unlike an empty value in UpdateKeywordLOD0, which inserts none.
TEST(UpdateLODInformation, FieldTextsAsTheyStand)
{
    slt::LineList lines = mwtest::lineList({"NumberOfLOD=1"});
    const mw::Report report = slt::UpdateLODInformation(lines, 1, "near", "");
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
    EXPECT_EQ(lines.toList(), (Lines{"NumberOfLOD=2", "UseAutoLOD=T", "AutoLOD#0=near", "AutoLOD#1="}));
}

// --- LOD 1 block ----------------------------------------------------------------------------------

TEST(UpdateLOD1, RenamesEveryLOD0)
{
    // The rename works on text, not on section headers: both places in the Ref line change, and so
    // does the start of "LOD 0 Extra". It minds letter case, so "lod 0 stays" is kept.
    slt::LineList lines =
        mwtest::lineList({"[LOD 0]", "NumberOfSurfaces=1", "Ref=LOD 0 and LOD 0", "lod 0 stays", "", "[LOD 0 Extra]"});
    mw::Report report = slt::UpdateLOD1(lines);
    const Lines expected{"[LOD 1]", "NumberOfSurfaces=1", "Ref=LOD 1 and LOD 1", "lod 0 stays", "", "[LOD 1 Extra]"};
    EXPECT_EQ(lines.toList(), expected);
    // Nothing left to rename a second time.
    report += slt::UpdateLOD1(lines);
    EXPECT_EQ(lines.toList(), expected);

    slt::LineList empty;
    // The reports of all three calls are added up, so the one check at the end covers the rename,
    // the repeat and the empty list.
    report += slt::UpdateLOD1(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

TEST(UpdateLOD1, LongLineIsRenamedNotEmptied)
{
    // An occurrence far beyond 16-bit positions.
    const QByteArray prefix = "Surface 0=" + QByteArray(40000, '7') + " ";
    // The second "LOD 0" starts at position 10 + 40000 + 1 = 40011, above 32767, the largest
    // signed 16-bit value. The short first line shows that ordinary lines are renamed in the same
    // call.
    slt::LineList lines = mwtest::lineList({"[LOD 0]", prefix + "LOD 0"});
    const mw::Report report = slt::UpdateLOD1(lines);
    EXPECT_EQ(lines.toList(), (Lines{"[LOD 1]", prefix + "LOD 1"}));
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

} // namespace
