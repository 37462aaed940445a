// The save of a build or a batch row, which holds only the heads of its sources and reads the
// rest through the output's block: the same bytes as the save of the whole files, at every size
// around the block, the writeback step and the head's limit; the output is always one version
// of each source, also when a source changes, shrinks, grows or is replaced while a block is
// being written; a source that keeps changing is refused as it is when read whole. The checks
// take what they need of the rest from the same pass, with the findings of the whole sources.

#include "jobs/ObjectBuild.h"
#include "object/ObjectModel.h"
#include "platform/FileIO.h"
#include "save/StreamedSave.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

const QByteArray kHeader = "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";

// A source of about `size` bytes: the header, then its [LOD 0] block of lines `line` long.
QByteArray source(qint64 size, const QByteArray &header = kHeader, const QByteArray &line = "Vertex=1,2,3\r\n")
{
    QByteArray out = header + "[LOD 0]\r\nNumberOfSurfaces=1\r\n";
    while (out.size() + line.size() <= size)
        out += line;
    return out;
}

// The output of the whole sources, saved as the window saves them.
QByteArray wholeOutput(const slt::Request &request, const QString &path)
{
    slt::ObjectModel model;
    const mw::Report applied = model.apply(request);
    EXPECT_TRUE(applied.ok()) << mwtest::joined(applied);
    const mw::Report saved = model.writeOutput(path);
    EXPECT_TRUE(saved.ok()) << mwtest::joined(saved);
    return mwtest::readBytes(path);
}

struct Built {
    mw::Report report;
    bool streamed = false;
    qint64 lines = 0;
};

Built build(const slt::Request &request, bool staged = false)
{
    slt::ObjectBuild job(request);
    Built out;
    out.report = job.prepare();
    if (out.report.failed())
        return out;
    if (staged) {
        mw::Result<std::unique_ptr<mw::DurableFile>> file = job.stage();
        out.report = file.report;
        if (file.value) {
            (*file.value)->publish();
        }
    } else {
        out.report = job.write(-1);
    }
    out.streamed = job.streamed();
    out.lines = job.outputLines();
    return out;
}

class Probe {
public:
    Probe(qsizetype maxChunk, std::function<void(const QString &, qint64)> afterRead)
    {
        mw::setSourceReadProbeForTesting({maxChunk, std::move(afterRead)});
    }
    ~Probe() { mw::setSourceReadProbeForTesting({}); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;
};

// Rewrites a file in place, as an exporter that does not write beside it does.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.resize(bytes.size()));
}

// Every case here streams: where the platform cannot, saves read their sources whole.
template <class Base>
class Streams : public Base {
protected:
    void SetUp() override
    {
        if (!mw::SourceStream::supported())
            GTEST_SKIP() << "saves read their sources whole here";
    }
};
using StreamedSave = Streams<::testing::Test>;

// --- The same bytes --------------------------------------------------------------------------

struct ShapeCase {
    const char *name;
    std::function<QByteArray()> lod0;
    std::function<QByteArray()> lod1; // nullptr: a single-LOD file
    bool streams;                     // false: the whole sources are saved instead
    const char *colorKey = nullptr;
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }

class StreamedShapeTable : public Streams<::testing::TestWithParam<ShapeCase>> {};

TEST_P(StreamedShapeTable, SameBytesAsTheWholeSave)
{
    const ShapeCase &c = GetParam();
    mwtest::TempFolder dir;
    slt::Request request;
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), c.lod0());
    if (c.lod1)
        request.lod1 = dir.write(QStringLiteral("lod1.slt"), c.lod1());
    request.plain.insert("TextureMap", QStringLiteral("other_name.tga"));
    if (c.colorKey)
        request.colorKey = QString::fromLatin1(c.colorKey);
    const QByteArray expected = wholeOutput(request, dir.path(QStringLiteral("whole.slt")));
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged for a batch" : "written");
        request.output = dir.path(staged ? QStringLiteral("staged.slt") : QStringLiteral("out.slt"));
        const Built built = build(request, staged);
        ASSERT_TRUE(built.report.ok()) << mwtest::joined(built.report);
        EXPECT_EQ(built.streamed, c.streams);
        EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(request.output), expected));
        if (built.streamed) {
            EXPECT_EQ(built.lines, expected.count("\r\n"));
        }
    }
}

