// GetElement, GetFileName and Substitute.

#include "base/FString.h"
#include "TestSupport.h"

using mw::GetElement;
using mw::GetFileName;
using mw::Substitute;

namespace {

// element counts from 0. The name becomes part of the test's name, and googletest needs those to
// be unique within a suite; the tables below follow the same pattern.
struct ElementCase {
    const char *name;
    const char *text;
    const char *delimiter;
    int element;
    const char *expected;
};

class GetElementTable : public ::testing::TestWithParam<ElementCase> {};

TEST_P(GetElementTable, PicksTheElement)
{
    const ElementCase &c = GetParam();
    // The byte form takes views and the other takes QString; both run on each row so that the two
    // cannot drift apart.
    EXPECT_EQ(GetElement(QByteArrayView(c.text), QByteArrayView(c.delimiter), c.element),
              QByteArray(c.expected));
    // The text form gives the same answer.
    EXPECT_EQ(GetElement(QString::fromLatin1(c.text), QString::fromLatin1(c.delimiter), c.element),
              QString::fromLatin1(c.expected));
}

// An element that is not there and one that is empty both give "", so a caller cannot tell "a,b"
// at -1 from "a,,b" at 1. In ":::" the first "::" ends at position 2, which leaves ":" as element
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetElementTable,
    ::testing::Values(ElementCase{"red", "255,128,0", ",", 0, "255"},
                      ElementCase{"green", "255,128,0", ",", 1, "128"},
                      ElementCase{"blue", "255,128,0", ",", 2, "0"},
                      ElementCase{"past_the_end", "255,128,0", ",", 3, ""},
                      ElementCase{"empty_middle", "a,,b", ",", 1, ""},
                      ElementCase{"after_empty_middle", "a,,b", ",", 2, "b"},
                      ElementCase{"after_trailing_delimiter", "a,b,", ",", 2, ""},
                      ElementCase{"no_delimiter_whole_text", "abc", ",", 0, "abc"},
                      ElementCase{"no_delimiter_second", "abc", ",", 1, ""},
                      ElementCase{"empty_text", "", ",", 0, ""},
                      ElementCase{"negative", "a,b", ",", -1, ""},
                      ElementCase{"negative_empty_text", "", ",", -5, ""},
                      ElementCase{"two_char_delimiter", "x::y", "::", 1, "y"},
                      ElementCase{"two_char_delimiter_first", "x::y", "::", 0, "x"},
                      // The search goes on just after the whole delimiter, so overlaps do not count twice.
                      ElementCase{"overlapping_delimiter", ":::", "::", 1, ":"},
                      ElementCase{"delimiter_longer_than_text", "ab", "abc", 0, "ab"},
                      ElementCase{"blanks_kept", "255, 128 ,0", ",", 1, " 128 "}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(GetElement, LongTextsHaveNoPositionLimit)
{
    // Beyond 16-bit positions and element numbers.
    const QByteArray longField(40000, 'a');
    // The joined text is a temporary that lives until the end of the statement, which is long
    // enough for the view into it. A view kept in a variable would dangle.
    EXPECT_EQ(GetElement(QByteArrayView(longField + ",tail"), QByteArrayView(","), 1), QByteArray("tail"));
    EXPECT_EQ(GetElement(QByteArrayView(longField + ",tail"), QByteArrayView(","), 0), longField);

    const QByteArray manyFields = QByteArray(40000, ',') + "end";
    // 40,000 commas make 40,001 elements, numbered 0 to 40,000, so "end" is the last and 40,001 is
    // past it.
    EXPECT_EQ(GetElement(QByteArrayView(manyFields), QByteArrayView(","), 40000), QByteArray("end"));
    EXPECT_EQ(GetElement(QByteArrayView(manyFields), QByteArrayView(","), 40001), QByteArray());
}

struct FileNameCase {
    const char *name;
    const char *path;
    const char *expected;
};

class GetFileNameTable : public ::testing::TestWithParam<FileNameCase> {};

// Backslashes and slashes both separate, on whatever system the test runs, and a separator at the
// end does not make the name empty: "C:\Textures\" gives "Textures".
TEST_P(GetFileNameTable, LastComponent)
{
    EXPECT_EQ(GetFileName(QString::fromLatin1(GetParam().path)), QString::fromLatin1(GetParam().expected));
}

// A double backslash is treated unlike a double slash. Dropping two characters turns
// \\server\share\wall.tga into server\share\wall.tga, and the name is found; in C:\a\\b.tga the
// search ends at the gap and gives "a". The doubled slash in /home//ann/wall.tga does no such
// harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetFileNameTable,
    ::testing::Values(FileNameCase{"drive_path", "C:\\Textures\\wall.tga", "wall.tga"},
                      FileNameCase{"unc_path", "\\\\server\\share\\wall.tga", "wall.tga"},
                      FileNameCase{"rooted_path", "\\Textures\\wall.tga", "wall.tga"},
                      FileNameCase{"bare_name", "wall.tga", "wall.tga"},
                      FileNameCase{"trailing_backslash", "C:\\Textures\\", "Textures"},
                      FileNameCase{"empty", "", ""},
                      // "\\" anywhere drops the first two characters; counting stops at the empty element.
                      FileNameCase{"double_backslash_inside", "C:\\a\\\\b.tga", "a"},
                      FileNameCase{"native_path", "/home/ann/textures/wall.tga", "wall.tga"},
                      FileNameCase{"native_trailing_slash", "/home/ann/textures/", "textures"},
                      FileNameCase{"relative_native", "textures/wall.tga", "wall.tga"},
                      FileNameCase{"doubled_native_slash", "/home//ann/wall.tga", "wall.tga"},
                      FileNameCase{"mixed_separators", "C:\\Textures/stone\\wall.tga", "wall.tga"},
                      FileNameCase{"blanks_in_names", "C:\\My Textures\\old wall.tga", "old wall.tga"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Cuts at the last separator of either kind and leaves the rest as written, so a\b/c.slt gives
// a\b. A file in the root keeps "/", and a bare name gives "." rather than an empty text.
TEST(GetFolderPart, AsThePathWritesIt)
{
    const std::pair<const char *, const char *> cases[] = {
        {"out/a/crate.slt", "out/a"}, {"C:\\Textures\\wall.tga", "C:\\Textures"}, {"/x.slt", "/"},
        {"x.slt", "."},               {"a\\b/c.slt", "a\\b"},
    };
    // The path is added to the message because the loop has no other sign of which pair failed.
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(mw::GetFolderPart(QString::fromLatin1(path)), QString::fromLatin1(folder)) << path;
}

TEST(GetFileName, LongPathHasNoPositionLimit)
{
    // The last separator lies at position 40,003, beyond what a signed 16-bit position can hold.
    const QString path = QStringLiteral("C:\\") + QString(40000, QLatin1Char('d')) + QStringLiteral("\\wall.tga");
    EXPECT_EQ(GetFileName(path), QStringLiteral("wall.tga"));
}

struct SubstituteCase {
    const char *name;
    const char *text;
    const char *search;
    const char *replacement;
    const char *expected;
};

class SubstituteTable : public ::testing::TestWithParam<SubstituteCase> {};

// The text is searched again after a replacement, including the characters before it. With "ab"
// replaced by "b", xaaab becomes xaab, then xab, then xb; a single pass from left to right would
// stop at xaab.
TEST_P(SubstituteTable, ReplacesEveryOccurrence)
{
    const SubstituteCase &c = GetParam();
    EXPECT_EQ(Substitute(c.text, c.search, c.replacement), QByteArray(c.expected));
}

// In formed_twice the first match is at position 4: "LOD LOD 00 0" becomes "LOD 00 0", which now
// starts with "LOD 0" and becomes "00 0".
INSTANTIATE_TEST_SUITE_P(
    Cases, SubstituteTable,
    ::testing::Values(SubstituteCase{"header", "[LOD 0]", "LOD 0", "LOD 1", "[LOD 1]"},
                      SubstituteCase{"twice", "LOD 0 of LOD 0", "LOD 0", "LOD 1", "LOD 1 of LOD 1"},
                      SubstituteCase{"adjacent", "LOD 0LOD 0", "LOD 0", "LOD 1", "LOD 1LOD 1"},
                      SubstituteCase{"no_occurrence", "Surface 0=1 2 3", "LOD 0", "LOD 1", "Surface 0=1 2 3"},
                      SubstituteCase{"case_sensitive", "lod 0 and Lod 0", "LOD 0", "LOD 1", "lod 0 and Lod 0"},
                      // The first replacement forms a second occurrence, which is replaced too.
                      SubstituteCase{"formed_by_replacement", "abb", "ab", "a", "a"},
                      // Occurrences formed with the characters before the replacement count as well.
                      SubstituteCase{"formed_with_text_before", "xaaab", "ab", "b", "xb"},
                      SubstituteCase{"formed_twice", "LOD LOD 00 0", "LOD 0", "0", "00 0"},
                      SubstituteCase{"empty_text", "", "LOD 0", "LOD 1", ""},
                      SubstituteCase{"longer_replacement", "a-b-c", "-", "<=>", "a<=>b<=>c"},
                      SubstituteCase{"empty_replacement", "xLOD 0y", "LOD 0", "", "xy"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(Substitute, LongLineHasNoPositionLimit)
{
    // An occurrence past position 32,767 is replaced like any other.
    const QByteArray prefix(40000, 'x');
    // Text of the same length follows the match, so the part copied after it is long as well:
    // 80,005 bytes in all.
    EXPECT_EQ(Substitute(prefix + "LOD 0" + prefix, "LOD 0", "LOD 1"), prefix + "LOD 1" + prefix);
}

TEST(Substitute, LeavesItsArgumentsAlone)
{
    // QByteArray copies share their data until one is written to; a change made inside Substitute
    // must not show through in the caller's text.
    const QByteArray text("[LOD 0]");
    const QByteArray result = Substitute(text, "LOD 0", "LOD 1");
    EXPECT_EQ(text, QByteArray("[LOD 0]"));
    EXPECT_EQ(result, QByteArray("[LOD 1]"));
}

} // namespace
