// The value lookup and the line reader end lines at the same places, so the line a save
// rewrites is the line a value was read from: a lone CR or LF next to a key line neither
// duplicates a line nor adds one on every save, and nothing but CR LF pairs is written.

#include "object/ObjectModel.h"
#include "TestSupport.h"

namespace {

// Every CR and LF of the text stands in a CR LF pair.
::testing::AssertionResult onlyCrLfPairs(const QByteArray &bytes)
{
    const qsizetype pairs = bytes.count("\r\n");
    if (bytes.count('\r') == pairs && bytes.count('\n') == pairs)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    std::ostringstream text;
    PrintTo(bytes, &text);
    return failure << "a lone CR or LF in " << text.str();
}

struct LineEndCase {
    const char *name;
    QByteArray source;
    const char *textureMap; // as the model reads it
    const char *colorKey;   // the fields joined, nullptr: no colour key
    QByteArray expected;    // the file a save writes with the values as read
};

void PrintTo(const LineEndCase &c, std::ostream *os) { *os << c.name; }

class LineEndTable : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTable, SavedAgainAndAgainAsTheSameLines)
{
    const LineEndCase &c = GetParam();
    mwtest::TempFolder dir;
    const QString source = dir.write(QStringLiteral("source.slt"), c.source);
    const QString first = dir.path(QStringLiteral("first.slt"));
    const QString second = dir.path(QStringLiteral("second.slt"));
    mw::Report report;

    slt::ObjectModel model;
    ASSERT_TRUE(mwtest::passed(report, model.openLOD0(source)));
    EXPECT_EQ(model.textureMap(), QByteArray(c.textureMap));
    EXPECT_EQ(model.numberOfLOD(), 1);
    if (c.colorKey) {
        EXPECT_EQ(model.colorKeyState(), 1);
        EXPECT_EQ(model.colorKeyText(), QByteArray(c.colorKey));
    } else {
        EXPECT_EQ(model.colorKeyState(), 0);
    }

    ASSERT_TRUE(mwtest::passed(report, model.saveAs(first)));
    const QByteArray written = mwtest::readBytes(first);
    EXPECT_EQ(written, c.expected);
    EXPECT_TRUE(onlyCrLfPairs(written));
    // Saved again by the same model, then opened and saved once more: the same file each time.
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(first)));
    EXPECT_EQ(mwtest::readBytes(first), c.expected);
    slt::ObjectModel reopened;
    ASSERT_TRUE(mwtest::passed(report, reopened.openLOD0(first)));
    EXPECT_EQ(reopened.textureMap(), QByteArray(c.textureMap));
    ASSERT_TRUE(mwtest::passed(report, reopened.saveAs(second)));
    EXPECT_EQ(mwtest::readBytes(second), c.expected);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

