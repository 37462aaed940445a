// The recent LOD 0 sources in the window's context menu, and the About box.

#include "GuiTest.h"

#include "ui/AboutBox.h"
#include "ui/frmMeshwright.h"
#include "platform/FileIO.h"
#include "mw_version.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

QString storedDefaultDir()
{
    return mw::GetRegStr(QStringLiteral("Software\\Meshwright"), QStringLiteral("DefaultDir"),
                         mw::HKEY_CURRENT_USER_ROOT);
}

// What the Recent Files menu shows: each entry's caption and tip, and whether it can be chosen.
struct MenuSeen {
    bool enabled = false;
    QStringList captions;
    QStringList tips;
};

} // namespace

class TestRecent : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        mw::RecentFiles().clear();
        m_shell.clear();
        mw::RecentFiles::setShellForTesting([this](const QString &path) { m_shell << path; });
        m_files = std::make_unique<Workspace>();
        m_script = std::make_unique<Script>();
        newWindow();
        setDefaultFolder(m_files->folder());
    }
    void cleanup()
    {
        m_window.reset();
        mwui::AboutBox::setModalRunnerForTesting({});
        mw::RecentFiles::setShellForTesting([](const QString &) {});
        const QStringList left = closeLeftovers();
        QVERIFY2(m_script->unexpected.isEmpty(), qPrintable(m_script->unexpected.join(", ")));
        QVERIFY2(m_script->answers.empty(), "a scripted file dialog was never shown");
        m_script.reset();
        m_files.reset();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

    // Every way of opening puts the file at the top once; a refused file stays off the list;
    // eight at most, the oldest dropping out.
    void newestFirstWithoutRepeats()
    {
        const QString a = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("a/box.slt"));
        const QString b = m_files->copy(QStringLiteral("two_lod.slt"), QStringLiteral("b/box.slt"));
        const QString refused = m_files->copy(QStringLiteral("no_texture.slt"));
        m_script->choose(a).choose(b).choose(refused);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(m_script->takeMessages(), QStringList{"Error Reading SLT File: TextureMap Not Found"});
        QCOMPARE(mw::RecentFiles().list(), (QStringList{b, a}));

        m_window->openFile(a); // as a file named at start or dropped
        QCOMPARE(mw::RecentFiles().list(), (QStringList{a, b}));
        QCOMPARE(m_shell, (QStringList{a, b, a}));

        QStringList opened;
        for (int n = 0; n < 10; ++n) {
            opened.prepend(m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("many/%1.slt").arg(n)));
            m_window->openFile(opened.constFirst());
        }
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(mw::RecentFiles().list(), opened.mid(0, 8));
        QCOMPARE(seenMenu().captions.size(), 8);
    }

    // Names that differ only in case are one file where the platform says so.
    void repeatsComparedAsThePlatformComparesNames()
    {
        const QString path = m_files->path(QStringLiteral("Art/Box.slt"));
        const QString otherCase = m_files->path(QStringLiteral("art/box.SLT"));
        mw::RecentFiles recent;
        recent.add(path);
        recent.add(otherCase);
        QCOMPARE(mw::RecentFiles::samePath(path, otherCase), mw::namesIgnoreCase());
        QCOMPARE(recent.list(), mw::namesIgnoreCase() ? QStringList{otherCase} : (QStringList{otherCase, path}));
        recent.remove(mw::namesIgnoreCase() ? path : otherCase);
        QCOMPARE(recent.list(), mw::namesIgnoreCase() ? QStringList() : QStringList{path});
    }

    // The list is kept beside the default folder, which it leaves as it was; a new window shows
    // it, a path with "&" as it is spelled.
    void keptForTheNextRun()
    {
        const QString first = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("R&D/first.slt"));
        const QString second = m_files->copy(QStringLiteral("two_lod.slt"), QStringLiteral("second.slt"));
        m_window->openFile(first);
        m_window->openFile(second);
        QCOMPARE(storedDefaultDir(), m_files->folder());

        newWindow();
        const MenuSeen seen = seenMenu();
        QVERIFY(seen.enabled);
        QCOMPARE(seen.tips, (QStringList{second, first}));
        QCOMPARE(seen.captions, (QStringList{"&1  " + second, "&2  " + QString(first).replace("&", "&&")}));

        triggerInMenu("mnuClearRecentFiles");
        QVERIFY(mw::RecentFiles().list().isEmpty());
        QVERIFY(!seenMenu().enabled);
        QCOMPARE(storedDefaultDir(), m_files->folder());
        QCOMPARE(defaultFolder(), m_files->folder());
    }

    // An entry opens as Browse opens a file, with no dialog: the file as it is now on disk, its
    // folder the default folder, the same checks and messages, named as for a dropped file.
    void openedFromTheMenu()
    {
        const QString older = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("old/box.slt"));
        const QString newer = m_files->copy(QStringLiteral("two_lod.slt"), QStringLiteral("new/box.slt"));
        m_window->openFile(older);
        m_window->openFile(newer);
        QByteArray changed = readBytes(older);
        changed.replace("TextureMap=crate.tga", "TextureMap=changed.tga");
        QVERIFY(writeBytes(older, changed));

        triggerInMenu("mnuRecentFile2");
        QVERIFY(m_script->messages.isEmpty());
        QVERIFY(m_script->requests.empty());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), older);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("changed.tga"));
        QCOMPARE(defaultFolder(), m_files->path(QStringLiteral("old")));
        QCOMPARE(mw::RecentFiles().list(), (QStringList{older, newer}));

        QVERIFY(writeBytes(newer, readBytes(dataPath(QStringLiteral("no_texture.slt")))));
        triggerInMenu("mnuRecentFile2");
        QCOMPARE(m_script->messages, QStringList{"Error Reading SLT File: TextureMap Not Found"});
        QCOMPARE(m_script->files, QStringList{newer});
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), older);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("changed.tga"));
        QCOMPARE(mw::RecentFiles().list(), (QStringList{older, newer})); // kept: it may be mended
    }

    // An entry whose file is gone is taken off the list when chosen, and the message says so.
    void missingFileTakenOff()
    {
        const QString gone = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("gone.slt"));
        const QString open = m_files->copy(QStringLiteral("two_lod.slt"), QStringLiteral("open.slt"));
        m_window->openFile(gone);
        m_window->openFile(open);
        QVERIFY(QFile::remove(gone));
        const QString folder = defaultFolder();

        triggerInMenu("mnuRecentFile2");
        QCOMPARE(m_script->messages, QStringList{"The file no longer exists; it was taken off the recent files."});
        QCOMPARE(m_script->files, QStringList{gone});
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), open);
        QCOMPARE(defaultFolder(), folder);
        QCOMPARE(mw::RecentFiles().list(), QStringList{open});
    }

    // The About box: modal over the window, with the version, the licence, the Qt run on and
    // built with, and where the settings are kept; OK closes it.
    void aboutBox()
    {
        QStringList texts;
        bool modal = false;
        mwui::AboutBox::setModalRunnerForTesting([&](mwui::AboutBox &box) {
            modal = box.isModal() && box.parentWidget() == m_window.get();
            for (const QLabel *label : box.findChildren<QLabel *>())
                texts << label->text();
            texts << box.windowTitle();
        });
        triggerInMenu("mnuAbout");
        QVERIFY(modal);
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("Version " MW_VERSION_TEXT)), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("All rights reserved.")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Qt %1 (built with Qt " QT_VERSION_STR ")").arg(qVersion())),
                 qPrintable(all));
        const QString store = mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Meshwright"));
        QVERIFY(!store.isEmpty());
        QVERIFY2(all.contains(QDir::toNativeSeparators(store)), qPrintable(all));
        QVERIFY(texts.contains(QStringLiteral("About Meshwright")));

        // The real modal loop ends with OK.
        mwui::AboutBox::setModalRunnerForTesting({});
        ModalHandler ok([](QWidget *box) {
            if (auto *button = box->findChild<QPushButton *>(QStringLiteral("btnOK")))
                button->click();
        });
        triggerInMenu("mnuAbout");
        QVERIFY(ok.closedByAction());
    }

