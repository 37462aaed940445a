// Saves on a file system that shares blocks between files (XFS with reflink): the unchanged
// blocks of the source are shared with the output where they lie alike, and only while the
// source is still as it was read; the output is byte for byte what the model holds either way.

#include "jobs/ObjectBuild.h"
#include "object/ObjectModel.h"
#include "tests/common/CopyOnWriteFolder.h"
#include "TestSupport.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

// About 3 MiB: a header with the texture map, then surface lines.
QByteArray source()
{
    QByteArray out = "[Material - 0]\r\nTextureMap=crate.tga\r\nColorKey=255,0,255\r\n\r\n"
                     "[LOD Information]\r\nNumberOfLOD=1\r\n\r\n[LOD 0]\r\nNumberOfSurfaces=9\r\n";
    for (int i = 0; out.size() < (3 << 20); ++i)
        out += "Vertex" + QByteArray::number(i) + "=" + QByteArray::number(i % 977) + ".5,1.25,-3.0\r\n";
    return out;
}

// Rewrites the file in place, the same size, other bytes: as another program might meanwhile.
void rewriteInPlace(const QString &path)
{
    QByteArray bytes = mwtest::readBytes(path);
    bytes.replace("Vertex", "vertex");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // neither truncated nor a new file
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct ShareCase {
    const char *name;
    const char *texture;
    bool overItsSource;                                 // the output replaces the source itself
    std::function<void(const QString &source)> meanwhile; // between opening and saving
    bool shares;
};

void PrintTo(const ShareCase &c, std::ostream *os) { *os << c.name; }

class CopyOnWriteTable : public ::testing::TestWithParam<ShareCase> {};

TEST_P(CopyOnWriteTable, SharesOnlyWhatIsAsRead)
{
    const ShareCase &c = GetParam();
    cowtest::CopyOnWriteFolder fs;
    if (!fs.ready())
        GTEST_SKIP() << "no copy-on-write file system here: " << fs.reason().toStdString();
    const QByteArray bytes = source();
    const QString src = fs.path(QStringLiteral("lod0.slt"));
    mwtest::writeBytes(src, bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the file clock's tick, so that a later change shows in the times
    const QString out = c.overItsSource ? src : fs.path(QStringLiteral("out.slt"));

    // A block in the middle, where it lies on the device.
    const qint64 middle = cowtest::physicalAt(src, bytes.size() / 2);
    slt::ObjectModel model;
    mw::Report report;
    ASSERT_TRUE(mwtest::passed(report, model.openLOD0(src)));
    if (c.meanwhile)
        c.meanwhile(src);
    model.setPlainValue(*slt::plainKeyword(slt::TextureMapKeyword), c.texture);
    ASSERT_TRUE(mwtest::passed(report, model.saveAs(out)));
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);

    QByteArray expected = bytes;
    expected.replace("TextureMap=crate.tga", "TextureMap=" + QByteArray(c.texture));
    EXPECT_TRUE(mwtest::sameBytes(mwtest::readBytes(out), expected));
    // The replaced source's blocks are the output's alone once it is gone: they are the same
    // blocks on the device.
    EXPECT_EQ(cowtest::physicalAt(out, bytes.size() / 2) == middle, c.shares);
    if (c.overItsSource)
        return;
    const qint64 shared = cowtest::sharedBytes(out);
    if (c.shares) // all but the block with the texture map and the last, partial one
        EXPECT_GE(shared, bytes.size() - 2 * 4096);
    else
        EXPECT_EQ(shared, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Xfs, CopyOnWriteTable,
    ::testing::Values(ShareCase{"name_of_the_same_length", "other.tga", false, nullptr, true},
                      ShareCase{"saved_over_its_source", "other.tga", true, nullptr, true},
                      // Every byte after the name lies elsewhere in its block than in the source.
                      ShareCase{"longer_name", "a_longer_name.tga", false, nullptr, false},
                      ShareCase{"source_changed_after_reading", "other.tga", false, rewriteInPlace, false},
                      ShareCase{"source_replaced_after_reading", "other.tga", false,
                                [](const QString &path) {
                                    const QByteArray bytes = mwtest::readBytes(path);
                                    ASSERT_TRUE(QFile::remove(path));
                                    mwtest::writeBytes(path, bytes);
                                },
                                false}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A build that checks before its output is put in place saves the whole source here, as it did:
// the checks see it whole, are asked once, and the output still shares the source's blocks.
TEST(CopyOnWrite, BuildThatChecksStillShares)
{
    cowtest::CopyOnWriteFolder fs;
    if (!fs.ready())
        GTEST_SKIP() << "no copy-on-write file system here: " << fs.reason().toStdString();
    const QByteArray bytes = source();
    slt::Request request;
    request.lod0 = fs.path(QStringLiteral("lod0.slt"));
    mwtest::writeBytes(request.lod0, bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    request.output = fs.path(QStringLiteral("out.slt"));
    request.plain.insert("TextureMap", QStringLiteral("other.tga"));
    const auto shown = [](const QList<slt::Warning> &warnings) {
        QStringList out;
        for (const slt::Warning &w : warnings)
            out << w.code + QLatin1Char(' ') + w.text;
        return out;
    };
    slt::ObjectBuild whole(request);
    ASSERT_TRUE(whole.prepare().ok());
    const QStringList expected = shown(whole.warnings());
    EXPECT_FALSE(expected.isEmpty()); // the texture file is not there

    slt::ObjectBuild job(request);
    ASSERT_TRUE(job.prepare().ok());
    int asked = 0;
    QStringList found;
    const mw::Report written = job.write(-1, [&] {
        ++asked;
        found = shown(job.warnings());
        return true;
    });
    ASSERT_TRUE(written.ok()) << mwtest::joined(written);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(job.streamed());
    EXPECT_EQ(found, expected);
    EXPECT_GE(cowtest::sharedBytes(request.output), bytes.size() - 2 * 4096);
}

} // namespace
