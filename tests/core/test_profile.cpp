// GetINIString and FlushINICache over files of every shape, read as sources are.

#include "format/ProfileLookup.h"
#include "format/SourceFiles.h"
#include "TestSupport.h"

#include <QDir>

#include <random>


namespace {

// The value as the program takes it from a file: the source read once, then looked up.
QByteArray GetINIString(QByteArrayView section, QByteArrayView key, const QString &path, mw::Report *report = nullptr)
{
    // No SourceFile is kept between calls: two lookups of one path go through load() twice, which
    // the tests that rewrite or remove a file between lookups rely on. Without a report argument,
    // value() is handed a null pointer.
    return slt::SourceFile::load(path).value(section, key, report);
}

// One row of the table: content is written to a file, key is looked up in section, and the answer
// must equal expected byte for byte. An empty expected covers both a key that is not found and a
// key whose value is empty, since null and empty QByteArrays compare equal.
struct LookupCase {
    // Feeds the generated test name, and GoogleTest demands that those be unique within the suite.
    const char *name;
    // A plain literal converts only up to its first NUL, so content with NUL bytes has to come
    // through raw().
    QByteArray content;
    const char *section;
    const char *key;
    QByteArray expected;
};

class LookupTable : public ::testing::TestWithParam<LookupCase> {};

// The report must stay empty for every row, so a missing section, a missing key and a value cut to
// 254 bytes all count as ordinary results, not as errors to tell the user about.
TEST_P(LookupTable, FindsTheValue)
{
    const LookupCase &c = GetParam();
    mwtest::TempFolder dir;
    // Each row gets its own temporary folder, so the fixed file name cannot clash with another
    // row's file.
    const QString path = dir.write(QStringLiteral("a.slt"), c.content);
    mw::Report report;
    EXPECT_EQ(GetINIString(c.section, c.key, path, &report), c.expected);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

// The rows pass this one spelling while their content varies the case and the blanks around it;
// that is how they show that section names match regardless of either.
const char kMat[] = "Material - 0";
const char kInfo[] = "LOD Information";

// A literal with its NUL bytes.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    // N counts the NUL that ends the literal, and N - 1 drops just that one. For raw("\0\0ab") N
    // is 5 and the result has 4 bytes, where the constructor without a size would stop at once and
    // give none.
    return QByteArray(s, qsizetype(N - 1));
}

// Together the rows fix an order of steps: the line splits at its first equals sign, blanks are
// trimmed, one matching pair of quotes comes off, and only then is the value compared with
// NotFound. So " a " in quotes keeps its blanks, while a quoted NotFound still turns empty. In new
// rows, a \x escape takes in every hex digit after it: m\xe9tal works because t is not one, but
// before a letter such as a or e the literal must be split.
INSTANTIATE_TEST_SUITE_P(
    Rules, LookupTable,
    ::testing::Values(
        LookupCase{"plain", "[Material - 0]\r\nTextureMap=wall.tga\r\n", kMat, "TextureMap", "wall.tga"},
        LookupCase{"lf_only", "[Material - 0]\nTextureMap=wall.tga\n", kMat, "TextureMap", "wall.tga"},
        LookupCase{"no_final_line_end", "[Material - 0]\nTextureMap=wall.tga", kMat, "TextureMap", "wall.tga"},
        LookupCase{"section_other_case_and_blanks",
                   "[MATERIAL - 0]\r\n   TextureMap  =  wall.tga   \r\n", kMat, "TextureMap", "wall.tga"},
        LookupCase{"key_other_case", "[Material - 0]\r\ntexturemap=wall.tga\r\n", kMat, "TextureMap", "wall.tga"},
        LookupCase{"tabs_trimmed", "\t[Material - 0]\t\r\n\tTextureMap\t=\twall.tga\t\r\n", kMat, "TextureMap",
                   "wall.tga"},
        LookupCase{"inner_blanks_and_equals_kept", "[Material - 0]\nTextureMap=a = b  c\n", kMat, "TextureMap",
                   "a = b  c"},
        LookupCase{"double_quotes_stripped", "[Material - 0]\nColorKey=\"255,128,0\"\n", kMat, "ColorKey",
                   "255,128,0"},
        LookupCase{"single_quotes_stripped", "[Material - 0]\nColorKey='255,128,0'\n", kMat, "ColorKey",
                   "255,128,0"},
        LookupCase{"open_quote_kept", "[Material - 0]\nColorKey=\"255,128,0\n", kMat, "ColorKey", "\"255,128,0"},
        LookupCase{"mismatched_quotes_kept", "[Material - 0]\nColorKey=\"255,128,0'\n", kMat, "ColorKey",
                   "\"255,128,0'"},
        // Two quotes alone are an empty value; one quote alone is no pair and stays.
        LookupCase{"two_double_quotes_are_empty", "[Material - 0]\nTextureMap=\"\"\nColorKey=1\n", kMat,
                   "TextureMap", ""},
        LookupCase{"two_single_quotes_are_empty", "[Material - 0]\nTextureMap=''\n", kMat, "TextureMap", ""},
        LookupCase{"quotes_around_blanks_keep_them", "[Material - 0]\nTextureMap=\" a \"\n", kMat, "TextureMap",
                   " a "},
        LookupCase{"one_quote_kept", "[Material - 0]\nTextureMap=\"\n", kMat, "TextureMap", "\""},
        LookupCase{"quoted_NotFound_is_empty", "[Material - 0]\nTextureMap=\"NotFound\"\n", kMat, "TextureMap",
                   ""},
        // A section named [] is a section like any other: it has the empty name and ends the one before.
        LookupCase{"empty_section_name_found", "[Material - 0]\nX=1\n[]\nTextureMap=wall.tga\n", "", "TextureMap",
                   "wall.tga"},
        LookupCase{"empty_section_ends_the_one_before", "[Material - 0]\nX=1\n[]\nTextureMap=wall.tga\n", kMat,
                   "TextureMap", ""},
        LookupCase{"empty_section_before_the_wanted_one", "[]\nTextureMap=other.tga\n[Material - 0]\nTextureMap=wall.tga\n",
                   kMat, "TextureMap", "wall.tga"},
        LookupCase{"value_NotFound_is_empty", "[Material - 0]\nTextureMap=NotFound\n", kMat, "TextureMap", ""},
        LookupCase{"value_notfound_other_case_kept", "[Material - 0]\nTextureMap=notfound\n", kMat, "TextureMap",
                   "notfound"},
        LookupCase{"empty_value", "[Material - 0]\nTextureMap=\nColorKey=1,2,3\n", kMat, "TextureMap", ""},
        LookupCase{"remark_is_part_of_value", "[Material - 0]\nTextureMap=wall.tga ; the old one\n", kMat,
                   "TextureMap", "wall.tga ; the old one"},
        LookupCase{"semicolon_line_is_a_key_line", "[Material - 0]\n;TextureMap=wall.tga\n", kMat, "TextureMap",
                   ""},
        LookupCase{"first_key_wins", "[Material - 0]\nTextureMap=first.tga\nTextureMap=second.tga\n", kMat,
                   "TextureMap", "first.tga"},
        LookupCase{"above_first_section_never_found", "TextureMap=wall.tga\n[Material - 0]\nColorKey=1\n", kMat,
                   "TextureMap", ""},
        LookupCase{"only_first_matching_section",
                   "[Material - 0]\nColorKey=1,2,3\n[Material - 0]\nTextureMap=wall.tga\n", kMat, "TextureMap",
                   ""},
        LookupCase{"key_of_other_section_not_found",
                   "[Material - 1]\nTextureMap=other.tga\n[Material - 0]\nColorKey=1\n", kMat, "TextureMap", ""},
        LookupCase{"later_section_after_match", "[Other]\nTextureMap=x\n[Material - 0]\nTextureMap=wall.tga\n",
                   kMat, "TextureMap", "wall.tga"},
        LookupCase{"cr_before_lf_not_in_value", "[LOD Information]\r\nNumberOfLOD=2\r\n", kInfo, "NumberOfLOD",
                   "2"},
        LookupCase{"blank_lines_ignored", "\r\n   \r\n[LOD Information]\r\n\t\r\n\r\nNumberOfLOD=1\r\n", kInfo,
                   "NumberOfLOD", "1"},
        LookupCase{"hash_in_key", "[LOD Information]\nAutoLOD#0=0.25\nAutoLOD#1=0\n", kInfo, "AutoLOD#1", "0"},
        LookupCase{"lod_section", "[LOD 0]\nNumberOfSurfaces=12\n", "LOD 0", "NumberOfSurfaces", "12"},
        LookupCase{"lod_section_lower_case_header", "[lod 0]\nNumberOfSurfaces=12\n", "LOD 0", "NumberOfSurfaces",
                   "12"},
        LookupCase{"empty_file", "", kMat, "TextureMap", ""},
        LookupCase{"nul_bytes_around",
                   raw("\0\0junk\0\n[Material - 0]\nX=\0\x01\xff\nTextureMap=wall.tga\n\0\0"), kMat,
                   "TextureMap", "wall.tga"},
        LookupCase{"value_300_cut_to_254",
                   "[Material - 0]\nTextureMap=" + QByteArray(300, 'v') + "\n", kMat, "TextureMap",
                   QByteArray(254, 'v')},
        LookupCase{"value_254_whole", "[Material - 0]\nTextureMap=" + QByteArray(254, 'w') + "\n", kMat,
                   "TextureMap", QByteArray(254, 'w')},
        LookupCase{"value_255_cut", "[Material - 0]\nTextureMap=" + QByteArray(255, 'w') + "\n", kMat,
                   "TextureMap", QByteArray(254, 'w')},
        LookupCase{"high_bytes_kept", "[Material - 0]\nTextureMap=m\xe9tal.tga\n", kMat, "TextureMap",
                   "m\xe9tal.tga"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Three ways for the read to fail, all sharing one report that is checked at the end: each must
// look just like a key that is not there.
TEST(GetINIString, MissingOrUnreadableFileGivesEmptyWithoutMessage)
{
    mwtest::TempFolder dir;
    QDir().mkpath(dir.path(QStringLiteral("folder.slt")));
    mw::Report report;
    EXPECT_EQ(GetINIString(kMat, "TextureMap", dir.path(QStringLiteral("missing.slt")), &report), QByteArray());
    // A folder cannot be read as a file, even by root.
    EXPECT_EQ(GetINIString(kMat, "TextureMap", dir.path(QStringLiteral("folder.slt")), &report), QByteArray());
    // The file does hold the wanted key, so an empty answer can only come from the failed read.
    const QString locked = dir.write(QStringLiteral("locked.slt"), "[Material - 0]\nTextureMap=wall.tga\n");
    // Declared in the if statement, the guard lives until the end of both branches, so the lookup
    // runs while it is still held.
    if (const mwtest::Unreadable unreadable(locked); unreadable.ok()) {
        EXPECT_EQ(GetINIString(kMat, "TextureMap", locked, &report), QByteArray());
    } else {
        mwtest::skipCase("an unreadable file", "root reads any file");
    }
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

TEST(GetINIString, BinaryGarbageDoesNotHideTheValues)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so every run and
    // platform gets the same garbage.
    std::mt19937 random(20240611);
    QByteArray garbage;
    // With 200000 bytes, each byte value turns up about 780 times, so NULs, line ends, brackets
    // and equals signs are all in there.
    for (int i = 0; i < 200000; ++i)
        garbage += char(random() & 0xff);
    mwtest::TempFolder dir;
    // The line feed before the header closes whatever line the garbage left open; without it the
    // header would not start a line. The one after wall.tga keeps the second run of garbage out of
    // the value.
    const QString path = dir.write(QStringLiteral("garbage.slt"),
                                   garbage + "\n[Material - 0]\nTextureMap=wall.tga\n" + garbage);
    EXPECT_EQ(GetINIString(kMat, "TextureMap", path), QByteArray("wall.tga"));
    // Only garbage: nothing found, nothing fails.
    const QString onlyGarbage = dir.write(QStringLiteral("only.slt"), garbage);
    EXPECT_EQ(GetINIString(kMat, "TextureMap", onlyGarbage), QByteArray());
}

TEST(GetINIString, HugeFile)
{
    // About 6 MB with many sections; the wanted ones come last.
    QByteArray content;
    // 7 MiB is more than the roughly 6.7 million bytes appended below, so the buffer is not
    // reallocated on the way.
    content.reserve(7 << 20);
    for (int s = 0; s < 60000; ++s) {
        content += "[Section " + QByteArray::number(s) + "]\r\n";
        // The section's number is in the value, so an answer taken from the wrong section shows up
        // as a different file name.
        content += "TextureMap=filler" + QByteArray::number(s) + ".tga\r\n";
        content += "Data=" + QByteArray(60, 'x') + "\r\n";
    }
    content += "[Material - 0]\r\nTextureMap=wall.tga\r\n[LOD Information]\r\nNumberOfLOD=2\r\n";
    // Guards the fixture: if the filler shrinks to 5 MiB or less, the test stops here instead of
    // passing on a small file.
    ASSERT_GT(content.size(), 5 << 20);
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("huge.slt"), content);
    // All 60000 sections before it have a TextureMap too, so a lookup that ignored the section
    // would answer filler0.tga.
    EXPECT_EQ(GetINIString(kMat, "TextureMap", path), QByteArray("wall.tga"));
    EXPECT_EQ(GetINIString(kInfo, "NumberOfLOD", path), QByteArray("2"));
    EXPECT_EQ(GetINIString("Section 59999", "TextureMap", path), QByteArray("filler59999.tga"));
    EXPECT_EQ(GetINIString("Section 7", "Data", path), QByteArray(60, 'x'));
}

TEST(GetINIString, SeesTheFilesCurrentContentAfterFlush)
{
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("a.slt"), "[Material - 0]\nTextureMap=aaaa.tga\n");
    // This lookup has to come before the rewrite: it gives any cache the chance to hold the old
    // content, without which the checks below would prove nothing.
    EXPECT_EQ(GetINIString(kMat, "TextureMap", path), QByteArray("aaaa.tga"));
    // Same size, most likely the same modification time: a cache keyed on either would go stale.
    mwtest::writeBytes(path, "[Material - 0]\nTextureMap=bbbb.tga\n");
    // The order is change, flush, look up. Nothing here promises fresh content to a lookup made
    // before the flush.
    mw::FlushINICache(path);
    EXPECT_EQ(GetINIString(kMat, "TextureMap", path), QByteArray("bbbb.tga"));
    QFile::remove(path);
    // Removal needs the flush as well; after it the path behaves like one that never existed and
    // gives an empty value.
    mw::FlushINICache(path);
    EXPECT_EQ(GetINIString(kMat, "TextureMap", path), QByteArray());
}

} // namespace