// The output's size in bytes, for a single-LOD file of a LOD 0 source of n bytes, whose rewrite
// adds `grows` bytes.
constexpr qint64 Block = slt::StreamBlock;
constexpr qint64 Grows = qint64(sizeof("other_name.tga") - sizeof("crate.tga"));

QByteArray sizedOutput(qint64 outputSize)
{
    // Lines of one byte and CR LF, padded at the front so the output has exactly that size.
    QByteArray s = source(outputSize - Grows - 64, kHeader, "1\r\n");
    s.insert(kHeader.size() + 9, QByteArray("Pad=") + QByteArray(outputSize - Grows - s.size() - 6, 'p') + "\r\n");
    return s;
}

// A header padded to n bytes before its [LOD 0] line, of which the head ends 29 bytes later.
QByteArray headOf(qint64 head)
{
    const QByteArray block = "[LOD 0]\r\nNumberOfSurfaces=1\r\n";
    QByteArray h = kHeader;
    h += "Comment=" + QByteArray(head - block.size() - h.size() - 10, 'c') + "\r\n";
    return source(head + 3 * Block, h);
}

// "LOD 0" lines of 7 bytes: the block boundaries of 8 MiB of them cut one at every place.
QByteArray lod1Renamed() { return source(8 * Block + 11, kHeader, "LOD 0\r\n"); }

