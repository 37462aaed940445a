// Where the windows that work beside the main window open: the rule on its own for screens and
// main windows of every kind, then the texture view and the help window beside the real main
// window on a 1280 x 1024 screen, the size the offscreen platform is given here.

#include "GuiTest.h"
#include "WindowCases.h"

#include "ui/Controls.h"
#include "ui/HelpWindow.h"
#include "ui/Placement.h"
#include "ui/TextureView.h"
#include "ui/frmMeshwright.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

const QSize kScreen(1280, 1024);

// The controls of the main window a window beside it must leave in sight.
QList<QWidget *> controlsInSight(const frmMeshwright &window)
{
    return controls(&window, {"btnSaveAs", "btnViewHelp", "btnExit", "chkAddColorKey", "chkAddLOD1", "lblNumberOfLOD",
                              "lblLODnum", "btnBrowseLOD0", "txtTextureMap", "mskColorKey0", "btnAdvancedSettings"});
}

QRect globalRect(const QWidget *control) { return QRect(control->mapToGlobal(QPoint(0, 0)), control->size()); }

} // namespace

class TestPlacement : public ShownWindowCases {
    Q_OBJECT

private slots:
    void besideTheOwner_data()
    {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<QRect>("placed");
        const QSize view(564, 524), least(324, 304);
        QTest::newRow("room on the right") << QRect(0, 0, 1920, 1080) << QRect(667, 383, 586, 313) << view << least
                                           << QRect(1253, 383, 564, 524);
        QTest::newRow("room only on the left")
            << QRect(0, 0, 1920, 1080) << QRect(1300, 100, 586, 313) << view << least << QRect(736, 100, 564, 524);
        QTest::newRow("top kept on the screen")
            << QRect(0, 0, 1920, 1080) << QRect(100, 700, 586, 313) << view << least << QRect(686, 556, 564, 524);
        QTest::newRow("room only below")
            << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1280, 300) << view << least << QRect(0, 300, 564, 524);
        QTest::newRow("room only above, kept on the screen")
            << QRect(0, 0, 1280, 1024) << QRect(900, 600, 380, 424) << QSize(1000, 524) << least
            << QRect(280, 76, 1000, 524);
        QTest::newRow("work area off the origin")
            << QRect(64, 30, 1856, 1050) << QRect(64, 30, 586, 313) << view << least << QRect(650, 30, 564, 524);
        // A 1280 x 1024 screen with the main window in its middle: no side has room for the whole view.
        QTest::newRow("made smaller to fit")
            << QRect(0, 0, 1280, 1024) << QRect(347, 356, 586, 313) << view << least << QRect(933, 356, 347, 524);
        QTest::newRow("made smaller, too narrow beside")
            << QRect(0, 0, 1280, 1024) << QRect(347, 356, 586, 313) << view << QSize(400, 304)
            << QRect(347, 669, 564, 355);
        QTest::newRow("made smaller, side by side")
            << QRect(0, 0, 1600, 900) << QRect(507, 100, 586, 700) << view << least << QRect(1093, 100, 507, 524);
        // Nowhere free: the smallest size in the corner that covers the least, the left one
        // first on a tie.
        QTest::newRow("nowhere free") << QRect(0, 0, 800, 600) << QRect(100, 100, 600, 400) << view
                                      << QSize(320, 300) << QRect(0, 0, 320, 300);
        QTest::newRow("nowhere free, owner low")
            << QRect(0, 0, 800, 600) << QRect(100, 150, 600, 400) << view << QSize(320, 300) << QRect(0, 0, 320, 300);
        QTest::newRow("nowhere free, owner at the top")
            << QRect(0, 0, 800, 600) << QRect(100, 0, 600, 450) << view << QSize(320, 300) << QRect(0, 300, 320, 300);
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 1280, 1024) << QRect(0, 0, 300, 200) << QSize(3000, 3000) << least
            << QRect(300, 0, 980, 1024);
    }
    void besideTheOwner()
    {
        QFETCH(QRect, room);
        QFETCH(QRect, owner);
        QFETCH(QSize, wanted);
        QFETCH(QSize, smallest);
        QTEST(mwui::placeBeside(room, owner, wanted, smallest), "placed");
    }

    // On a 1280 x 1024 screen the view opened over the right column of the main window; it
    // must leave every control in sight.
    void textureViewLeavesTheMainWindowInSight()
    {
        showOnItsScreen();
        QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
        mwui::TextureView *view = m_window->textureView();
        QVERIFY(view->isVisible());
        const QRect placed = view->frameGeometry();
        QVERIFY2(m_window->screen()->availableGeometry().contains(placed), qPrintable(rectText(placed)));
        QVERIFY2(!placed.intersects(m_window->frameGeometry()), qPrintable(rectText(placed)));
        for (QWidget *control : controlsInSight(*m_window))
            QVERIFY2(!placed.intersects(globalRect(control)), qPrintable(control->objectName()));
        QVERIFY(view->width() >= mwui::TextureView::smallestBeside().width());
        QVERIFY(view->height() >= mwui::TextureView::smallestBeside().height());

        // Moved away, shown again: beside the main window at its size from before.
        const QSize size = view->size();
        view->hide();
        m_window->move(0, 0);
        QTRY_COMPARE(m_window->frameGeometry().topLeft(), QPoint(0, 0));
        QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(view->frameGeometry().left(), m_window->frameGeometry().right() + 1);
        QCOMPARE(view->frameGeometry().top(), 0);
        QCOMPARE(view->size(), QSize(560, 520));
        QVERIFY(view->size() != size);
    }

    // The program's own help window opens beside the main window, not in the screen's corner.
    void helpWindowBesideTheMainWindow()
    {
        Workspace folder;
        QVERIFY(writeBytes(folder.path(QStringLiteral("Meshwright_Help.html")), "<html><body><h1>Help</h1></body></html>"));
        frmMeshwright::setHelpForTesting(folder.folder(), [](const QString &) { return false; });
        showOnItsScreen();
        Script script;
        control<QPushButton>(m_window, "btnViewHelp")->click();
        QVERIFY(script.takeMessages().isEmpty());
        auto *help = m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp"));
        QVERIFY(help && help->isVisible());
        const QRect placed = help->frameGeometry();
        QVERIFY2(m_window->screen()->availableGeometry().contains(placed), qPrintable(rectText(placed)));
        QVERIFY2(!placed.intersects(m_window->frameGeometry()), qPrintable(rectText(placed)));
    }

private:
    static QString rectText(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    void showOnItsScreen()
    {
        if (QGuiApplication::primaryScreen()->availableGeometry().size() != kScreen)
            QSKIP("needs the 1280 x 1024 offscreen screen this test sets up");
        showMainWindow();
    }
};

// The offscreen platform shows one 800 x 800 screen unless given a configuration.
int main(int argc, char **argv)
{
    // Beside the working folder: the platform's options are separated by colons, which a
    // relative path does not hold.
    QTemporaryDir folder(QStringLiteral("tst_placement-XXXXXX"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && folder.isValid()) {
        const QString config = QDir::current().relativeFilePath(folder.filePath(QStringLiteral("screen.json")));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QStringLiteral("{\"screens\": [{\"name\": \"desk\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                         "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                              .arg(kScreen.width())
                              .arg(kScreen.height())
                              .toUtf8())
                   < 0)
            return 2;
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QDir::toNativeSeparators(config).toLocal8Bit());
    }
    return guitest::runIsolated(argc, argv, [](int c, char **v) {
        TestPlacement test;
        return QTest::qExec(&test, c, v);
    });
}

#include "tst_placement.moc"
