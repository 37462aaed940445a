// The Objects window's rows: each inspected as `meshwright-cli check` sees the same request, with
// textures decoded once for every row that names them, and kept as thumbnails.

#include "jobs/ObjectBuild.h"
#include "jobs/ObjectInspection.h"
#include "object/Keywords.h"
#include "texture/TextureCache.h"
#include "texture/TextureLookups.h"
#include "TestSupport.h"
#include "TgaWriter.h"

#include <QThread>

#include <filesystem>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

using slt::ObjectFacts;
using slt::Request;

QStringList shown(const QList<slt::Warning> &warnings)
{
    QStringList out;
    for (const slt::Warning &w : warnings)
        out << QStringLiteral("%1|%2|%3|%4").arg(w.code, w.file).arg(w.line).arg(w.text);
    return out;
}

// The reads of a file that began at its start, among those counted.
int readsOf(mwtest::ReadsFromTheStart &reads, const QString &fileName)
{
    int n = 0;
    const QHash<QString, int> counted = reads.take();
    for (auto it = counted.begin(); it != counted.end(); ++it)
        if (QFileInfo(it.key()).fileName() == fileName)
            n += it.value();
    return n;
}

// 100 x 50 texels: magenta on the left half, near magenta in the first column of the right half,
// grey elsewhere.
QByteArray keyedTexture()
{
    tgatest::Texels t(100, 50, {128, 128, 128, 255});
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x)
            t.at(x, y) = {255, 0, 255, 255};
        t.at(50, y) = {250, 3, 255, 255};
    }
    return tgatest::writeTga(t);
}

// A folder's modification time put back by a day, or by ms.
void makeOld(const QString &folder, qint64 ms = qint64(24) * 3600 * 1000)
{
#ifdef Q_OS_WIN
    // The C library's times are for files only; a folder takes them through its handle.
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(folder).utf16()),
                                   FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= quint64(ms) * 10000; // in 100 ns
    FILETIME old{t.LowPart, t.HighPart};
    const bool set = ::SetFileTime(h, nullptr, nullptr, &old);
    ::CloseHandle(h);
    ASSERT_TRUE(set);
#else
    std::error_code error;
    const std::filesystem::path path(folder.toStdString());
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::milliseconds(ms), error);
    ASSERT_FALSE(error) << error.message();
#endif
}

class Inspection : public ::testing::Test {
protected:
    void SetUp() override
    {
        lod0 = dir.write(QStringLiteral("crate.slt"), mwtest::readBytes(mwtest::dataPath(QStringLiteral("crate_lod0.slt"))));
        lod1 = dir.write(QStringLiteral("crate_low.slt"), mwtest::readBytes(mwtest::dataPath(QStringLiteral("crate_lod1.slt"))));
        dir.write(QStringLiteral("old_crate.tga"), keyedTexture());
        dir.write(QStringLiteral("crate_low.tga"), mwtest::readBytes(mwtest::dataPath(QStringLiteral("crate_low.tga"))));
        dir.write(QStringLiteral("bad.tga"), "not a texture at all");
        // So that one read of each counts as one version of it (a file just written is read twice).
        for (const char *name : {"crate.slt", "crate_low.slt", "old_crate.tga"})
            mwtest::makeSettled(dir.path(QLatin1String(name)));
        // A folder long unchanged, whose texture lookups the cache keeps.
        makeOld(dir.path(QString()));
    }
    Request request(const QString &output = QString()) const
    {
        Request r;
        r.lod0 = lod0;
        r.output = output.isEmpty() ? dir.path(QStringLiteral("crate_final.slt")) : output;
        return r;
    }

    mwtest::TempFolder dir;
    QString lod0, lod1;
};