// A line with a key the header lacks, cut by the end of the output's first block.
QByteArray keyAcrossTheBlock(const char *line)
{
    QByteArray s = source(3 * Block);
    // Where the stream puts the source's bytes: after the longer name.
    const qsizetype at = Block - 4 - Grows;
    const qsizetype lineStart = s.lastIndexOf("\r\n", at - 20) + 2;
    s.insert(lineStart, QByteArray("Pad=") + QByteArray(at - lineStart - 6, 'p') + "\r\n" + line + "\r\n");
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StreamedShapeTable,
    ::testing::Values(
        ShapeCase{"small_file", [] { return source(300); }, nullptr, true},
        ShapeCase{"output_a_byte_below_the_block", [] { return sizedOutput(Block - 1); }, nullptr, true},
        ShapeCase{"output_of_the_block", [] { return sizedOutput(Block); }, nullptr, true},
        ShapeCase{"output_a_byte_above_the_block", [] { return sizedOutput(Block + 1); }, nullptr, true},
        ShapeCase{"output_a_byte_below_the_writeback_step",
                  [] { return sizedOutput(mw::DurableFile::WritebackStep - 1); }, nullptr, true},
        ShapeCase{"output_of_the_writeback_step", [] { return sizedOutput(mw::DurableFile::WritebackStep); },
                  nullptr, true},
        ShapeCase{"output_a_byte_above_the_writeback_step",
                  [] { return sizedOutput(mw::DurableFile::WritebackStep + 1); }, nullptr, true},
        // The head is read in steps of 64 KiB.
        ShapeCase{"head_a_byte_below_a_read", [] { return headOf((64 << 10) - 1); }, nullptr, true},
        ShapeCase{"head_of_a_read", [] { return headOf(64 << 10); }, nullptr, true},
        ShapeCase{"head_a_byte_above_a_read", [] { return headOf((64 << 10) + 1); }, nullptr, true},
        ShapeCase{"head_a_byte_below_the_limit", [] { return headOf(slt::HeadLimit - 1); }, nullptr, true},
        ShapeCase{"head_at_the_limit", [] { return headOf(slt::HeadLimit); }, nullptr, true},
        ShapeCase{"head_a_byte_above_the_limit", [] { return headOf(slt::HeadLimit + 1); }, nullptr, false},
        ShapeCase{"combined", [] { return source(2 * Block + 5); }, [] { return source(Block + 3); }, true},
        ShapeCase{"combined_renames_lod_0_across_every_block_boundary", [] { return source(Block / 3); },
                  lod1Renamed, true},
        ShapeCase{"last_line_without_its_line_end", [] { return source(2 * Block).chopped(2); }, nullptr, true},
        ShapeCase{"colour_key_inserted", [] { return source(2 * Block); }, nullptr, true, "1,2,3"},
        ShapeCase{"two_lod_source_with_both_transition_points",
                  [] {
                      return source(2 * Block, "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\n"
                                               "NumberOfLOD=2\r\nAutoLOD#0=0.5\r\nAutoLOD#1=0.1\r\n");
                  },
                  nullptr, true},
        // What the stream does not write as the lists would: the whole sources are saved.
        ShapeCase{"lone_lf_in_the_rest", [] { return source(2 * Block) + "Vertex=4\nVertex=5\r\n"; }, nullptr, false},
        ShapeCase{"lone_cr_in_the_rest", [] { return source(2 * Block) + "Vertex=4\rVertex=5\r\n"; }, nullptr, false},
        ShapeCase{"lone_cr_at_the_end", [] { return source(2 * Block) + "Vertex=4\r"; }, nullptr, false},
        // The rewrite removes the first colour key line wherever it is, as no colour key is set.
        ShapeCase{"colour_key_only_in_the_rest_across_a_block", [] { return keyAcrossTheBlock("ColorKey=9,9,9"); },
                  nullptr, false},
        ShapeCase{"transition_point_only_in_the_rest",
                  [] {
                      return source(2 * Block, "[Material - 0]\r\nTextureMap=crate.tga\r\n[LOD Information]\r\n"
                                               "NumberOfLOD=2\r\nAutoLOD#0=0.5\r\n")
                             + "autolod#1=0.2\r\n";
                  },
                  nullptr, false},
        ShapeCase{"section_only_in_the_rest",
                  [] {
                      return source(5 * Block, "[Material - 0]\r\nTextureMap=crate.tga\r\n")
                             + "[LOD Information]\r\nNumberOfLOD=1\r\n";
                  },
                  nullptr, false}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// --- Sources that change ------------------------------------------------------------------------

const QByteArray kA = source(3 * Block + 77, kHeader, "Vertex=a,a,a\r\n");
const QByteArray kB = source(3 * Block + 4001, kHeader, "Vertex=b,b,b\r\n");

// The same size, other vertices.
QByteArray other(const QByteArray &bytes, char c)
{
    return QByteArray(bytes).replace("Vertex=a,a,a", QByteArray("Vertex=") + c + ',' + c + ',' + c);
}

struct ChangeCase {
    const char *name;
    std::function<void(const QString &path)> change; // once, while the rest is being read
    QByteArray after;                                // what the file holds then
    bool replacesTheFile = false;
};

void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

class StreamedChangeTable : public Streams<::testing::TestWithParam<ChangeCase>> {};

// Changed while a block of the output is being written, in reads of odd sizes: the output is
// the file as it is afterwards, never its start before and its end after. A change of the same
// size, or a file put in its place, shows only in the times and the identity looked at after the
// last read.
TEST_P(StreamedChangeTable, TheOutputIsOneVersion)
{
    const ChangeCase &c = GetParam();
    if (c.replacesTheFile) {
        MW_SKIP_WITHOUT(ReplacingOpenFiles);
    }
    for (const bool asLOD1 : {false, true}) {
        SCOPED_TRACE(asLOD1 ? "the LOD 1 source" : "the LOD 0 source");
        mwtest::TempFolder dir;
        slt::Request request;
        const QString changing = dir.write(QStringLiteral("changing.slt"), kA);
        request.lod0 = asLOD1 ? dir.write(QStringLiteral("lod0.slt"), source(Block + 9)) : changing;
        if (asLOD1)
            request.lod1 = changing;
        ASSERT_NO_FATAL_FAILURE(mwtest::makeSettled(changing));
        request.output = dir.path(QStringLiteral("out.slt"));
        const QByteArray old = "old file\r\n";
        mwtest::writeBytes(request.output, old);
        int changes = 0;
        mw::Report report;
        bool streamed = false;
        {
            const Probe probe(65536 - 3, [&](const QString &read, qint64 got) {
                if (read == changing && got > Block + Block / 2 && changes == 0) {
                    ++changes;
                    c.change(changing);
                }
            });
            const Built built = build(request);
            report = built.report;
            streamed = built.streamed;
        }
        ASSERT_TRUE(report.ok()) << mwtest::joined(report);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(streamed);
        mwtest::writeBytes(changing, c.after);
        request.output = dir.path(QStringLiteral("expected.slt"));
        const QByteArray expected = wholeOutput(request, request.output);
        EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(dir.path(QStringLiteral("out.slt"))), expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StreamedChangeTable,
    ::testing::Values(
        ChangeCase{"same_size_other_bytes", [](const QString &p) { overwrite(p, other(kA, 'c')); }, other(kA, 'c')},
        ChangeCase{"rewritten_larger", [](const QString &p) { overwrite(p, kB); }, kB},
        ChangeCase{"shrunk", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, Block + 1000)); },
                   kA.left(Block + 1000)},
        ChangeCase{"grown", [](const QString &p) { overwrite(p, kA + "Vertex=9\r\n"); }, kA + "Vertex=9\r\n"},
        ChangeCase{"replaced_by_a_rename",
                   [](const QString &p) {
                       mwtest::writeBytes(p + QStringLiteral(".new"), kB);
                       ASSERT_TRUE(mwtest::replaceFile(p + QStringLiteral(".new"), p));
                   },
                   kB, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Changed between the read of its head and the save: the head is of a version no longer there,
// so the source is read again.
TEST_F(StreamedSave, SourceChangedAfterItsHeadWasRead)
{
    mwtest::TempFolder dir;
    slt::Request request;
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), kA);
    ASSERT_NO_FATAL_FAILURE(mwtest::makeSettled(request.lod0));
    request.output = dir.path(QStringLiteral("out.slt"));
    slt::ObjectBuild job(request);
    ASSERT_TRUE(job.prepare().ok());
    const QByteArray changed = other(kA, 'd').replace("crate.tga", "other.tga");
    overwrite(request.lod0, changed);
    const mw::Report written = job.write(-1);
    ASSERT_TRUE(written.ok()) << mwtest::joined(written);
    EXPECT_TRUE(job.streamed());
    EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(request.output), changed));
}

