// A folder of objects as the Objects window lists it: LOD 1 files paired by their names, outputs
// left out, sub-folders on request, and the names made by the patterns.

#include "jobs/ObjectFolder.h"
#include "TestSupport.h"

namespace {

using slt::FolderScanOptions;
using slt::FoundObject;

// "lod0 <- lod1" for each object, paths relative to base.
QStringList shown(const std::vector<FoundObject> &found, const QString &base)
{
    // Keeps the order of the scan, so the comparisons below check sorting as well as pairing.
    QStringList out;
    const QDir dir(base);
    for (const FoundObject &o : found)
        out << (o.lod1.isEmpty() ? dir.relativeFilePath(o.lod0)
                                 : dir.relativeFilePath(o.lod0) + QStringLiteral(" <- ") + dir.relativeFilePath(o.lod1));
    return out;
}

// The contents are the same small header for every file, so whatever a scan tells apart here it
// tells by name and place.
QString makeFiles(const mwtest::TempFolder &dir, const QStringList &names)
{
    for (const QString &name : names)
        mwtest::writeBytes(dir.path(name), "[Header]\r\n");
    // Absolute and clean, because the tests append names to it and compare the results with
    // returned paths as plain text.
    return QDir::cleanPath(QFileInfo(dir.path(QString())).absoluteFilePath());
}

TEST(ObjectFolder, PairsLOD1ByEachPatternAndLeavesOutputsOut)
{
    const mwtest::TempFolder dir;
    const QString base = makeFiles(
        dir, {QStringLiteral("a.slt"), QStringLiteral("a_low.slt"), QStringLiteral("b.slt"), QStringLiteral("b_lod1.slt"),
              QStringLiteral("c.slt"), QStringLiteral("c.lod1.slt"), QStringLiteral("d.slt"), QStringLiteral("d_1.slt"),
              // Outputs of the default pattern are no objects of their own.
              QStringLiteral("a_final.slt"), QStringLiteral("e.slt"), QStringLiteral("e_final.slt"),
              // A LOD 1 file without its LOD 0 file is a source of its own.
              QStringLiteral("lone_low.slt"),
              // Letter case of the names and of ".slt", as files from Windows have it.
              QStringLiteral("Crate.SLT"), QStringLiteral("crate_LOW.Slt"), QStringLiteral("readme.txt"),
              QStringLiteral("slt"), QStringLiteral("sub/g.slt"), QStringLiteral("sub/g_low.slt"),
              QStringLiteral("sub/deeper/h.slt"), QStringLiteral("done/a_final.slt"), QStringLiteral("done/x.slt")});
    // A folder whose name ends in ".slt" is no file.
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("folder.slt")));

    // Capitals sort before small letters, hence Crate.SLT first. The file called "slt" has no dot
    // before its ending and is no object, and lone_low.slt stays because there is no lone.slt to
    // pair it with.
    const QStringList flat = {QStringLiteral("Crate.SLT <- crate_LOW.Slt"), QStringLiteral("a.slt <- a_low.slt"),
                              QStringLiteral("b.slt <- b_lod1.slt"),        QStringLiteral("c.slt <- c.lod1.slt"),
                              QStringLiteral("d.slt <- d_1.slt"),           QStringLiteral("e.slt"),
                              QStringLiteral("lone_low.slt")};
    QStringList problems;
    // A null stop flag means the scan cannot be cancelled.
    EXPECT_EQ(shown(slt::scanFolder(base, FolderScanOptions(), nullptr, &problems), base), flat);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('|')).toStdString();

    FolderScanOptions deep;
    deep.subFolders = true;
    QStringList all = flat;
    // done/a_final.slt is listed although a.slt exists one folder up: without an output folder, a
    // name counts as an output only beside its source.
    all << QStringLiteral("done/a_final.slt") << QStringLiteral("done/x.slt") << QStringLiteral("sub/deeper/h.slt")
        << QStringLiteral("sub/g.slt <- sub/g_low.slt");
    // Sorts by code unit like the scan, which puts done/ before e.slt and sub/ last.
    all.sort(); // in path order
    EXPECT_EQ(shown(slt::scanFolder(base, deep), base), all);

    // The patterns given, in their order; an output pattern of its own.
    FolderScanOptions own;
    own.lod1Patterns = {QStringLiteral("NAME_1.slt"), QStringLiteral("NAME_low.slt")};
    // This turns c.lod1.slt into the output of c.slt, so it vanishes from the list, while the
    // _final files become ordinary sources. With no pattern for _lod1, b_lod1.slt stands alone
    // too.
    own.outputPattern = QStringLiteral("NAME.lod1.slt");
    EXPECT_EQ(shown(slt::scanFolder(base, own), base),
              (QStringList{QStringLiteral("Crate.SLT <- crate_LOW.Slt"), QStringLiteral("a.slt <- a_low.slt"),
                           QStringLiteral("a_final.slt"), QStringLiteral("b.slt"), QStringLiteral("b_lod1.slt"),
                           QStringLiteral("c.slt"), QStringLiteral("d.slt <- d_1.slt"), QStringLiteral("e.slt"),
                           QStringLiteral("e_final.slt"), QStringLiteral("lone_low.slt")}));

    // Outputs in a folder of their own, among the sub-folders: those are left out there, and
    // files beside the sources named as outputs are sources again.
    FolderScanOptions apart = deep;
    // Now done/a_final.slt is where the output of a.slt would go and is left out; done/x.slt
    // matches no source's output and stays.
    apart.outputFolder = base + QStringLiteral("/done");
    EXPECT_EQ(shown(slt::scanFolder(base, apart), base),
              (QStringList{QStringLiteral("Crate.SLT <- crate_LOW.Slt"), QStringLiteral("a.slt <- a_low.slt"),
                           QStringLiteral("a_final.slt"), QStringLiteral("b.slt <- b_lod1.slt"),
                           QStringLiteral("c.slt <- c.lod1.slt"), QStringLiteral("d.slt <- d_1.slt"),
                           QStringLiteral("done/x.slt"), QStringLiteral("e.slt"), QStringLiteral("e_final.slt"),
                           QStringLiteral("lone_low.slt"), QStringLiteral("sub/deeper/h.slt"),
                           QStringLiteral("sub/g.slt <- sub/g_low.slt")}));

    EXPECT_EQ(slt::suggestedLOD1(base + QStringLiteral("/c.slt"), slt::defaultLOD1Patterns()),
              base + QStringLiteral("/c.lod1.slt"));
    // Gives the name as it is on disk, crate_LOW.Slt, not the Crate_low.slt that the pattern would
    // spell.
    EXPECT_EQ(slt::suggestedLOD1(base + QStringLiteral("/Crate.SLT"), slt::defaultLOD1Patterns()),
              base + QStringLiteral("/crate_LOW.Slt"));
    EXPECT_EQ(slt::suggestedLOD1(base + QStringLiteral("/e.slt"), slt::defaultLOD1Patterns()), QString());
    // A folder that does not exist gives an empty answer, the same as a source without a LOD 1
    // file.
    EXPECT_EQ(slt::suggestedLOD1(base + QStringLiteral("/missing/x.slt"), slt::defaultLOD1Patterns()), QString());

    // Set before the scan begins. A stopped scan returns an empty list, just as an empty folder
    // does, so a caller has to look at its own flag to tell them apart.
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(slt::scanFolder(base, deep, &stop).empty());
}

