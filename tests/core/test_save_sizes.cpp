// Output byte for byte at every size where the writer changes how it writes: around the piece
// size that goes out by itself and around the size of its block, with unchanged stretches of
// the source between edited lines.

#include "platform/FileIO.h"
#include "object/ObjectModel.h"
#include "save/Output.h"
#include "TestSupport.h"

#include <string>
#include <vector>

using mwtest::Lines;
using mwtest::sameBytes;

namespace {

constexpr qsizetype Direct = slt::BlockWriter::DirectFrom;
constexpr qsizetype Block = slt::BlockWriter::Block;
constexpr qsizetype Step = mw::DurableFile::WritebackStep;

// A cheap, fixed sequence of bytes: the same fixtures on every run.
class Bytes {
public:
    explicit Bytes(quint32 seed) : m_state(seed * 2654435761u + 1) {}
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Any byte but CR and LF: line content.
    QByteArray line(qsizetype size)
    {
        QByteArray out(size, Qt::Uninitialized);
        for (char &c : out) {
            char b = char(next());
            c = (b == '\r' || b == '\n') ? 'x' : b;
        }
        return out;
    }

private:
    quint32 m_state;
};

// --- The block writer, piece by piece ---------------------------------------------------------

struct PieceCase {
    const char *name;
    std::vector<qsizetype> sizes;
};

void PrintTo(const PieceCase &c, std::ostream *os) { *os << c.name; }

class BlockWriterTable : public ::testing::TestWithParam<PieceCase> {};

// A piece that goes out by itself must follow everything buffered before it.
TEST_P(BlockWriterTable, PiecesComeOutInOrder)
{
    QByteArray expected;
    std::vector<QByteArray> pieces;
    for (size_t i = 0; i < GetParam().sizes.size(); ++i) {
        QByteArray piece(GetParam().sizes[i], Qt::Uninitialized);
        for (qsizetype j = 0; j < piece.size(); ++j)
            piece[j] = char((i * 131 + size_t(j) * 7) % 251);
        expected += piece;
        pieces.push_back(piece);
    }
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("out.slt"));
    {
        mw::DurableFile file(path);
        file.open();
        slt::BlockWriter writer(file);
        for (const QByteArray &piece : pieces)
            writer.write(piece);
        writer.flush();
        file.commit();
    }
    EXPECT_TRUE(sameBytes(mwtest::readBytes(path), expected));
}