// Read whole for the checks after its head was read, and refused then: nothing is written from the
// head the build still holds, and the old output stays.
TEST_F(StreamedSave, SourceRefusedWhenReadAgainWritesNothing)
{
    mwtest::TempFolder dir;
    slt::Request request;
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), kA);
    request.output = dir.write(QStringLiteral("out.slt"), "old file\r\n");
    slt::ObjectBuild job(request);
    ASSERT_TRUE(job.prepare().ok());
    overwrite(request.lod0, QByteArray(kA).replace("TextureMap=", "Texture="));
    job.warnings();
    const mw::Report written = job.write(-1);
    EXPECT_TRUE(written.failed());
    EXPECT_EQ(written.texts(), QStringList{QString::fromLatin1(slt::msg::TextureMapNotFound)});
    EXPECT_EQ(mwtest::readBytes(request.output), QByteArray("old file\r\n"));
}

// A source that changes at every read is refused with its name, as a whole read refuses it; the
// old output stays as it was and nothing is left beside it.
TEST_F(StreamedSave, KeepsChangingIsRefused)
{
    mwtest::TempFolder dir;
    slt::Request request;
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), kA);
    ASSERT_NO_FATAL_FAILURE(mwtest::makeSettled(request.lod0));
    request.output = dir.write(QStringLiteral("out.slt"), "old file\r\n");
    int reads = 0;
    mw::Report report;
    {
        const Probe probe(0, [&](const QString &read, qint64 got) {
            // A change of the same size in the rest, each time it is read.
            if (read == request.lod0 && got > Block)
                overwrite(read, other(kA, "xyz"[reads++ % 3]));
        });
        report = build(request).report;
    }
    ASSERT_TRUE(report.failed());
    EXPECT_EQ(report.texts(), QStringList{slt::sourceChangedText(request.lod0)});
    EXPECT_GE(reads, 4);
    EXPECT_EQ(mwtest::readBytes(request.output), QByteArray("old file\r\n"));
    EXPECT_EQ(mwtest::entriesOf(QFileInfo(request.output).path()),
              (QStringList{QStringLiteral("lod0.slt"), QStringLiteral("out.slt")}));
}

} // namespace