// Row by row, the warnings are those the check command makes for the same request.
TEST_F(Inspection, WarningsAreTheCheckCommands)
{
    std::vector<std::pair<const char *, Request>> rows;
    rows.emplace_back("the file's own values", request());
    Request withLOD1 = request();
    withLOD1.lod1 = lod1;
    withLOD1.autoLOD = QStringLiteral("0.5,0.1");
    withLOD1.colorKey = QStringLiteral("250,3,255");
    rows.emplace_back("with a LOD 1 source", withLOD1);
    Request lighter = request();
    lighter.lod1 = lod0;
    rows.emplace_back("a LOD 1 source no lighter", lighter);
    const auto texture = [&](const char *name, const QString &value) {
        Request r = request();
        r.plain.insert(slt::TextureMapKeyword, value);
        rows.emplace_back(name, r);
    };
    texture("a texture not found", QStringLiteral("missing.tga"));
    texture("a texture that cannot be decoded", QStringLiteral("bad.tga"));
    texture("a texture without the key", QStringLiteral("crate_low.tga"));
    texture("a folder part naming no folder", QStringLiteral("nowhere\\old_crate.tga"));
    Request clamped = request();
    clamped.colorKey = QStringLiteral("300,0,255");
    rows.emplace_back("a channel above 255", clamped);
    Request other = request();
    other.colorKey = QStringLiteral("0,255,0");
    rows.emplace_back("a key on no texel", other);
    Request none = request();
    none.noColorKey = true;
    rows.emplace_back("no colour key", none);
    rows.emplace_back("the output is the source", request(lod0));

    slt::TextureCache cache;
    QStringList codes;
    for (const auto &[name, r] : rows) {
        SCOPED_TRACE(name);
        const ObjectFacts facts = slt::inspectObject(r, cache);
        ASSERT_FALSE(facts.refused) << facts.problem.toStdString();
        slt::ObjectBuild job(r);
        const mw::Report prepared = job.prepare();
        ASSERT_TRUE(prepared.ok());
        EXPECT_EQ(facts.report.texts(), prepared.texts());
        EXPECT_EQ(shown(facts.warnings), shown(job.warnings()));
        for (const slt::Warning &w : facts.warnings)
            codes << w.code;
    }
    // Every texture finding was made along the way.
    for (const char *code : {slt::warn::Lod1NotLighter, slt::warn::TextureNotFound, slt::warn::TextureUnreadable,
                             slt::warn::ColorKeyNoTexel, slt::warn::ColorKeyNearMisses, slt::warn::ColorKeyClamped,
                             slt::warn::TextureFolderNotFound, slt::warn::OutputIsSource})
        EXPECT_TRUE(codes.contains(QLatin1String(code))) << code;
}

TEST_F(Inspection, WhatTheRowShows)
{
    slt::TextureCache cache;
    Request r = request();
    r.lod1 = lod1;
    r.autoLOD = QStringLiteral("0.5,0.1");
    const ObjectFacts two = slt::inspectObject(r, cache);
    EXPECT_FALSE(two.refused);
    EXPECT_EQ(two.levels, 2);
    EXPECT_EQ(two.textureMap, QByteArray("old_crate.tga"));
    EXPECT_EQ(two.colorKey, QStringLiteral("255,0,255"));
    EXPECT_EQ(two.autoLOD, QStringLiteral("0.500,0.100")); // as the fields hold them
    EXPECT_EQ(QFileInfo(two.texturePath).fileName(), QStringLiteral("old_crate.tga"));
    // The thumbnail is the cache's own entry, which every row naming the file shares.
    ASSERT_TRUE(two.texture);
    EXPECT_EQ(two.texture, cache.get(two.texturePath));

    Request one = request();
    one.noColorKey = true;
    one.plain.insert(slt::TextureMapKeyword, QStringLiteral("missing.tga"));
    const ObjectFacts single = slt::inspectObject(one, cache);
    EXPECT_EQ(single.levels, 1);
    EXPECT_EQ(single.textureMap, QByteArray("missing.tga"));
    EXPECT_TRUE(single.colorKey.isEmpty());
    EXPECT_TRUE(single.autoLOD.isEmpty());
    EXPECT_TRUE(single.texturePath.isEmpty());
    EXPECT_FALSE(single.texture);
}

