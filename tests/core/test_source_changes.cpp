// Sources that another program changes while they are read: the bytes taken are always one
// version of the file, never a mix of two and never bytes that were not in it; a file that does
// not hold still is refused with its name.

#include "platform/FileIO.h"
#include "object/ObjectModel.h"
#include "format/SourceFiles.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace {

// Two versions of one object, of different sizes, each larger than one read of the reader.
QByteArray version(char tag, int surfaces)
{
    QByteArray out = "[Material - 0]\r\nTextureMap=" + QByteArray(1, tag) + ".tga\r\n[LOD Information]\r\n"
                     "NumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=" + QByteArray::number(surfaces) + "\r\n";
    for (int i = 0; i < surfaces; ++i)
        out += "Surface" + QByteArray::number(i) + "=" + QByteArray(1, tag) + " 0 1 2 3 4 5 6 7 8 9\r\n";
    return out;
}

const QByteArray kA = version('a', 6000);
const QByteArray kB = version('b', 9000);

// Rewrites a file in place, as an exporter that does not write beside it does.
void overwrite(const QString &path, const QByteArray &bytes, qint64 truncateTo = -1)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) << path.toStdString();
    if (truncateTo >= 0) {
        ASSERT_TRUE(f.resize(truncateTo));
    }
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.resize(bytes.size()));
}

// The probe for the duration of a test; reads come in small pieces, so there is a middle.
class Probe {
public:
    explicit Probe(std::function<void(const QString &, qint64)> afterRead)
    {
        mw::setSourceReadProbeForTesting({4096, std::move(afterRead)});
    }
    ~Probe() { mw::setSourceReadProbeForTesting({}); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;
};

struct ChangeCase {
    const char *name;
    std::function<void(const QString &path)> change; // once, after the first piece is read
    QByteArray after;                                // what the file holds then
    bool replacesTheFile = false;                    // puts another file in its place
};

void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

class ChangedOnceTable : public ::testing::TestWithParam<ChangeCase> {};

// A change in the middle of the read is noticed, and the file is read again whole: the bytes
// are the file as it is afterwards, never its head before and its tail after. So for a file
// written just now, which is read twice anyway, and for one whose times are old, whose single
// read is taken unless its size, times or identity show the change.
TEST_P(ChangedOnceTable, TheBytesAreOneVersion)
{
    const ChangeCase &c = GetParam();
    if (c.replacesTheFile) {
        MW_SKIP_WITHOUT(ReplacingOpenFiles);
    }
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "times of yesterday" : "written just now");
        mwtest::TempFolder dir;
        ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("in"))));
        const QString path = dir.write(QStringLiteral("in/s.slt"), kA);
        if (settled) {
            mwtest::makeSettled(path);
            if (HasFatalFailure())
                return;
        }
        int changes = 0;
        const Probe probe([&](const QString &read, qint64) {
            if (read == path && changes++ == 0)
                c.change(path);
        });
        const mw::SourceRead read = mw::readSourceFile(path);
        EXPECT_EQ(read.failure, mw::SourceRead::None);
        EXPECT_TRUE(mwtest::sameBytes(read.bytes, c.after));
        EXPECT_EQ(read.size, c.after.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedOnceTable,
    ::testing::Values(
        ChangeCase{"rewritten_in_place", [](const QString &p) { overwrite(p, kB); }, kB},
        ChangeCase{"truncated_to_a_third_then_rewritten", [](const QString &p) { overwrite(p, kB, kA.size() / 3); }, kB},
        ChangeCase{"same_size_other_bytes",
                   [](const QString &p) { overwrite(p, QByteArray(kA).replace("Surface", "surface")); },
                   QByteArray(kA).replace("Surface", "surface")},
        // Shrunk under the reader: only bytes that are the file's, none from the buffer beyond.
        ChangeCase{"shrunk", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, 100)); }, kA.left(100)},
        ChangeCase{"grown", [](const QString &p) { overwrite(p, kA + "Tail=1\r\n"); }, kA + "Tail=1\r\n"},
        // Replaced by a new file under the same name: the new one is read.
        ChangeCase{"replaced_by_a_rename",
                   [](const QString &p) {
                       mwtest::writeBytes(p + QStringLiteral(".new"), kB);
                       ASSERT_TRUE(mwtest::replaceFile(p + QStringLiteral(".new"), p));
                   },
                   kB, true},
        // Its folder replaced by another that holds a file of the same name, as a program that
        // puts a whole new folder in place does: the file read is untouched, the path names
        // another one.
        ChangeCase{"folder_replaced_by_a_rename",
                   [](const QString &p) {
                       const QString folder = QFileInfo(p).absolutePath();
                       ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral(".new")));
                       mwtest::writeBytes(folder + QStringLiteral(".new/s.slt"), kB);
                       ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".old")));
                       ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".new"), folder));
                   },
                   kB, true}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Around the size from which a source's memory is made ready beside the read: the bytes are the
// file's, also when it shrinks in the middle of the read, leaving memory made ready beyond, or
// grows past the memory made ready for it.
class LargeSourceTable : public ::testing::TestWithParam<qint64> {};

TEST_P(LargeSourceTable, TheBytesAreTheFiles)
{
    QByteArray bytes(GetParam(), Qt::Uninitialized);
    for (qint64 i = 0; i < bytes.size(); ++i)
        bytes[i] = char('!' + (i * 7919) % 90);
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("s.slt"), bytes);
    mw::SourceRead read = mw::readSourceFile(path);
    EXPECT_EQ(read.failure, mw::SourceRead::None);
    EXPECT_TRUE(mwtest::sameBytes(read.bytes, bytes));

    int changes = 0;
    const Probe probe([&](const QString &, qint64) {
        if (changes++ == 0) {
            ASSERT_TRUE(QFile::resize(path, 5000));
        }
    });
    read = mw::readSourceFile(path);
    EXPECT_EQ(read.failure, mw::SourceRead::None);
    EXPECT_TRUE(mwtest::sameBytes(read.bytes, bytes.left(5000)));
}

