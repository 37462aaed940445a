// Writing the documents: CR LF after every line, every byte kept, and a failed save leaves
// an existing file exactly as it was.

#include "save/Output.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using mwtest::Lines;

namespace {

// A literal with its NUL bytes.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    // N counts the NUL that closes the literal, so N - 1 is the length as written. Passing a
    // length is what keeps inner NULs: a QByteArray made from a bare const char * ends at the
    // first one, and "nul\0and" would shrink to "nul".
    return QByteArray(s, qsizetype(N - 1));
}

TEST(SaveFileLOD0, EveryLineFollowedByCrLf)
{
    // Lines that a writer working on text could alter: an empty one, blanks at both ends, a NUL,
    // and the bytes FF and 80, which are not valid UTF-8 and would not survive a trip through
    // QString.
    const Lines lines{"[Material - 0]", "", "  blanks\tand tabs  ", raw("nul\0and\xff\x80high"), "last"};
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("out.slt"));
    const mw::Report report = slt::SaveFileLOD0(mwtest::lineList(lines), path);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(mwtest::readBytes(path), mwtest::crlf(lines));
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

TEST(SaveFileLOD0, EmptyListsAndEmptyLines)
{
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("out.slt"));
    mw::Report report = slt::SaveFileLOD0(slt::LineList(), path);
    EXPECT_TRUE(report.ok());
    // An empty list still creates the file. This check tells a file of no bytes from no file at
    // all.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(mwtest::readBytes(path), QByteArray());
    const mw::Report emptyLines = slt::SaveFileLOD0(mwtest::lineList({"", ""}), path);
    EXPECT_TRUE(emptyLines.ok());
    // Two empty lines are not the same as no lines: both get their CR LF, which makes four bytes.
    EXPECT_EQ(mwtest::readBytes(path), QByteArray("\r\n\r\n"));
    report += emptyLines;
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

TEST(SaveFileLOD0, ReplacesALongerExistingFileWhole)
{
    mwtest::TempFolder dir;
    // The new text has 3 bytes against 5000. A save that wrote over the start without cutting the
    // rest would leave 4997 old bytes behind it.
    const QString path = dir.write(QStringLiteral("out.slt"), QByteArray(5000, 'o'));
    EXPECT_TRUE(slt::SaveFileLOD0(mwtest::lineList({"a"}), path).ok());
    EXPECT_EQ(mwtest::readBytes(path), QByteArray("a\r\n"));
}

TEST(SaveFileCombined, LOD0ThenLOD1WithNothingBetween)
{
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("out.slt"));
    mw::Report report = slt::SaveFileCombined(mwtest::lineList({"a", "b"}), mwtest::lineList({"[LOD 1]", ""}), path);
    EXPECT_TRUE(report.ok());
    // The last LOD 0 line already ends in CR LF, so "[LOD 1]" follows directly. The second CR LF
    // at the end is the empty last line of the LOD 1 list.
    EXPECT_EQ(mwtest::readBytes(path), QByteArray("a\r\nb\r\n[LOD 1]\r\n\r\n"));
    // A two-LOD source has no LOD 1 lines: the LOD 0 lines alone.
    const mw::Report alone = slt::SaveFileCombined(mwtest::lineList({"a", "b"}), slt::LineList(), path);
    EXPECT_TRUE(alone.ok());
    EXPECT_EQ(mwtest::readBytes(path), QByteArray("a\r\nb\r\n"));
    report += alone;
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

