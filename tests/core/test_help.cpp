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

// Where the page is found, and what the desktop and then the viewer make of it: which page each
// was asked to show, and what is reported.
TEST(HelpPage, TheDesktopFirstThenTheViewer)
{
    enum Where { Beside, Shared };
    const struct {
        const char *name;
        Where page;
        bool openerStarts, openerThrows, viewerReads;
        bool viewed; // the viewer was asked to show the page too
        bool failed; // the error names the page found
    } cases[] = {
        {"the viewer stands in for a desktop that cannot open it", Shared, false, false, true, true, false},
        {"the viewer stands in for a desktop that throws", Shared, false, true, true, true, false},
        {"opened by the desktop nothing else happens", Beside, true, false, true, false, false},
        {"nothing to show it names the page found", Beside, false, false, false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Installed tree;
        const QString page = c.page == Beside ? tree.beside() : tree.shared();
        tree.put(page);
        Attempts attempts;
        attempts.openerStarts = c.openerStarts;
        attempts.openerThrows = c.openerThrows;
        attempts.viewerReads = c.viewerReads;
        const mw::Report report = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener(), attempts.viewer());
        EXPECT_EQ(attempts.opened, QStringList{page});
        EXPECT_EQ(attempts.viewed, c.viewed ? QStringList{page} : QStringList());
        EXPECT_EQ(report.texts(),
                  c.failed ? QStringList{QStringLiteral("Error launching help file.\n") + page} : QStringList());
    }
}

// Without a viewer the opener's failure is the end of it.
TEST(HelpPage, WithoutAViewerTheDesktopsFailureIsReported)
{
    Installed tree;
    tree.put(tree.beside());
    Attempts attempts;
    const mw::Report report = mw::LaunchHelpFile(tree.bin(), Title, attempts.opener());
    EXPECT_EQ(attempts.opened, QStringList{tree.beside()});
    EXPECT_EQ(report.texts(), QStringList{QStringLiteral("Error launching help file.\n") + tree.beside()});
}
