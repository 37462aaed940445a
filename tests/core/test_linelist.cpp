// Line lists: reading splits at every kind of line end, writing puts CR LF after every line,
// and every other byte comes through unchanged.

#include "format/LineList.h"
#include "base/MwError.h"
#include "TestSupport.h"

#include <QDir>

#include <random>

using mwtest::Lines;
using slt::LineList;

namespace {

// A literal with its NUL bytes.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

struct SplitCase {
    const char *name;
    QByteArray bytes;
    Lines lines;
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, ReadsTheLines)
{
    const LineList list = LineList::fromBytes(GetParam().bytes);
    EXPECT_EQ(list.toList(), GetParam().lines);
    EXPECT_EQ(list.count(), GetParam().lines.size());
    // Written again: CR LF after every line, nothing else changed.
    EXPECT_EQ(list.toBytes(), mwtest::crlf(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(SplitCase{"empty_file", "", {}}, SplitCase{"one_line_no_end", "a", {"a"}},
                      SplitCase{"crlf_at_end_adds_nothing", "a\r\n", {"a"}},
                      SplitCase{"missing_final_line_end", "a\r\nb", {"a", "b"}},
                      SplitCase{"lone_cr", "a\rb\r", {"a", "b"}}, SplitCase{"lone_lf", "a\nb\n", {"a", "b"}},
                      SplitCase{"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"lf_then_cr", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"lf_cr_at_end", "a\n\r", {"a", ""}},
                      SplitCase{"only_crlf", "\r\n", {""}}, SplitCase{"only_lf", "\n", {""}},
                      SplitCase{"only_cr", "\r", {""}},
                      SplitCase{"empty_lines", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}},
                      SplitCase{"mixed_ends", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                      SplitCase{"blanks_and_tabs_kept", "  a \t\r\n\tb  ", {"  a \t", "\tb  "}},
                      SplitCase{"nul_and_high_bytes_kept", raw("x\0y\xff\x80\r\n\0"), {raw("x\0y\xff\x80"), raw("\0")}}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Reading counts line ends in blocks of 255 bytes with byte-wide counters: long runs of line ends
// just below, at and above a block, each kind alone, at the start of the text, one byte in and
// from a line start within it.
TEST(LineList, CountsLongRunsOfLineEnds)
{
    const struct {
        const char *name;
        QByteArray unit;
        qsizetype ends; // line ends in one unit
    } kinds[] = {{"crlf", "\r\n", 1}, {"cr", "\r", 1}, {"lf", "\n", 1}, {"cr crlf", "\r\r\n", 2}};
    for (const auto &kind : kinds) {
        for (const qsizetype n : {127, 128, 129, 254, 255, 256, 257, 510, 511, 512, 513}) {
            for (const QByteArray &prefix : {QByteArray(), QByteArray("a")}) {
                SCOPED_TRACE(std::string(kind.name) + " x" + std::to_string(n) + (prefix.isEmpty() ? "" : " after a"));
                const QByteArray run = kind.unit.repeated(n);
                const qsizetype ends = kind.ends * n;
                const QByteArray data = prefix + run + "KEY=1";
                const LineList list = LineList::fromBytes(data);
                EXPECT_EQ(list.count(), ends + 1);
                EXPECT_EQ(list.findKeyword("KEY="), ends);
                EXPECT_EQ(list.at(ends), QByteArray("KEY=1"));
                EXPECT_EQ(mw::countLineEnds(data, 0, data.size()), ends);
                // From a line start a block into the run.
                const qsizetype skip = qMin<qsizetype>(n, 200);
                EXPECT_EQ(mw::countLineEnds(data, prefix.size() + skip * kind.unit.size(), data.size()),
                          ends - skip * kind.ends);
                // A line end at the very end adds no line; begin moves the blocks.
                EXPECT_EQ(LineList::fromBytes(data + "\r\n").count(), ends + 1);
                EXPECT_EQ(LineList::fromBytes(prefix + run).count(), ends);
                const LineList fromLine = LineList::fromBytes("x\r\n" + data, 3);
                EXPECT_EQ(fromLine.count(), ends + 1);
                EXPECT_EQ(fromLine.findKeyword("KEY="), ends);
            }
        }
    }
}

// Large sources are counted in parts side by side: around the size from which they are, with
// every byte a line end, so that a byte counted twice or not at all changes the count, and the
// parts' bounds fall inside CR LF pairs, between a CR and an LF, and on lone ones. The count and
// the kind of line ends are those of one plain pass.
class ParallelCountTable : public ::testing::TestWithParam<qsizetype> {};

TEST_P(ParallelCountTable, CountsAsOnePass)
{
    for (const bool crlfOnly : {false, true}) {
        SCOPED_TRACE(crlfOnly ? "CR LF only" : "mixed");
        QByteArray data(GetParam(), 'x');
        quint32 seed = 99;
        for (qsizetype i = 0; i < data.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            data[i] = crlfOnly ? (i % 2 ? '\n' : '\r') : ((seed >> 31) ? '\r' : '\n');
        }
        if (crlfOnly && data.size() % 2)
            data[data.size() - 1] = 'x';
        qsizetype cr = 0, lf = 0, pairs = 0;
        for (qsizetype i = 0; i < data.size(); ++i) {
            cr += data[i] == '\r';
            lf += data[i] == '\n';
            pairs += data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n';
        }
        const bool lastEnded = data.endsWith('\r') || data.endsWith('\n');
        const LineList list = LineList::fromBytes(data);
        EXPECT_EQ(list.count(), cr + lf - pairs + (lastEnded ? 0 : 1));
        EXPECT_EQ(list.keepsSourceLineEnds(), crlfOnly && data.endsWith('\n'));
        EXPECT_EQ(list.toBytes().size(), data.size() + (cr - pairs) + (lf - pairs) + (lastEnded ? 0 : 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParallelCountTable,
                         ::testing::Values(LineList::ParallelCountFrom - 1, LineList::ParallelCountFrom,
                                           LineList::ParallelCountFrom + 1, 3 * LineList::ParallelCountFrom + 7));

TEST(LineList, CrLfFileRoundTripsByteForByte)
{
    const QByteArray file = "[Material - 0]\r\nTextureMap=wall.tga\r\n\r\n;  note \t\r\n[LOD 0]\r\n";
    EXPECT_EQ(LineList::fromBytes(file).toBytes(), file);
}

TEST(LineList, EditingKeepsOrder)
{
    LineList list = LineList::fromBytes("a\r\nb\r\nc\r\nd\r\n");
    list.replace(1, "B");
    EXPECT_EQ(list.toList(), (Lines{"a", "B", "c", "d"}));
    list.insert(0, "z");
    list.insert(5, "end");
    EXPECT_EQ(list.toList(), (Lines{"z", "a", "B", "c", "d", "end"}));
    list.removeAt(3);
    list.append("tail");
    EXPECT_EQ(list.toList(), (Lines{"z", "a", "B", "d", "end", "tail"}));
    list.replace(5, "TAIL");
    EXPECT_EQ(list.at(5), QByteArray("TAIL"));
    list.removeFirst(2);
    EXPECT_EQ(list.toList(), (Lines{"B", "d", "end", "TAIL"}));
    EXPECT_EQ(list.lineAt(1), QByteArray("d"));
    EXPECT_EQ(list.toBytes(), QByteArray("B\r\nd\r\nend\r\nTAIL\r\n"));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.toBytes(), QByteArray());
}

TEST(LineList, EqualityIsByLines)
{
    // Lines sliced from a file and lines appended one by one compare by content.
    EXPECT_EQ(LineList::fromBytes("a\r\n\r\nb"), mwtest::lineList({"a", "", "b"}));
    EXPECT_NE(LineList::fromBytes("a\r\nb"), mwtest::lineList({"a", "b", ""}));
    EXPECT_NE(LineList::fromBytes("a\r\nb"), mwtest::lineList({"a", "c"}));
}

TEST(LineList, CopiesAreIndependent)
{
    const LineList original = LineList::fromBytes("a\r\nb\r\nc\r\n");
    LineList copy = original;
    copy.replace(0, "A");
    copy.removeAt(1);
    copy.append("d");
    EXPECT_EQ(original.toList(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(copy.toList(), (Lines{"A", "c", "d"}));

    LineList changedOriginal = LineList::fromBytes("x\ry");
    const LineList kept = changedOriginal;
    changedOriginal.insert(0, "w");
    changedOriginal.clear();
    EXPECT_EQ(kept.toList(), (Lines{"x", "y"}));
    EXPECT_TRUE(changedOriginal.isEmpty());
}


TEST(LineDocument, RestoreGoesBackToTheLoadedLines)
{
    slt::LineDocument doc;
    doc.load(LineList::fromBytes("a\r\nb\r\n"));
    doc.lines().replace(0, "A");
    doc.lines().append("c");
    EXPECT_EQ(doc.count(), 3);
    EXPECT_EQ(doc.loaded().toList(), (Lines{"a", "b"}));
    doc.restore();
    EXPECT_EQ(doc.lines().toList(), (Lines{"a", "b"}));
    doc.clear();
    EXPECT_EQ(doc.count(), 0);
    EXPECT_TRUE(doc.loaded().isEmpty());
}

// The document keeps only the source and its edits; a plain list of lines says what it must
// hold. Random sources and random edits, compared after every step.
TEST(LineList, EditsMatchAPlainListOfLines)
{
    std::mt19937 random(20261218);
    const char alphabet[] = {'a', 'b', '=', ' ', '0', 'L', 'O', 'D', 'k', 'E', 'Y', '\r', '\n'};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto splitPlain = [](const QByteArray &data, qsizetype begin) {
        Lines out;
        QByteArray line;
        for (qsizetype i = begin; i < data.size(); ++i) {
            const char c = data[i];
            if (c == '\r' || c == '\n') {
                out << line;
                line.clear();
                if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                    ++i;
            } else {
                line += c;
            }
        }
        if (!line.isEmpty())
            out << line;
        return out;
    };
    auto upper = [](QByteArray text) { return text.toUpper(); };
    for (int round = 0; round < 400; ++round) {
        QByteArray data;
        const int size = pick(200);
        for (int i = 0; i < size; ++i)
            data += alphabet[pick(int(sizeof alphabet))];
        // Start at a line start, as a LOD 1 block does.
        qsizetype begin = 0;
        if (pick(4) == 0) {
            const qsizetype end = data.indexOf('\n');
            begin = end < 0 ? 0 : end + 1;
        }
        LineList list = LineList::fromBytes(data, begin);
        Lines plain = splitPlain(data, begin);
        const LineList loaded = list;
        const Lines loadedPlain = plain;
        bool substituted = false;
        for (int step = 0; step < 12; ++step) {
            const int n = int(plain.size());
            switch (pick(6)) {
            case 0:
                if (n > 0) {
                    const int i = pick(n);
                    list.replace(i, "r" + QByteArray::number(step));
                    plain[i] = "r" + QByteArray::number(step);
                }
                break;
            case 1: {
                const int i = pick(n + 1);
                list.insert(i, "i" + QByteArray::number(step));
                plain.insert(i, "i" + QByteArray::number(step));
                break;
            }
            case 2:
                if (n > 0) {
                    const int i = pick(n);
                    list.removeAt(i);
                    plain.removeAt(i);
                }
                break;
            case 3: {
                const int from = pick(n + 1);
                qsizetype expected = -1;
                for (int i = from; i < n && expected < 0; ++i)
                    if (upper(plain[i]).contains("KEY="))
                        expected = i;
                ASSERT_EQ(list.findKeyword("KEY=", from), expected) << round << "/" << step;
                break;
            }
            case 4:
                if (!substituted) {
                    list.substituteInEveryLine("LOD 0", "LOD 1");
                    for (QByteArray &line : plain)
                        line.replace("LOD 0", "LOD 1");
                    substituted = true;
                }
                break;
            default:
                if (n > 0) {
                    const int k = pick(n) / 2;
                    list.removeFirst(k);
                    plain.remove(0, k);
                }
                break;
            }
            ASSERT_EQ(list.count(), plain.size()) << round << "/" << step;
            ASSERT_EQ(list.toList(), plain) << round << "/" << step;
            ASSERT_EQ(list.toBytes(), mwtest::crlf(plain)) << round << "/" << step;
        }
        // Copies share the source but never each other's edits.
        EXPECT_EQ(loaded.toList(), loadedPlain);
    }
}

} // namespace