TEST(SaveFileCombined, LargeListsComeOutWhole)
{
    // More than one write block, and a single line longer than a block.
    slt::LineList lod0;
    // Put together beside the list, with the line ends written out, so the comparison does not
    // lean on the code that writes them.
    QByteArray expected;
    // With their line ends these lines come to 4,288,890 bytes.
    for (int i = 0; i < 200000; ++i) {
        const QByteArray line = "Surface " + QByteArray::number(i) + "=0 1 2";
        lod0.append(line);
        expected += line + "\r\n";
    }
    // 3 << 20 is 3,145,728 bytes without a line end in between.
    const QByteArray longLine(3 << 20, 'L');
    const slt::LineList lod1 = mwtest::lineList({"[LOD 1]", longLine, "end"});
    expected += "[LOD 1]\r\n" + longLine + "\r\nend\r\n";
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("big.slt"));
    const mw::Report report = slt::SaveFileCombined(lod0, lod1, path);
    EXPECT_TRUE(report.ok()) << mwtest::joined(report);
    // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print both arrays on a
    // mismatch, more than 7 MB apiece.
    EXPECT_TRUE(mwtest::readBytes(path) == expected);
}

struct SlicedCase {
    const char *name;
    // Raw file content and not a list of lines, since the test is about lists that
    // LineList::fromBytes has split itself.
    QByteArray source;
};

class SlicedLinesTable : public ::testing::TestWithParam<SlicedCase> {};

// Lines that still stand as they were read, next to edited ones, come out exactly as lines.
TEST_P(SlicedLinesTable, WrittenAsTheirLines)
{
    slt::LineList lod0 = slt::LineList::fromBytes(GetParam().source);
    slt::LineList lod1 = slt::LineList::fromBytes(GetParam().source);
    // The edits need at least three lines, as they use the indexes 1 and 2. Shorter sources, such
    // as the empty one, are saved just as they were read.
    if (lod0.count() > 2) {
        lod0.replace(1, "replaced");
        lod0.insert(2, "inserted");
        lod0.removeAt(lod0.count() - 1);
        lod1.removeFirst(1);
    }
    mwtest::TempFolder dir;
    const QString single = dir.path(QStringLiteral("single.slt"));
    const QString combined = dir.path(QStringLiteral("combined.slt"));
    ASSERT_TRUE(slt::SaveFileLOD0(lod0, single).ok());
    ASSERT_TRUE(slt::SaveFileCombined(lod0, lod1, combined).ok());
    // The expected bytes come from the list after the edits and not from the source. A source with
    // lone CR or LF ends is therefore expected with CR LF after its lines.
    EXPECT_EQ(mwtest::readBytes(single), mwtest::crlf(lod0.toList()));
    EXPECT_EQ(mwtest::readBytes(combined), mwtest::crlf(lod0.toList()) + mwtest::crlf(lod1.toList()));
    // The list's own byte form and the saved file must agree to the last byte, including the end
    // of the last line.
    EXPECT_EQ(mwtest::readBytes(single), lod0.toBytes());
}