namespace {

// --- Faults of the output -------------------------------------------------------------------------

struct LimitCase {
    const char *name;
    qint64 limit;  // on the size of the files written
    qint64 output; // its bytes: those of the source
    bool written;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class StreamedSizeLimitTable : public Streams<::testing::TestWithParam<LimitCase>> {};

// A limit met in the middle of a block or at its last, short write fails the save with the
// system's reason, keeps the old file byte for byte and leaves nothing beside it.
TEST_P(StreamedSizeLimitTable, StopsTheSave)
{
    MW_SKIP_WITHOUT(FileSizeLimit);
    const LimitCase &c = GetParam();
    mwtest::TempFolder dir;
    slt::Request request;
    QByteArray bytes = source(c.output - 64);
    bytes += QByteArray(c.output - bytes.size() - 2, 'z') + "\r\n";
    ASSERT_EQ(bytes.size(), c.output);
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), bytes);
    request.output = dir.write(QStringLiteral("out.slt"), "old file\r\n");
    Built built;
    {
        mwtest::FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.ok());
        built = build(request);
    }
    EXPECT_EQ(mwtest::entriesOf(dir.path(QString())), (QStringList{QStringLiteral("lod0.slt"), QStringLiteral("out.slt")}));
    if (c.written) {
        ASSERT_TRUE(built.report.ok()) << mwtest::joined(built.report);
        EXPECT_TRUE(built.streamed);
        EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(request.output), bytes));
        return;
    }
    ASSERT_TRUE(built.report.failed());
    EXPECT_EQ(built.report.texts(), QStringList{QStringLiteral("Unexpected error in SaveFileLOD0: Disk full: ")
                                                + QString::fromLocal8Bit(std::strerror(EFBIG))
                                                + QStringLiteral(" ( 61)")});
    EXPECT_EQ(mwtest::readBytes(request.output), QByteArray("old file\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, StreamedSizeLimitTable,
    ::testing::Values(LimitCase{"within_the_first_block", Block / 2, Block + 100, false},
                      LimitCase{"a_byte_short_of_a_whole_block", Block - 1, Block, false},
                      LimitCase{"a_whole_block", Block, Block, true},
                      LimitCase{"a_byte_short_in_the_last_write", 2 * Block + 5, 2 * Block + 6, false},
                      LimitCase{"at_the_limit", 2 * Block + 5, 2 * Block + 5, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

} // namespace

namespace {

// --- The checks from the save's own pass ------------------------------------------------------

// A source of `bytes` bytes whose [LOD 0] block, after kHeader, has exactly `lines` lines.
struct Weight {
    qint64 lines;
    qint64 bytes;
    QByteArray surfaces = "NumberOfSurfaces=1"; // that line of [LOD 0]; "" for none
    bool ended = true;                           // the last line has its line end
};

QByteArray weighed(const Weight &w)
{
    QByteArray out = kHeader + "[LOD 0]\r\n";
    if (!w.surfaces.isEmpty())
        out += w.surfaces + "\r\n";
    out += "[LOD 0 Surface 0]\r\n";
    const qint64 data = w.lines - out.count('\n') + kHeader.count('\n');
    const qint64 room = w.bytes - out.size();
    const qint64 each = room / data;
    out.reserve(w.bytes);
    for (qint64 i = 0; i < data; ++i) {
        const qint64 size = i + 1 < data ? each : room - each * (data - 1);
        out += QByteArray(size - 2, 'v') + (i + 1 < data || w.ended ? "\r\n" : "vv");
    }
    EXPECT_EQ(out.size(), w.bytes);
    return out;
}

// Both sources of the request made settled (mwtest::makeSettled).
void settle(const slt::Request &request)
{
    for (const QString &source : {request.lod0, request.lod1}) {
        mwtest::makeSettled(source);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Each finding as messages show it, with its file and line.
QStringList shown(const QList<slt::Warning> &warnings)
{
    QStringList out;
    for (const slt::Warning &w : warnings)
        out << QStringLiteral("%1 %2:%3 %4").arg(w.code, w.file).arg(w.line).arg(w.text);
    return out;
}

bool hasCode(const QList<slt::Warning> &warnings, const char *code)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const slt::Warning &w) { return w.code == QLatin1String(code); });
}

// The findings of a build that reads its sources whole first, as a dry run does.
QList<slt::Warning> wholeFindings(const slt::Request &request)
{
    slt::ObjectBuild job(request);
    const mw::Report prepared = job.prepare();
    EXPECT_TRUE(prepared.ok()) << mwtest::joined(prepared);
    return job.warnings();
}

struct ChecksCase {
    const char *name;
    Weight lod0;
    Weight lod1;
    bool notLighter;          // LOD1_NOT_LIGHTER is among the findings
    bool streams = true;      // false: the whole sources are saved instead
    QByteArray lod1Tail = ""; // after the LOD 1 source's block
};

void PrintTo(const ChecksCase &c, std::ostream *os) { *os << c.name; }

class StreamedChecksTable : public ::testing::TestWithParam<ChecksCase> {};

// The findings of a streamed write, asked before the output is put in place, and of a streamed
// stage are those of the whole sources, word for word, and neither reads a source twice.
TEST_P(StreamedChecksTable, SameFindingsAsTheWholeSources)
{
    if (!mw::SourceStream::supported())
        GTEST_SKIP() << "saves read their sources whole here";
    const ChecksCase &c = GetParam();
    mwtest::TempFolder dir;
    slt::Request request;
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), weighed(c.lod0));
    request.lod1 = dir.write(QStringLiteral("lod1.slt"), weighed(c.lod1) + c.lod1Tail);
    settle(request);
    if (HasFatalFailure())
        return;
    // A finding that takes its line from the head.
    request.plain.insert("TextureMap", QStringLiteral("other_name.tga"));
    request.output = dir.path(QStringLiteral("out.slt"));
    const QList<slt::Warning> expected = wholeFindings(request);
    EXPECT_EQ(hasCode(expected, slt::warn::Lod1NotLighter), c.notLighter) << shown(expected).join('\n').toStdString();
    EXPECT_TRUE(hasCode(expected, slt::warn::TextureNameDiffers));
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged for a batch" : "written");
        mwtest::ReadsFromTheStart reads;
        slt::ObjectBuild job(request);
        ASSERT_TRUE(job.prepare().ok());
        QList<slt::Warning> found;
        if (staged) {
            const mw::Result<std::unique_ptr<mw::DurableFile>> file = job.stage();
            ASSERT_TRUE(file.report.ok()) << mwtest::joined(file.report);
            found = job.warnings();
        } else {
            int asked = 0;
            const mw::Report written = job.write(-1, [&] {
                ++asked;
                found = job.warnings();
                return true;
            });
            ASSERT_TRUE(written.ok()) << mwtest::joined(written);
            EXPECT_EQ(asked, 1);
        }
        EXPECT_EQ(job.streamed(), c.streams);
        EXPECT_EQ(shown(found), shown(expected));
        const QHash<QString, int> read = reads.take();
        if (c.streams && c.lod0.bytes > 65536 && c.lod1.bytes > 65536) {
            EXPECT_EQ(read.value(request.lod0), 1);
            EXPECT_EQ(read.value(request.lod1), 1);
        }
    }
}

