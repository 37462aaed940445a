// The main window as it opens, start-up and shutdown, the remembered folder and help.

#include "GuiTest.h"

#include "ui/Centering.h"
#include "ui/Controls.h"
#include "desktop/SettingsStore.h"
#include "app/Shell.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"
#include "app/modMain.h"
#include "mw_version.h"
#include "object/Keywords.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

// The text a control shows, whichever property its class keeps it in. QAbstractButton covers push
// buttons and check boxes alike.
QString captionOf(const QWidget *control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *field = qobject_cast<const QLineEdit *>(control))
        return field->text();
    // Sliders and scroll bars end up here. A null string compares equal to an empty one, so their
    // rows expect no caption.
    return QString();
}

const QString SettingsKey = QStringLiteral("Software\\Meshwright");

// Removes the whole file in which this key is kept, not just the one value. The result is ignored,
// as there may be nothing stored yet.
void forgetDefaultDir()
{
    QFile::remove(mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, SettingsKey));
}

// Reads the store itself, so a test can tell a folder that was saved from one merely held in
// gDefaultDir.
QString storedDefaultDir()
{
    return mw::GetRegStr(SettingsKey, QStringLiteral("DefaultDir"), mw::HKEY_CURRENT_USER_ROOT);
}

} // namespace

// Each test starts with a fresh, visible main window whose request to quit is wired to EndProgram,
// while the exit of the process is replaced by a note in m_exitCodes. The tests that start the
// program through Main drop this window first. The replaced parts (exit, help, frame margins) are
// program-wide and are given back in cleanup.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_exitCodes.clear();
        // Without this, EndProgram would end the test run itself. It is set before the window
        // exists, so no early request slips past.
        setProcessExitForTesting([this](int code) { m_exitCodes << code; });
        m_window = std::make_unique<frmMeshwright>();
        // As start-up connects it.
        QObject::connect(m_window.get(), &frmMeshwright::quitRequested, [] { EndProgram(); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window goes while the exit is still replaced; a request to quit made during its
        // destruction would be recorded and not carried out.
        m_window.reset();
        setProcessExitForTesting({});
        mwui::frmMeshwright::setHelpForTesting(QString(), {});
        mwui::setFrameMarginsForTesting({});
        // The program itself must hide every window; whatever it left is closed, then reported.
        const QStringList leftOpen = closeLeftovers();
        // Checked after the closing, so one test's forgotten window does not disturb the next
        // test.
        QVERIFY2(leftOpen.isEmpty(), qPrintable(leftOpen.join(", ")));
    }

    void startState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tooltip");
        // ownEnabled is the control's own setting, takesInput the effective one: a control inside
        // a disabled group can be enabled itself and still take no input.
        QTest::addColumn<bool>("ownEnabled");
        QTest::addColumn<bool>("takesInput");
        const QString none;
        // The name serves twice, as the row's label and as the object name to look up.
        auto row = [](const char *name, const char *kind, const QString &caption, const QString &tooltip,
                      bool own, bool input) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << caption << tooltip
                                << own << input;
        };
        row("btnViewHelp", "QPushButton", "View &Help", none, true, true);
        row("chkAddColorKey", "QCheckBox", "Add ColorKey?", none, false, false);
        row("chkAddLOD1", "QCheckBox", "Add LOD 1?", none, false, false);
        row("btnAdvancedSettings", "QPushButton", "&Advanced...", "Use Caution With These Settings!!", false, false);
        row("Frame4", "QGroupBox", "Source SLT File:  LOD 1", none, false, false);
        row("btnBrowseLOD1", "QPushButton", "Browse", "Browse for your low detail SLT file  (LOD 1)", false, false);
        row("txtFilePathLOD1", "QLineEdit", none, "Path and File Name of your SLT file  (LOD 1)", false, false);
        row("btnExit", "QPushButton", "E&xit", none, true, true);
        row("btnSaveAs", "QPushButton", "&Save As", none, false, false);
        // A frame without a title, in use from the start.
        row("Frame3", "QGroupBox", none, none, true, true);
        row("Label2", "QLabel", "Ver:  " MW_VERSION_TEXT, none, true, true);
        row("txtTextureMap", "QLineEdit", none, "The Texture Map file name for your object", false, false);
        row("Frame1", "QGroupBox", "Source SLT File:  LOD 0", none, true, true);
        // Switched off itself although its frame, Frame1, is enabled; the browse button in the
        // same state of the program is on.
        row("txtFilePathLOD0", "QLineEdit", none, "Path and File Name of your SLT file  (LOD 0)", false, false);
        row("btnBrowseLOD0", "QPushButton", "&Browse", "Browse for your high detail SLT file  (LOD 0)", true, true);
        row("Frame2", "QGroupBox", "LOD 0  Data:", none, false, false);
        row("btnBrowseTextureMap", "QPushButton", "Browse", "Browse for the TGA Texture Map file for your object",
            false, false);
        row("lblShowColor", "QLabel", none, none, false, false);
        row("lblNumberOfLOD", "QLabel", "Number Of LOD:", none, false, false);
        // Empty until there is a number to show.
        row("lblLODnum", "QLabel", none, none, false, false);
        row("lblColorKey", "QLabel", "ColorKey:", none, false, false);
        row("lblR", "QLabel", "R", none, false, false);
        row("lblG", "QLabel", "G", none, false, false);
        row("lblB", "QLabel", "B", none, false, false);
        row("lblTextureMap", "QLabel", "TextureMap:", none, false, false);
        for (const char *n : {"0", "1", "2"}) {
            // The three parts of the colour have the same names with a digit at the end, such as
            // mskColorKey0, vscrlColorKey0 and sldColorKey0.
            const QByteArray field = QByteArray("mskColorKey") + n, spin = QByteArray("vscrlColorKey") + n,
                             slider = QByteArray("sldColorKey") + n;
            // Inside the disabled data group: enabled themselves, yet taking no input.
            QTest::newRow(field) << QString::fromLatin1(field) << "QLineEdit" << "128" << none << true << false;
            // Unlike the field and the slider, the spin bars are switched off themselves, so
            // enabling their group alone would not make them usable.
            QTest::newRow(spin) << QString::fromLatin1(spin) << "QScrollBar" << none << none << false << false;
            QTest::newRow(slider) << QString::fromLatin1(slider) << "QSlider" << none << none << true << false;
        }
    }
    void startState()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        // Searches at any depth, so a control may move to another frame without breaking its row.
        auto *control = m_window->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        // True for derived classes as well: the program's own DigitField passes as a QLineEdit.
        QVERIFY(control->inherits(kind.toLatin1()));
        QTEST(captionOf(control), "caption");
        QTEST(control->toolTip(), "tooltip");
        QTEST(ownEnabled(control), "ownEnabled");
        // isEnabled is false as soon as any parent is disabled, which is what sets it apart from
        // the line before.
        QTEST(control->isEnabled(), "takesInput");
        // Controls that cannot be used yet are shown greyed, not hidden.
        QVERIFY(control->isVisible());
    }

    void startValuesAndLooks()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Meshwright"));
        QVERIFY(!m_window->windowIcon().isNull());
        // Equal limits mean that the window cannot be resized.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        // The mask holds both flags, so either button alone makes this fail.
        QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(m_window->findChild<mwui::CommonDialog *>(QStringLiteral("CommonDialog1")));

        for (int n = 0; n < 3; ++n) {
            QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey", n)->text(), QStringLiteral("128"));
            // Three digits are enough for the largest value, 255.
            QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey", n)->maxLength(), 3);
            QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey", n)->spinValue(), 128);
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->value(), 128);
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->minimum(), 0);
            // 0 to 255, the range of one byte of a colour.
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->maximum(), 255);
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->pageStep(), 5);
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->singleStep(), 1);
            QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey", n)->font().family(), QStringLiteral("Arial"));
            // Read as a fraction because whole points would lose it: 9.75 points are 13 pixels at
            // 96 dots per inch.
            QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey", n)->font().pointSizeF(), 9.75);
        }
        // Mid grey from the spin bars' handlers, not the toolkit's background.
        QCOMPARE(control<QLabel>(m_window, "lblShowColor")->palette().color(QPalette::Window), QColor(128, 128, 128));
        // The label is disabled at the start, so this colour group is the one it is painted with;
        // setting the active group alone would leave the wrong colour on the screen.
        QCOMPARE(control<QLabel>(m_window, "lblShowColor")->palette().color(QPalette::Disabled, QPalette::Window),
                 QColor(128, 128, 128));
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->font().pointSizeF(), 9.75);
        QCOMPARE(control<QLabel>(m_window, "Label1")->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control<QLabel>(m_window, "Label1")->font().pointSizeF(), 9.0);
        QCOMPARE(control<QLabel>(m_window, "Label2")->font().pointSizeF(), 9.0);
        const QString credit = control<QLabel>(m_window, "Label1")->text();
        // Three parts are looked for instead of the whole text, which leaves the wording around
        // them free.
        QVERIFY(credit.contains(QStringLiteral("Meshwright")) && credit.contains(QStringLiteral("2026"))
                && credit.contains(QStringLiteral("the Meshwright authors")));
        // The paths can be selected and copied but not typed over.
        QVERIFY(control<QLineEdit>(m_window, "txtFilePathLOD0")->isReadOnly());
        QVERIFY(control<QLineEdit>(m_window, "txtFilePathLOD1")->isReadOnly());
        QCOMPARE(m_window->lstDataLOD0.count(), 0);
        QCOMPARE(m_window->lstDataLOD1.count(), 0);
        // 0 is the value for a box that is not ticked.
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 0);
    }

    // The described controls by their tab numbers; a keyword row's field at its row's number,
    // after every control of a lower one and before every control of a higher one.
    void tabOrderFollowsTheTable()
    {
        // Kept in rising order of the numbers, since expected is filled in the order of this
        // table. Gaps, such as the one from 22 to 28, do no harm: the numbers are compared, not
        // counted.
        const struct {
            const char *name;
            int tab;
        } described[] = {
            {"btnBrowseLOD0", 10},  {"txtFilePathLOD0", 11},  {"txtTextureMap", 12},       {"btnBrowseTextureMap", 13},
            {"btnSaveAs", 14},      {"btnViewHelp", 15},      {"btnExit", 16},             {"mskColorKey0", 17},
            {"mskColorKey1", 18},   {"mskColorKey2", 19},     {"btnBrowseLOD1", 20},       {"txtFilePathLOD1", 21},
            {"btnAdvancedSettings", 22}, {"vscrlColorKey0", 28}, {"vscrlColorKey1", 29},   {"vscrlColorKey2", 30},
            {"chkAddLOD1", 31},     {"chkAddColorKey", 32},   {"sldColorKey0", 34},        {"sldColorKey1", 35},
            {"sldColorKey2", 36}};
        QStringList chain;
        QWidget *start = control<QPushButton>(m_window, "btnBrowseLOD0");
        QWidget *w = start;
        // The focus chain is a ring, so the walk ends where it began; the limit of 60 stops it if
        // it should not come back to the start.
        do {
            // Labels and frames are in the ring too, but Tab does not stop at them.
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w && w != start && chain.size() < 60);
        // shown is the real order cut down to the names of the table, so fields made from keyword
        // rows do not upset the comparison.
        QStringList expected, shown;
        for (const auto &d : described)
            expected << QLatin1String(d.name);
        for (const QString &name : chain)
            if (expected.contains(name))
                shown << name;
        QCOMPARE(shown, expected);
        // Counts the keyword fields that the table does not already hold; one that is in both adds
        // 0.
        qsizetype rowFields = 0;
        for (const slt::PlainKeyword &row : slt::plainKeywords()) {
            const QString name = QLatin1String(row.field.objectName);
            const qsizetype at = chain.indexOf(name);
            // indexOf gives -1 for a missing name, which would pass for a place before everything
            // else, so this is settled first.
            QVERIFY2(at >= 0, qPrintable(name + QStringLiteral(" is not in the tab order: ") + chain.join(' ')));
            for (const auto &d : described) {
                // Known to be in the chain, as the comparison of shown and expected has passed.
                const qsizetype other = chain.indexOf(QLatin1String(d.name));
                // Equal numbers are left alone: that is the field meeting its own entry in the
                // table.
                if (d.tab < row.field.tab)
                    QVERIFY2(other < at, qPrintable(name + QStringLiteral(" is not after ") + d.name));
                else if (d.tab > row.field.tab)
                    QVERIFY2(other > at, qPrintable(name + QStringLiteral(" is not before ") + d.name));
            }
            rowFields += expected.contains(name) ? 0 : 1;
        }
        // Finds tab stops that neither source knows: with the 21 controls of the table and one
        // further keyword field the chain must hold exactly 22.
        QVERIFY2(chain.size() == expected.size() + rowFields, qPrintable(chain.join(' ')));
        // The first control in the order has the focus when the window opens.
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(m_window, "btnBrowseLOD0"));
    }

    // The edge is half the difference between screen and window, rounded to the even neighbour and
    // not below 0.
    void centring_data()
    {
        QTest::addColumn<qint64>("screen");
        QTest::addColumn<qint64>("window");
        QTest::addColumn<qint64>("edge");
        // (800 - 582) / 2 = 109, with nothing to round.
        QTest::newRow("fits") << qint64(800) << qint64(582) << qint64(109);
        // 201 / 2 = 100.5, which goes down to the even 100.
        QTest::newRow("odd difference, half to even down") << qint64(801) << qint64(600) << qint64(100);
        // 203 / 2 = 101.5, which goes up to the even 102; rounding down in both cases would give
        // 101.
        QTest::newRow("odd difference, half to even up") << qint64(803) << qint64(600) << qint64(102);
        QTest::newRow("exactly as wide") << qint64(582) << qint64(582) << qint64(0);
        // The difference is -82. An edge of -41 would put the title bar's start off the screen, so
        // it is held at 0.
        QTest::newRow("wider than the screen") << qint64(500) << qint64(582) << qint64(0);
        // (4000000000000 - 2) / 2, far beyond 32 bits, so the sum has to be done in 64.
        QTest::newRow("huge screen") << qint64(4000000000000LL) << qint64(2) << qint64(1999999999999LL);
    }
    void centring()
    {
        QFETCH(qint64, screen);
        QFETCH(qint64, window);
        QTEST(mwui::centredEdge(screen, window), "edge");
    }

    void windowOpensCentred()
    {
        // The whole screen, including what a task bar may cover, not the available part of it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        auto fresh = std::make_unique<frmMeshwright>(); // centred while it loads, before it shows
        QCOMPARE(fresh->pos().x(), int(mwui::centredEdge(screen.width(), fresh->width())));
        QCOMPARE(fresh->pos().y(), int(mwui::centredEdge(screen.height(), fresh->height())));
        // Moved away first, so that the x of 0 below proves the horizontal place was left alone.
        fresh->move(0, 0);
        mwui::CenterFormVertically(*fresh); // one axis only
        QCOMPARE(fresh->pos().x(), 0);
        QCOMPARE(fresh->pos().y(), int(mwui::centredEdge(screen.height(), fresh->height())));
    }

    // Centred on its own size while it loads; once the window manager has framed it, again on
    // the size with the frame, on the axes asked for and only once: a window moved afterwards
    // stays where it was put.
    void windowCentredAgainOnceFramed()
    {
        // Adds 8 to the width (4 + 4) and 28 to the height (24 + 4).
        const QMargins frame(4, 24, 4, 4); // borders and a title bar, drawn once it shows
        // Reports no frame while the window is hidden, as a window manager adds one only to a
        // window it shows.
        mwui::setFrameMarginsForTesting([frame](const QWidget &window) {
            return window.isVisible() ? frame : QMargins();
        });
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The expected corner for the size with its frame: on a screen 800 wide, a window of 300
        // stands at 250 without the frame and at (800 - 308) / 2 = 246 with it.
        const auto centred = [&](const QWidget &window, const QMargins &margins) {
            const QSize outer = window.size().grownBy(margins);
            return QPoint(int(mwui::centredEdge(screen.width(), outer.width())),
                          int(mwui::centredEdge(screen.height(), outer.height())));
        };

        auto fresh = std::make_unique<frmMeshwright>();
        QCOMPARE(fresh->pos(), centred(*fresh, QMargins()));
        fresh->show();
        // The second centring follows at some moment after show, so the position is awaited.
        QTRY_COMPARE(fresh->pos(), centred(*fresh, frame));
        fresh->move(10, 20);
        // Hiding and showing again would set off another centring if the first had not used up the
        // request.
        fresh->hide();
        fresh->show();
        // Lets a centring that is still waiting take place, so that the comparison below would
        // notice it.
        QCoreApplication::processEvents();
        QCOMPARE(fresh->pos(), QPoint(10, 20));

        // A plain widget, to show that the centring works for any window and keeps to the one axis
        // asked for.
        QWidget other;
        other.resize(300, 200);
        other.move(5, 5);
        mwui::CenterFormVertically(other);
        other.show();
        QTRY_COMPARE(other.pos().y(), centred(other, frame).y());
        // Checked after the wait for y, when the second centring has been done; x is still where
        // the test put it.
        QCOMPARE(other.pos().x(), 5);
    }

    void exitAndCloseEndTheProgram()
    {
        QTest::mouseClick(control<QPushButton>(m_window, "btnExit"), Qt::LeftButton);
        // One entry with the code 0: the button ends the program once and as a success.
        QCOMPARE(m_exitCodes, QList<int>{0});
        QVERIFY(!m_window->isVisible());

        // Closing the window, with the Advanced Settings dialog loaded and hidden, ends it too.
        m_window->show();
        mwui::frmAdvancedSettings &dialog = m_window->advancedSettings();
        dialog.UseDefaultAutoLOD();
        // The dialog exists as a child of the main window, which is the case this part is about.
        QVERIFY(m_window->findChild<mwui::frmAdvancedSettings *>());
        QVERIFY(m_window->close());
        // The list still holds the 0 from the button; closing adds exactly one more.
        QCOMPARE(m_exitCodes, (QList<int>{0, 0}));
        QVERIFY(!m_window->isVisible());
        QVERIFY(!dialog.isVisible());
    }

    void defaultFolderSurvivesARestart()
    {
        // Main makes its own window, so the one from init goes first.
        m_window.reset();
        forgetDefaultDir();
        Workspace files;
        const QString lod0 = files.copy(QStringLiteral("one_lod.slt"), QStringLiteral("art/one_lod.slt"));
        // Just a path: the test writes no file there, the script merely answers the file dialog
        // with it.
        const QString texture = files.path(QStringLiteral("textures/wood.tga"));

        // Main hands over a bare pointer; the caller owns the window.
        std::unique_ptr<frmMeshwright> window(Main()); // first run: nothing stored, the working folder
        QCOMPARE(gAppName, QStringLiteral("Meshwright"));
        QCOMPARE(gDefaultDir, QDir::toNativeSeparators(QDir::currentPath()));
        QVERIFY(window && window->isVisible());

        Script script;
        // The answers are used up in this order, one for each of the three clicks on a browse
        // button below.
        script.choose(lod0).cancel().choose(texture);
        control<QPushButton>(window, "btnBrowseLOD0")->click();
        // requests keeps what each file dialog was asked for, so the folder it would have opened
        // in can be checked.
        QCOMPARE(script.requests.at(0).initDir, QDir::toNativeSeparators(QDir::currentPath()));
        QCOMPARE(gDefaultDir, files.path(QStringLiteral("art")));
        // Stored as soon as the file is chosen, not when the program ends.
        QCOMPARE(storedDefaultDir(), gDefaultDir);

        control<QPushButton>(window, "btnBrowseTextureMap")->click(); // cancelled: nothing moves
        QCOMPARE(script.requests.at(1).initDir, files.path(QStringLiteral("art")));
        QCOMPARE(storedDefaultDir(), files.path(QStringLiteral("art")));

        control<QPushButton>(window, "btnBrowseTextureMap")->click(); // a texture elsewhere moves the folder too
        // The field takes the file's name without its folder; the folder goes to gDefaultDir.
        QCOMPARE(control<QLineEdit>(window, "txtTextureMap")->text(), QStringLiteral("wood.tga"));
        QCOMPARE(gDefaultDir, files.path(QStringLiteral("textures")));
        // Nothing was asked or shown beyond the three dialogs the script was prepared for.
        QVERIFY(script.unexpected.isEmpty());
        window.reset();

        // A value that is certainly wrong, so the right one afterwards can only have come from the
        // store.
        gDefaultDir = QStringLiteral("somewhere else");
        window.reset(Main()); // the next run opens where the last one left off
        QCOMPARE(gDefaultDir, files.path(QStringLiteral("textures")));
    }

    void storedFolderIsTakenAsItIs()
    {
        m_window.reset();
        // The value's name comes first here and the key third, whereas GetRegStr takes the key
        // first; mixing them up compiles, as they are strings alike.
        mw::SaveRegStr(QStringLiteral("DefaultDir"), QStringLiteral("/no/such/folder"), SettingsKey,
                       mw::HKEY_CURRENT_USER_ROOT);
        std::unique_ptr<frmMeshwright> window(Main());
        // The folder does not exist and is still taken over unchanged.
        QCOMPARE(gDefaultDir, QStringLiteral("/no/such/folder"));
        // Otherwise later tests would start with this folder.
        forgetDefaultDir();
    }

    void rootFolderKeepsItsSeparator()
    {
        const QString root = QDir::rootPath(); // "/", or the system drive's "C:/"
        // Cutting at the last separator would leave "" for "/model.slt", or "C:", which means the
        // current folder of that drive; so the root keeps its separator.
        QCOMPARE(mwui::folderOfFile(root + QStringLiteral("model.slt")), QDir::toNativeSeparators(root));
        // Any other folder loses it: "/art/model.slt" gives "/art".
        QCOMPARE(mwui::folderOfFile(root + QStringLiteral("art/model.slt")),
                 QDir::toNativeSeparators(root + QStringLiteral("art")));
    }

    // Where a path may be spelt with backslashes, a drive letter or a server's share.
    void windowsFolderOfFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // The drive's root keeps its backslash, for the same reason as above.
        QTest::newRow("drive root") << "D:\\model.slt" << "D:\\";
        QTest::newRow("drive folder, backslashes") << "D:\\art\\model.slt" << "D:\\art";
        // Slashes come back as backslashes.
        QTest::newRow("drive folder, slashes") << "D:/art/model.slt" << "D:\\art";
        // The last separator of either kind ends the folder, and the slash within it is turned
        // round.
        QTest::newRow("both separators") << "D:\\art/low\\model.slt" << "D:\\art\\low";
        // A share has no separator at its end, unlike a drive's root.
        QTest::newRow("share") << "\\\\server\\share\\model.slt" << "\\\\server\\share";
        QTest::newRow("share folder") << "\\\\server\\share\\art\\model.slt" << "\\\\server\\share\\art";
    }
    void windowsFolderOfFile()
    {
        // Elsewhere a backslash is an ordinary character in a file name, so these paths would have
        // no folder to find.
        MW_QSKIP_WITHOUT(WindowsPaths);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(mwui::folderOfFile(path), folder);
    }

    void help_data()
    {
        // The first two columns are the situation, the last two what the user sees: an error
        // message or the program's own window.
        QTest::addColumn<bool>("filePresent");
        QTest::addColumn<bool>("openerStarts");
        QTest::addColumn<bool>("failureMessage");
        QTest::addColumn<bool>("ownWindow");
        QTest::newRow("present") << true << true << false << false;
        // The opener would succeed here, but without a page it is not called.
        QTest::newRow("missing") << false << true << true << false;
        // The page exists and the opener refuses it: the program's own window appears and no
        // message.
        QTest::newRow("no program for it") << true << false << false << true;
    }
    void help()
    {
        QFETCH(bool, filePresent);
        QFETCH(bool, openerStarts);
        QFETCH(bool, failureMessage);
        QFETCH(bool, ownWindow);
        Workspace folder;
        const QString page = folder.path(QStringLiteral("Meshwright_Help.html"));
        if (filePresent)
            QVERIFY(writeBytes(page, "<html><body>Help</body></html>"));
        QStringList opened;
        frmMeshwright::setHelpForTesting(folder.folder(), [&](const QString &path) {
            opened << path;
            return openerStarts;
        });
        // The sentence, then every place the page was looked for.
        const QString installed = QDir::toNativeSeparators(
            QDir::cleanPath(folder.folder() + QStringLiteral("/../share/doc/meshwright/Meshwright_Help.html")));
        // What one click is expected to bring; compared anew after each of the two.
        const QStringList messages = failureMessage
                                         ? QStringList{QStringLiteral("Error launching help file.\n") + page
                                                       + QLatin1Char('\n') + installed}
                                         : QStringList();
        Script script;
        // Help works before any file is opened, and asks again on every click.
        for (int click = 1; click <= 2; ++click) {
            QTest::mouseClick(control<QPushButton>(m_window, "btnViewHelp"), Qt::LeftButton);
            // With the page present the opener has been called once after the first click and
            // twice after the second; without it the product stays 0.
            QCOMPARE(int(opened.size()), click * int(filePresent));
            // Taking the messages also empties the list, so the second click is judged by its own.
            QCOMPARE(script.takeMessages(), messages);
            QWidget *help = m_window->findChild<QWidget *>(QStringLiteral("frmHelp"));
            // No window found and a window found hidden both count as not shown.
            QCOMPARE(help && help->isVisible(), ownWindow);
            if (help)
                help->close();
        }
        // The opener got the page beside the program, not the installed place.
        if (!opened.isEmpty())
            QCOMPARE(opened.first(), page);
    }

private:
    std::unique_ptr<frmMeshwright> m_window;
    // The codes the program wanted to exit with, in order; emptied by init, so a test sees its
    // own.
    QList<int> m_exitCodes;
};

MW_GUI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