// The rows vary the line ends, with runs such as CR CR LF and LF CR among them. The test does not
// say how many lines such a run makes; it only asks that the file matches the split the list has
// chosen.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlicedLinesTable,
    ::testing::Values(SlicedCase{"crlf", "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n"},
                      SlicedCase{"no_final_end", "l0\r\nl1\r\nl2\r\nl3\r\nl4"},
                      SlicedCase{"lone_cr", "l0\rl1\rl2\rl3\rl4\r"},
                      SlicedCase{"lone_lf", "l0\nl1\nl2\nl3\nl4\n"},
                      SlicedCase{"cr_before_crlf", "l0\r\r\nl1\r\r\nl2\r\nl3\n\rl4"},
                      SlicedCase{"empty_lines", "\r\n\r\n\r\n\r\n"},
                      SlicedCase{"mixed", "l0\r\nl1\nl2\r\nl3\rl4\r\nl5"},
                      SlicedCase{"one_line", "only\r\n"},
                      SlicedCase{"empty", ""}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Failures -----------------------------------------------------------------------------------

void expectOneReport(const mw::Report &report, const char *procedure)
{
    EXPECT_TRUE(report.failed());
    // The next line takes the first outcome, so the helper stops here if there is not exactly one.
    // An ASSERT leaves only the function it stands in, so the calling test goes on.
    ASSERT_EQ(report.outcomes().size(), 1) << mwtest::joined(report);
    const mw::Outcome &error = report.outcomes()[0];
    // The message varies with the failure, so only its form is fixed: some text that starts with a
    // non-blank, then the number. The blank before the digits is the sign's place, so "( 53)"
    // matches and "(-5)" does not. The procedure goes in unescaped and must not contain characters
    // special to a regular expression.
    const QRegularExpression form(QStringLiteral("^Unexpected error in ") + QLatin1String(procedure)
                                  + QStringLiteral(": \\S.* \\( \\d+\\)$"));
    EXPECT_TRUE(form.match(error.text).hasMatch()) << error.text.toStdString();
    EXPECT_EQ(error.kind, mw::Outcome::Kind::Error);
    EXPECT_EQ(error.procedure, QLatin1String(procedure));
}

TEST(SaveFailure, PathsThatCannotBeWritten)
{
    mwtest::TempFolder dir;
    const QString regular = dir.write(QStringLiteral("plain.txt"), "x");
    // A folder under the very name that the third path tries to save to.
    QDir().mkpath(dir.path(QStringLiteral("folder.slt")));
    // These fail for root as well.
    const QString paths[] = {
        dir.path(QStringLiteral("no such folder/out.slt")),
        regular + QStringLiteral("/out.slt"),
        dir.path(QStringLiteral("folder.slt")),
    };
    const slt::LineList lines = mwtest::lineList({"a"});
    for (const QString &path : paths) {
        // A failure inside expectOneReport is reported at the helper's lines; the trace adds which
        // path was being tried.
        SCOPED_TRACE(path.toStdString());
        expectOneReport(slt::SaveFileLOD0(lines, path), "SaveFileLOD0");
        expectOneReport(slt::SaveFileCombined(lines, lines, path), "SaveFileCombined");
    }
    // A failed save must not create the missing folder, nor change the file or the folder that
    // stood in its way.
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_EQ(mwtest::readBytes(regular), QByteArray("x"));
    EXPECT_TRUE(QFileInfo(paths[2]).isDir());
}

TEST(SaveFailure, ReadOnlyTargetIsKept)
{
    if (mwtest::ignoresPermissions())
        GTEST_SKIP() << "root ignores file permissions";
    mwtest::TempFolder dir;
    const QByteArray before = "[Material - 0]\r\nTextureMap=keep.tga\r\n";
    const QString path = dir.write(QStringLiteral("out.slt"), before);
    // On Unix a rename over this file would still succeed, because that needs write permission on
    // the folder and not on the file. The save has to respect the file's own permission all the
    // same.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    expectOneReport(slt::SaveFileLOD0(mwtest::lineList({"new"}), path), "SaveFileLOD0");
    EXPECT_EQ(mwtest::readBytes(path), before);
    // Gives the write permission back before the temporary folder is cleaned up; on Windows a
    // read-only file cannot be deleted.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(SaveFailure, DiskFullKeepsTheExistingFile)
{
    MW_SKIP_WITHOUT(FileSizeLimit);
    mwtest::TempFolder dir;
    const QByteArray before = "[Material - 0]\r\nTextureMap=keep.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";
    const QString path = dir.write(QStringLiteral("out.slt"), before);
    slt::LineList lod0;
    // With line ends this makes 688,890 bytes, over ten times the limit of 65,536 set below, so
    // the save runs into it part of the way through.
    for (int i = 0; i < 20000; ++i)
        lod0.append("Surface " + QByteArray::number(i) + "=0 1 2 3 4 5 6 7 8 9");
    // Both reports live outside the block, so they can be checked after limit has gone out of
    // scope.
    mw::Report single;
    mw::Report combined;
    {
        // Nothing is printed while the limit holds: a failure report could not be written either.
        const mwtest::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        single = slt::SaveFileLOD0(lod0, path);
        combined = slt::SaveFileCombined(lod0, mwtest::lineList({"[LOD 1]"}), path);
    }
    expectOneReport(single, "SaveFileLOD0");
    expectOneReport(combined, "SaveFileCombined");
    EXPECT_EQ(mwtest::readBytes(path), before);
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("out.slt")});
}

} // namespace