private:
    void newWindow()
    {
        m_window.reset();
        m_window = std::make_unique<frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Opens the window's context menu as the right mouse button does and runs act while it is up.
    void withContextMenu(const std::function<void(QMenu &menu)> &act)
    {
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            act(*menu);
            menu->close();
        });
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_window->mapToGlobal(at));
        QApplication::sendEvent(m_window.get(), &event);
        QVERIFY2(shown, "no context menu came up");
    }

    MenuSeen seenMenu()
    {
        MenuSeen seen;
        withContextMenu([&](QMenu &menu) {
            auto *recent = menu.findChild<QMenu *>(QStringLiteral("mnuRecentFiles"));
            if (!recent)
                return;
            seen.enabled = recent->menuAction()->isEnabled();
            for (const QAction *action : recent->actions())
                if (action->objectName().startsWith(QLatin1String("mnuRecentFile"))) {
                    seen.captions << action->text();
                    seen.tips << action->toolTip();
                }
        });
        return seen;
    }

    // Chooses the named entry of the context menu, as a click on it does: the menu closes first.
    void triggerInMenu(const char *name)
    {
        bool found = false;
        withContextMenu([&](QMenu &menu) {
            QAction *action = nullptr;
            for (QAction *candidate : menu.findChildren<QAction *>())
                if (candidate->objectName() == QLatin1String(name) && candidate->isEnabled())
                    action = candidate;
            if (!action)
                return;
            found = true;
            menu.close();
            action->trigger();
        });
        QVERIFY2(found, name);
    }

    QStringList m_shell;
    std::unique_ptr<Workspace> m_files;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<frmMeshwright> m_window;
};

MW_GUI_TEST_MAIN(TestRecent)
#include "tst_recent.moc"