// Refused as the command line refuses them: a value before anything is read, a source when read.
TEST_F(Inspection, RefusedRows)
{
    slt::TextureCache cache;
    Request badKey = request();
    badKey.colorKey = QStringLiteral("1,2");
    const ObjectFacts key = slt::inspectObject(badKey, cache);
    EXPECT_TRUE(key.refused);
    EXPECT_EQ(key.levels, 0);
    EXPECT_EQ(key.problem, slt::requestProblem(badKey).value_or(QString()));
    EXPECT_TRUE(key.report.failed());

    Request missing = request();
    missing.lod0 = dir.path(QStringLiteral("missing.slt"));
    const ObjectFacts source = slt::inspectObject(missing, cache);
    EXPECT_TRUE(source.refused);
    slt::ObjectBuild job(missing);
    const mw::Report cli = job.prepare();
    EXPECT_EQ(source.report.texts(), cli.texts());
    ASSERT_FALSE(source.problem.isEmpty());
    EXPECT_TRUE(cli.texts().contains(source.problem));
}

// Every row naming a texture shares one decode of it, and each source is read once.
TEST_F(Inspection, ATextureIsDecodedOnceForEveryRow)
{
    slt::TextureCache cache;
    mwtest::ReadsFromTheStart reads;
    for (int i = 0; i < 5; ++i) {
        Request r = request();
        r.colorKey = QStringLiteral("%1,0,255").arg(250 + i); // a count each, one decode
        EXPECT_FALSE(slt::inspectObject(r, cache).refused);
    }
    EXPECT_EQ(readsOf(reads, QStringLiteral("old_crate.tga")), 1);
    Request r = request();
    r.lod1 = lod1;
    EXPECT_FALSE(slt::inspectObject(r, cache).refused);
    const QHash<QString, int> counted = reads.take();
    EXPECT_EQ(counted.value(lod0), 1);
    EXPECT_EQ(counted.value(lod1), 1);
}

// Whether got, as findTexture finds name beside lod0 (a failure where not), was found.
bool foundAsFindTexture(const slt::TextureLookup &got, const char *name, const QString &lod0)
{
    const slt::TextureLookup want = slt::findTexture(name, lod0);
    EXPECT_EQ(got.path, want.path) << name;
    EXPECT_EQ(got.fileName, want.fileName) << name;
    EXPECT_EQ(got.searched, want.searched) << name;
    return got.found();
}

// Looked up as findTexture looks, and again once the folder changed.
TEST(TextureCache, LookupsFollowTheFolder)
{
    const mwtest::TempFolder dir;
    const QString lod0 = dir.write(QStringLiteral("a.slt"), "[Object]\r\n");
    dir.write(QStringLiteral("Old.TGA"), keyedTexture());
    makeOld(dir.path(QString()));
    slt::TextureCache cache;
    const auto same = [&](const char *name) { return foundAsFindTexture(cache.lookups().find(name, lod0), name, lod0); };
    EXPECT_TRUE(same("old.tga"));
    EXPECT_TRUE(same("old.tga"));
    EXPECT_FALSE(same("new.tga"));
    EXPECT_FALSE(same("new.tga"));
    dir.write(QStringLiteral("new.tga"), keyedTexture());
    EXPECT_TRUE(same("new.tga"));
    ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Old.TGA"))));
    EXPECT_FALSE(same("old.tga"));
}

