// The pre-save checks: each warning where it belongs and nowhere else, with the file and line it
// names; the texture findings turned into warnings.

#include "jobs/ObjectBuild.h"
#include "checks/Checks.h"
#include "object/Request.h"
#include "TestSupport.h"
#include "TgaWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// A small source: TextureMap on line 5, NumberOfLOD on line 8, then the level-of-detail block.
QByteArray object(const QByteArray &texture, int surfaces, int vertices,
                  const QByteArray &lodInformation = "NumberOfLOD=1")
{
    QByteArray s = "[Object]\r\nName=Box\r\n\r\n[Material - 0]\r\nTextureMap=" + texture
                   + "\r\n\r\n[LOD Information]\r\n" + lodInformation + "\r\n\r\n[LOD 0]\r\nNumberOfSurfaces="
                   + QByteArray::number(surfaces) + "\r\n";
    // The [LOD 0] block comes to 2 + surfaces * (1 + vertices) lines: two surfaces of five
    // vertices give 2 + 2 * 6 = 14.
    for (int i = 0; i < surfaces; ++i) {
        s += "[LOD 0 Surface " + QByteArray::number(i) + "]\r\n";
        for (int v = 0; v < vertices; ++v)
            s += "Vertex" + QByteArray::number(v) + "=0.000000,1.000000,2.000000\r\n";
    }
    return s;
}

// googletest builds a new fixture for each test, so files do not pass from one test to the next,
// while the prepared() calls within a test share one folder.
class Checks : public ::testing::Test {
protected:
    mwtest::TempFolder dir;

    // A prepared build of the request; its sources written first.
    std::unique_ptr<slt::ObjectBuild> prepared(const QByteArray &lod0, const QByteArray &lod1,
                                               slt::Request request = {})
    {
        // The request is a copy, so the paths set here do not reach the caller's and one request
        // can serve several builds. The file names are fixed: a second call in the same test
        // writes lod0.slt again.
        request.lod0 = dir.write(QStringLiteral("lod0.slt"), lod0);
        // An empty lod1 stands for a build without a LOD 1 source; request.lod1 then stays as the
        // caller gave it.
        if (!lod1.isEmpty())
            request.lod1 = dir.write(QStringLiteral("lod1.slt"), lod1);
        auto job = std::make_unique<slt::ObjectBuild>(request);
        const mw::Report report = job->prepare();
        // EXPECT, because a fatal googletest assertion returns without a value and does not
        // compile in a function that returns one. After a failed prepare() the job still goes back
        // to the caller.
        EXPECT_TRUE(report.ok()) << mwtest::joined(report);
        return job;
    }
};

// Order and repeats are kept, so comparing with an expected list also checks how many warnings
// came and in what order, as with the two AUTOLOD_RANGE entries for 1.5,-0.2.
QStringList codes(const QList<slt::Warning> &warnings)
{
    QStringList out;
    for (const slt::Warning &w : warnings)
        out << w.code;
    return out;
}

// One build and the codes it must give, in order. An empty lod1 means no LOD 1 source; an empty
// expected list demands that there be no warning at all.
struct WarningCase {
    const char *name;
    QByteArray lod0;
    QByteArray lod1;
    const char *autoLOD; // nullptr: not given
    QStringList expected;
};

