// The main window's ways into the Objects window: Ctrl+Shift+O and its context menu, a folder or a
// manifest dropped on it or named at start; and the way back, a row opened in the main window
// with its values and its LOD 1, as the model carries out a request.

#include "GuiTest.h"

#include "app/modMain.h"
#include "object/Keywords.h"
#include "object/ObjectModel.h"
#include "ui/Controls.h"
#include "ui/ObjectTableModel.h"
#include "ui/ObjectsWindow.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"

#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;
using mwui::ObjectsWindow;

class TestObjectsEntry : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(openWindow(m_files, m_script, m_window));
        // A small mod: a crate with its LOD 1 file beside it, and a lamp with two levels of its own.
        m_crate = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("mod/crate.slt"));
        m_crateLow = m_files->copy(QStringLiteral("lod1.slt"), QStringLiteral("mod/crate_low.slt"));
        m_lamp = m_files->copy(QStringLiteral("two_lod.slt"), QStringLiteral("mod/lamp.slt"));
        m_mod = m_files->path(QStringLiteral("mod"));
    }
    void cleanup()
    {
        const QString problems = closeWindow(m_files, m_script, m_window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Ctrl+Shift+O and "Objects..." show the one Objects window the main window owns; while it
    // lists nothing it asks for the folder at once, and once it lists one it only comes up again.
    void shortcutAndMenuShowTheOneWindow()
    {
        m_script->cancel();
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        ObjectsWindow *objects = m_window->findChild<ObjectsWindow *>();
        QVERIFY(objects && objects->isVisible());
        QCOMPARE(m_script->requests.size(), size_t(1));
        QVERIFY(m_script->requests.back().folder);
        // Cancelled: it stays, empty, for a manifest or another try.
        QCOMPARE(objects->objects()->count(), 0);

        m_script->choose(m_mod);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(listed(*objects, 2));
        QCOMPARE(m_script->requests.size(), size_t(2));
        // Never the LOD 0 source's dialog: the main window is as it was.
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), QString());

        objects->hide();
        triggerInMenu("mnuObjects");
        QVERIFY(objects->isVisible());
        QCOMPARE(m_window->findChildren<ObjectsWindow *>().size(), qsizetype(1));
        QCOMPARE(m_script->requests.size(), size_t(2));
        QCOMPARE(objects->objects()->count(), 2);
    }

    // A folder or a manifest dropped anywhere, the LOD 1 frame too, lists in the Objects window;
    // the object open in the main window stays as it was.
    void droppedFolderOrManifestListsThere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("onLOD1");
        QTest::addColumn<int>("rows");
        QTest::newRow("folder") << "mod" << QByteArray() << false << 2;
        QTest::newRow("folder on the LOD 1 frame") << "mod" << QByteArray() << true << 2;
        QTest::newRow("CSV manifest") << "mod/rows.csv"
                                      << QByteArray("lod0,lod1,texture,colorkey,autolod,output\r\n"
                                                    "crate.slt,crate_low.slt,wood.tga,,,out.slt\r\n")
                                      << false << 1;
        QTest::newRow("JSON lines manifest on the LOD 1 frame")
            << "mod/rows.jsonl" << QByteArray("{\"lod0\": \"lamp.slt\"}\n{\"lod0\": \"crate.slt\"}\n") << true << 2;
    }
    void droppedFolderOrManifestListsThere()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, manifest);
        QFETCH(bool, onLOD1);
        QFETCH(int, rows);
        const QString path = m_files->path(name);
        if (!manifest.isEmpty())
            QVERIFY(writeBytes(path, manifest));
        const QString lod0 = m_files->copy(QStringLiteral("one_lod.slt"));
        QVERIFY(dropFile(m_window.get(), lod0, QPoint(10, 10)));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), lod0);

        const QPoint at = onLOD1 ? control<QGroupBox>(m_window, "Frame4")->geometry().center() : QPoint(10, 10);
        QVERIFY(dropFile(m_window.get(), path, at));
        ObjectsWindow *objects = m_window->findChild<ObjectsWindow *>();
        QVERIFY(objects && objects->isVisible());
        QVERIFY(listed(*objects, rows));
        QCOMPARE(objects->folder(), QDir::cleanPath(m_mod));
        QVERIFY2(m_script->messages.isEmpty(), qPrintable(m_script->messages.join(QLatin1Char('\n'))));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), lod0);
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        if (name.endsWith(QLatin1String(".csv")))
            QCOMPARE(objects->objects()->request(0).plain.value(slt::TextureMapKeyword), QStringLiteral("wood.tga"));
    }

    // `meshwright FOLDER` and `meshwright MANIFEST` open the Objects window over the main window.
    void namedAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::newRow("folder") << "mod" << 2;
        QTest::newRow("manifest") << "mod/rows.csv" << 1;
    }
    void namedAtStart()
    {
        QFETCH(QString, name);
        QFETCH(int, rows);
        QVERIFY(writeBytes(m_files->path(QStringLiteral("mod/rows.csv")), "lod0,output\ncrate.slt,crate_out.slt\n"));
        m_window.reset();
        std::unique_ptr<frmMeshwright> window(Main({m_files->path(name)}));
        ObjectsWindow *objects = window->findChild<ObjectsWindow *>();
        QVERIFY(window->isVisible() && objects && objects->isVisible());
        QVERIFY(listed(*objects, rows));
        QCOMPARE(control<QLineEdit>(window, "txtFilePathLOD0")->text(), QString());
        QVERIFY(m_script->messages.isEmpty());
    }

    // A row opened in the main window: its sources, its values and its LOD 1 in the controls as
    // if the user had set them, nobody asked, nothing written; Save As then writes what the model
    // makes of the same request.
    void rowOpensInTheMainWindow()
    {
        slt::Request row;
        row.lod0 = QDir::fromNativeSeparators(m_crate);
        row.lod1 = QDir::fromNativeSeparators(m_crateLow);
        row.plain.insert(slt::TextureMapKeyword, QStringLiteral("wood.tga"));
        row.colorKey = QStringLiteral("1,2,3");
        row.autoLOD = QStringLiteral("0.5,0.125");
        row.output = m_files->path(QStringLiteral("mod/crate_final.slt"));
        row.wording = slt::Request::Wording::Columns;
        setDefaultFolder(m_files->folder());
        emit m_window->objectsWindow().openRequested(row);

        QVERIFY2(m_script->messages.isEmpty(), qPrintable(m_script->messages.join(QLatin1Char('\n'))));
        QVERIFY(m_script->requests.empty());
        QVERIFY(!QFile::exists(row.output));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), m_crate);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), m_crateLow);
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 1);
        for (const char *name : {"Frame4", "btnBrowseLOD1", "btnAdvancedSettings"})
            QVERIFY2(control<QWidget>(m_window, QLatin1String(name))->isEnabled(), name);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("wood.tga"));
        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 1);
        for (int n = 0; n < 3; ++n)
            QCOMPARE(control<QLineEdit>(m_window, "mskColorKey", n)->text(), QString::number(n + 1));
        QCOMPARE(control<QLineEdit>(&m_window->advancedSettings(), "mskAutoLOD0")->text(), QStringLiteral("0.500"));
        QCOMPARE(control<QLineEdit>(&m_window->advancedSettings(), "mskAutoLOD1")->text(), QStringLiteral("0.125"));
        QCOMPARE(defaultFolder(), m_mod);

        const QString saved = m_files->path(QStringLiteral("saved.slt"));
        m_script->choose(saved);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY2(m_script->messages.isEmpty(), qPrintable(m_script->messages.join(QLatin1Char('\n'))));
        slt::ObjectModel model;
        QVERIFY(model.apply(row).ok());
        QVERIFY(model.writeOutput(row.output).ok());
        QCOMPARE(readBytes(saved), readBytes(row.output));
    }

    // What the request cannot be is shown once, as the window shows every message; the main window
    // keeps what it could take, and never asks for a file instead.
    void refusedRowShowsWhy_data()
    {
        QTest::addColumn<QString>("lod0");
        QTest::addColumn<QString>("lod1");
        QTest::addColumn<QString>("autoLOD");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("lod1State");
        QTest::newRow("LOD 0 refused") << "three_lod.slt" << "" << "" << "Error Reading SLT File: Invalid NumberOfLOD"
                                       << false << 0;
        QTest::newRow("LOD 1 refused") << "one_lod.slt" << "lod1_no_surfaces.slt" << ""
                                       << "Error Reading SLT File: NumberOfSurfaces Not Found" << true << 0;
        QTest::newRow("LOD 1 for two levels") << "two_lod.slt" << "lod1.slt" << ""
                                              << "already holds two levels of detail; no LOD 1 source can be added"
                                              << true << 2;
        QTest::newRow("AutoLOD without LOD 1") << "one_lod.slt" << "" << "0.5,0.1"
                                               << "the autolod column needs a second level of detail" << true << 0;
    }
    void refusedRowShowsWhy()
    {
        QFETCH(QString, lod0);
        QFETCH(QString, lod1);
        QFETCH(QString, autoLOD);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        QFETCH(int, lod1State);
        slt::Request row;
        row.lod0 = m_files->copy(lod0, QStringLiteral("rows/") + lod0);
        if (!lod1.isEmpty())
            row.lod1 = m_files->copy(lod1, QStringLiteral("rows/low_") + lod1);
        if (!autoLOD.isEmpty())
            row.autoLOD = autoLOD;
        row.wording = slt::Request::Wording::Columns;
        emit m_window->objectsWindow().openRequested(row);

        QCOMPARE(m_script->messages.size(), qsizetype(1));
        QVERIFY2(m_script->messages.constFirst().contains(message), qPrintable(m_script->messages.constFirst()));
        QVERIFY(m_script->requests.empty());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), opened ? row.lod0 : QString());
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), lod1State);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), QString());
        QVERIFY(!control<QGroupBox>(m_window, "Frame4")->isEnabled());
    }

    // Through the real table: a double-click on a row opens it here with the LOD 1 file its name
    // pairs it with and its own values.
    void doubleClickedRowOpensHere()
    {
        m_window->openObjects(m_mod);
        ObjectsWindow &objects = m_window->objectsWindow();
        QVERIFY(listed(objects, 2));
        QTableView *table = objects.table();
        QModelIndex crate;
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            const QModelIndex at = table->model()->index(r, mwui::ObjectTableModel::Path);
            if (at.data().toString() == QLatin1String("crate.slt"))
                crate = at;
        }
        QVERIFY(crate.isValid());
        table->scrollTo(crate);
        // The first click of the two presses the row: a double-click counts only on the row pressed.
        const QPoint at = table->visualRect(crate).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);

        QVERIFY2(m_script->messages.isEmpty(), qPrintable(m_script->messages.join(QLatin1Char('\n'))));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), m_crate);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), m_crateLow);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("crate.tga"));
        QVERIFY(!QFile::exists(m_files->path(QStringLiteral("mod/crate_final.slt"))));
    }

    // The program ends with its build stopped and finished, no temporary left beside the outputs.
    void quittingEndsTheObjectsWindow()
    {
        m_window->openObjects(m_mod);
        QPointer<ObjectsWindow> objects = &m_window->objectsWindow();
        QVERIFY(listed(*objects, 2));
        QVERIFY(objects->build());
        int quits = 0;
        connect(m_window.get(), &frmMeshwright::quitRequested, this, [&] { ++quits; });
        control<QPushButton>(m_window, "btnExit")->click();
        QCOMPARE(quits, 1);
        QVERIFY(objects.isNull());
        QStringList files;
        for (QDirIterator it(m_mod, QDir::Files | QDir::Hidden); it.hasNext();)
            files << QFileInfo(it.next()).fileName();
        for (const QString &file : files)
            QVERIFY2(!file.startsWith(QLatin1Char('.')), qPrintable(file));
    }

private:
    // The window lists that many rows, its scan over.
    static bool listed(const ObjectsWindow &objects, int rows)
    {
        return QTest::qWaitFor([&] { return !objects.scanning() && objects.objects()->count() == rows; }, 10000);
    }

    // Chooses the named entry of the window's context menu, as a click on it does.
    void triggerInMenu(const char *name)
    {
        bool found = false;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *action = menu->findChild<QAction *>(QLatin1String(name));
            menu->close();
            if (action && action->isEnabled()) {
                found = true;
                action->trigger();
            }
        });
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_window->mapToGlobal(at));
        QApplication::sendEvent(m_window.get(), &event);
        QVERIFY2(found, name);
    }

    std::unique_ptr<Workspace> m_files;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<frmMeshwright> m_window;
    QString m_mod, m_crate, m_crateLow, m_lamp;
};

MW_GUI_TEST_MAIN(TestObjectsEntry)
#include "tst_objectsentry.moc"