// A run's own outputs put into the folder keep what is known of it, and are found by the names
// that name them; a file someone else makes, before or after one of them, is found too: the
// folder's time then is none that the run's own change left.
TEST(TextureLookups, RunsOwnFilesKeepTheFolderOthersAreFound)
{
    const mwtest::TempFolder dir;
    const QString folder = dir.path(QString());
    const QString lod0 = dir.write(QStringLiteral("a.slt"), "[Object]\r\n");
    dir.write(QStringLiteral("Old.TGA"), keyedTexture());
    makeOld(folder);
    slt::TextureLookups lookups;
    const auto same = [&](const char *name) { return foundAsFindTexture(lookups.find(name, lod0), name, lod0); };
    const auto own = [&](const QString &name) {
        lookups.ownChange(dir.path(name), [&] { dir.write(name, "[Object]\r\n"); });
    };
    EXPECT_TRUE(same("old.tga"));
    EXPECT_FALSE(same("A_FINAL.SLT"));
    own(QStringLiteral("a_final.slt"));
    EXPECT_TRUE(same("A_FINAL.SLT"));
    EXPECT_TRUE(same("old.tga"));
    // After one of the run's own: the folder's time moves on to one the run did not leave.
    dir.write(QStringLiteral("Late.tga"), keyedTexture());
    makeOld(folder, 1000);
    EXPECT_TRUE(same("LATE.TGA"));
    // Before one: what was kept is dropped, and listed again at the time the run's change left.
    own(QStringLiteral("b_final.slt"));
    EXPECT_FALSE(same("EARLY.TGA"));
    dir.write(QStringLiteral("Early.tga"), keyedTexture());
    makeOld(folder, 1500);
    own(QStringLiteral("c_final.slt"));
    EXPECT_TRUE(same("EARLY.TGA"));
    EXPECT_TRUE(same("C_FINAL.SLT"));
    // A change that fails drops what is kept; what it did is found.
    EXPECT_FALSE(same("THROWN.TGA"));
    EXPECT_THROW(lookups.ownChange(dir.path(QStringLiteral("d_final.slt")),
                                   [&] {
                                       dir.write(QStringLiteral("Thrown.tga"), keyedTexture());
                                       throw std::runtime_error("failed");
                                   }),
                 std::runtime_error);
    EXPECT_TRUE(same("THROWN.TGA"));
    // Settled again at a time of someone else's.
    ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Old.TGA"))));
    makeOld(folder);
    EXPECT_FALSE(same("old.tga"));
}

// The objects of one run (a check of many files, a batch) share their folder's lookups, and
// find what the check of each alone finds: a texture made between two of them too, whether the
// folder is looked at again for having just changed or for its time having moved on.
TEST_F(Inspection, ObjectsOfOneRunShareLookupsThatFollowTheFolder)
{
    slt::TextureLookups textures;
    const auto checked = [&](const char *textureMap) {
        Request r = request();
        r.plain.insert(slt::TextureMapKeyword, QString::fromLatin1(textureMap));
        slt::ObjectBuild shared(r, &textures);
        slt::ObjectBuild alone(r);
        EXPECT_FALSE(shared.prepare().failed());
        EXPECT_FALSE(alone.prepare().failed());
        const QStringList got = shown(shared.warnings());
        EXPECT_EQ(got, shown(alone.warnings())) << textureMap;
        return got.join(QLatin1Char('\n'));
    };
    EXPECT_FALSE(checked("Old_Crate.TGA").contains(QLatin1String(slt::warn::TextureNotFound)));
    for (const bool settledAgain : {false, true}) {
        const QString name = settledAgain ? QStringLiteral("later.tga") : QStringLiteral("new.tga");
        const QByteArray asked = name.toUpper().toLatin1();
        makeOld(dir.path(QString())); // kept from here on
        EXPECT_TRUE(checked(asked.constData()).contains(QLatin1String(slt::warn::TextureNotFound)));
        dir.write(name, keyedTexture());
        if (settledAgain)
            makeOld(dir.path(QString()));
        EXPECT_FALSE(checked(asked.constData()).contains(QLatin1String(slt::warn::TextureNotFound))) << asked.constData();
    }
}