TEST_F(Checks, EachWarningWhereItBelongs)
{
    // Two surfaces in 14 lines. A LOD 1 of (2, 2) has 8 lines and is lighter although its surfaces
    // are equal; (2, 5) has the same 14 and is not. The remaining rows with a LOD 1 beside this
    // source use (1, 1), 4 lines, so that weight adds nothing to the warning under test.
    const QByteArray lod0 = object("textures\\Crate.TGA", 2, 5);
    const WarningCase cases[] = {
        // Same surfaces, fewer lines and bytes; the same texture in another folder and case.
        {"lighter LOD 1", lod0, object("crate.tga", 2, 2), nullptr, {}},
        {"heavier LOD 1", object("crate.tga", 1, 2), object("crate.tga", 2, 4), nullptr, {"LOD1_NOT_LIGHTER"}},
        {"LOD 1 as heavy as LOD 0", lod0, object("crate.tga", 2, 5), nullptr, {"LOD1_NOT_LIGHTER"}},
        {"other texture", lod0, object("crate_low.tga", 1, 1), nullptr, {"TEXTURE_NAME_DIFFERS"}},
        {"AutoLOD#0 below AutoLOD#1", lod0, object("crate.tga", 1, 1), "0.1,0.2", {"AUTOLOD_ORDER"}},
        {"AutoLOD values equal", lod0, object("crate.tga", 1, 1), "0.5,0.5", {"AUTOLOD_ORDER"}},
        {"AutoLOD outside 0 to 1", lod0, object("crate.tga", 1, 1), "1.5,-0.2", {"AUTOLOD_RANGE", "AUTOLOD_RANGE"}},
        {"AutoLOD on the edges", lod0, object("crate.tga", 1, 1), "1,0", {}},
        {"two-LOD source with its own values reversed",
         object("crate.tga", 1, 1, "NumberOfLOD=2\r\nAutoLOD#0=0.1\r\nAutoLOD#1=0.3"), {}, nullptr, {"AUTOLOD_ORDER"}},
        // One level of detail: the AutoLOD values are not written, so not checked.
        {"single level", lod0, {}, nullptr, {}},
    };
    for (const WarningCase &c : cases) {
        SCOPED_TRACE(c.name);
        slt::Request request;
        // Left unset when the row gives none, so that values in the source itself count, as in the
        // row with 0.1 and 0.3.
        if (c.autoLOD)
            request.autoLOD = QString::fromLatin1(c.autoLOD);
        const auto job = prepared(c.lod0, c.lod1, request);
        EXPECT_EQ(codes(slt::checkObject(job->model(), QString())), c.expected);
    }
}

// A source whose level-of-detail block has `lines` lines, the data lines `width` bytes long.
QByteArray weighed(int surfaces, int lines, int width)
{
    // The surface count is merely stated, with no surface sections behind it, so it can change
    // without adding lines. TextureMap is the same in each source made here, which keeps
    // TEXTURE_NAME_DIFFERS out of the results.
    QByteArray s = "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\n"
                   "NumberOfSurfaces="
                   + QByteArray::number(surfaces) + "\r\n";
    // Starts at 2 because [LOD 0] and NumberOfSurfaces are already two of the lines. weighed(2,
    // 20, 40) adds 18 data lines of 44 bytes, line ends included, to the 29 bytes of those two: 29
    // + 18 * 44 = 821.
    for (int i = 2; i < lines; ++i)
        s += "V=" + QByteArray(width, 'x') + "\r\n";
    return s;
}

