// Checking and loading source files, and reading their material and LOD values.

#include "object/ColorKeyChannel.h"
#include "base/MwError.h"
#include "object/ObjectModel.h"
#include "format/ProfileLookup.h"
#include "format/SourceFiles.h"
#include "TestSupport.h"
#include "format/SourceValues.h"

#include <QDir>
#include <QFileInfo>

using mwtest::Lines;

namespace {

// Ends inside the material section and with a line end, so a key appended right after it, such as
// ColorKey, still belongs to [Material - 0]. It also satisfies the texture check, which lets a
// case fail on a later one.
const QByteArray kMaterial = "[Material - 0]\r\nTextureMap=wall.tga\r\n";

// Compared with a report's texts(), the one-element list also pins the number of messages: a
// second message fails the test just as a wrong one does.
QStringList one(const char *message) { return {QString::fromLatin1(message)}; }

// --- Checks -----------------------------------------------------------------------------------

struct CheckCase {
    const char *name;
    QByteArray content;
    // A passing case must also leave the report empty, so message is nullptr there and is not
    // read.
    bool passes;
    const char *message; // the one message when it does not pass
};

void expectCheck(mw::Report (*check)(const slt::SourceFile &), const CheckCase &c)
{
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("source.slt"), c.content);
    const mw::Report report = check(slt::SourceFile::load(path));
    EXPECT_EQ(report.ok(), c.passes);
    if (c.passes) {
        EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
    } else {
        EXPECT_EQ(report.texts(), one(c.message));
        ASSERT_EQ(report.outcomes().size(), 1);
        EXPECT_NE(report.outcomes()[0].kind, mw::Outcome::Kind::Notice);
    }
}

// The text goes in exactly as given, so "" yields a key with an empty value and "  1  " keeps its
// blanks for the check to deal with.
QByteArray lod0WithCount(const char *numberOfLOD)
{
    return kMaterial + "[LOD Information]\r\nNumberOfLOD=" + numberOfLOD + "\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n";
}

class ValidateLOD0Table : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ValidateLOD0Table, MessagesInOrder) { expectCheck(slt::ValidateFileLOD0, GetParam()); }

using namespace slt::msg;

