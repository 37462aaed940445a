// Finding the help page beside the program or in its installed documentation folder, and
// what happens when the desktop, or then anything, cannot show it.

#include "desktop/HelpLauncher.h"
#include "TestSupport.h"

#include <QDir>
#include <stdexcept>

namespace {

// Runs the help page lookup and launch against a temporary installed tree, with stub functions
// standing in for the desktop and the viewer. The tree writes a page where a test wants one, and
// the stubs record the paths they are given and answer as their flags say. The launch tests then
// compare the recorded paths with the report, which stays empty on success and holds a single text
// on failure.
const QString Title = QStringLiteral("Meshwright");
const QByteArray Page = "<html><title>Help</title></html>";

// An installed tree: <root>/bin for the executable, <root>/share/doc/meshwright for the page.
struct Installed {
    mwtest::TempFolder root;
    QString bin() const { return QDir::toNativeSeparators(root.path(QStringLiteral("bin"))); }
    QString beside() const { return QDir::toNativeSeparators(root.path(QStringLiteral("bin/Meshwright_Help.html"))); }
    QString shared() const
    {
        return QDir::toNativeSeparators(root.path(QStringLiteral("share/doc/meshwright/Meshwright_Help.html")));
    }
    // Makes the parent folders first, because the constructor creates bin but not
    // share/doc/meshwright.
    void put(const QString &path) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        mwtest::writeBytes(path, Page);
    }
    Installed() { QDir().mkpath(bin()); }
};

// Stub opener and viewer with their call logs. By default the opener fails and the viewer
// succeeds, so a test sets just the flag it departs with. The returned functions capture this
// object by pointer, so it must outlive them and stay in place.
struct Attempts {
    QStringList opened, viewed;
    bool openerStarts = false, viewerReads = true, openerThrows = false;
    mw::FileOpener opener()
    {
        return [this](const QString &path) {
            // Logged before the throw, so an opener that throws still counts as tried.
            opened << path;
            if (openerThrows)
                throw std::runtime_error("no desktop");
            return openerStarts;
        };
    }
    mw::HelpViewer viewer()
    {
        return [this](const QString &path) {
            viewed << path;
            return viewerReads;
        };
    }
};

} // namespace

TEST(HelpPage, BesideTheProgramFirstThenTheInstalledFolder)
{
    Installed tree;
    EXPECT_EQ(mw::helpFileCandidates(tree.bin(), Title), (QStringList{tree.beside(), tree.shared()}));
    EXPECT_EQ(mw::findHelpFile(tree.bin(), Title), QString());
    // The shared page goes in first and is found alone; adding the one in bin must then change the
    // answer, which proves the order of preference.
    tree.put(tree.shared());
    EXPECT_EQ(mw::findHelpFile(tree.bin(), Title), tree.shared());
    tree.put(tree.beside());
    EXPECT_EQ(mw::findHelpFile(tree.bin(), Title), tree.beside());
}

TEST(HelpPage, MissingEverywhereNamesEveryPlaceLookedAt)
{
    Installed tree;
    Attempts attempts;
    const mw::Report report = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener(), attempts.viewer());
    EXPECT_TRUE(attempts.opened.isEmpty());
    EXPECT_TRUE(attempts.viewed.isEmpty());
    // One text, not three: the heading and both candidates are joined by line feeds, in search
    // order.
    EXPECT_EQ(report.texts(), QStringList{QStringLiteral("Error launching help file.\n") + tree.beside()
                                        + QLatin1Char('\n') + tree.shared()});
}

TEST(HelpPage, TheViewerStandsInForADesktopThatCannotOpenIt)
{
    // An opener that returns false and one that throws must both lead to the viewer, with no
    // exception reaching the caller.
    for (const bool throws : {false, true}) {
        Installed tree;
        tree.put(tree.shared());
        Attempts attempts;
        attempts.openerThrows = throws;
        const mw::Report report = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener(), attempts.viewer());
        EXPECT_EQ(attempts.opened, QStringList{tree.shared()});
        EXPECT_EQ(attempts.viewed, QStringList{tree.shared()});
        EXPECT_TRUE(report.texts().isEmpty());
    }
}

TEST(HelpPage, NothingToShowItNamesThePageFound)
{
    Installed tree;
    tree.put(tree.beside());
    Attempts attempts;
    attempts.viewerReads = false;
    const mw::Report report = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener(), attempts.viewer());
    // Once a page is found the message names that path alone, unlike the missing case, which lists
    // both candidates.
    EXPECT_EQ(report.texts(), QStringList{QStringLiteral("Error launching help file.\n") + tree.beside()});

    // Without a viewer the opener's failure is the end of it.
    const mw::Report alone = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener());
    EXPECT_EQ(alone.texts(), report.texts());
}

TEST(HelpPage, OpenedByTheDesktopNothingElseHappens)
{
    Installed tree;
    tree.put(tree.beside());
    Attempts attempts;
    // The viewer would succeed too, so its empty log shows that it was not asked.
    attempts.openerStarts = true;
    const mw::Report report = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener(), attempts.viewer());
    EXPECT_EQ(attempts.opened, QStringList{tree.beside()});
    EXPECT_TRUE(attempts.viewed.isEmpty());
    EXPECT_TRUE(report.texts().isEmpty());
}
