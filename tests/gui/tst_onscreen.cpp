// Every window of the program on a real X server with a window manager, which draws frames and
// title bars the offscreen platform has not: each opens whole inside the screen's work area,
// frame included, and a window beside the main window lies beside its frame, not over it.
// Run by with-window-manager.sh at the screen size and scale the test names.

#include "GuiTest.h"

#include "ui/ChecksWindow.h"
#include "ui/ObjectTableModel.h"
#include "ui/ObjectsWindow.h"
#include "ui/TextureView.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/AboutBox.h"
#include "ui/frmMeshwright.h"
#include "tools/screenshot/Framed.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QWindow>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

using framed::outerGeometry;
using framed::waitFramed;

// The window manager's last moves after framing, and ours in answer to them.
void settle() { framed::settle(300); }

QString rectText(const QRect &r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

} // namespace

class TestOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An X server with a window manager, or Windows' own frames (wine's, in a desktop of its own).
        if (QGuiApplication::platformName() != QLatin1String("xcb")
            && QGuiApplication::platformName() != QLatin1String("windows"))
            QSKIP("needs an X server with a window manager (with-window-manager.sh) or wine's desktop "
                  "(on-wine-desktop.sh)");
    }

    void init()
    {
        m_window = std::make_unique<frmMeshwright>();
        m_window->show();
        QVERIFY2(waitFramed(m_window.get()), "the main window got no frame: is a window manager running?");
        m_room = m_window->screen()->availableGeometry();
        // Centred again once framed, which a busy machine may take a moment to get to.
        QTRY_VERIFY2_WITH_TIMEOUT(m_room.contains(outerGeometry(m_window.get())),
                                  qPrintable(rectText(outerGeometry(m_window.get())) + " on " + rectText(m_room)), 5000);
        settle();
        m_main = outerGeometry(m_window.get());
    }

    void cleanup()
    {
        frmMeshwright::setHelpForTesting(QString(), {});
        m_window.reset();
        closeLeftovers();
    }

    void textureView()
    {
        QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
        checkBeside(m_window->textureView());
    }

    void checksWindow()
    {
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        checkBeside(m_window->findChild<mwui::ChecksWindow *>());
    }

    void helpWindow()
    {
        Workspace folder;
        QVERIFY(writeBytes(folder.path(QStringLiteral("Meshwright_Help.html")), "<html><body><h1>Help</h1></body></html>"));
        frmMeshwright::setHelpForTesting(folder.folder(), [](const QString &) { return false; });
        control<QPushButton>(m_window, "btnViewHelp")->click();
        checkBeside(m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp")));
    }

    // The Objects window as a user opens it: Ctrl+Shift+O in the main window and a folder chosen;
    // whole on the screen with its frame, and a build of every row ending in its summary.
    void objectsWindow()
    {
        Workspace files;
        for (const QString &name : {QStringLiteral("barrel"), QStringLiteral("crate"), QStringLiteral("shed")}) {
            files.copy(QStringLiteral("one_lod.slt"), QStringLiteral("mod/%1.slt").arg(name));
            files.copy(QStringLiteral("lod1.slt"), QStringLiteral("mod/%1_low.slt").arg(name));
        }
        files.copy(QStringLiteral("three_lod.slt"), QStringLiteral("mod/wagon.slt")); // refused by the checks
        const QString mod = files.path(QStringLiteral("mod"));
        Script script;
        script.choose(mod);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        auto *objects = m_window->findChild<mwui::ObjectsWindow *>();
        checkBeside(objects);
        QVERIFY(script.answers.empty());
        QVERIFY(QTest::qWaitFor([&] { return !objects->scanning() && objects->objects()->count() == 4; }, 10000));

        control<QPushButton>(objects, "btnBuild")->click();
        QVERIFY(objects->building());
        QVERIFY(QTest::qWaitFor([&] { return !objects->building(); }, 20000));
        QTRY_COMPARE(control<QLabel>(objects, "lblSummary")->text(), QStringLiteral("3 written, 1 refused, 0 failed, 0 stopped"));
        for (const QString &name : {QStringLiteral("barrel"), QStringLiteral("crate"), QStringLiteral("shed")})
            QVERIFY2(readBytes(files.path(QStringLiteral("mod/%1_final.slt").arg(name))).contains("[LOD 1]"), qPrintable(name));
        QVERIFY(!QFile::exists(files.path(QStringLiteral("mod/wagon_final.slt"))));
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(outerGeometry(m_window.get()), m_main);
    }

    // The modal windows: the Advanced Settings dialog, a message box and the About box, as the
    // program shows them.
    void modalWindows()
    {
        QRect dialog, box;
        {
            ModalHandler answer([&](QWidget *modal) {
                if (waitFramed(modal)) {
                    settle();
                    dialog = outerGeometry(modal);
                }
                closeModal(modal);
            });
            m_window->advancedSettings().showModal();
            QVERIFY(answer.seen());
        }
        {
            ModalHandler answer([&](QWidget *modal) {
                if (waitFramed(modal)) {
                    settle();
                    box = outerGeometry(modal);
                }
                closeModal(modal);
            });
            mwui::MessageBox::show(m_window.get(), QStringLiteral("Please enter a TextureMap name"));
            QVERIFY(answer.seen());
        }
        QRect about;
        {
            ModalHandler answer([&](QWidget *modal) {
                if (waitFramed(modal)) {
                    settle();
                    about = outerGeometry(modal);
                }
                closeModal(modal);
            });
            mwui::AboutBox::showModal(m_window.get());
            QVERIFY(answer.seen());
        }
        QVERIFY2(about.isValid() && m_room.contains(about), qPrintable(rectText(about)));
        QVERIFY2(dialog.isValid() && m_room.contains(dialog), qPrintable(rectText(dialog)));
        QVERIFY2(box.isValid() && m_room.contains(box), qPrintable(rectText(box)));
    }

private:
    // Whole on the screen, frame included, and the main window left where it was.
    void checkBeside(QWidget *window)
    {
        QVERIFY(window);
        QVERIFY2(waitFramed(window), qPrintable(window->objectName() + " got no frame"));
        const auto where = [&] {
            return window->objectName() + ": " + rectText(outerGeometry(window)) + " beside " + rectText(m_main)
                   + " on " + rectText(m_room);
        };
        // Placed again once framed: on a busy machine that comes a moment after the frame.
        QTRY_VERIFY2_WITH_TIMEOUT(m_room.contains(outerGeometry(window)), qPrintable(where()), 5000);
        settle();
        const QRect placed = outerGeometry(window);
        QCOMPARE(outerGeometry(m_window.get()), m_main); // the main window stays where it was
        // Where the window as placed could stand on a side of the main window, it must be there.
        const int right = m_room.right() - m_main.right(), left = m_main.left() - m_room.left();
        const int below = m_room.bottom() - m_main.bottom(), above = m_main.top() - m_room.top();
        const bool roomBeside = std::max(right, left) >= placed.width() || std::max(below, above) >= placed.height();
        if (roomBeside) {
            QVERIFY2(!placed.intersects(m_main), qPrintable(where()));
            const bool touches = placed.left() == m_main.right() + 1 || placed.right() == m_main.left() - 1
                                 || placed.top() == m_main.bottom() + 1 || placed.bottom() == m_main.top() - 1;
            QVERIFY2(touches, qPrintable(where()));
        }
    }

    std::unique_ptr<frmMeshwright> m_window;
    QRect m_room;
    QRect m_main;
};

MW_GUI_TEST_MAIN(TestOnScreen)

#include "tst_onscreen.moc"