// A chain of names pairs each file once: the shorter name is the object.
TEST(ObjectFolder, AFileIsPairedOnce)
{
    const mwtest::TempFolder dir;
    const QString base = makeFiles(dir, {QStringLiteral("a.slt"), QStringLiteral("a_low.slt"),
                                         QStringLiteral("a_low_low.slt"), QStringLiteral("a_low_final.slt")});
    // Once a_low.slt is taken as the LOD 1 file of a.slt it is no object, so a_low_low.slt is not
    // paired with it and a_low_final.slt is not taken for its output; both are listed as sources.
    EXPECT_EQ(shown(slt::scanFolder(base, FolderScanOptions()), base),
              (QStringList{QStringLiteral("a.slt <- a_low.slt"), QStringLiteral("a_low_final.slt"),
                           QStringLiteral("a_low_low.slt")}));
}

TEST(ObjectFolder, AFolderThatCannotBeListed)
{
    const mwtest::TempFolder dir;
    QStringList problems;
    EXPECT_TRUE(slt::scanFolder(dir.path(QStringLiteral("missing")), FolderScanOptions(), nullptr, &problems).empty());
    // Stops the test when there is no entry, as the next check reads problems[0].
    ASSERT_EQ(problems.size(), 1);
    // Only the start is compared, since the reason after the colon is the system's wording and
    // differs by platform.
    EXPECT_TRUE(problems[0].startsWith(QDir::toNativeSeparators(dir.path(QStringLiteral("missing")))
                                       + QStringLiteral(" cannot be listed: ")))
        << problems[0].toStdString();
}

