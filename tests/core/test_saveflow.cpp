// The Save As flow: input checks, the three kinds of output file byte for byte, and saves that
// can be repeated without stacking lines or losing the existing file.

#include "format/ProfileLookup.h"
#include "object/SaveFlow.h"
#include "format/SourceFiles.h"
#include "TestSupport.h"
#include "format/LineRewrites.h"
#include "format/SourceValues.h"

#include <QFile>

using mwtest::Lines;
using slt::InputField;
using slt::SaveValues;

namespace {

// --- Input checks ---------------------------------------------------------------------------------

struct InputCase {
    const char *name;
    const char *textureMap;
    int addColorKey;
    const char *colorKey[3];
    const char *message; // nullptr: passes
    InputField focus;
};

class CheckSaveInputsTable : public ::testing::TestWithParam<InputCase> {};

TEST_P(CheckSaveInputsTable, MessageAndFocus)
{
    const InputCase &c = GetParam();
    SaveValues v;
    v.textureMap = c.textureMap;
    v.addColorKey = c.addColorKey;
    for (int i = 0; i < 3; ++i)
        v.colorKey[i] = c.colorKey[i];
    const auto problem = slt::CheckSaveInputs(v);
    if (!c.message) {
        EXPECT_FALSE(problem.has_value()) << problem->message;
        return;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_STREQ(problem->message, c.message);
    EXPECT_EQ(problem->focus, c.focus);
}

using slt::msg::CompleteColorKey;
using slt::msg::EnterTextureMap;

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSaveInputsTable,
    ::testing::Values(InputCase{"all_set", "wall.tga", 1, {"1", "2", "3"}, nullptr, InputField::TextureMap},
                      InputCase{"single_blank_texture_map", " ", 0, {"", "", ""}, nullptr, InputField::TextureMap},
                      InputCase{"no_texture_map", "", 0, {"1", "2", "3"}, EnterTextureMap, InputField::TextureMap},
                      // The texture map comes first even when the colour key is incomplete too.
                      InputCase{"both_wrong", "", 1, {"", "", ""}, EnterTextureMap, InputField::TextureMap},
                      InputCase{"colour_key_off_fields_ignored", "wall.tga", 0, {"", "", ""}, nullptr,
                                InputField::TextureMap},
                      InputCase{"green_and_blue_empty", "wall.tga", 1, {"1", "", ""}, CompleteColorKey,
                                InputField::ColorKey1},
                      InputCase{"red_and_blue_empty", "wall.tga", 1, {"", "2", ""}, CompleteColorKey,
                                InputField::ColorKey0},
                      InputCase{"blue_empty", "wall.tga", 1, {"1", "2", ""}, CompleteColorKey, InputField::ColorKey2},
                      InputCase{"greyed_counts", "wall.tga", 2, {"", "2", "3"}, CompleteColorKey,
                                InputField::ColorKey0}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Whole flow -----------------------------------------------------------------------------------

// The documents as the window holds them after opening its sources.
struct Documents {
    slt::LineDocument lod0;
    slt::LineDocument lod1;
    mw::RecordingSink sink;

    void openLOD0(const QString &path)
    {
        mw::FlushINICache(path);
        ASSERT_TRUE(slt::ValidateFileLOD0(path, sink));
        slt::ReadFileLOD0(lod0, path, sink);
        lod1.clear();
    }
    void addLOD1(const QString &path)
    {
        mw::FlushINICache(path);
        ASSERT_TRUE(slt::ValidateFileLOD1(path, sink));
        slt::ReadFileLOD1(lod1, path, sink);
    }
    bool save(const SaveValues &v, const QString &path) { return slt::SaveAs(lod0, lod1, v, path, sink); }
};

SaveValues values(int addLOD1, int addColorKey, const char *r, const char *g, const char *b, const char *a0 = "",
                  const char *a1 = "")
{
    SaveValues v;
    v.textureMap = "wall.tga";
    v.addColorKey = addColorKey;
    v.colorKey[0] = r;
    v.colorKey[1] = g;
    v.colorKey[2] = b;
    v.addLOD1 = addLOD1;
    v.autoLOD0 = a0;
    v.autoLOD1 = a1;
    return v;
}

QByteArray expected(const char *name) { return mwtest::readBytes(mwtest::dataPath(name)); }

TEST(SaveAs, SingleLODFile)
{
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    // The window's values read from the source.
    EXPECT_EQ(slt::ReadTextureMap(mwtest::dataPath("lod0.slt")), QByteArray("stone.tga"));
    EXPECT_EQ(slt::ReadNumberOfLOD(mwtest::dataPath("lod0.slt"), s.sink), 1);
    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(values(0, 0, "0", "0", "0"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_single.slt"));
    EXPECT_TRUE(s.sink.entries.empty()) << s.sink.texts().join(QLatin1Char('|')).toStdString();
}

TEST(SaveAs, CombinedFile)
{
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(values(1, 1, "255", "0", "128", "0.300", "0.050"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_combined.slt"));
    EXPECT_TRUE(s.sink.entries.empty()) << s.sink.texts().join(QLatin1Char('|')).toStdString();

    // The result opens again as a two-LOD source with those values.
    mw::RecordingSink again;
    EXPECT_TRUE(slt::ValidateFileLOD0(out, again));
    EXPECT_EQ(slt::ReadNumberOfLOD(out, again), 2);
    EXPECT_EQ(slt::ReadAutoLODValue(out, 0, again), QByteArray("0.300"));
    EXPECT_EQ(slt::ReadAutoLODValue(out, 1, again), QByteArray("0.050"));
    EXPECT_TRUE(again.entries.empty());
}

TEST(SaveAs, ResavedTwoLODFile)
{
    const QString source = mwtest::dataPath("lod0_two.slt");
    Documents s;
    s.openLOD0(source);
    mw::RecordingSink reading;
    EXPECT_EQ(slt::ReadNumberOfLOD(source, reading), 2);
    EXPECT_EQ(slt::ReadAutoLODValue(source, 0, reading), QByteArray("0.250"));
    EXPECT_EQ(slt::ReadAutoLODValue(source, 1, reading), QByteArray(slt::DefaultAutoLOD1));
    EXPECT_EQ(reading.texts(), QStringList{QString::fromLatin1(slt::msg::AutoLOD1NotFound)});

    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(values(2, 1, "10", "20", "30", "0.400", "0.100"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_resaved.slt"));
    EXPECT_TRUE(s.sink.entries.empty()) << s.sink.texts().join(QLatin1Char('|')).toStdString();
}

TEST(SaveAs, RepeatedSavesWriteWhatAFirstSaveWould)
{
    mwtest::TempFolder dir;
    const QString first = dir.path(QStringLiteral("first.slt"));
    const QString second = dir.path(QStringLiteral("second.slt"));
    const QString fresh = dir.path(QStringLiteral("fresh.slt"));
    const SaveValues v1 = values(1, 1, "255", "0", "128", "0.300", "0.050");
    const SaveValues v2 = values(1, 1, "1", "2", "3", "0.750", "0.125");

    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    ASSERT_TRUE(s.save(v1, first));
    ASSERT_TRUE(s.save(v1, second));
    EXPECT_EQ(mwtest::readBytes(second), expected("expected_combined.slt"));

    // New values replace the old ones; nothing is declared twice.
    ASSERT_TRUE(s.save(v2, second));
    Documents f;
    f.openLOD0(mwtest::dataPath("lod0.slt"));
    f.addLOD1(mwtest::dataPath("lod1.slt"));
    ASSERT_TRUE(f.save(v2, fresh));
    const QByteArray bytes = mwtest::readBytes(second);
    EXPECT_EQ(bytes, mwtest::readBytes(fresh));
    EXPECT_EQ(bytes.count("UseAutoLOD=T"), 1);
    EXPECT_EQ(bytes.count("AutoLOD#0="), 1);
    EXPECT_EQ(bytes.count("[LOD 1]"), 1);
    EXPECT_TRUE(bytes.contains("AutoLOD#0=0.750\r\nAutoLOD#1=0.125\r\n"));
}

TEST(SaveAs, SingleAfterCombinedDeclaresOneLevel)
{
    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    ASSERT_TRUE(s.save(values(1, 1, "255", "0", "128", "0.300", "0.050"), out));
    // "Add LOD 1?" unticked again: the LOD 1 source is dropped.
    s.lod1.clear();
    ASSERT_TRUE(s.save(values(0, 0, "0", "0", "0"), out));
    const QByteArray bytes = mwtest::readBytes(out);
    EXPECT_EQ(bytes, expected("expected_single.slt"));
    mw::RecordingSink again;
    EXPECT_EQ(slt::ReadNumberOfLOD(out, again), 1);

    // And back to combined with a LOD 1 source added again.
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    ASSERT_TRUE(s.save(values(1, 1, "255", "0", "128", "0.300", "0.050"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_combined.slt"));
}

TEST(SaveAs, RepeatedTwoLODSaveTakesTheNewValues)
{
    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0_two.slt"));
    ASSERT_TRUE(s.save(values(2, 0, "", "", "", "0.900", "0.800"), out));
    ASSERT_TRUE(s.save(values(2, 1, "10", "20", "30", "0.400", "0.100"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_resaved.slt"));
}

TEST(SaveAs, LinesStayRewrittenAfterASave)
{
    mwtest::TempFolder dir;
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    const Lines loaded0 = s.lod0.loaded().toList();
    ASSERT_TRUE(s.save(values(1, 1, "255", "0", "128", "0.300", "0.050"), dir.path(QStringLiteral("out.slt"))));
    EXPECT_EQ(s.lod0.lines().lineAt(1), QByteArray("TextureMap=wall.tga"));
    EXPECT_EQ(s.lod1.lines().lineAt(0), QByteArray("[LOD 1]"));
    EXPECT_EQ(s.lod0.loaded().toList(), loaded0);
    EXPECT_EQ(s.lod1.loaded().lineAt(0), QByteArray("[LOD 0]"));
}

TEST(SaveAs, OverTheSourceItself)
{
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("lod0.slt"), mwtest::readBytes(mwtest::dataPath("lod0.slt")));
    Documents s;
    s.openLOD0(path);
    ASSERT_TRUE(s.save(values(0, 0, "0", "0", "0"), path));
    EXPECT_EQ(mwtest::readBytes(path), expected("expected_single.slt"));
}

TEST(SaveAs, FailedSaveKeepsTheFileAndTheNextSaveWorks)
{
    mwtest::TempFolder dir;
    const QByteArray keep = "keep me\r\n";
    const QString existing = dir.write(QStringLiteral("existing.slt"), keep);
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    const SaveValues v = values(1, 1, "255", "0", "128", "0.300", "0.050");

    EXPECT_FALSE(s.save(v, dir.path(QStringLiteral("missing/out.slt"))));
    ASSERT_EQ(s.sink.entries.size(), 1u);
    EXPECT_TRUE(s.sink.entries[0].text.startsWith(QStringLiteral("Unexpected error in SaveFileCombined: ")))
        << s.sink.entries[0].text.toStdString();
    EXPECT_EQ(mwtest::readBytes(existing), keep);

    s.sink.entries.clear();
    EXPECT_FALSE(s.save(values(0, 0, "", "", ""), existing + QStringLiteral("/out.slt")));
    ASSERT_EQ(s.sink.entries.size(), 1u);
    EXPECT_TRUE(s.sink.entries[0].text.startsWith(QStringLiteral("Unexpected error in SaveFileLOD0: ")))
        << s.sink.entries[0].text.toStdString();
    EXPECT_EQ(mwtest::readBytes(existing), keep);

    s.sink.entries.clear();
    EXPECT_TRUE(s.save(v, existing));
    EXPECT_EQ(mwtest::readBytes(existing), expected("expected_combined.slt"));
    EXPECT_TRUE(s.sink.entries.empty());
}

TEST(SaveAs, EmptyColorKeyLineIsRewrittenWhereItStands)
{
    // "ColorKey=" with no value reads as no colour key, yet it is the line a save rewrites.
    mwtest::TempFolder dir;
    const QByteArray head = "[Material - 0]\r\nTextureMap=stone.tga\r\nShininess=0.5\r\n";
    const QByteArray tail = "\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";
    const QString source = dir.write(QStringLiteral("src.slt"), head + "ColorKey=" + tail);
    Documents s;
    s.openLOD0(source);
    EXPECT_FALSE(slt::ReadColorKeyINI(source).present);
    const QString out = dir.path(QStringLiteral("out.slt"));

    const QByteArray savedHead = "[Material - 0]\r\nTextureMap=wall.tga\r\nShininess=0.5\r\n";
    ASSERT_TRUE(s.save(values(0, 1, "1", "2", "3"), out));
    EXPECT_EQ(mwtest::readBytes(out), savedHead + "ColorKey=1,2,3" + tail);
    ASSERT_TRUE(s.save(values(0, 0, "1", "2", "3"), out));
    EXPECT_EQ(mwtest::readBytes(out), savedHead + "[LOD Information]\r\nNumberOfLOD=1\r\n");
    EXPECT_TRUE(s.sink.entries.empty()) << s.sink.texts().join(QLatin1Char('|')).toStdString();
}

TEST(SaveAs, MissingTextureMapLineIsReportedAndTheFileStillWritten)
{
    mwtest::TempFolder dir;
    const QString source = dir.write(QStringLiteral("src.slt"),
                                     "[Material - 0]\r\nTextureMap =stone.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n");
    Documents s;
    s.openLOD0(source);
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(values(0, 1, "1", "2", "3"), out));
    EXPECT_EQ(s.sink.texts(), QStringList{QString::fromLatin1(slt::msg::TextureMapKeywordNotFound)});
    // No line to put the colour key after: the file is written as it was read.
    EXPECT_EQ(mwtest::readBytes(out), mwtest::readBytes(source));
}

} // namespace
