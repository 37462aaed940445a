// The Save As flow: input checks, the three kinds of output file byte for byte, and saves that
// can be repeated without stacking lines or losing the existing file.

#include "format/SourceFiles.h"
#include "TestSupport.h"
#include "format/LineRewrites.h"
#include "format/SourceValues.h"
#include "object/ObjectModel.h"

#include <QFile>

using mwtest::Lines;

namespace {

// What the window holds when Save As is pressed.
struct SaveValues {
    QByteArray textureMap;   // txtTextureMap
    int addColorKey = 0;     // chkAddColorKey: 0, 1 or 2
    QByteArray colorKey[3];  // mskColorKey0..2
    // Not pushed into the model by setValues. Documents::save only compares it with
    // model.lod1State(), so opening, adding or dropping a source must already have brought the
    // model there: 1 after addLOD1, 2 when the LOD 0 source itself holds two levels.
    int addLOD1 = 0;         // chkAddLOD1: 0, 1 or 2
    QByteArray autoLOD0;     // mskAutoLOD0
    QByteArray autoLOD1;     // mskAutoLOD1
};

// The values into the model as the window's controls write them.
void setValues(slt::ObjectModel &model, const SaveValues &v)
{
    // The keyword lookup hands back a pointer that is dereferenced unchecked, so TextureMapKeyword
    // has to stay among the plain keywords.
    model.setPlainValue(*slt::plainKeyword(slt::TextureMapKeyword), v.textureMap);
    model.setColorKeyState(v.addColorKey);
    for (int i = 0; i < 3; ++i)
        model.channel(i).setFieldText(v.colorKey[i]);
    // Both texts are set even when the save will write one level. They are then empty strings by
    // default, and the single-level tests expect no message about them.
    model.setAutoLODText(0, v.autoLOD0);
    model.setAutoLODText(1, v.autoLOD1);
}

// --- Input checks ---------------------------------------------------------------------------------

struct InputCase {
    // Also becomes the suffix of the generated test name, through mwtest::caseName.
    const char *name;
    const char *textureMap;
    int addColorKey;
    const char *colorKey[3];
    const char *message; // nullptr: passes
    // Read only when message is set, so the passing rows leave it null.
    const char *focus;   // the field the refusal points at
};

class CheckSaveInputsTable : public ::testing::TestWithParam<InputCase> {};

// Runs the check on a model that has opened no source, so the verdict depends on the control
// values alone.
TEST_P(CheckSaveInputsTable, MessageAndFocus)
{
    const InputCase &c = GetParam();
    SaveValues v;
    v.textureMap = c.textureMap;
    v.addColorKey = c.addColorKey;
    for (int i = 0; i < 3; ++i)
        v.colorKey[i] = c.colorKey[i];
    slt::ObjectModel model;
    setValues(model, v);
    const mw::Report problem = model.checkSaveInputs();
    // A passing row has to leave here: its report is empty, and the checks further down index the
    // first outcome.
    if (!c.message) {
        EXPECT_TRUE(problem.isEmpty()) << mwtest::joined(problem);
        return;
    }
    // Exactly one outcome is required even when several inputs are wrong: "both_wrong" lacks the
    // texture map and three colour fields but gets a single refusal. It is an ASSERT because the
    // next lines read element 0.
    ASSERT_EQ(problem.outcomes().size(), 1) << mwtest::joined(problem);
    EXPECT_EQ(problem.outcomes()[0].kind, mw::Outcome::Kind::Refusal);
    EXPECT_EQ(problem.outcomes()[0].text, QLatin1String(c.message));
    EXPECT_EQ(problem.outcomes()[0].field, QLatin1String(c.focus));
}

using slt::msg::CompleteColorKey;
using slt::msg::EnterTextureMap;

// The refusal points at the first empty colour field in red, green, blue order: with "1", "", ""
// that is ColorKey1, with "", "2", "" it is ColorKey0. A texture map of one blank counts as
// entered, and state 2 of the colour key box demands the three fields just as state 1 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSaveInputsTable,
    ::testing::Values(InputCase{"all_set", "wall.tga", 1, {"1", "2", "3"}, nullptr, nullptr},
                      InputCase{"single_blank_texture_map", " ", 0, {"", "", ""}, nullptr, nullptr},
                      InputCase{"no_texture_map", "", 0, {"1", "2", "3"}, EnterTextureMap, "TextureMap"},
                      // The texture map comes first even when the colour key is incomplete too.
                      InputCase{"both_wrong", "", 1, {"", "", ""}, EnterTextureMap, "TextureMap"},
                      InputCase{"colour_key_off_fields_ignored", "wall.tga", 0, {"", "", ""}, nullptr, nullptr},
                      InputCase{"green_and_blue_empty", "wall.tga", 1, {"1", "", ""}, CompleteColorKey, "ColorKey1"},
                      InputCase{"red_and_blue_empty", "wall.tga", 1, {"", "2", ""}, CompleteColorKey, "ColorKey0"},
                      InputCase{"blue_empty", "wall.tga", 1, {"1", "2", ""}, CompleteColorKey, "ColorKey2"},
                      InputCase{"greyed_counts", "wall.tga", 2, {"", "2", "3"}, CompleteColorKey, "ColorKey0"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Whole flow -----------------------------------------------------------------------------------

// The object as the window holds it after opening its sources.
struct Documents {
    slt::ObjectModel model;
    // Grows with each openLOD0 and addLOD1, so a check for emptiness covers the whole opening
    // sequence.
    mw::Report opened; // what opening the sources had to say
    // Grows with each save. A test that wants the messages of one particular save must first reset
    // it to an empty report.
    mw::Report saved;  // what the saves had to say

    // A failed ASSERT in this helper returns from the helper only; the calling test goes on with
    // its next line. Later failures in the same test may therefore just follow from a source that
    // was not accepted.
    void openLOD0(const QString &path)
    {
        // Acceptance is tested apart from the messages, because a source can be accepted and still
        // have something to report, as lod0_two.slt does. Starting at false makes a call that
        // never sets it count as a refusal.
        bool accepted = false;
        opened += model.openLOD0(path, &accepted);
        ASSERT_TRUE(accepted) << mwtest::joined(opened);
    }
    // Adding takes two steps in a fixed order: checkLOD1 gets the path, and addLOD1, which gets
    // none, relies on the check that went before. The report of the second step is collected but
    // not asserted here.
    void addLOD1(const QString &path)
    {
        const mw::Report checked = model.checkLOD1(path);
        opened += checked;
        ASSERT_TRUE(checked.ok()) << mwtest::joined(checked);
        opened += model.addLOD1();
    }
    const slt::LineDocument &lod0() const { return model.lod0Lines(); }
    const slt::LineDocument &lod1() const { return model.lod1Lines(); }
    // The values go in as the window's controls write them; "Add LOD 1?" follows the sources.
    bool save(const SaveValues &v, const QString &path)
    {
        // Catches a test whose values disagree with the sources it opened. A mismatch fails the
        // test but does not stop the save.
        EXPECT_EQ(model.lod1State(), v.addLOD1);
        setValues(model, v);
        const mw::Report report = model.saveAs(path);
        // The report is kept as well as its verdict, since a save can succeed and still leave
        // messages; MissingTextureMapLineIsReportedAndTheFileStillWritten returns true with two of
        // them.
        saved += report;
        return report.ok();
    }
};

// The texture map is fixed to wall.tga, which differs from the stone.tga in lod0.slt, so a save
// that left the old name in place would show. The transition points default to empty for saves of
// a single level.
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

// What makes the shared expected_combined.slt of crate_lod0.slt and crate_lod1.slt, but for the
// transition points: other than their defaults, so that the values given are seen in the file.
SaveValues crateValues()
{
    SaveValues v = values(1, 1, "255", "0", "255", "0.300", "0.050");
    v.textureMap = "crate.tga";
    return v;
}

// expected_combined.slt with those transition points.
QByteArray expectedCrate()
{
    QByteArray bytes = expected("expected_combined.slt");
    const QByteArray defaults = "\r\nAutoLOD#0=0.250\r\nAutoLOD#1=0.000\r\n";
    // Without this check a changed data file would go unnoticed here: replace does nothing when
    // the text is absent, and the later comparison would seem to blame the save.
    EXPECT_TRUE(bytes.contains(defaults));
    return bytes.replace(defaults, "\r\nAutoLOD#0=0.300\r\nAutoLOD#1=0.050\r\n");
}

TEST(SaveAs, SingleLODFile)
{
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    // The window's values read from the source.
    EXPECT_EQ(s.model.textureMap(), QByteArray("stone.tga"));
    EXPECT_EQ(s.model.numberOfLOD(), 1);
    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    // The colour fields hold "0" but the box is off, so the fields must have no effect on the
    // output.
    EXPECT_TRUE(s.save(values(0, 0, "0", "0", "0"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_single.slt"));
    EXPECT_TRUE(s.opened.isEmpty()) << mwtest::joined(s.opened);
    EXPECT_TRUE(s.saved.isEmpty()) << mwtest::joined(s.saved);
}

TEST(SaveAs, CombinedFile)
{
    Documents s;
    s.openLOD0(mwtest::dataPath("crate_lod0.slt"));
    s.addLOD1(mwtest::dataPath("crate_lod1.slt"));
    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(crateValues(), out));
    EXPECT_EQ(mwtest::readBytes(out), expectedCrate());
    EXPECT_TRUE(s.opened.isEmpty()) << mwtest::joined(s.opened);
    EXPECT_TRUE(s.saved.isEmpty()) << mwtest::joined(s.saved);

    // The result opens again as a two-LOD source with those values.
    const slt::SourceFile written = slt::SourceFile::load(out);
    // The reports of the reads below are added to this one. The final isEmpty is stricter than ok,
    // as it also rules out messages that do not count as failure.
    mw::Report again = slt::ValidateFileLOD0(written);
    EXPECT_TRUE(again.ok());
    const mw::Result<qint32> lods = slt::ReadNumberOfLOD(written);
    EXPECT_EQ(lods.value, 2);
    const mw::Result<QByteArray> a0 = slt::ReadAutoLODValue(written, 0);
    EXPECT_EQ(a0.value, QByteArray("0.300"));
    const mw::Result<QByteArray> a1 = slt::ReadAutoLODValue(written, 1);
    EXPECT_EQ(a1.value, QByteArray("0.050"));
    again += lods.report;
    again += a0.report;
    again += a1.report;
    EXPECT_TRUE(again.isEmpty()) << mwtest::joined(again);
}

// Here the second level comes from the LOD 0 source itself, so no LOD 1 source is added and the
// state is 2 instead of 1.
TEST(SaveAs, ResavedTwoLODFile)
{
    const QString source = mwtest::dataPath("lod0_two.slt");
    Documents s;
    s.openLOD0(source);
    // The values the window reads from a two-LOD source.
    EXPECT_EQ(s.model.numberOfLOD(), 2);
    EXPECT_EQ(s.model.lod1State(), 2);
    EXPECT_EQ(s.model.autoLOD(0), QByteArray("0.250"));
    EXPECT_EQ(s.model.autoLOD(1), QByteArray(slt::DefaultAutoLOD1));
    // A source without a second transition point is still accepted: the model falls back to the
    // default and says so once. The save below replaces that default with 0.100 and has nothing to
    // report.
    EXPECT_EQ(s.opened.texts(), QStringList{QString::fromLatin1(slt::msg::AutoLOD1NotFound)});

    mwtest::TempFolder dir;
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(values(2, 1, "10", "20", "30", "0.400", "0.100"), out));
    EXPECT_EQ(mwtest::readBytes(out), expected("expected_resaved.slt"));
    EXPECT_TRUE(s.saved.isEmpty()) << mwtest::joined(s.saved);
}

TEST(SaveAs, RepeatedSavesWriteWhatAFirstSaveWould)
{
    mwtest::TempFolder dir;
    const QString first = dir.path(QStringLiteral("first.slt"));
    const QString second = dir.path(QStringLiteral("second.slt"));
    const QString fresh = dir.path(QStringLiteral("fresh.slt"));
    const SaveValues v1 = crateValues();
    const SaveValues v2 = values(1, 1, "1", "2", "3", "0.750", "0.125");

    Documents s;
    s.openLOD0(mwtest::dataPath("crate_lod0.slt"));
    s.addLOD1(mwtest::dataPath("crate_lod1.slt"));
    ASSERT_TRUE(s.save(v1, first));
    // The same model is saved again to another path. Its lines were already rewritten by the first
    // save, so a rewrite that inserted instead of replacing would show up as doubled lines here.
    ASSERT_TRUE(s.save(v1, second));
    EXPECT_EQ(mwtest::readBytes(second), expectedCrate());

    // New values replace the old ones; nothing is declared twice.
    ASSERT_TRUE(s.save(v2, second));
    Documents f;
    f.openLOD0(mwtest::dataPath("crate_lod0.slt"));
    f.addLOD1(mwtest::dataPath("crate_lod1.slt"));
    ASSERT_TRUE(f.save(v2, fresh));
    const QByteArray bytes = mwtest::readBytes(second);
    // The third save of the used model must equal the first save of a new one, so nothing of v1
    // may remain in the lines.
    EXPECT_EQ(bytes, mwtest::readBytes(fresh));
    // The counts pin down what the comparison alone would miss: if both models doubled a line, the
    // two files would still be equal.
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
    const QByteArray combined = mwtest::readBytes(out);
    // The count line goes from 1 to 2, and the three transition lines stand directly after it in
    // this order.
    EXPECT_TRUE(combined.contains("\r\nNumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.300\r\nAutoLOD#1=0.050\r\n"));
    EXPECT_TRUE(combined.contains("\r\n[LOD 1]\r\n"));
    // "Add LOD 1?" unticked again: the LOD 1 source is dropped.
    s.model.dropLOD1();
    ASSERT_TRUE(s.save(values(0, 0, "0", "0", "0"), out));
    const QByteArray bytes = mwtest::readBytes(out);
    // Equal to the file SingleLODFile gets without ever having had a second level, so the count,
    // the transition lines, the LOD 1 block and the colour key have all been taken back.
    EXPECT_EQ(bytes, expected("expected_single.slt"));
    EXPECT_EQ(slt::ReadNumberOfLOD(slt::SourceFile::load(out)).value, 1);

    // And back to combined with a LOD 1 source added again.
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    ASSERT_TRUE(s.save(values(1, 1, "255", "0", "128", "0.300", "0.050"), out));
    EXPECT_EQ(mwtest::readBytes(out), combined);
}

// The first save has the colour key off, so its empty fields are allowed. The second must give the
// same bytes as the one save in ResavedTwoLODFile, which means 0.900 and 0.800 are replaced and
// the key is put in at that point.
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

// A document keeps two sets of lines: lines() shows the rewrites of the save, loaded() stays as
// the source was read.
TEST(SaveAs, LinesStayRewrittenAfterASave)
{
    mwtest::TempFolder dir;
    Documents s;
    s.openLOD0(mwtest::dataPath("lod0.slt"));
    s.addLOD1(mwtest::dataPath("lod1.slt"));
    // Taken before the save, as the comparison below needs the state from that moment.
    const Lines loaded0 = s.lod0().loaded().toList();
    ASSERT_TRUE(s.save(values(1, 1, "255", "0", "128", "0.300", "0.050"), dir.path(QStringLiteral("out.slt"))));
    EXPECT_EQ(s.lod0().lines().lineAt(1), QByteArray("TextureMap=wall.tga"));
    EXPECT_EQ(s.lod1().lines().lineAt(0), QByteArray("[LOD 1]"));
    EXPECT_EQ(s.lod0().loaded().toList(), loaded0);
    // The LOD 1 document begins at its level block, not at the top of the file. The source calls
    // that block [LOD 0], and the save renumbers it in lines() alone.
    EXPECT_EQ(s.lod1().loaded().lineAt(0), QByteArray("[LOD 0]"));
}

TEST(SaveAs, OverTheSourceItself)
{
    mwtest::TempFolder dir;
    // A copy in the temporary folder, since the save overwrites its own source and the shared data
    // file must stay as it is for the other tests.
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
    s.openLOD0(mwtest::dataPath("crate_lod0.slt"));
    s.addLOD1(mwtest::dataPath("crate_lod1.slt"));
    const SaveValues v = crateValues();

    // Fails because the folder "missing" does not exist. With a LOD 1 source present the save
    // takes the combined path, which the message prefix shows.
    EXPECT_FALSE(s.save(v, dir.path(QStringLiteral("missing/out.slt"))));
    ASSERT_EQ(s.saved.outcomes().size(), 1);
    EXPECT_TRUE(s.saved.outcomes()[0].text.startsWith(QStringLiteral("Unexpected error in SaveFileCombined: ")))
        << s.saved.outcomes()[0].text.toStdString();
    EXPECT_EQ(mwtest::readBytes(existing), keep);

    // Reset so that the size check below counts the messages of the next save alone.
    s.saved = mw::Report();
    // Without the LOD 1 source the save takes the single-level path, so its failure is covered too
    // and reported under SaveFileLOD0.
    s.model.dropLOD1();
    // Uses an existing file as if it were a folder, so the output cannot be created; the file
    // itself must survive the attempt.
    EXPECT_FALSE(s.save(values(0, 0, "", "", ""), existing + QStringLiteral("/out.slt")));
    ASSERT_EQ(s.saved.outcomes().size(), 1);
    EXPECT_TRUE(s.saved.outcomes()[0].text.startsWith(QStringLiteral("Unexpected error in SaveFileLOD0: ")))
        << s.saved.outcomes()[0].text.toStdString();
    EXPECT_EQ(mwtest::readBytes(existing), keep);

    s.saved = mw::Report();
    s.addLOD1(mwtest::dataPath("crate_lod1.slt"));
    // After two failures the same model writes the full combined file, this time over the existing
    // one.
    EXPECT_TRUE(s.save(v, existing));
    EXPECT_EQ(mwtest::readBytes(existing), expectedCrate());
    EXPECT_TRUE(s.saved.isEmpty()) << mwtest::joined(s.saved);
}

TEST(SaveAs, EmptyColorKeyLineIsRewrittenWhereItStands)
{
    // "ColorKey=" with no value reads as no colour key, yet it is the line a save rewrites.
    mwtest::TempFolder dir;
    const QByteArray head = "[Material - 0]\r\nTextureMap=stone.tga\r\nShininess=0.5\r\n";
    // Starts with the line break that ends the ColorKey line, so the key text can be placed
    // between head and tail.
    const QByteArray tail = "\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";
    const QString source = dir.write(QStringLiteral("src.slt"), head + "ColorKey=" + tail);
    Documents s;
    s.openLOD0(source);
    EXPECT_FALSE(slt::ReadColorKeyINI(slt::SourceFile::load(source)).present);
    const QString out = dir.path(QStringLiteral("out.slt"));

    const QByteArray savedHead = "[Material - 0]\r\nTextureMap=wall.tga\r\nShininess=0.5\r\n";
    ASSERT_TRUE(s.save(values(0, 1, "1", "2", "3"), out));
    // The key stays after Shininess, where the empty line stood, and is not put in again directly
    // after TextureMap.
    EXPECT_EQ(mwtest::readBytes(out), savedHead + "ColorKey=1,2,3" + tail);
    ASSERT_TRUE(s.save(values(0, 0, "1", "2", "3"), out));
    // Switching the key off removes the whole line with its break. The section header follows
    // Shininess directly, with no blank line left behind, although the fields still hold 1, 2 and
    // 3.
    EXPECT_EQ(mwtest::readBytes(out), savedHead + "[LOD Information]\r\nNumberOfLOD=1\r\n");
    EXPECT_TRUE(s.saved.isEmpty()) << mwtest::joined(s.saved);
}

TEST(SaveAs, MissingTextureMapLineIsReportedAndTheFileStillWritten)
{
    mwtest::TempFolder dir;
    // The blank before the equals sign is the point of this source: the rewrite looks for
    // "TextureMap=" and does not find it.
    const QString source = dir.write(QStringLiteral("src.slt"),
                                     "[Material - 0]\r\nTextureMap =stone.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n");
    Documents s;
    s.openLOD0(source);
    const QString out = dir.path(QStringLiteral("out.slt"));
    EXPECT_TRUE(s.save(values(0, 1, "1", "2", "3"), out));
    // No line to put the colour key after: the file is written as it was read, and the colour
    // key's message says so too.
    EXPECT_EQ(s.saved.texts(), QStringList({QString::fromLatin1(slt::msg::TextureMapKeywordNotFound),
                                            QString::fromLatin1(slt::msg::ColorKeyKeywordNotFound)}));
    // Both messages are notices, not failures, which is why the save above returns true.
    EXPECT_FALSE(s.saved.failed());
    EXPECT_EQ(mwtest::readBytes(out), mwtest::readBytes(source));
}

// A value the save cannot put where a later open reads it: the colour key is said in the
// TextureMap message's form and the save goes on; a combined file that would not declare its
// second level is refused and nothing is written.
TEST(SaveAs, ValuesTheOutputWouldNotHoldAreSaid)
{
    const QByteArray lod = "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n";
    const QString textureGone = QString::fromLatin1(slt::msg::TextureMapKeywordNotFound);
    const QString keyGone = QString::fromLatin1(slt::msg::ColorKeyKeywordNotFound);
    const QString lodsGone = QString::fromLatin1(slt::msg::NumberOfLODKeywordNotFound);
    // The cases rest on a difference between the two sides: a rewrite looks for the keyword with
    // "=" directly after it, while a read also accepts a blank between. "ColorKey =9,9,9" is thus
    // never replaced. Standing before TextureMap it is read ahead of the new key and must be
    // reported; standing after it, the new 1,2,3 is read first and there is nothing to say.
    const struct {
        const char *name;
        QByteArray source;
        int addColorKey;
        // Decides both whether a LOD 1 source is added and which state, 1 or 0, the save is told
        // to expect.
        bool addLOD1;
        QStringList messages;
        bool written;
    } cases[] = {
        {"key to remove written with a blank", "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey =1,2,3\r\n" + lod, 0,
         false, {keyGone}, true},
        {"old key read before the one put in", "[Material - 0]\r\nColorKey =9,9,9\r\nTextureMap=a.tga\r\n" + lod, 1,
         false, {keyGone}, true},
        {"key put in before the old one", "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey =9,9,9\r\n" + lod, 1, false,
         {}, true},
        // The first line that holds "TextureMap=" is a note elsewhere; the material's stays.
        {"texture rewritten in the wrong line", "[Notes]\r\n; was TextureMap=x.tga\r\n[Material - 0]\r\nTextureMap "
                                                "=a.tga\r\n" + lod, 0, false, {textureGone}, true},
        {"NumberOfLOD written with a blank",
         "[Material - 0]\r\nTextureMap=a.tga\r\n[LOD Information]\r\nNumberOfLOD =1\r\n[LOD 0]\r\nX=1\r\n", 0, true,
         {lodsGone}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and new Documents for each case, as messages would otherwise carry over
        // into the next comparison.
        mwtest::TempFolder dir;
        Documents s;
        s.openLOD0(dir.write(QStringLiteral("src.slt"), c.source));
        if (c.addLOD1)
            s.addLOD1(mwtest::dataPath("lod1.slt"));
        // The output exists beforehand with known content, so a refused save can be told from a
        // written one.
        const QString out = dir.write(QStringLiteral("out.slt"), "old");
        EXPECT_EQ(s.save(values(c.addLOD1 ? 1 : 0, c.addColorKey, "1", "2", "3", "0.250", "0.000"), out), c.written);
        EXPECT_EQ(s.saved.texts(), c.messages);
        // For the refused case this requires the file to be still "old"; for the others it must
        // have been replaced.
        EXPECT_EQ(mwtest::readBytes(out) != "old", c.written);
    }
}

} // namespace