// The texture map is checked before the count, so a file lacking both gives the first message
// alone. The count is rounded to a whole number, halves to the even one, and must then be 1 or 2:
// 1.5 and 2.5 both become 2 and pass, 0.6 becomes 1 and passes, 0.5 becomes 0 and 2.6 becomes 3,
// and both are refused. A texture map whose value is literally NotFound counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateLOD0Table,
    ::testing::Values(CheckCase{"empty_file", "", false, TextureMapNotFound},
                      CheckCase{"neither_value_only_first_message", "[Material - 0]\r\n[LOD Information]\r\n", false,
                                TextureMapNotFound},
                      CheckCase{"texture_map_empty", "[Material - 0]\r\nTextureMap=\r\n[LOD Information]\r\nNumberOfLOD=1\r\n",
                                false, TextureMapNotFound},
                      CheckCase{"texture_map_NotFound",
                                "[Material - 0]\r\nTextureMap=NotFound\r\n[LOD Information]\r\nNumberOfLOD=1\r\n", false,
                                TextureMapNotFound},
                      CheckCase{"number_of_lod_missing", kMaterial + "[LOD Information]\r\n", false, NumberOfLODNotFound},
                      CheckCase{"number_of_lod_empty", lod0WithCount(""), false, NumberOfLODNotFound},
                      CheckCase{"one", lod0WithCount("1"), true, nullptr},
                      CheckCase{"two", lod0WithCount("2"), true, nullptr},
                      CheckCase{"two_and_half_is_two", lod0WithCount("2.5"), true, nullptr},
                      CheckCase{"one_and_half_is_two", lod0WithCount("1.5"), true, nullptr},
                      CheckCase{"point_six_is_one", lod0WithCount("0.6"), true, nullptr},
                      CheckCase{"blanks_around", lod0WithCount("  1  "), true, nullptr},
                      CheckCase{"half_is_zero", lod0WithCount("0.5"), false, InvalidNumberOfLOD},
                      CheckCase{"zero", lod0WithCount("0"), false, InvalidNumberOfLOD},
                      CheckCase{"three", lod0WithCount("3"), false, InvalidNumberOfLOD},
                      CheckCase{"two_point_six_is_three", lod0WithCount("2.6"), false, InvalidNumberOfLOD},
                      CheckCase{"negative", lod0WithCount("-1"), false, InvalidNumberOfLOD},
                      CheckCase{"no_leading_number", lod0WithCount("two"), false, InvalidNumberOfLOD},
                      // Too large for 32 bits: refused with the same message, not silently.
                      CheckCase{"beyond_32_bits", lod0WithCount("3000000000"), false, InvalidNumberOfLOD},
                      CheckCase{"beyond_double", lod0WithCount("1E400"), false, InvalidNumberOfLOD}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// With surfaces false the text ends right after the header line, so a case can append its own
// NumberOfSurfaces line and have it land in that block.
QByteArray lod1With(const char *numberOfLOD, bool surfaces, const char *header = "[LOD 0]")
{
    QByteArray out = kMaterial + "[LOD Information]\r\nNumberOfLOD=" + numberOfLOD + "\r\n" + header + "\r\n";
    if (surfaces)
        out += "NumberOfSurfaces=3\r\n";
    return out;
}

class ValidateLOD1Table : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ValidateLOD1Table, MessagesInOrder) { expectCheck(slt::ValidateFileLOD1, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateLOD1Table,
    ::testing::Values(CheckCase{"one_with_surfaces", lod1With("1", true), true, nullptr},
                      CheckCase{"empty_file", "", false, TextureMapNotFound},
                      CheckCase{"texture_map_missing", "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=3\r\n",
                                false, TextureMapNotFound},
                      CheckCase{"number_of_lod_missing", kMaterial + "[LOD 0]\r\nNumberOfSurfaces=3\r\n", false,
                                NumberOfLODNotFound},
                      CheckCase{"two_and_half", lod1With("2.5", true), false, InvalidNumberOfLODForLOD1},
                      CheckCase{"one_and_half", lod1With("1.5", true), false, InvalidNumberOfLODForLOD1},
                      CheckCase{"half", lod1With("0.5", true), false, InvalidNumberOfLODForLOD1},
                      CheckCase{"point_six", lod1With("0.6", true), true, nullptr},
                      CheckCase{"no_leading_number", lod1With("x", true), false, InvalidNumberOfLODForLOD1},
                      CheckCase{"beyond_32_bits", lod1With("-3000000000", true), false, InvalidNumberOfLODForLOD1},
                      // Surfaces are not looked at once the count is wrong.
                      CheckCase{"two_without_surfaces", lod1With("2", false), false, InvalidNumberOfLODForLOD1},
                      CheckCase{"surfaces_missing", lod1With("1", false), false, NumberOfSurfacesNotFound},
                      CheckCase{"surfaces_empty", lod1With("1", false) + "NumberOfSurfaces=\r\n", false,
                                NumberOfSurfacesNotFound},
                      // The lookup is lenient about the header, the loading is not: a block that
                      // would not be loaded is refused with the checks.
                      CheckCase{"lower_case_header", lod1With("1", true, "[lod 0]"), false, LOD0HeaderNotFound},
                      CheckCase{"header_with_trailing_blank", lod1With("1", true, "[LOD 0] "), false,
                                LOD0HeaderNotFound},
                      CheckCase{"indented_header", lod1With("1", true, "\t[LOD 0]"), false, LOD0HeaderNotFound}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A file that cannot be read is refused with the system's reason, not with a missing key.
TEST(Validate, MissingFileFailsTheFirstStep)
{
    mwtest::TempFolder dir;
    const QString missing = dir.path(QStringLiteral("missing.slt"));
    mw::Report report = slt::ValidateFileLOD0(slt::SourceFile::load(missing));
    EXPECT_TRUE(report.failed());
    const mw::Report lod1 = slt::ValidateFileLOD1(slt::SourceFile::load(missing));
    EXPECT_TRUE(lod1.failed());
    report += lod1;
    const QString refusal = QStringLiteral("Error Reading SLT File: %1: %2").arg(missing, mwtest::fileNotFoundReason());
    EXPECT_EQ(report.texts(), QStringList({refusal, refusal}));
}

// --- Sources that are not regular files --------------------------------------------------------

// A FIFO, devices and a folder: refused at once with the path in the message, never read, so a
// FIFO cannot block and a device cannot run on. A FIFO that blocked would hang this test. What
// the platform does not have is left out, and said so.
std::vector<QString> notRegularFiles(const mwtest::TempFolder &dir)
{
    std::vector<QString> out;
    const QString folder = dir.path(QStringLiteral("folder.slt"));
    // A folder can be made on every platform, so the list has at least one entry and the loops
    // over it do not pass without testing anything.
    QDir().mkpath(folder);
    out.push_back(folder);
    if (const char *why = mwtest::missing(mwtest::Facility::Fifos)) {
        mwtest::skipCase("a FIFO", why);
    } else {
        const QString fifo = dir.path(QStringLiteral("fifo.slt"));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(mwtest::makeFifo(fifo));
        out.push_back(fifo);
    }
    if (const char *why = mwtest::missing(mwtest::Facility::DeviceFiles)) {
        mwtest::skipCase("devices", why);
        // Leaves early because the link below needs a device to point to; the folder, and the FIFO
        // if there is one, are still returned.
        return out;
    }
    for (const QString &device : mwtest::deviceFiles())
        out.push_back(device);
    if (const char *why = mwtest::missing(mwtest::Facility::SymbolicLinks)) {
        mwtest::skipCase("a link to a device", why);
        return out;
    }
    // The link has an ordinary file name in the test folder, so it is refused only if the link is
    // followed and its target is what gets judged.
    const QString link = dir.path(QStringLiteral("link.slt"));
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    EXPECT_TRUE(mwtest::makeSymbolicLink(QFile::encodeName(mwtest::deviceFiles().value(0)), link));
    out.push_back(link);
    return out;
}

// One message and no more: a check that went on after the refusal and also missed a key would not
// match.
QStringList notRegularText(const QString &path)
{
    return {QStringLiteral("Error Reading SLT File: ") + path + QStringLiteral(" is not a regular file")};
}

TEST(NotRegularSource, RefusedByTheChecks)
{
    mwtest::TempFolder dir;
    for (const QString &path : notRegularFiles(dir)) {
        SCOPED_TRACE(path.toStdString());
        const mw::Report lod0 = slt::ValidateFileLOD0(slt::SourceFile::load(path));
        EXPECT_TRUE(lod0.failed());
        EXPECT_EQ(lod0.texts(), notRegularText(path));
        ASSERT_EQ(lod0.outcomes().size(), 1);
        EXPECT_EQ(lod0.outcomes()[0].kind, mw::Outcome::Kind::Refusal);
        const mw::Report lod1 = slt::ValidateFileLOD1(slt::SourceFile::load(path));
        EXPECT_TRUE(lod1.failed());
        EXPECT_EQ(lod1.texts(), notRegularText(path));
        // The lookup finds nothing and the reader reports an error; neither waits.
        EXPECT_EQ(slt::SourceFile::load(path).value("Material - 0", "TextureMap"), QByteArray());
        slt::LineDocument doc;
        const mw::Report read = slt::ReadFileLOD0(doc, slt::SourceFile::load(path));
        EXPECT_EQ(doc.count(), 0);
        EXPECT_EQ(read.outcomes().size(), 1);
    }
}

// Two starting states are covered: a model with nothing open, which must stay that way, and one
// with a good source, which must keep it.
TEST(NotRegularSource, RefusedByTheModelWhichStaysAsItWas)
{
    mwtest::TempFolder dir;
    for (const QString &path : notRegularFiles(dir)) {
        SCOPED_TRACE(path.toStdString());
        slt::ObjectModel fresh;
        // Preset to the opposite of what is expected, so the test notices if openLOD0 does not
        // write the flag.
        bool accepted = true;
        const mw::Report refused = fresh.openLOD0(path, &accepted);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(refused.failed());
        EXPECT_EQ(refused.texts(), notRegularText(path));
        EXPECT_FALSE(fresh.hasLOD0());

        slt::ObjectModel model;
        const mw::Report opening = model.openLOD0(mwtest::dataPath("lod0.slt"));
        ASSERT_TRUE(opening.ok()) << mwtest::joined(opening);
        // Remembered before the refused calls, to compare with the count after them.
        const qsizetype lines = model.lod0Lines().count();
        // Both the LOD 1 check and the second opening run against the same loaded model, so the
        // last two comparisons cover what either might have disturbed.
        const mw::Report second = model.checkLOD1(path);
        EXPECT_TRUE(second.failed());
        EXPECT_EQ(second.texts(), notRegularText(path));
        EXPECT_FALSE(model.hasLOD1Source());
        // Set back to true, so that the false below comes from this call and not from the one on
        // the fresh model.
        accepted = true;
        EXPECT_TRUE(model.openLOD0(path, &accepted).failed());
        EXPECT_FALSE(accepted);
        EXPECT_EQ(model.lod0Source().path, mwtest::dataPath("lod0.slt"));
        EXPECT_EQ(model.lod0Lines().count(), lines);
    }
}

// --- Loading ----------------------------------------------------------------------------------

TEST(ReadFileLOD0, LoadsEveryLine)
{
    mwtest::TempFolder dir;
    const QString path =
        dir.write(QStringLiteral("a.slt"), "[Material - 0]\r\nTextureMap=wall.tga\r\n\r\n[LOD 0]\rA=1\nlast");
    slt::LineDocument doc;
    doc.load(mwtest::lineList({"old", "lines"}));
    const mw::Report report = slt::ReadFileLOD0(doc, slt::SourceFile::load(path));
    const Lines expected{"[Material - 0]", "TextureMap=wall.tga", "", "[LOD 0]", "A=1", "last"};
    EXPECT_EQ(doc.lines().toList(), expected);
    EXPECT_EQ(doc.loaded().toList(), expected);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

TEST(ReadFileLOD0, MissingFileIsReportedAndLeavesTheListEmpty)
{
    mwtest::TempFolder dir;
    slt::LineDocument doc;
    doc.load(mwtest::lineList({"old"}));
    const mw::Report report = slt::ReadFileLOD0(doc, slt::SourceFile::load(dir.path(QStringLiteral("missing.slt"))));
    EXPECT_EQ(report.texts(), QStringList({QStringLiteral("Unexpected error in ReadFileLOD0: File not found ( 53)")}));
    EXPECT_EQ(report.outcomes().at(0).kind, mw::Outcome::Kind::Error);
    EXPECT_EQ(doc.count(), 0);

    // A folder cannot be read, even by root.
    QDir().mkpath(dir.path(QStringLiteral("folder.slt")));
    const mw::Report folder = slt::ReadFileLOD0(doc, slt::SourceFile::load(dir.path(QStringLiteral("folder.slt"))));
    ASSERT_EQ(folder.outcomes().size(), 1);
    EXPECT_TRUE(folder.outcomes()[0].text.startsWith(QStringLiteral("Unexpected error in ReadFileLOD0: ")))
        << folder.outcomes()[0].text.toStdString();
}

struct BlockCase {
    const char *name;
    QByteArray content;
    // Empty when the exact header does not occur, in which case the old lines must be gone as
    // well.
    Lines lines;
};

class ReadFileLOD1Table : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ReadFileLOD1Table, TakesTheBlockFromTheExactHeader)
{
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("low.slt"), GetParam().content);
    slt::LineDocument doc;
    doc.load(mwtest::lineList({"old"}));
    const mw::Report report = slt::ReadFileLOD1(doc, slt::SourceFile::load(path));
    EXPECT_EQ(doc.lines().toList(), GetParam().lines);
    EXPECT_EQ(doc.loaded().toList(), GetParam().lines);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

// The block starts at the first line equal to [LOD 0], header included, and runs to the end of the
// file. Later sections do not end it, not even a second [LOD 0]. One blank before or after the
// header, or another letter case, is enough to miss it, although the check for LOD 1 passes a
// lower case header or a trailing blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFileLOD1Table,
    ::testing::Values(
        BlockCase{"block_to_the_end",
                  kMaterial + "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n\r\n[LOD 0]\r\n[Other]\r\nX=1",
                  {"[LOD 0]", "NumberOfSurfaces=1", "", "[LOD 0]", "[Other]", "X=1"}},
        BlockCase{"header_is_first_line", "[LOD 0]\r\nA=1\r\n", {"[LOD 0]", "A=1"}},
        BlockCase{"header_only_no_line_end", "x\r\n[LOD 0]", {"[LOD 0]"}},
        BlockCase{"lone_cr_and_lf", "x\n[LOD 0]\nA\rB", {"[LOD 0]", "A", "B"}},
        BlockCase{"lower_case_header", kMaterial + "[lod 0]\r\nNumberOfSurfaces=1\r\n", {}},
        BlockCase{"trailing_blank", kMaterial + "[LOD 0] \r\nNumberOfSurfaces=1\r\n", {}},
        BlockCase{"leading_blank", kMaterial + " [LOD 0]\r\nNumberOfSurfaces=1\r\n", {}},
        BlockCase{"other_lod", kMaterial + "[LOD 1]\r\nNumberOfSurfaces=1\r\n", {}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(ReadFileLOD1, MissingFileIsReported)
{
    mwtest::TempFolder dir;
    slt::LineDocument doc;
    const mw::Report report = slt::ReadFileLOD1(doc, slt::SourceFile::load(dir.path(QStringLiteral("missing.slt"))));
    EXPECT_EQ(report.texts(), QStringList({QStringLiteral("Unexpected error in ReadFileLOD1: File not found ( 53)")}));
    EXPECT_EQ(doc.count(), 0);
}

// --- Values -----------------------------------------------------------------------------------

TEST(ReadTextureMap, ValueWithoutQuotesAndBlanks)
{
    mwtest::TempFolder dir;
    EXPECT_EQ(slt::ReadTextureMap(
                  slt::SourceFile::load(dir.write(QStringLiteral("a.slt"), "[Material - 0]\r\nTextureMap = \"my wall.tga\" \r\n"))),
              QByteArray("my wall.tga"));
    EXPECT_EQ(slt::ReadTextureMap(slt::SourceFile::load(dir.write(QStringLiteral("b.slt"), "[Material - 0]\r\n"))), QByteArray());
}

struct ColorKeyCase {
    const char *name;
    const char *line; // nullptr: no ColorKey line
    // When false the elements are not compared, so such cases leave them as null pointers.
    bool present;
    const char *elements[3];
};

class ReadColorKeyTable : public ::testing::TestWithParam<ColorKeyCase> {};

TEST_P(ReadColorKeyTable, SplitsTheValue)
{
    const ColorKeyCase &c = GetParam();
    QByteArray content = kMaterial;
    if (c.line)
        content += QByteArray(c.line) + "\r\n";
    mwtest::TempFolder dir;
    const slt::ColorKeyReading r = slt::ReadColorKeyINI(slt::SourceFile::load(dir.write(QStringLiteral("a.slt"), content)));
    EXPECT_EQ(r.present, c.present);
    if (c.present) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.elements[i], QByteArray(c.elements[i])) << "channel " << i;
    }
}

// Outer blanks and quotes are removed from the value as a whole before it is split at the commas,
// so blanks next to a comma survive: " 255 , 128 , 0 " gives "255 ", " 128 " and " 0". Missing
// channels come back empty and a fourth is dropped. A key with an empty value counts as not
// present.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadColorKeyTable,
    ::testing::Values(ColorKeyCase{"three", "ColorKey=255,128,0", true, {"255", "128", "0"}},
                      ColorKeyCase{"blanks_kept_inside", "ColorKey= 255 , 128 , 0 ", true, {"255 ", " 128 ", " 0"}},
                      ColorKeyCase{"two_channels", "ColorKey=255,128", true, {"255", "128", ""}},
                      ColorKeyCase{"one_channel", "ColorKey=255", true, {"255", "", ""}},
                      ColorKeyCase{"four_channels", "ColorKey=1,2,3,4", true, {"1", "2", "3"}},
                      ColorKeyCase{"quoted", "ColorKey=\"1,2,3\"", true, {"1", "2", "3"}},
                      ColorKeyCase{"missing", nullptr, false, {}},
                      ColorKeyCase{"empty", "ColorKey=", false, {}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(ReadNumberOfLOD, WholeNumbersMessagesAndOverflow)
{
    mwtest::TempFolder dir;
    auto read = [&](const QByteArray &content) {
        return slt::ReadNumberOfLOD(slt::SourceFile::load(dir.write(QStringLiteral("a.slt"), content)));
    };
    {
        const mw::Result<qint32> whole = read("[LOD Information]\r\nNumberOfLOD=1\r\n");
        EXPECT_EQ(whole.value, 1);
        const mw::Result<qint32> rounded = read("[LOD Information]\r\nNumberOfLOD=2.5\r\n");
        EXPECT_EQ(rounded.value, 2);
        EXPECT_TRUE(whole.report.isEmpty()) << mwtest::joined(whole.report);
        EXPECT_TRUE(rounded.report.isEmpty()) << mwtest::joined(rounded.report);
    }
    {
        // Missing: the message first, then the procedure goes on with 0.
        const mw::Result<qint32> missing = read("[LOD Information]\r\n");
        EXPECT_EQ(missing.value, 0);
        EXPECT_EQ(missing.report.texts(), one(NumberOfLODMissing));
    }
    for (const char *big : {"3000000000", "1E400"}) {
        const mw::Result<qint32> overflow = read(QByteArray("[LOD Information]\r\nNumberOfLOD=") + big + "\r\n");
        EXPECT_EQ(overflow.value, std::nullopt) << big;
        EXPECT_EQ(overflow.report.texts(),
                  QStringList({QStringLiteral("Unexpected error in ReadNumberOfLOD: Overflow ( 6)")}));
    }
}

struct AutoLODCase {
    const char *name;
    const char *line; // nullptr: no AutoLOD line
    // Selects the key: 0 reads AutoLOD#0 and 1 reads AutoLOD#1.
    int which;
    const char *expected;
    const char *message; // nullptr: none
};

class AutoLODTable : public ::testing::TestWithParam<AutoLODCase> {};

TEST_P(AutoLODTable, ThreeDecimalFormOrDefault)
{
    const AutoLODCase &c = GetParam();
    QByteArray content = "[LOD Information]\r\nNumberOfLOD=2\r\nUseAutoLOD=T\r\n";
    if (c.line)
        content += QByteArray(c.line) + "\r\n";
    mwtest::TempFolder dir;
    const mw::Result<QByteArray> value =
        slt::ReadAutoLODValue(slt::SourceFile::load(dir.write(QStringLiteral("a.slt"), content)), c.which);
    EXPECT_EQ(value.value, QByteArray(c.expected));
    EXPECT_EQ(value.report.texts(), c.message ? one(c.message) : QStringList());
    for (const mw::Outcome &o : value.report)
        EXPECT_EQ(o.kind, mw::Outcome::Kind::Notice);
}

// A default is used, with a message, when the key is missing or empty: 0.250 for the first and
// 0.000 for the second. Text that is no number, or one beyond a double, becomes 0.000 without a
// message, unlike the overflow in ReadNumberOfLOD. 0.0625 is exact in binary and so a true tie
// between 0.062 and 0.063, which goes to the even digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLODTable,
    ::testing::Values(AutoLODCase{"point_three", "AutoLOD#0=0.3", 0, "0.300", nullptr},
                      AutoLODCase{"half_to_even", "AutoLOD#0=0.0625", 0, "0.062", nullptr},
                      AutoLODCase{"not_a_number", "AutoLOD#0=far", 0, "0.000", nullptr},
                      AutoLODCase{"ten", "AutoLOD#1=10", 1, "10.000", nullptr},
                      AutoLODCase{"negative", "AutoLOD#1=-1", 1, "-1.000", nullptr},
                      AutoLODCase{"other_key_case", "autolod#1 = 0.5", 1, "0.500", nullptr},
                      AutoLODCase{"too_large", "AutoLOD#0=1E400", 0, "0.000", nullptr},
                      AutoLODCase{"missing_first", "AutoLOD#1=0.1", 0, "0.250", AutoLOD0NotFound},
                      AutoLODCase{"missing_second", "AutoLOD#0=0.1", 1, "0.000", AutoLOD1NotFound},
                      AutoLODCase{"empty_first", "AutoLOD#0=", 0, "0.250", AutoLOD0NotFound}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Colour key channels ------------------------------------------------------------------------

TEST(ColorKeyChannel, StartsAt128)
{
    // The field and the value are kept side by side and can differ later, so both starting states
    // are checked.
    slt::ColorKeyChannel ch;
    EXPECT_EQ(ch.fieldText(), QByteArray("128"));
    EXPECT_EQ(ch.value(), 128);
}

TEST(ColorKeyChannel, FieldKeepsDigitsAndClamps)
{
    // Non-digits are dropped, the text is cut to three characters, and the number is then held to
    // 255. The cut comes before the limit: "1234" becomes 123, not 255.
    const struct {
        const char *typed;
        const char *field;
        int value;
    } cases[] = {
        {"200", "200", 200}, {"255", "255", 255}, {"256", "255", 255}, {"300", "255", 255}, {"999", "255", 255},
        {"1234", "123", 123}, {"a1b2", "12", 12}, {"0", "0", 0},
        // The value changed, so the spin bar writes it back as plain digits.
        {"007", "7", 7},
        // An empty field leaves the value as it was.
        {"", "", 128}, {"abc", "", 128},
    };
    for (const auto &c : cases) {
        // A new channel for each case, so the value starts at 128 and the outcome does not depend
        // on the case before.
        slt::ColorKeyChannel ch;
        ch.setFieldText(c.typed);
        EXPECT_EQ(ch.fieldText(), QByteArray(c.field)) << c.typed;
        EXPECT_EQ(ch.value(), c.value) << c.typed;
    }
}

TEST(ColorKeyChannel, LeadingZerosStayWhenTheValueDoesNotChange)
{
    slt::ColorKeyChannel ch;
    ch.setFieldText("7");
    // The value is already 7, so nothing moves and the typed zero stays. From 128, "007" changes
    // the value and is rewritten as "7".
    ch.setFieldText("07");
    EXPECT_EQ(ch.fieldText(), QByteArray("07"));
    EXPECT_EQ(ch.value(), 7);
}

TEST(ColorKeyChannel, SpinBarRefusesOutOfRange)
{
    slt::ColorKeyChannel ch;
    ch.setValue(0);
    EXPECT_EQ(ch.fieldText(), QByteArray("0"));
    ch.setValue(255);
    EXPECT_EQ(ch.fieldText(), QByteArray("255"));
    // Typed text above the range is brought down to 255, but a number set directly is refused with
    // an exception instead.
    for (int bad : {256, -1, 300}) {
        try {
            ch.setValue(bad);
            // Reached only if setValue returned normally; without it a missing exception would go
            // unnoticed.
            ADD_FAILURE() << bad << " was taken";
        } catch (const mw::ErrorException &e) {
            EXPECT_EQ(e.error().number, mw::err::InvalidPropertyValue);
        }
        // Checked after the catch: a refused number must leave both value and field at the 255 set
        // before.
        EXPECT_EQ(ch.value(), 255);
        EXPECT_EQ(ch.fieldText(), QByteArray("255"));
    }
}

struct TakeCase {
    const char *name;
    const char *elements[3];
    int start; // every channel's value before the take
    // The texts after the take, which may differ from the elements because the channel rewrites
    // its own field.
    const char *fields[3];
};

class TakeFileColorKeyTable : public ::testing::TestWithParam<TakeCase> {};

// Each channel is set in two steps: the element goes in as typed text, then the number read from
// it goes to the spin bar, which rewrites the field if the value moves. For "red" the field is
// left empty with the value still 128, then the number 0 moves it and the field reads "0".
TEST_P(TakeFileColorKeyTable, FieldsAsTheWindowTakesThem)
{
    const TakeCase &c = GetParam();
    slt::ColorKeyChannel channels[3];
    for (auto &ch : channels)
        ch.setValue(c.start);
    const QByteArray elements[3] = {c.elements[0], c.elements[1], c.elements[2]};
    const slt::ColorKeyTake take = slt::takeFileColorKey(elements, channels);
    EXPECT_TRUE(take.ok) << mwtest::joined(take.report);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(take.fieldTexts[i], QByteArray(c.fields[i])) << "channel " << i;
}

// The start value matters as well as the element: the same empty text ends as "0" from 128 and
// stays empty from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeFileColorKeyTable,
    ::testing::Values(TakeCase{"plain", {"255", "128", "0"}, 128, {"255", "128", "0"}},
                      TakeCase{"blanks_dropped", {"255", " 128", " 0"}, 128, {"255", "128", "0"}},
                      // The empty field keeps nothing, then the spin bar moves to 0 and writes "0".
                      TakeCase{"two_channels", {"255", "128", ""}, 128, {"255", "128", "0"}},
                      // Already at 0: the spin bar does not move, the field stays empty.
                      TakeCase{"two_channels_already_zero", {"255", "128", ""}, 0, {"255", "128", ""}},
                      TakeCase{"non_numeric", {"red", "1", "2"}, 128, {"0", "1", "2"}},
                      // The field gets "127", then the spin bar the rounded number 13.
                      TakeCase{"fraction", {"12.7", "1", "2"}, 128, {"13", "1", "2"}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(TakeFileColorKey, ChannelOutsideTheRangeIsRefused)
{
    // "-5" shows that the number is what is tested: its digits alone, "5", would make a valid
    // field.
    for (const char *bad : {"300", "-5", "256"}) {
        slt::ColorKeyChannel channels[3];
        // The bad text is in the middle, between two good channels, so the reason must name green.
        const QByteArray elements[3] = {"0", bad, "0"};
        const slt::ColorKeyTake take = slt::takeFileColorKey(elements, channels);
        EXPECT_FALSE(take.ok) << bad;
        // The window's text as it was; the command line's reason in plain words.
        EXPECT_EQ(take.report.texts(),
                  QStringList{QStringLiteral("Unexpected error in ReadColorKeyINI: Invalid property value ( 380)")})
            << bad;
        ASSERT_EQ(take.report.outcomes().size(), 1);
        // The reason is kept apart from the text, and quotes the channel as it stood in the file.
        EXPECT_EQ(take.report.outcomes().at(0).reason,
                  QStringLiteral("ColorKey green channel %1 is outside 0 to 255").arg(QLatin1String(bad)));
    }
}

// A source too large for the memory the process may have: refused as such, by the check and the
// reader, with its descriptor closed. Run in a child, whose address space is limited.
TEST(SourceTooLargeToHold, IsRefusedAndClosesItsDescriptor)
{
    MW_SKIP_WITHOUT(AddressSpaceLimit);
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("huge.slt"), "[Material - 0]\r\nTextureMap=a.tga\r\n");
    // The cast comes before the shift, as 3 << 30 does not fit a 32-bit int. The file is 3 GiB
    // against a limit of 2 GiB, so it cannot be held in full.
    ASSERT_TRUE(QFile::resize(path, qint64(3) << 30)); // sparse: costs no disk
    // The child's verdict comes back as a single bool, so all conditions are joined into one; an
    // empty optional means that no child ran.
    const std::optional<bool> refused = mwtest::inChildWithAddressSpace(qint64(2) << 30, [&] {
        // Counted inside the child and before the read, so that a descriptor left open by the
        // failed read shows as a difference at the end.
        const int before = mwtest::openDescriptors();
        const mw::SourceRead read = mw::readSourceFile(path);
        // The check gets the failed read itself, so it has to turn that failure into the refusal
        // text.
        const mw::Report report = slt::ValidateFileLOD0(slt::SourceFile{path, read});
        return read.failure == mw::SourceRead::TooLarge && read.error.number == 7 && report.failed()
               && report.texts() == QStringList{QStringLiteral("Error Reading SLT File: ") + path
                                                + QStringLiteral(" is too large to read (Out of memory)")}
               && mwtest::openDescriptors() == before;
    });
    // Must come before the dereference below, which is undefined for an empty optional.
    ASSERT_TRUE(refused.has_value()) << "no child process";
    EXPECT_TRUE(*refused);
}

} // namespace