// Each measure on its own at its edge: as many lines or bytes as LOD 0 is not lighter, one fewer
// is; as many surfaces is lighter, one more is not.
TEST_F(Checks, LOD1NotLighterAtTheEdges)
{
    // Wide data lines keep LOD 0 far ahead in bytes, so the rows of width 10 can trip on lines or
    // surfaces alone: even 21 such lines make 29 + 19 * 14 = 295 bytes against 821.
    const QByteArray lod0 = weighed(2, 20, 40);
    // The byte measure runs from the [LOD 0] header to the end of the file; the material and [LOD
    // Information] text before it does not count.
    const qsizetype bytes0 = lod0.size() - lod0.indexOf("[LOD 0]");
    // Nineteen lines of the same bytes in all: one data line takes up what the missing one had.
    const auto sameBytes = [&](qsizetype change) {
        QByteArray s = weighed(2, 19, 10);
        // The narrow block has 29 + 17 * 14 = 267 bytes, so a change of 0 leaves 821 - 267 = 554
        // to fill. A change of -1 makes the block 820 bytes, and 1 makes it 822.
        const qsizetype missing = bytes0 - (s.size() - s.indexOf("[LOD 0]")) + change;
        // The filling goes in before the last line end, so it lengthens the last data line instead
        // of adding one. The block stays at 19 lines, and bytes are the one measure that can trip.
        s.insert(s.lastIndexOf("\r\n"), QByteArray(missing, 'y'));
        return s;
    };
    const struct {
        const char *name;
        QByteArray lod1;
        // nullptr means that bytes are the measure; that text holds counted sizes and is put
        // together in the loop.
        const char *measures; // "" when lighter
    } cases[] = {
        {"as many lines", weighed(2, 20, 10), "data lines (20 against 20)"},
        {"one line fewer", weighed(2, 19, 10), ""},
        {"one line more", weighed(2, 21, 10), "data lines (21 against 20)"},
        {"as many bytes", sameBytes(0), nullptr},
        {"one byte fewer", sameBytes(-1), ""},
        {"one byte more", sameBytes(1), nullptr},
        {"as many surfaces", weighed(2, 10, 10), ""},
        {"one surface more", weighed(3, 10, 10), "surfaces (3 against 2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = prepared(lod0, c.lod1);
        const QList<slt::Warning> w = slt::checkObject(job->model(), QString());
        // Null is ruled out before the first character is read. Only the empty string expects
        // silence; nullptr goes on to the byte comparison below.
        if (c.measures && *c.measures == '\0') {
            EXPECT_TRUE(w.isEmpty()) << (w.isEmpty() ? std::string() : w[0].text.toStdString());
            continue;
        }
        // Stops this test before w[0] is read from a list that might be empty.
        ASSERT_EQ(codes(w), QStringList{"LOD1_NOT_LIGHTER"});
        const QString bytes1 = QString::number(c.lod1.size() - c.lod1.indexOf("[LOD 0]"));
        // For the row with as many bytes this gives "bytes (821 against 821)", for one byte more
        // "bytes (822 against 821)".
        const QString measures = c.measures ? QString::fromLatin1(c.measures)
                                            : QStringLiteral("bytes (%1 against %2)").arg(bytes1).arg(bytes0);
        // The whole text is compared and the measures end it, so a second measure listed by
        // mistake fails the row.
        EXPECT_EQ(w[0].text, QStringLiteral("lod1.slt, the LOD 1 source, is not lighter than lod0.slt in ") + measures);
    }
}

TEST_F(Checks, WarningsNameTheFileTheLineAndTheMeasures)
{
    slt::Request request;
    request.autoLOD = QStringLiteral("0.1,0.2");
    // One build that earns three warnings: LOD 1 has 2 + 2 * 5 = 12 lines against 2 + 1 * 3 = 5
    // and is heavier in surfaces and bytes too, its texture has another name, and 0.1 is below
    // 0.2.
    const auto job = prepared(object("crate.tga", 1, 2), object("other.tga", 2, 4), request);
    const QList<slt::Warning> w = slt::checkObject(job->model(), QString());
    // The order matters here: the checks below pick the warnings by position.
    ASSERT_EQ(codes(w), QStringList({"LOD1_NOT_LIGHTER", "TEXTURE_NAME_DIFFERS", "AUTOLOD_ORDER"}));
    const QString lod0 = dir.path(QStringLiteral("lod0.slt"));
    const QString lod1 = dir.path(QStringLiteral("lod1.slt"));

    EXPECT_EQ(w[0].file, lod1);
    // Measures the bytes the model read, so the expected sizes follow the generator if its output
    // changes.
    const auto blockBytes = [](const QByteArray &file) { return file.size() - file.indexOf("[LOD 0]\r\n"); };
    EXPECT_EQ(w[0].text, QStringLiteral("lod1.slt, the LOD 1 source, is not lighter than lod0.slt in surfaces (2 "
                                        "against 1), data lines (12 against 5) and bytes (%1 against %2)")
                             .arg(blockBytes(job->model().lod1Source().read.bytes))
                             .arg(blockBytes(job->model().lod0Source().read.bytes)));
    EXPECT_EQ(w[1].file, lod1);
    // The line is counted in lod1.slt, since it is the LOD 1 source whose name departs from the
    // one the output keeps.
    EXPECT_EQ(w[1].line, 5);
    EXPECT_EQ(w[1].text, QStringLiteral("lod1.slt, the LOD 1 source, names the texture map other.tga; the output "
                                        "names crate.tga"));
    // A one-LOD source gets its AutoLOD lines after NumberOfLOD.
    EXPECT_EQ(w[2].file, lod0);
    EXPECT_EQ(w[2].line, 8);
    // The values are printed with three decimals, so the request's 0.1 reads 0.100.
    EXPECT_EQ(w[2].text, QStringLiteral("in the output of lod0.slt, AutoLOD#0 (0.100) is not above AutoLOD#1 (0.200)"));

    // A two-LOD source: the line of the value itself.
    const auto two = prepared(object("crate.tga", 1, 1, "NumberOfLOD=2\r\nAutoLOD#1=0.5\r\nAutoLOD#0=0.9"), {},
                              request);
    // The source's own 0.9 and 0.5 are in order; the warning is due to the request's 0.1,0.2,
    // which replaces them. No LOD 1 is involved, as the first prepared() call set its path in a
    // copy of the request.
    const QList<slt::Warning> w2 = slt::checkObject(two->model(), QString());
    ASSERT_EQ(codes(w2), QStringList({"AUTOLOD_ORDER"}));
    EXPECT_EQ(w2[0].line, 10);
}

TEST_F(Checks, OutputThatIsASource)
{
    // LOD 1 has 4 lines against 14 and the same texture, so a warning in this test can come from
    // the output path alone. The one build serves each row, since nothing is saved.
    const auto job = prepared(object("crate.tga", 2, 5), object("crate.tga", 1, 1));
    const QString lod0 = dir.path(QStringLiteral("lod0.slt"));
    const QString lod1 = dir.path(QStringLiteral("lod1.slt"));
    // Null when symbolic links can be made, otherwise the reason why not. The link row stays in
    // the table either way: without the link, link.slt names no file and expects no warning, just
    // as new.slt does.
    const char *noLinks = mwtest::missing(mwtest::Facility::SymbolicLinks);
    if (noLinks) {
        mwtest::skipCase("through a link", noLinks);
    } else {
        ASSERT_TRUE(mwtest::makeSymbolicLink(QFile::encodeName(lod0), dir.path(QStringLiteral("link.slt"))));
    }
    // text is a part of the message to look for, or nullptr where no warning is expected.
    struct {
        QString output;
        QStringList expected;
        const char *text;
    } cases[] = {
        {lod0, {"OUTPUT_IS_SOURCE"}, "the output file lod0.slt is the LOD 0 source lod0.slt itself: allowed"},
        {dir.path(QStringLiteral("link.slt")), noLinks ? QStringList() : QStringList{"OUTPUT_IS_SOURCE"},
         noLinks ? nullptr : "is the LOD 0 source lod0.slt itself"},
        {dir.path(QStringLiteral("sub/../lod1.slt")), {"OUTPUT_IS_SOURCE"}, "is the LOD 1 source lod1.slt itself"},
        {dir.path(QStringLiteral("new.slt")), {}, nullptr},
        {QStringLiteral("-"), {}, nullptr},
    };
    // Has to exist before the loop: on POSIX systems a path through a missing folder does not
    // resolve, even if ".." leads straight back out of it.
    QDir().mkpath(dir.path(QStringLiteral("sub")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const QList<slt::Warning> w = slt::checkObject(job->model(), c.output);
        ASSERT_EQ(codes(w), c.expected);
        if (c.text) {
            // The warning carries the output path as it was passed in, not the source it leads to:
            // link.slt for the link row, not lod0.slt.
            EXPECT_EQ(w[0].file, c.output);
            EXPECT_TRUE(w[0].text.contains(QLatin1String(c.text))) << w[0].text.toStdString();
        }
    }
}

// The findings go straight to checkObject, so these rows need no texture file. colorKey chooses
// the build with or without a key, and text is nullptr where no warning is expected.
struct TextureCase {
    const char *name;
    slt::TextureFindings findings;
    bool colorKey;
    QStringList expected;
    const char *text;
};

TEST_F(Checks, TextureFindingsBecomeWarnings)
{
    // The path and the decode error are filled in for each row, so the silent rows also show that
    // a leftover error text alone raises nothing.
    const auto f = [](bool looked, bool found, bool decoded, qint64 exact, qint64 nearMisses) {
        slt::TextureFindings t;
        t.looked = looked;
        t.found = found;
        t.lookedIn = QStringLiteral("/objects/crate.tga");
        t.decoded = decoded;
        t.decodeError = QStringLiteral("cannot be decoded: not a TGA header");
        t.exact = exact;
        t.nearMisses = nearMisses;
        return t;
    };
    // With a key, no exact texel gives COLORKEY_NO_TEXEL whatever the near count. With some exact
    // ones, the near count has to be greater: 4 against 4 is silent, 5 against 4 warns. Without a
    // key the counts play no part.
    const TextureCase cases[] = {
        {"not looked at", f(false, false, false, 0, 0), true, {}, nullptr},
        {"missing", f(true, false, false, 0, 0), true, {"TEXTURE_NOT_FOUND"},
         "the texture file crate.tga named by lod0.slt was not found: looked for /objects/crate.tga"},
        {"undecodable", f(true, true, false, 0, 0), true, {"TEXTURE_UNREADABLE"},
         "the texture file crate.tga cannot be decoded: not a TGA header"},
        {"no texel", f(true, true, true, 0, 0), true, {"COLORKEY_NO_TEXEL"},
         "no texel of crate.tga is the colour key 255,0,255"},
        {"no exact texel, some near", f(true, true, true, 0, 5), true, {"COLORKEY_NO_TEXEL"},
         "no texel of crate.tga is the colour key 255,0,255 (5 within 8)"},
        {"near misses outnumber", f(true, true, true, 3, 10), true, {"COLORKEY_NEAR_MISSES"},
         "crate.tga has more texels near the colour key 255,0,255 (10 within 8, not exact) than exactly on it (3)"},
        {"exact matches outnumber", f(true, true, true, 10, 3), true, {}, nullptr},
        {"as many near as exact", f(true, true, true, 4, 4), true, {}, nullptr},
        {"one near more than exact", f(true, true, true, 4, 5), true, {"COLORKEY_NEAR_MISSES"},
         "crate.tga has more texels near the colour key 255,0,255 (5 within 8, not exact) than exactly on it (4)"},
        {"one exact, one near", f(true, true, true, 1, 1), true, {}, nullptr},
        {"no colour key written", f(true, true, true, 0, 0), false, {}, nullptr},
    };
    slt::Request keyed;
    keyed.colorKey = QStringLiteral("255,0,255");
    // Both builds come from the same source text, so the colour key is the one difference between
    // the two models.
    const auto withKey = prepared(object("crate.tga", 1, 1), {}, keyed);
    const auto withoutKey = prepared(object("crate.tga", 1, 1), {});
    for (const TextureCase &c : cases) {
        SCOPED_TRACE(c.name);
        const slt::ObjectModel &model = (c.colorKey ? withKey : withoutKey)->model();
        const QList<slt::Warning> w = slt::checkObject(model, QString(), c.findings);
        ASSERT_EQ(codes(w), c.expected);
        if (c.text) {
            EXPECT_EQ(w[0].text, QLatin1String(c.text));
        }
    }
    // Not found names the LOD 0 source and its TextureMap line; the others the texture file.
    EXPECT_EQ(slt::checkObject(withKey->model(), QString(), f(true, false, false, 0, 0))[0].line, 5);
    EXPECT_EQ(slt::checkObject(withKey->model(), QString(), f(true, true, false, 0, 0))[0].file,
              QStringLiteral("/objects/crate.tga"));
}

// A colour-mapped texture with indexes past its map is refused with the reason, rather than
// read with those texels as entry 0, the colour key here, and counted as key texels.
TEST_F(Checks, TextureWithIndexesPastItsMapIsUnreadable)
{
    slt::Request keyed;
    const tgatest::Rgba entry0 = tgatest::mapEntry(0);
    // The key equals map entry 0, so a texel with index 0 is an exact match. Bad indexes read as
    // entry 0 would raise that count.
    keyed.colorKey = QStringLiteral("%1,%2,%3").arg(entry0.r).arg(entry0.g).arg(entry0.b);
    // One row of four texels with a two-entry map. Indexes 7 and 200 are both past its end; the
    // message names the first, at column 2.
    const QString texture = dir.write(QStringLiteral("crate.tga"), tgatest::writeIndexedTga(4, 1, 2, {0, 1, 7, 200}));
    const auto job = prepared(object("crate.tga", 1, 1), {}, keyed);
    // Unlike checkObject with findings made up by a test, this goes by the texture file in the
    // folder.
    const QList<slt::Warning> w = job->warnings();
    ASSERT_EQ(codes(w), QStringList{QStringLiteral("TEXTURE_UNREADABLE")});
    EXPECT_EQ(w[0].file, QDir::toNativeSeparators(texture));
    EXPECT_EQ(w[0].text, QStringLiteral("the texture file crate.tga cannot be decoded: texel index 7 at column 2, "
                                        "row 0 is past the end of the 2-entry colour map"));

    // With its indexes in the map it is counted: entry 1 is a near miss of the key.
    dir.write(QStringLiteral("crate.tga"), tgatest::writeIndexedTga(4, 1, 2, {0, 1, 1, 1}));
    // The same job answers differently once the file is rewritten, so the texture must be looked
    // at again on this call. One texel is exact and three are near, and 3 is more than 1.
    const QList<slt::Warning> counted = job->warnings();
    ASSERT_EQ(codes(counted), QStringList{QStringLiteral("COLORKEY_NEAR_MISSES")});
    EXPECT_TRUE(counted[0].text.contains(QLatin1String("(3 within 8, not exact) than exactly on it (1)")))
        << counted[0].text.toStdString();
}

// The save rewrites the first NumberOfLOD line (adding UseAutoLOD and both AutoLOD lines after it)
// or, in a two-LOD source, the AutoLOD lines until it has seen both; any other line for those keys
// in [LOD Information] stays, and the output holds the key twice.
TEST_F(Checks, LinesTheSaveLeavesBesideTheOnesItWrites)
{
    // As heavy as the sources built in the loop, 4 lines each, so the rows that add it also get
    // LOD1_NOT_LIGHTER. The loop therefore picks out the one code it is about.
    const QByteArray lod1 = object("crate.tga", 1, 1);
    const struct {
        const char *name;
        QByteArray lodInformation; // from line 8 on
        bool addLOD1;
        std::vector<std::pair<qsizetype, const char *>> found; // line, text after "the output of lod0.slt would hold "
    } cases[] = {
        {"old UseAutoLOD before NumberOfLOD", "UseAutoLOD=F\r\nNumberOfLOD=1", true,
         {{8, "UseAutoLOD twice: the save writes UseAutoLOD=T and keeps this line, UseAutoLOD=F, before it (a reader "
              "takes the first)"}}},
        {"AutoLOD lines after it, blanks and all", "NumberOfLOD=1\r\n autolod#0 = 0.5\r\nAutoLOD#1=0", true,
         {{9, "AutoLOD#0 twice: the save writes AutoLOD#0=0.250 and keeps this line, autolod#0 = 0.5, after it (a "
              "reader takes the first)"},
          {10, "AutoLOD#1 twice: the save writes AutoLOD#1=0.000 and keeps this line, AutoLOD#1=0, after it (a reader "
               "takes the first)"}}},
        {"a second NumberOfLOD", "NumberOfLOD=1\r\nNumberOfLOD=3", true,
         {{9, "NumberOfLOD twice: the save writes NumberOfLOD=2 and keeps this line, NumberOfLOD=3, after it (a "
              "reader takes the first)"}}},
        {"a two-LOD source's third AutoLOD line", "NumberOfLOD=2\r\nAutoLOD#0=0.5\r\nAutoLOD#1=0.1\r\nAutoLOD#0=0.9", false,
         {{11, "AutoLOD#0 twice: the save writes AutoLOD#0=0.500 and keeps this line, AutoLOD#0=0.9, after it (a "
               "reader takes the first)"}}},
        // Nothing written for the key, or nothing a reader takes as the key.
        {"without a LOD 1 nothing is rewritten", "UseAutoLOD=F\r\nNumberOfLOD=1", false, {}},
        {"a two-LOD source keeps its UseAutoLOD", "NumberOfLOD=2\r\nUseAutoLOD=F\r\nAutoLOD#0=0.5\r\nAutoLOD#1=0.1",
         false, {}},
        {"a comment", "NumberOfLOD=1\r\n;UseAutoLOD=F", true, {}},
        {"another section", "NumberOfLOD=1\r\n[Notes]\r\nUseAutoLOD=F", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = prepared(object("crate.tga", 1, 1, c.lodInformation), c.addLOD1 ? lod1 : QByteArray());
        QList<slt::Warning> found;
        for (const slt::Warning &w : slt::checkObject(job->model(), QString()))
            if (w.code == QLatin1String("LOD_KEY_DUPLICATED"))
                found << w;
        // Guards the indexing below. The rows list their findings by rising line number, and the
        // warnings have to come in that order.
        ASSERT_EQ(found.size(), qsizetype(c.found.size()));
        for (size_t i = 0; i < c.found.size(); ++i) {
            EXPECT_EQ(found[qsizetype(i)].file, dir.path(QStringLiteral("lod0.slt")));
            EXPECT_EQ(found[qsizetype(i)].line, c.found[i].first);
            EXPECT_EQ(found[qsizetype(i)].text.toStdString(),
                      std::string("the output of lod0.slt would hold ") + c.found[i].second);
        }
    }
}

// A value the request gave that is written otherwise, or that points where the texture is not
// looked for.
TEST_F(Checks, RequestValuesChangedOrPointingNowhere)
{
    // The rows that ask for textures\sub, for the absolute path and for the way round through the
    // parent folder all lead here; case and the kind of separator make no difference.
    ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("Textures/Sub"))));
    // A file where a row names a folder: that the path exists is not enough to silence the
    // warning.
    dir.write(QStringLiteral("plain.tga"), "x");
    // Gives the temporary folder itself as an absolute path; x is just a name to cut off and need
    // not exist.
    const QString base = QFileInfo(dir.path(QStringLiteral("x"))).absolutePath();
    // Lets a row leave the folder with ".." and come back in by name.
    const QString folderName = QFileInfo(base).fileName();
    const struct {
        const char *name;
        const char *colorKey; // nullptr: not given
        QString texture;      // "": not given
        const char *code;     // nullptr: no finding
        QString text;
    } cases[] = {
        {"a channel above 255", "300,07,1", {}, "COLORKEY_CLAMPED",
         QStringLiteral("--colorkey gave 300,07,1, and a channel above 255 is written as 255: the output of lod0.slt has "
                        "the colour key 255,7,1")},
        {"every channel in range", "255,0,0", {}, nullptr, {}},
        {"a folder in another case", nullptr, QStringLiteral("textures\\sub\\crate.tga"), nullptr, {}},
        {"from the parent folder", nullptr, QStringLiteral("../%1/Textures/crate.tga").arg(folderName), nullptr, {}},
        {"an absolute folder", nullptr, base + QStringLiteral("/Textures/crate.tga"), nullptr, {}},
        {"no folder part", nullptr, QStringLiteral("crate.tga"), nullptr, {}},
        {"a folder that is not there", nullptr, QStringLiteral("maps\\crate.tga"), "TEXTURE_FOLDER_NOT_FOUND",
         QStringLiteral("--texture names the folder maps, and %1 is no folder: the texture is looked for by its file "
                        "name alone, crate.tga beside lod0.slt")
             .arg(QDir::toNativeSeparators(base + QStringLiteral("/maps")))},
        {"the second part missing", nullptr, QStringLiteral("Textures/Other/crate.tga"), "TEXTURE_FOLDER_NOT_FOUND",
         QStringLiteral("--texture names the folder Textures/Other, and %1 is no folder: the texture is looked for by "
                        "its file name alone, crate.tga beside lod0.slt")
             .arg(QDir::toNativeSeparators(base + QStringLiteral("/Textures/Other")))},
        {"a file, not a folder", nullptr, QStringLiteral("plain.tga/crate.tga"), "TEXTURE_FOLDER_NOT_FOUND",
         QStringLiteral("--texture names the folder plain.tga, and %1 is no folder: the texture is looked for by its "
                        "file name alone, crate.tga beside lod0.slt")
             .arg(QDir::toNativeSeparators(base + QStringLiteral("/plain.tga")))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slt::Request request;
        if (c.colorKey)
            request.colorKey = QString::fromLatin1(c.colorKey);
        if (!c.texture.isEmpty())
            request.plain.insert(slt::TextureMapKeyword, c.texture);
        const auto job = prepared(object("crate.tga", 1, 1), {}, request);
        // This request still has no LOD paths, as prepared() set them in its copy, so the file
        // named in the warning comes from the model.
        const QList<slt::Warning> w = slt::requestWarnings(request, job->model());
        if (!c.code) {
            // value(0) yields a default warning for an empty list, where w[0] would be out of
            // range.
            EXPECT_TRUE(w.isEmpty()) << w.value(0).text.toStdString();
            continue;
        }
        ASSERT_EQ(codes(w), QStringList{QLatin1String(c.code)});
        EXPECT_EQ(w[0].file, dir.path(QStringLiteral("lod0.slt")));
        EXPECT_EQ(w[0].line, 5); // the TextureMap line, after which the colour key goes
        EXPECT_EQ(w[0].text.toStdString(), c.text.toStdString());
        // The build's own warnings hold it.
        EXPECT_TRUE(codes(job->warnings()).contains(QLatin1String(c.code)));
    }
    // A manifest row names its column.
    slt::Request row;
    // The wording changes how the value is named: "the colorkey column gave" in place of
    // "--colorkey gave".
    row.wording = slt::Request::Wording::Columns;
    row.colorKey = QStringLiteral("0,999,0");
    const auto job = prepared(object("crate.tga", 1, 1), {}, row);
    EXPECT_TRUE(slt::requestWarnings(row, job->model()).value(0).text.startsWith(
        QLatin1String("the colorkey column gave 0,999,0, and a channel above 255 is written as 255")));
}

TEST_F(Checks, TextureIsLookedForBesideTheLOD0Source)
{
    slt::Request request;
    request.plain.insert(slt::TextureMapKeyword, QStringLiteral("maps\\Crate.tga"));
    const auto job = prepared(object("crate.tga", 1, 1), {}, request);
    // The folder maps is dropped, and the file name comes from the request, in its case, not from
    // the source's crate.tga. Neither the folder nor the file is there: the result is where to
    // look, not proof of a find.
    EXPECT_EQ(slt::textureLookupPath(job->model()), dir.path(QStringLiteral("Crate.tga")));
}

} // namespace