#ifndef Q_OS_WIN
// A sub-folder its reader may not list is left out, with a word; the rest is listed.
TEST(ObjectFolder, ASubFolderWithoutPermission)
{
    MW_SKIP_WITHOUT(OwnersAndModes);
    const mwtest::TempFolder dir;
    const QString base = makeFiles(dir, {QStringLiteral("a.slt"), QStringLiteral("closed/b.slt")});
    // The scan may run as another user, who must be able to enter and list base; only the
    // sub-folder is to be shut.
    ASSERT_EQ(mwtest::setMode(base, 0755), "");
    ASSERT_EQ(mwtest::setMode(base + QStringLiteral("/closed"), 0), "");
    FolderScanOptions deep;
    deep.subFolders = true;
    // Joins what was found and what was reported into one string, so that a single result carries
    // both, whichever user the scan runs as.
    const auto scan = [&] {
        QStringList problems;
        const QStringList found = shown(slt::scanFolder(base, deep, nullptr, &problems), base);
        return (found + problems).join(QLatin1Char('|')).toStdString();
    };
    // A user whom permissions do not bind, such as root, would list the closed folder and see no
    // problem, so the scan then runs under an ordinary user and group id. An empty result means
    // that switch was not possible.
    const std::optional<std::string> got = mwtest::ignoresPermissions() ? mwtest::asUser(65534, 65534, scan) : scan();
    // Done before the skip and the check, either of which may end the test: a folder of mode 0
    // could keep the temporary folder from being removed.
    mwtest::setMode(base + QStringLiteral("/closed"), 0755);
    if (!got)
        GTEST_SKIP() << "cannot act as another user";
    EXPECT_EQ(*got, "a.slt|" + base.toStdString() + "/closed cannot be listed: Permission denied");
}
#endif

TEST(ObjectFolder, NamePatterns)
{
    // Some patterns break two rules, and the table fixes which is told: the empty one lacks both
    // NAME and the ending but is reported for NAME. NAME counts only in capitals, while the ending
    // may have any case. Backslashes and drive colons are refused on every platform.
    const struct {
        const char *pattern;
        const char *problem; // nullptr: usable
    } cases[] = {
        {"NAME_final.slt", nullptr},
        {"final_NAME.SLT", nullptr},
        {"NAME", "\"NAME\" does not end in \".slt\""},
        {"final.slt", "\"final.slt\" has no NAME, which stands for the LOD 0 source's name"},
        {"name_low.slt", "\"name_low.slt\" has no NAME, which stands for the LOD 0 source's name"},
        {"out/NAME.slt", "\"out/NAME.slt\" has a folder part; a pattern names a file, the folder is given apart"},
        {"out\\NAME.slt", "\"out\\NAME.slt\" has a folder part; a pattern names a file, the folder is given apart"},
        {"C:NAME.slt", "\"C:NAME.slt\" has a folder part; a pattern names a file, the folder is given apart"},
        {"NAME.slt", "\"NAME.slt\" names the LOD 0 source itself"},
        {"", "\"\" has no NAME, which stands for the LOD 0 source's name"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> problem = slt::namePatternProblem(QString::fromLatin1(c.pattern));
        // Both sides turn "no problem" into the word "usable", so one comparison covers good and
        // bad patterns and a failure prints readable text.
        EXPECT_EQ(problem.value_or(QStringLiteral("usable")), QString::fromLatin1(c.problem ? c.problem : "usable"))
            << c.pattern;
    }
    for (const QString &p : slt::defaultLOD1Patterns())
        EXPECT_FALSE(slt::namePatternProblem(p)) << p.toStdString();

    const QString pattern = QString::fromLatin1(slt::DefaultOutputPattern);
    // Only the last ending is taken off, so "a.b.SLT" gives the name "a.b"; the new ending comes
    // from the pattern. An empty folder means beside the source.
    EXPECT_EQ(slt::outputPathFor(QStringLiteral("/m/a.b.SLT"), QString(), pattern), QStringLiteral("/m/a.b_final.slt"));
    // The source's own sub-folder is not repeated below an absolute output folder, and the
    // trailing slash does not double.
    EXPECT_EQ(slt::outputPathFor(QStringLiteral("/m/sub/a.slt"), QStringLiteral("/out/"), pattern),
              QStringLiteral("/out/a_final.slt"));
    // A relative folder is taken from the source's folder, not the working directory. NAME.slt,
    // refused by namePatternProblem above, still works here, so outputPathFor does not check its
    // pattern.
    EXPECT_EQ(slt::outputPathFor(QStringLiteral("/m/sub/a.slt"), QStringLiteral("done"), QStringLiteral("NAME.slt")),
              QStringLiteral("/m/sub/done/a.slt"));
    // A source that is itself called NAME puts the placeholder's own text into the result, which
    // must come out as plain text.
    EXPECT_EQ(slt::outputPathFor(QStringLiteral("/m/NAME.slt"), QString(), QStringLiteral("NAME_NAME.slt")),
              QStringLiteral("/m/NAME_NAME.slt"));
}

} // namespace