TEST(TextureCache, ThumbnailsAtTheirSideDecodedOncePerChange)
{
    const mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("t.tga"), keyedTexture());
    mwtest::makeSettled(path);
    slt::TextureCache cache(16);
    std::shared_ptr<const slt::TextureCache::Entry> first;
    {
        mwtest::ReadsFromTheStart reads;
        // Rows inspected at once wait for one decode.
        std::vector<std::shared_ptr<const slt::TextureCache::Entry>> got(8);
        std::vector<std::unique_ptr<QThread>> threads;
        for (size_t i = 0; i < got.size(); ++i)
            threads.emplace_back(QThread::create([&, i] { got[i] = cache.get(path); }));
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            t->wait();
        first = got[0];
        for (const auto &e : got)
            EXPECT_EQ(e, first);
        EXPECT_EQ(readsOf(reads, QStringLiteral("t.tga")), 1);
        const std::optional<slt::ColorKeyCounts> counts = cache.counts(path, 255, 0, 255, 8);
        ASSERT_TRUE(counts);
        EXPECT_EQ(counts->exact, 50 * 50);
        EXPECT_EQ(counts->nearMisses, 50);
        EXPECT_EQ(readsOf(reads, QStringLiteral("t.tga")), 0);
    }
    ASSERT_TRUE(first->load.ok());
    EXPECT_EQ(first->width, 100);
    EXPECT_EQ(first->height, 50);
    EXPECT_EQ(first->size, QFileInfo(path).size());
    const slt::TextureImage &thumb = *first->load.image;
    EXPECT_EQ(thumb.width, 16);
    EXPECT_EQ(thumb.height, 8);
    // Texels of the texture, never blends: the key finds the left half.
    const slt::ColorKeyCounts inThumb = slt::countColorKey(thumb, 255, 0, 255, 0);
    EXPECT_EQ(inThumb.exact, 8 * 8);
    EXPECT_EQ(slt::countColorKey(thumb, 128, 128, 128, 0).exact + inThumb.exact, 16 * 8);

    // A changed file is decoded again.
    tgatest::Texels small(4, 2, {1, 2, 3, 255});
    mwtest::writeBytes(path, tgatest::writeTga(small));
    const auto second = cache.get(path);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->width, 4);
    EXPECT_EQ(second->load.image->width, 4); // smaller than the side: as it is
    EXPECT_EQ(cache.counts(path, 1, 2, 3, 0)->exact, 8);

    // Gone: not found, and no counts.
    QFile::remove(path);
    const auto gone = cache.get(path);
    EXPECT_FALSE(gone->load.ok());
    EXPECT_EQ(gone->load.failure, slt::TextureFailure::Unreadable);
    EXPECT_FALSE(cache.counts(path, 1, 2, 3, 0));
}

// Full texels are kept only while the listing's counts are made: a key asked afterwards decodes
// the file again (and only that), a count made before stays, and a file changed since is read as
// it is now, not as the counts kept from before say.
TEST(TextureCache, TexelsGoOnceCountedAndComeBackForANewKey)
{
    const mwtest::TempFolder dir;
    const QString path = dir.write(QStringLiteral("t.tga"), keyedTexture());
    mwtest::makeSettled(path);
    slt::TextureCache cache(16);
    mwtest::ReadsFromTheStart reads;
    const auto thumbnail = cache.get(path);
    ASSERT_TRUE(cache.counts(path, 255, 0, 255, 8));
    EXPECT_EQ(readsOf(reads, QStringLiteral("t.tga")), 1);
    cache.releaseTexels();

    const std::optional<slt::ColorKeyCounts> before = cache.counts(path, 255, 0, 255, 8);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->exact, 50 * 50);
    EXPECT_EQ(readsOf(reads, QStringLiteral("t.tga")), 0);
    const std::optional<slt::ColorKeyCounts> grey = cache.counts(path, 128, 128, 128, 0);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->exact, 49 * 50);
    EXPECT_EQ(cache.counts(path, 250, 3, 255, 0)->exact, 50); // held again until the next release
    EXPECT_EQ(readsOf(reads, QStringLiteral("t.tga")), 1);
    EXPECT_EQ(cache.get(path), thumbnail);
    cache.releaseTexels();

    tgatest::Texels grey4(4, 2, {128, 128, 128, 255});
    mwtest::writeBytes(path, tgatest::writeTga(grey4));
    mwtest::makeSettled(path);
    readsOf(reads, QStringLiteral("t.tga"));
    EXPECT_EQ(cache.counts(path, 128, 128, 128, 0)->exact, 8);
    EXPECT_EQ(cache.counts(path, 255, 0, 255, 8)->exact, 0);
    EXPECT_NE(cache.get(path), thumbnail);
    EXPECT_EQ(readsOf(reads, QStringLiteral("t.tga")), 1);
}

} // namespace