TEST_P(LargeSourceTable, GrownInTheMiddle)
{
    QByteArray bytes(GetParam(), 'a');
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("s.slt"), bytes);
    const QByteArray tail(70000, 't');
    int changes = 0;
    const Probe probe([&](const QString &, qint64) {
        if (changes++ == 0)
            overwrite(path, bytes + tail);
    });
    const mw::SourceRead read = mw::readSourceFile(path);
    EXPECT_EQ(read.failure, mw::SourceRead::None);
    EXPECT_TRUE(mwtest::sameBytes(read.bytes, bytes + tail));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeSourceTable,
                         ::testing::Values(mw::LargeSourceFrom - 1, mw::LargeSourceFrom, mw::LargeSourceFrom + 1,
                                           // several stretches and a part of one
                                           5 * mw::LargeSourceFrom + 4097));

// A file that grows past the limit while it is read, as one still being written can: the read
// stops at the limit, instead of following the file as far as it goes, and the file is refused
// as too large.
TEST(SourceChangedDuringRead, GrowingPastTheLimitStopsTheRead)
{
    constexpr qint64 limit = 64 * 1024;
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("s.slt"), kA.left(limit - 100));
    qint64 most = 0;
    int grown = 0;
    // Another 4 KiB after every piece read, up to 4 MiB.
    const Probe probe([&](const QString &, qint64 got) {
        most = qMax(most, got);
        if (grown++ < 1024) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::Append));
            ASSERT_EQ(f.write(QByteArray(4096, 'g')), 4096);
        }
    });
    const mw::SourceRead read = mw::readSourceFile(path, limit);
    EXPECT_EQ(read.failure, mw::SourceRead::TooLarge);
    EXPECT_GT(read.size, limit);
    EXPECT_LE(most, limit);
    EXPECT_TRUE(read.bytes.isEmpty());
}

// A model with LOD 0 open and a LOD 1 file beside it, both of the first version.
struct OpenWithLOD1Beside {
    mwtest::TempFolder dir;
    const QString lod0 = dir.write(QStringLiteral("lod0.slt"), kA);
    const QString lod1 = dir.write(QStringLiteral("lod1.slt"), kA);
    slt::ObjectModel model;
    void open()
    {
        const mw::Report opened = model.openLOD0(lod0);
        ASSERT_TRUE(opened.ok()) << mwtest::joined(opened);
    }
};

// A file that changes on every read is refused, by name, and the model keeps what it had.
TEST(SourceChangedDuringRead, KeepsChangingIsRefusedForBothSources)
{
    OpenWithLOD1Beside o;
    ASSERT_NO_FATAL_FAILURE(o.open());

    for (const QString &path : {o.lod0, o.lod1}) {
        SCOPED_TRACE(path.toStdString());
        int reads = 0;
        // Changed once in the middle of every attempt.
        const Probe probe([&](const QString &read, qint64 got) {
            if (read == path && got <= 4096)
                overwrite(path, reads++ % 2 ? kA : kB);
        });
        bool accepted = true;
        const mw::Report refusals = path == o.lod0 ? o.model.openLOD0(path, &accepted) : o.model.checkLOD1(path);
        EXPECT_TRUE(refusals.failed());
        if (path == o.lod0) {
            EXPECT_FALSE(accepted); // the check itself refused it
        }
        EXPECT_EQ(refusals.texts(), QStringList{slt::sourceChangedText(path)});
        EXPECT_GT(reads, 3); // read again a few times before giving up
    }
    EXPECT_TRUE(mwtest::sameBytes(o.model.lod0Source().read.bytes, kA));
    EXPECT_FALSE(o.model.hasLOD1Source());
}

// The LOD 1 source is read as one version too.
TEST(SourceChangedDuringRead, LOD1SourceIsReadAgain)
{
    OpenWithLOD1Beside o;
    ASSERT_NO_FATAL_FAILURE(o.open());
    bool changed = false;
    const Probe probe([&](const QString &read, qint64) {
        if (read == o.lod1 && !std::exchange(changed, true))
            overwrite(o.lod1, kB, kA.size() / 3);
    });
    const mw::Report checked = o.model.checkLOD1(o.lod1);
    ASSERT_TRUE(checked.ok()) << mwtest::joined(checked);
    const mw::Report added = o.model.addLOD1();
    EXPECT_TRUE(added.ok()) << mwtest::joined(added);
    EXPECT_TRUE(mwtest::sameBytes(o.model.lod1Source().read.bytes, kB));
    EXPECT_EQ(o.model.lod1Lines().count(), slt::LineList::fromBytes(kB, slt::lodBlockStart(kB)).count());
}

// A file stamped in the future (a clock that is off, an unpacked archive) holds still all the
// same: it is read, twice, and taken.
TEST(SourceChangedDuringRead, FileStampedInTheFutureIsRead)
{
    mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("s.slt"), kA);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime tomorrow = QDateTime::currentDateTimeUtc().addDays(1);
        ASSERT_TRUE(f.setFileTime(tomorrow, QFileDevice::FileAccessTime));
        ASSERT_TRUE(f.setFileTime(tomorrow, QFileDevice::FileModificationTime));
    }
    const mw::SourceRead read = mw::readSourceFile(path);
    EXPECT_EQ(read.failure, mw::SourceRead::None);
    EXPECT_TRUE(mwtest::sameBytes(read.bytes, kA));
}

} // namespace