std::vector<qsizetype> repeated(qsizetype size, qsizetype count)
{
    return std::vector<qsizetype>(size_t(count), size);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BlockWriterTable,
    ::testing::Values(PieceCase{"buffered_then_just_below_direct", {10, Direct - 1, 10}},
                      PieceCase{"buffered_then_direct", {10, Direct, 10}},
                      PieceCase{"buffered_then_just_above_direct", {10, Direct + 1, 10}},
                      PieceCase{"fills_the_block_exactly", {Block - (Direct - 1), Direct - 1, 5}},
                      PieceCase{"one_byte_over_the_block", {Block - (Direct - 1) + 1, Direct - 1, 5}},
                      PieceCase{"below_direct_past_a_block", repeated(Direct - 1, 5)},
                      PieceCase{"block_minus_one", {3, Block - 1, 3}},
                      PieceCase{"block", {3, Block, 3}},
                      PieceCase{"block_plus_one", {3, Block + 1, 3}},
                      PieceCase{"two_blocks_plus_one", {1, 2 * Block + 1, 1}},
                      PieceCase{"direct_and_small_alternate", {1, Direct, 1, Direct, 1, Direct}},
                      PieceCase{"many_small_past_two_blocks", repeated(100, 2 * Block / 100 + 3)},
                      PieceCase{"empty_pieces", {0, 5, 0, Direct, 0, 0}},
                      // Where the file's writeback is started, inside one long piece or between two.
                      PieceCase{"just_below_the_writeback_step", {Step - 1}},
                      PieceCase{"up_to_the_writeback_step", {Step - Block, Block}},
                      PieceCase{"across_the_writeback_step", {3, Step - 4, 2}},
                      PieceCase{"two_writeback_steps_plus_one", {Block - 1, 2 * Step - Block + 2}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A long piece however it lies in memory against its place in the file: straight out when alike,
// through the block when less than half a cache line before it, in parts when longer than the
// block; the pieces around it stay in order.
class LongPieceSkewTable : public ::testing::TestWithParam<int> {};

TEST_P(LongPieceSkewTable, ComesOutInPlace)
{
    constexpr qsizetype Line = slt::BlockWriter::CacheLine;
    QByteArray memory(2 * Block + 3 * Line, Qt::Uninitialized);
    for (qsizetype i = 0; i < memory.size(); ++i)
        memory[i] = char((i * 131) % 251);
    // The head puts the long piece at file offset 5; it starts where its skew says.
    const QByteArrayView head("head!", 5);
    const char *aligned = memory.constData() + (Line - qsizetype(quintptr(memory.constData()) % Line));
    const QByteArrayView longPiece(aligned + Line + (5 - GetParam()), 2 * Block + 1);
    const QByteArrayView shortPiece("tail", 4);
    mwtest::TempFolder dir;
    const QString path = dir.path(QStringLiteral("out.slt"));
    {
        mw::DurableFile file(path);
        file.open();
        slt::BlockWriter writer(file);
        writer.write(head);
        writer.write(longPiece);
        writer.write(shortPiece);
        writer.write(longPiece.first(Direct));
        writer.flush();
        file.commit();
    }
    EXPECT_TRUE(sameBytes(mwtest::readBytes(path), head.toByteArray() + longPiece.toByteArray()
                                                      + shortPiece.toByteArray() + longPiece.first(Direct).toByteArray()));
}

INSTANTIATE_TEST_SUITE_P(Skews, LongPieceSkewTable, ::testing::Values(0, 1, 16, 31, 32, 63));

// --- Whole documents at the thresholds --------------------------------------------------------

enum class Ends { CrLf, LoneCr, LoneLf, NoFinalEnd };

// The edits a save makes: one line replaced near the start, one inserted, one removed near the
// end, so that unchanged stretches stand between edited lines.
void edit(Lines &lines)
{
    lines[1] = "TextureMap=edited.tga";
    lines.insert(3, "inserted line");
    lines.removeAt(lines.size() - 2);
}

void edit(slt::LineList &lines)
{
    lines.replace(1, "TextureMap=edited.tga");
    lines.insert(3, "inserted line");
    lines.removeAt(lines.count() - 2);
}

qsizetype writtenSize(const Lines &lines)
{
    qsizetype n = 0;
    for (const QByteArray &l : lines)
        n += l.size() + 2;
    return n;
}

// Lines of mixed length whose edited, written form is exactly `size` bytes. Large documents get
// single lines just below, at and above the size that goes out by itself.
Lines linesWrittenAs(qsizetype size, quint32 seed)
{
    Bytes bytes(seed);
    Lines lines;
    qsizetype total = 0;
    const qsizetype longLines[] = {Direct - 1, Direct, Direct + 1};
    int nextLong = 0;
    for (;;) {
        qsizetype length;
        const quint32 pick = bytes.next() % 100;
        if (nextLong < 3 && total > (nextLong + 1) * size / 4 && total + longLines[nextLong] + 1000 < size)
            length = longLines[nextLong++];
        else if (pick < 5)
            length = 0;
        else if (pick < 7)
            length = 1000 + bytes.next() % 3000;
        else
            length = 1 + bytes.next() % 120;
        if (total + length + 2 + 400 > size)
            break;
        lines.append(bytes.line(length));
        total += length + 2;
    }
    while (lines.size() < 8)
        lines.append("short");
    lines.last() = "last line";
    Lines edited = lines;
    edit(edited);
    const qsizetype missing = size - writtenSize(edited);
    EXPECT_GE(missing, 0);
    lines[lines.size() / 2] += QByteArray(missing, 'p');
    return lines;
}

QByteArray sourceOf(const Lines &lines, Ends ends)
{
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        const bool last = i + 1 == lines.size();
        const bool odd = i % 5 == 2 && !last;
        switch (ends) {
        case Ends::CrLf: out += "\r\n"; break;
        case Ends::LoneCr: out += odd ? "\r" : "\r\n"; break;
        case Ends::LoneLf: out += odd ? "\n" : "\r\n"; break;
        case Ends::NoFinalEnd: out += last ? "" : "\r\n"; break;
        }
    }
    return out;
}

struct SizeCase {
    Ends ends;
    qsizetype size;
    std::string name;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class WrittenSizeTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WrittenSizeTable, EveryByteInPlace)
{
    const SizeCase &c = GetParam();
    mwtest::TempFolder dir;
    mw::Report report;

    // The source lines as the test knows them, the same edits on both sides.
    auto document = [&](qsizetype size, quint32 seed, Lines &expected) {
        expected = linesWrittenAs(size, seed);
        slt::LineList doc = slt::LineList::fromBytes(sourceOf(expected, c.ends));
        EXPECT_EQ(doc.count(), expected.size());
        edit(doc);
        edit(expected);
        return doc;
    };

    Lines lines;
    const slt::LineList single = document(c.size, 1, lines);
    const QByteArray expected = mwtest::crlf(lines);
    ASSERT_EQ(expected.size(), c.size);
    const QString singlePath = dir.path(QStringLiteral("single.slt"));
    ASSERT_TRUE(mwtest::passed(report, slt::SaveFileLOD0(single, singlePath)));
    EXPECT_TRUE(sameBytes(mwtest::readBytes(singlePath), expected));

    Lines lines0, lines1;
    const slt::LineList lod0 = document(c.size - c.size / 3, 2, lines0);
    const slt::LineList lod1 = document(c.size / 3, 3, lines1);
    const QByteArray expectedCombined = mwtest::crlf(lines0) + mwtest::crlf(lines1);
    ASSERT_EQ(expectedCombined.size(), c.size);
    const QString combinedPath = dir.path(QStringLiteral("combined.slt"));
    ASSERT_TRUE(mwtest::passed(report, slt::SaveFileCombined(lod0, lod1, combinedPath)));
    EXPECT_TRUE(sameBytes(mwtest::readBytes(combinedPath), expectedCombined));
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

std::vector<SizeCase> sizeCases()
{
    const std::pair<Ends, const char *> ends[] = {{Ends::CrLf, "crlf"},
                                                  {Ends::LoneCr, "lone_cr"},
                                                  {Ends::LoneLf, "lone_lf"},
                                                  {Ends::NoFinalEnd, "no_final_end"}};
    const std::pair<qsizetype, const char *> sizes[] = {{Direct, "direct"}, {Block, "block"}, {2 * Block, "two_blocks"}};
    const std::pair<int, const char *> offsets[] = {{-1, "_minus_1"}, {0, ""}, {1, "_plus_1"}};
    std::vector<SizeCase> out;
    for (const auto &e : ends)
        for (const auto &s : sizes)
            for (const auto &o : offsets)
                out.push_back({e.first, s.first + o.first, std::string(e.second) + "_" + s.second + o.second});
    // The writeback step does not care how lines end.
    for (const auto &o : offsets)
        out.push_back({Ends::CrLf, Step + o.first, std::string("crlf_writeback_step") + o.second});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Thresholds, WrittenSizeTable, ::testing::ValuesIn(sizeCases()),
                         [](const auto &info) { return info.param.name; });

// --- Open and save through the model ----------------------------------------------------------

// Surface lines, a little more than half a mebibyte of them; "LOD 0" inside them is renamed in
// a LOD 1 block.
QByteArray surfaces(const char *lineEnd)
{
    QByteArray out;
    for (int i = 0; i < 16000; ++i)
        out += "Surface " + QByteArray::number(i) + "=" + QByteArray::number(i % 977) + " "
               + QByteArray::number(i % 13) + " 2 ; LOD 0 mesh" + lineEnd;
    return out;
}

const QByteArray kSingleHeader = "[Material - 0]\r\nTextureMap=crate.tga\r\nColorKey=255,0,255\r\nShininess=0.5\r\n\r\n"
                                 "[LOD Information]\r\nNumberOfLOD=1\r\n\r\n[LOD 0]\r\nNumberOfSurfaces=9\r\n";
const QByteArray kTwoLODHeader = "[Material - 0]\r\nTextureMap=crate.tga\r\nColorKey=255,0,255\r\n\r\n"
                                 "[LOD Information]\r\nNumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.300\r\n"
                                 "AutoLOD#1=0.050\r\n\r\n[LOD 0]\r\nNumberOfSurfaces=9\r\n";

struct UnchangedCase {
    const char *name;
    QByteArray source;
    QByteArray expected;
};

void PrintTo(const UnchangedCase &c, std::ostream *os) { *os << c.name; }

class UnchangedSaveTable : public ::testing::TestWithParam<UnchangedCase> {};

// Nothing changed: the file comes back as it was. The TextureMap and ColorKey lines are
// rewritten with their own values, so short lines are buffered ahead of the long stretch after
// them: a writer that sent that stretch first would reorder the file.
TEST_P(UnchangedSaveTable, FileComesBackAsItWas)
{
    ASSERT_GT(GetParam().source.size(), Block / 2);
    mwtest::TempFolder dir;
    const QString source = dir.write(QStringLiteral("source.slt"), GetParam().source);
    const QString out = dir.path(QStringLiteral("out.slt"));
    slt::ObjectModel model;
    mw::Report report;
    ASSERT_TRUE(mwtest::passed(report, model.openLOD0(source)));
    EXPECT_EQ(model.colorKeyState(), 1);
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(out)));
    EXPECT_TRUE(sameBytes(mwtest::readBytes(out), GetParam().expected));
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
}

INSTANTIATE_TEST_SUITE_P(
    HalfMebibyte, UnchangedSaveTable,
    ::testing::Values(UnchangedCase{"single_lod", kSingleHeader + surfaces("\r\n"), kSingleHeader + surfaces("\r\n")},
                      UnchangedCase{"two_lod", kTwoLODHeader + surfaces("\r\n"), kTwoLODHeader + surfaces("\r\n")},
                      // Written line by line: the same lines, each with CR LF.
                      UnchangedCase{"lf_surfaces", kSingleHeader + surfaces("\n"), kSingleHeader + surfaces("\r\n")}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(OpenAndSave, CombinedHalfMebibyteSources)
{
    const QByteArray lod0 = kSingleHeader + surfaces("\r\n");
    const QByteArray lod1 = "[Material - 0]\r\nTextureMap=crate_low.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n"
                            "[LOD 0]\r\nNumberOfSurfaces=9\r\n"
                            + surfaces("\r\n");
    mwtest::TempFolder dir;
    const QString lod0Path = dir.write(QStringLiteral("lod0.slt"), lod0);
    const QString lod1Path = dir.write(QStringLiteral("lod1.slt"), lod1);
    const QString out = dir.path(QStringLiteral("out.slt"));
    slt::ObjectModel model;
    mw::Report report;
    ASSERT_NO_FATAL_FAILURE(mwtest::openWithLOD1(model, report, lod0Path, lod1Path));
    model.setPlainValue(*slt::plainKeyword(slt::TextureMapKeyword), "wall.tga");
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(out)));
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);

    QByteArray expected = lod0;
    expected.replace("TextureMap=crate.tga\r\n", "TextureMap=wall.tga\r\n");
    expected.replace("NumberOfLOD=1\r\n", "NumberOfLOD=2\r\nUseAutoLOD=T\r\nAutoLOD#0=0.250\r\nAutoLOD#1=0.000\r\n");
    expected += lod1.mid(lod1.indexOf("[LOD 0]")).replace("LOD 0", "LOD 1");
    EXPECT_TRUE(sameBytes(mwtest::readBytes(out), expected));
    // Saved again: the same file.
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(out)));
    EXPECT_TRUE(sameBytes(mwtest::readBytes(out), expected));
}

} // namespace