constexpr qint64 B = Block;

INSTANTIATE_TEST_SUITE_P(
    Weights, StreamedChecksTable,
    ::testing::Values(
        ChecksCase{"lighter_in_every_measure", {60000, 2 * B}, {30000, B / 2}, false},
        ChecksCase{"as_many_lines", {60000, 2 * B}, {60000, B}, true},
        ChecksCase{"a_line_fewer", {60000, 2 * B}, {59999, B}, false},
        ChecksCase{"as_many_bytes", {60000, 2 * B}, {30000, 2 * B}, true},
        ChecksCase{"a_byte_fewer", {60000, 2 * B}, {30000, 2 * B - 1}, false},
        ChecksCase{"more_surfaces", {60000, 2 * B}, {30000, B, "NumberOfSurfaces=2"}, true},
        ChecksCase{"heavier_in_every_measure", {30000, B}, {60000, 2 * B, "NumberOfSurfaces=3"}, true},
        ChecksCase{"lod_0_without_number_of_surfaces", {60000, 2 * B, ""}, {30000, B, "NumberOfSurfaces=5"}, false},
        ChecksCase{"lod_0_surfaces_not_a_number",
                   {60000, 2 * B, "NumberOfSurfaces=many"},
                   {30000, B, "NumberOfSurfaces=5"},
                   false},
        ChecksCase{"lod_1_surfaces_not_a_number", {60000, 2 * B}, {30000, B, "NumberOfSurfaces=2x"}, false},
        // Sources around the output's block, LOD 1 as many bytes in its block.
        ChecksCase{"a_byte_below_the_block", {60000, B - 1}, {30000, B - 1}, true},
        ChecksCase{"of_the_block", {60000, B}, {30000, B}, true},
        ChecksCase{"a_byte_above_the_block", {60000, B + 1}, {30000, B + 1}, true},
        ChecksCase{"a_byte_fewer_at_the_block", {60000, B}, {30000, B - 1}, false},
        // The last line counts without its line end, which the stream writes.
        ChecksCase{"as_many_lines_without_the_last_line_end", {60000, 2 * B, "NumberOfSurfaces=1", false},
                   {60000, B, "NumberOfSurfaces=1", false}, true},
        ChecksCase{"a_line_fewer_without_the_last_line_end", {60000, 2 * B, "NumberOfSurfaces=1", false},
                   {59999, B, "NumberOfSurfaces=1", false}, false},
        ChecksCase{"sources_within_their_heads", {50, 2000}, {50, 1000}, true},
        // What the stream does not write as the lists would: saved, and checked, whole.
        ChecksCase{"lone_lf_in_the_lod_1_rest", {60000, 2 * B}, {30000, B}, false, false, "vvv\nvvv\r\n"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A source changed while its rest is read is read again, and the findings are those of the
// version written: LOD 1 lighter before the change and not after it.
TEST(StreamedChecks, FindingsOfTheVersionWritten)
{
    if (!mw::SourceStream::supported())
        GTEST_SKIP() << "saves read their sources whole here";
    const struct {
        const char *name;
        bool lod1Changes; // else LOD 0
        Weight before, after;
    } cases[] = {
        {"LOD 1 rewritten heavier", true, {30000, B + 5000}, {60000, B + 9000, "NumberOfSurfaces=3"}},
        {"LOD 1 of the same size with as many lines", true, {30000, B + 5000}, {60000, B + 5000}},
        {"LOD 0 rewritten lighter", false, {60000, 3 * B}, {20000, B / 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mwtest::TempFolder dir;
        slt::Request request;
        const Weight steady = c.lod1Changes ? Weight{60000, 3 * B} : Weight{30000, B + 5000};
        request.lod0 = dir.write(QStringLiteral("lod0.slt"), weighed(c.lod1Changes ? steady : c.before));
        request.lod1 = dir.write(QStringLiteral("lod1.slt"), weighed(c.lod1Changes ? c.before : steady));
        const QString changing = c.lod1Changes ? request.lod1 : request.lod0;
        settle(request);
        if (HasFatalFailure())
            return;
        request.output = dir.path(QStringLiteral("out.slt"));
        EXPECT_FALSE(hasCode(wholeFindings(request), slt::warn::Lod1NotLighter));
        const QByteArray after = weighed(c.after);
        int changes = 0;
        int asked = 0;
        QList<slt::Warning> found;
        slt::ObjectBuild job(request);
        ASSERT_TRUE(job.prepare().ok());
        {
            const Probe probe(65536 - 3, [&](const QString &read, qint64 got) {
                if (read == changing && got > Block / 2 && changes == 0) {
                    ++changes;
                    overwrite(changing, after);
                }
            });
            const mw::Report written = job.write(-1, [&] {
                ++asked;
                found = job.warnings();
                return true;
            });
            ASSERT_TRUE(written.ok()) << mwtest::joined(written);
        }
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(job.streamed());
        const QList<slt::Warning> expected = wholeFindings(request);
        EXPECT_TRUE(hasCode(expected, slt::warn::Lod1NotLighter));
        EXPECT_EQ(shown(found), shown(expected));
        const QByteArray written = mwtest::readBytes(request.output);
        request.output = dir.path(QStringLiteral("expected.slt"));
        EXPECT_TRUE(mwtest::sameBytes(written, wholeOutput(request, request.output)));
    }
}

// Held back once the output is complete: nothing is left beside the old file, which stays as it
// was, and the sources were read once.
TEST(StreamedChecks, HeldBackBeforeThePublishLeavesNothing)
{
    if (!mw::SourceStream::supported())
        GTEST_SKIP() << "saves read their sources whole here";
    mwtest::TempFolder dir;
    slt::Request request;
    request.lod0 = dir.write(QStringLiteral("lod0.slt"), weighed({30000, B}));
    request.lod1 = dir.write(QStringLiteral("lod1.slt"), weighed({60000, 2 * B}));
    settle(request);
    if (HasFatalFailure())
        return;
    request.output = dir.write(QStringLiteral("out.slt"), "old file\r\n");
    mwtest::ReadsFromTheStart reads;
    slt::ObjectBuild job(request);
    ASSERT_TRUE(job.prepare().ok());
    QList<slt::Warning> found;
    const mw::Report written = job.write(-1, [&] {
        found = job.warnings();
        return found.isEmpty();
    });
    EXPECT_TRUE(written.isEmpty()) << mwtest::joined(written);
    EXPECT_TRUE(job.streamed());
    EXPECT_TRUE(hasCode(found, slt::warn::Lod1NotLighter));
    const QHash<QString, int> read = reads.take();
    EXPECT_EQ(read.value(request.lod0), 1);
    EXPECT_EQ(read.value(request.lod1), 1);
    EXPECT_EQ(mwtest::readBytes(request.output), QByteArray("old file\r\n"));
    EXPECT_EQ(mwtest::entriesOf(dir.path(QString())),
              (QStringList{QStringLiteral("lod0.slt"), QStringLiteral("lod1.slt"), QStringLiteral("out.slt")}));
}

} // namespace