const QByteArray kInfo = "[LOD Information]\r\nNumberOfLOD=1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LineEndTable,
    ::testing::Values(
        LineEndCase{"texture_cr_then_text", "[Material - 0]\r\nTextureMap=a.tga\rb\r\n" + kInfo, "a.tga", nullptr,
                    "[Material - 0]\r\nTextureMap=a.tga\r\nb\r\n" + kInfo},
        LineEndCase{"texture_lf_then_text", "[Material - 0]\r\nTextureMap=a.tga\nb\r\n" + kInfo, "a.tga", nullptr,
                    "[Material - 0]\r\nTextureMap=a.tga\r\nb\r\n" + kInfo},
        LineEndCase{"texture_cr_before_crlf", "[Material - 0]\r\nTextureMap=a.tga\r\r\n" + kInfo, "a.tga", nullptr,
                    "[Material - 0]\r\nTextureMap=a.tga\r\n\r\n" + kInfo},
        LineEndCase{"texture_lf_before_cr", "[Material - 0]\r\nTextureMap=a.tga\n\r" + kInfo, "a.tga", nullptr,
                    "[Material - 0]\r\nTextureMap=a.tga\r\n\r\n" + kInfo},
        LineEndCase{"texture_blank_then_cr", "[Material - 0]\r\nTextureMap=a.tga \rb\r\n" + kInfo, "a.tga", nullptr,
                    "[Material - 0]\r\nTextureMap=a.tga\r\nb\r\n" + kInfo},
        LineEndCase{"number_of_lod_then_cr",
                    "[Material - 0]\r\nTextureMap=a.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r[LOD 0]\r\nX=1\r\n", "a.tga",
                    nullptr, "[Material - 0]\r\nTextureMap=a.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nX=1\r\n"},
        LineEndCase{"color_key_cr_then_text_at_the_end",
                    kInfo + "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=1,2,3\rx", "a.tga", "1,2,3",
                    kInfo + "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=1,2,3\r\nx\r\n"},
        LineEndCase{"lone_cr_everywhere",
                    "[Material - 0]\rTextureMap=a.tga\rColorKey=4,5,6\r[LOD Information]\rNumberOfLOD=1\r", "a.tga",
                    "4,5,6", "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=4,5,6\r\n" + kInfo},
        LineEndCase{"lone_lf_everywhere",
                    "[Material - 0]\nTextureMap=a.tga\nColorKey=4,5,6\n[LOD Information]\nNumberOfLOD=1", "a.tga",
                    "4,5,6", "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=4,5,6\r\n" + kInfo}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// The combined file: the NumberOfLOD line becomes the four LOD lines in place, whatever ends it.
TEST(LineEnds, CombinedSaveWithLoneCrInBothSources)
{
    mwtest::TempFolder dir;
    const QString lod0 = dir.write(QStringLiteral("lod0.slt"),
                                   "[Material - 0]\r\nTextureMap=a.tga\rColorKey=1,2,3\r\n[LOD Information]\r\n"
                                   "NumberOfLOD=1\r[LOD 0]\r\nNumberOfSurfaces=1\r\n");
    const QString lod1 = dir.write(QStringLiteral("lod1.slt"),
                                   "[Material - 0]\rTextureMap=low.tga\r[LOD Information]\rNumberOfLOD=1\r"
                                   "[LOD 0]\rNumberOfSurfaces=1\rSurface 0=0 1 2\r");
    const QByteArray expected = "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=1,2,3\r\n[LOD Information]\r\n"
                                "NumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.250\r\nAutoLOD#1=0.000\r\n"
                                "[LOD 0]\r\nNumberOfSurfaces=1\r\n"
                                "[LOD 1]\r\nNumberOfSurfaces=1\r\nSurface 0=0 1 2\r\n";
    const QString out = dir.path(QStringLiteral("out.slt"));
    mw::Report report;
    slt::ObjectModel model;
    ASSERT_NO_FATAL_FAILURE(mwtest::openWithLOD1(model, report, lod0, lod1));
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(out)));
    EXPECT_EQ(mwtest::readBytes(out), expected);
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(out)));
    EXPECT_EQ(mwtest::readBytes(out), expected);

    // Opened as a two-LOD source and saved with its own values: unchanged.
    slt::ObjectModel reopened;
    ASSERT_TRUE(mwtest::passed(report, reopened.openLOD0(out)));
    EXPECT_EQ(reopened.lod1State(), 2);
    const QString again = dir.path(QStringLiteral("again.slt"));
    ASSERT_TRUE(mwtest::passed(report, reopened.saveAs(again)));
    EXPECT_EQ(mwtest::readBytes(again), expected);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

// Values given to the model never carry a line end into the file.
TEST(LineEnds, ValuesWithLineEndsAreWrittenWithout)
{
    mwtest::TempFolder dir;
    const QString lod0 = dir.write(QStringLiteral("lod0.slt"),
                                   "[Material - 0]\r\nTextureMap=a.tga\r\n[LOD Information]\r\nNumberOfLOD=2\r\n"
                                   "UseAutoLOD=T\r\nAutoLOD#0=0.300\r\nAutoLOD#1=0.050\r\n");
    slt::ObjectModel model;
    const mw::Report opened = model.openLOD0(lod0);
    ASSERT_TRUE(opened.ok()) << mwtest::joined(opened);
    model.setPlainValue(*slt::plainKeyword(slt::TextureMapKeyword),
                        slt::textureNameBytes(QStringLiteral("wa\r\nll\r.t\nga")));
    model.setAutoLODText(0, "0.400\r\n");
    model.setAutoLODText(1, "\n0.100\r");
    const QString out = dir.path(QStringLiteral("out.slt"));
    const mw::Report saved = model.saveAs(out);
    ASSERT_TRUE(saved.ok()) << mwtest::joined(saved);
    EXPECT_EQ(mwtest::readBytes(out), QByteArray("[Material - 0]\r\nTextureMap=wall.tga\r\n[LOD Information]\r\n"
                                                 "NumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.400\r\n"
                                                 "AutoLOD#1=0.100\r\n"));
}

} // namespace
