// What a desktop user expects beside the form: files dropped on the window, a file named at
// start, the standard keys, and a save name that gets its extension.

#include "GuiTest.h"
#include "WindowCases.h"

#include "ui/ChecksWindow.h"
#include "ui/Controls.h"
#include "ui/TextureView.h"
#include "TgaWriter.h"
#include "ui/frmMeshwright.h"
#include "app/modMain.h"
#include "object/ObjectModel.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

class TestConveniences : public OpenWindowCases {
    Q_OBJECT

private slots:
    // Dropped where it lands: an SLT file on the window opens as LOD 0, on the LOD 1 frame it is
    // added as LOD 1, both through the checks and messages of Browse.
    void droppedFiles()
    {
        const QString refused = m_files->copy(QStringLiteral("no_texture.slt"));
        QVERIFY(drop(refused, QPoint(10, 10)));
        QCOMPARE(m_script->takeMessages(), QStringList{"Error Reading SLT File: TextureMap Not Found"});
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), QString());

        const QString lod0 = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("art/one_lod.slt"));
        QVERIFY(drop(lod0, QPoint(10, 10)));
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), lod0);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("crate.tga"));
        QCOMPARE(defaultFolder(), m_files->path(QStringLiteral("art")));

        const QString lod1 = m_files->copy(QStringLiteral("lod1.slt"));
        QVERIFY(drop(lod1, control<QGroupBox>(m_window, "Frame4")->geometry().center()));
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 1);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), lod1);
        QVERIFY(!m_window->lstDataLOD1.lines().isEmpty());
        QVERIFY(m_script->requests.empty()); // no file dialog on the way

        const QString tga = m_files->path(QStringLiteral("textures/wood.tga"));
        QDir().mkpath(QFileInfo(tga).absolutePath());
        QFile(tga).open(QIODevice::WriteOnly);
        QVERIFY(drop(tga, QPoint(10, 10)));
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("wood.tga"));
        QCOMPARE(m_window->browsedTextureFolder(), QFileInfo(tga).absolutePath());

        QVERIFY(!drop(m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("notes.txt")), QPoint(10, 10)));
    }

    // The drop is over before the file is opened: a message never holds the file manager the
    // file came from, and it names the file, which the user picked in no dialog.
    void droppedFileOpenedOnceTheDropIsOver_data()
    {
        QTest::addColumn<bool>("onLOD1");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        QTest::newRow("LOD 0") << false << "no_texture.slt" << "Error Reading SLT File: TextureMap Not Found";
        QTest::newRow("LOD 1") << true << "lod1_no_surfaces.slt" << "Error Reading SLT File: NumberOfSurfaces Not Found";
    }
    void droppedFileOpenedOnceTheDropIsOver()
    {
        QFETCH(bool, onLOD1);
        QFETCH(QString, fixture);
        if (onLOD1)
            QVERIFY(drop(m_files->copy(QStringLiteral("one_lod.slt")), QPoint(10, 10)));
        const QString before = control<QLineEdit>(m_window, "txtFilePathLOD0")->text();
        const QString refused = m_files->copy(fixture, QStringLiteral("art/") + fixture);
        const QPoint where = onLOD1 ? control<QGroupBox>(m_window, "Frame4")->geometry().center() : QPoint(10, 10);
        QVERIFY(drop(refused, where, false));
        QVERIFY(m_script->messages.isEmpty());
        QCoreApplication::sendPostedEvents();
        QTEST(m_script->messages.join(QLatin1Char('|')), "message");
        QCOMPARE(m_script->files, QStringList{refused});
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), before);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), QString());

        // Browsed for, the file is named all the same.
        m_script->takeMessages();
        m_script->choose(refused);
        if (onLOD1)
            QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        else
            control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTEST(m_script->messages.join(QLatin1Char('|')), "message");
        QCOMPARE(m_script->files, QStringList{refused});
    }

    // The LOD 1 frame never opens a LOD 0 source: where no LOD 1 source can be added, the
    // drop is refused with the reason and the file, and the edits stay.
    void dropOnLOD1FrameNeverReplacesLOD0_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("message");
        QTest::newRow("two levels already")
            << "two_lod.slt" << "lod1.slt" << "LOD 1 not added: the object already holds two levels of detail";
        QTest::newRow("two levels, a LOD 0 file dropped")
            << "two_lod.slt" << "one_lod.slt" << "LOD 1 not added: the object already holds two levels of detail";
        QTest::newRow("no LOD 0 source") << "" << "one_lod.slt" << "LOD 1 not added: no LOD 0 source is open";
    }
    void dropOnLOD1FrameNeverReplacesLOD0()
    {
        QFETCH(QString, open);
        QFETCH(QString, dropped);
        QString lod0;
        if (!open.isEmpty()) {
            lod0 = m_files->copy(open);
            m_script->choose(lod0);
            control<QPushButton>(m_window, "btnBrowseLOD0")->click();
            QVERIFY(m_script->messages.isEmpty());
            control<QLineEdit>(m_window, "txtTextureMap")->setText(QStringLiteral("edited.tga"));
        }
        const QString folder = defaultFolder();
        const QByteArray lines = m_window->lstDataLOD0.lines().toBytes();
        const int lod1State = mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"));

        const QString file = m_files->copy(dropped, QStringLiteral("elsewhere/") + dropped);
        QVERIFY(drop(file, control<QGroupBox>(m_window, "Frame4")->geometry().center()));
        QTEST(m_script->messages.join(QLatin1Char('|')), "message");
        QCOMPARE(m_script->files, QStringList{file});
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), lod0);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(),
                 open.isEmpty() ? QString() : QStringLiteral("edited.tga"));
        QCOMPARE(m_window->lstDataLOD0.lines().toBytes(), lines);
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), lod1State);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), QString());
        QCOMPARE(defaultFolder(), folder);
    }

    void fileNamedAtStart()
    {
        m_window.reset();
        const QString refused = m_files->copy(QStringLiteral("three_lod.slt"));
        std::unique_ptr<frmMeshwright> window(Main({refused}));
        QCOMPARE(m_script->takeMessages(), QStringList{"Error Reading SLT File: Invalid NumberOfLOD"});
        window.reset();

        const QString path = m_files->copy(QStringLiteral("two_lod.slt"));
        window.reset(Main({path}));
        QCOMPARE(control<QLineEdit>(window, "txtFilePathLOD0")->text(), path);
        QCOMPARE(mwui::checkValue(control<mwui::TwoWayCheckBox>(window, "chkAddLOD1")), 2);
    }

    void standardKeys()
    {
        m_script->cancel();
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_script->requests.size(), size_t(1));
        QCOMPARE(m_script->requests.back().title, QStringLiteral("Open SLT File (LOD 0)"));
        // Save As is not ready yet: its key does nothing either.
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_script->requests.size(), size_t(1));

        int quits = 0;
        connect(m_window.get(), &frmMeshwright::quitRequested, this, [&] { ++quits; });
        QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits, 1);
    }

    void saveNameGetsTheFilterExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "crate_final" << "crate_final.slt";
        QTest::newRow("own extension") << "crate.final" << "crate.final.slt";
        QTest::newRow("dots in the name") << "two.dots.name" << "two.dots.name.slt";
        QTest::newRow("slt") << "crate.slt" << "crate.slt";
    }
    void saveNameGetsTheFilterExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        m_script->choose(m_files->path(typed));
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QCOMPARE(m_script->requests.back().fileName, QStringLiteral("one_lod.slt")); // suggested
        QVERIFY(QFile::exists(m_files->path(written)));
    }

    // After a save the window says that it saved and where, for a few seconds, in the bottom
    // strip beside the credit line, over none of the window's controls; a save that failed says
    // nothing of the kind, nor leaves an earlier save's note standing.
    void saveNoteSaysWhere()
    {
        auto *note = m_window->findChild<mwui::StatusLine *>(QStringLiteral("lblSaveStatus"));
        QVERIFY(note);
        QVERIFY(!note->isVisible()); // nothing to say yet, and nothing covered
        const QRect place(note->mapTo(m_window.get(), QPoint()), note->size());
        const QString where = QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        QVERIFY2(m_window->rect().contains(place), qPrintable(where));
        QVERIFY2(place.width() >= QFontMetrics(note->font()).averageCharWidth() * 16, qPrintable(where));
        // Beside the credit line; over it only where the desktop's font leaves no room there.
        QLabel *const label1 = control<QLabel>(m_window, "Label1");
        const QRect credit(label1->mapTo(m_window.get(), QPoint()), label1->size());
        const bool besideCredit = !place.intersects(credit);
        QVERIFY(besideCredit || note->autoFillBackground());
        for (QWidget *control : m_window->findChildren<QWidget *>()) {
            if (control == note || control->isAncestorOf(note) || control->objectName().isEmpty()
                || !control->isVisibleTo(m_window.get()) || (!besideCredit && control == label1))
                continue;
            const QRect other(control->mapTo(m_window.get(), QPoint()), control->size());
            QVERIFY2(!place.intersects(other), qPrintable(control->objectName() + QLatin1Char(' ') + where));
        }

        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        const QString saved = m_files->path(QStringLiteral("a folder with a long name/crate_final.slt"));
        QDir().mkpath(QFileInfo(saved).absolutePath());
        m_script->choose(saved);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(m_script->messages.isEmpty());
        QVERIFY(note->isVisible());
        QCOMPARE(note->fullText(), QStringLiteral("Saved ") + saved);
        QCOMPARE(note->toolTip(), note->fullText());
        QVERIFY2(note->text().startsWith(QLatin1String("Saved ")), qPrintable(note->text()));
        QVERIFY2(note->text().endsWith(QLatin1String(".slt")), qPrintable(note->text()));
        QVERIFY(QFontMetrics(note->font()).horizontalAdvance(note->text()) <= note->contentsRect().width());
        auto *timer = note->findChild<QTimer *>(QStringLiteral("tmrStatusLine"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QVERIFY(timer->interval() >= 3000 && timer->interval() <= 10000);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(!note->isVisible());
        QCOMPARE(note->text(), QString());
        QCOMPARE(note->toolTip(), QString());

        m_script->choose(saved);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(!note->text().isEmpty());
        m_script->choose(m_files->path(QStringLiteral("no such folder/out.slt")));
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QCOMPARE(m_script->takeMessages().size(), 1);
        QVERIFY(!note->isVisible());
        QCOMPARE(note->text(), QString());
        QCOMPARE(note->fullText(), QString());
    }

    // A texel clicked in the texture view becomes the colour key as if typed, and switches the
    // colour key on.
    void eyedropperSetsEveryControl()
    {
        const QString lod0 = m_files->copy(QStringLiteral("one_lod.slt")); // names crate.tga
        tgatest::Texels texels(2, 2, tgatest::Rgba{10, 20, 30});
        texels.at(1, 0) = tgatest::Rgba{200, 100, 50};
        QVERIFY(writeBytes(m_files->path(QStringLiteral("crate.tga")), tgatest::writeTga(texels)));
        m_script->choose(lod0);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTest::mouseClick(control<QCheckBox>(m_window, "chkAddColorKey"), Qt::LeftButton); // off
        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 0);

        QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
        mwui::TextureView *view = m_window->textureView();
        QVERIFY(view->isVisible());
        QTRY_VERIFY(view->hasTexture());
        QTest::mouseClick(control<QAbstractScrollArea>(view, "texCanvas")->viewport(), Qt::LeftButton, {},
                          view->viewportPointOfTexel(1, 0));

        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 1);
        const int expected[3] = {200, 100, 50};
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey", n)->text(), QString::number(expected[n]));
            QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey", n)->spinValue(), expected[n]);
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->value(), expected[n]);
        }
        QCOMPARE(control<QLabel>(m_window, "lblShowColor")->palette().color(QPalette::Window), QColor(200, 100, 50));
        view->close();
    }

    // The texture view shows what the model holds, whoever changed it: the name, the colour key
    // and the source it is looked up beside.
    void textureViewFollowsTheModel()
    {
        const tgatest::Texels texels(2, 1, tgatest::Rgba{10, 20, 30});
        for (const char *name : {"crate.tga", "wood.tga", "other/crate.tga"})
            QVERIFY(writeBytes(m_files->path(QLatin1String(name)), tgatest::writeTga(texels)));
        const auto canonical = [](const QString &path) { return QFileInfo(path).canonicalFilePath(); };
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt"))); // crate.tga, key 255,128,0
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
        mwui::TextureView *view = m_window->textureView();
        QTRY_COMPARE(canonical(view->texturePath()), canonical(m_files->path(QStringLiteral("crate.tga"))));
        QTRY_VERIFY(view->counts().has_value());

        slt::ObjectModel &model = m_window->model();
        model.setPlainValue(*slt::plainKeyword(slt::TextureMapKeyword), "wood.tga");
        QTRY_COMPARE(canonical(view->texturePath()), canonical(m_files->path(QStringLiteral("wood.tga"))));
        model.setColorKeyState(0);
        QTRY_VERIFY(!view->counts().has_value());

        // The same name in another source's folder: looked up beside that source.
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("other/one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTRY_COMPARE(canonical(view->texturePath()), canonical(m_files->path(QStringLiteral("other/crate.tga"))));
        QTRY_VERIFY(view->counts().has_value());
        view->close();
    }

    // The checks before saving: a list beside the window that follows the values and never adds
    // a step to Save As.
    void checksFollowTheValues()
    {
        const QString lod0 = m_files->copy(QStringLiteral("one_lod.slt")); // crate.tga, key 255,128,0
        m_script->choose(lod0);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        mwui::ChecksWindow *checks = m_window->checksWindow();
        QVERIFY(checks->isVisible());
        QTRY_COMPARE(codes(checks), QStringList{"TEXTURE_NOT_FOUND"});
        QCOMPARE(shownFindings(checks), QStringList{"Texture file not found"});

        tgatest::Texels texels(2, 1, tgatest::Rgba{10, 20, 30});
        QVERIFY(writeBytes(m_files->path(QStringLiteral("crate.tga")), tgatest::writeTga(texels)));
        control<QLineEdit>(m_window, "txtTextureMap")->setText(QStringLiteral("crate.tga ")); // edited, then back
        control<QLineEdit>(m_window, "txtTextureMap")->setText(QStringLiteral("crate.tga"));
        QTRY_COMPARE(codes(checks), QStringList{"COLORKEY_NO_TEXEL"});
        QCOMPARE(shownFindings(checks), QStringList{"Colour key on no texel"});
        // No colour key, nothing to count.
        QTest::mouseClick(control<QCheckBox>(m_window, "chkAddColorKey"), Qt::LeftButton);
        QTRY_COMPARE(codes(checks), QStringList());

        // A LOD 1 source naming another texture (and, small as the fixtures are, no lighter).
        m_script->choose(m_files->copy(QStringLiteral("lod1.slt")));
        QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        QTRY_COMPARE(codes(checks), (QStringList{"LOD1_NOT_LIGHTER", "TEXTURE_NAME_DIFFERS"}));
        QCOMPARE(shownFindings(checks), (QStringList{"LOD 1 not lighter than LOD 0", "LOD 1 names another texture"}));

        // Save As asks for the file and nothing else.
        m_script->choose(m_files->path(QStringLiteral("out.slt")));
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(m_script->messages.isEmpty());
        QVERIFY(QFile::exists(m_files->path(QStringLiteral("out.slt"))));
        checks->close();
    }

    // After quick typing the list lost a row while the view still showed it; long findings
    // were cut short with "...". What is on the screen is what the list holds, wrapped.
    void checksListRepaintedAndWrapped()
    {
        tgatest::Texels texels(2, 1, tgatest::Rgba{10, 20, 30});
        QVERIFY(writeBytes(m_files->path(QStringLiteral("crate.tga")), tgatest::writeTga(texels)));
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        m_script->choose(m_files->copy(QStringLiteral("lod1.slt")));
        QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        mwui::ChecksWindow *checks = m_window->checksWindow();
        // Narrow enough for the longer findings to need two lines or more, whatever the font.
        checks->resize(QFontMetrics(checks->font()).averageCharWidth() * 80, 300);
        QVERIFY(QTest::qWaitForWindowExposed(checks));
        QTRY_COMPARE(codes(checks), (QStringList{"LOD1_NOT_LIGHTER", "TEXTURE_NAME_DIFFERS", "COLORKEY_NO_TEXEL"}));
        const auto onScreen = [checks] {
            return checks->screen()->grabWindow(checks->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto asDrawn = [checks] { return checks->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QTRY_VERIFY(onScreen() == asDrawn());

        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const char *typed[3] = {"10", "20", "30"}; // the texture's colour: COLORKEY_NO_TEXEL goes
        for (int n = 0; n < 3; ++n) {
            control<mwui::DigitField>(m_window, "mskColorKey", n)->setFocus();
            control<mwui::DigitField>(m_window, "mskColorKey", n)->selectAll();
            QTest::keyClicks(control<mwui::DigitField>(m_window, "mskColorKey", n), QString::fromLatin1(typed[n]));
        }
        QTRY_COMPARE(codes(checks), (QStringList{"LOD1_NOT_LIGHTER", "TEXTURE_NAME_DIFFERS"}));
        QTRY_VERIFY(onScreen() == asDrawn());

        // Each finding's text whole in its cell, on more lines than one in this narrow window.
        auto *list = checks->findChild<QTreeView *>(QStringLiteral("lstWarnings"));
        QVERIFY(list);
        // (Measured at the cell's whole width, leaving out the style's margins: never more
        // lines than the cell needs; less than half a line apart where styles space lines
        // differently.)
        const int column = list->model()->columnCount() - 1;
        const QFontMetrics metrics(list->font());
        QTRY_VERIFY(list->visualRect(list->model()->index(0, column)).height() > metrics.height() * 3 / 2);
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex cell = list->model()->index(row, column);
            const QRect rect = list->visualRect(cell);
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, rect.width(), 100000), Qt::TextWordWrap, cell.data().toString());
            QVERIFY2(needed.height() < rect.height() + metrics.height() / 2,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(cell.data().toString()).arg(rect.height()).arg(needed.height())));
        }
        checks->close();
    }

    // The real dialog: a name typed without an extension, with the SLT filter chosen.
    void realSaveDialogAddsTheExtension()
    {
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        m_script.reset(); // the real dialogs from here on
        QString suggested;
        bool asked = false;
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            suggested = name->text();
            // The dialog selects the suggested file again once it has read its folder; type after that.
            auto *files = dialog->findChild<QFileSystemModel *>();
            const QModelIndex folder = files ? files->index(m_files->folder()) : QModelIndex();
            for (int i = 0; i < 300 && files && files->rowCount(folder) == 0; ++i)
                QTest::qWait(10);
            QCoreApplication::processEvents();
            // A question about replacing a file would be a second modal: answer it, and fail.
            QTimer::singleShot(2000, dialog, [&asked, dialog] {
                if (QWidget *other = QApplication::activeModalWidget(); other && other != dialog) {
                    asked = true;
                    other->close();
                }
            });
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("typed"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        control<QPushButton>(m_window, "btnSaveAs")->click();
        m_script = std::make_unique<Script>();
        QVERIFY(answer.closedByAction());
        QVERIFY(!asked);
        QCOMPARE(suggested, QStringLiteral("one_lod.slt"));
        QVERIFY(QFile::exists(m_files->path(QStringLiteral("typed.slt"))));
        QVERIFY(!QFile::exists(m_files->path(QStringLiteral("typed"))));
    }

private:
    // What the list says each finding is, row by row. The codes are for scripts: none of them
    // shows anywhere in the window, its headers, cells and tooltips included.
    static QStringList shownFindings(const mwui::ChecksWindow *checks)
    {
        auto *list = checks->findChild<QTreeView *>(QStringLiteral("lstWarnings"));
        if (!list)
            return {QStringLiteral("<no list>")};
        const QAbstractItemModel *model = list->model();
        QStringList captions{list->accessibleName(), list->accessibleDescription(), list->toolTip()};
        for (int column = 0; column < model->columnCount(); ++column)
            captions << model->headerData(column, Qt::Horizontal).toString();
        for (const QLabel *label : checks->findChildren<QLabel *>())
            captions << label->text();
        for (const QString &caption : captions)
            if (caption.contains(QStringLiteral("code"), Qt::CaseInsensitive))
                return {QStringLiteral("shown: ") + caption};
        QStringList shown = captions;
        QStringList findings;
        for (int row = 0; row < model->rowCount(); ++row) {
            findings << model->index(row, 0).data().toString();
            for (int column = 0; column < model->columnCount(); ++column)
                shown << model->index(row, column).data().toString()
                      << model->index(row, column).data(Qt::ToolTipRole).toString();
        }
        for (const slt::Warning &w : checks->warnings())
            for (const QString &text : shown)
                if (text.contains(w.code))
                    return {QStringLiteral("shown: ") + text};
        return findings;
    }
    static QStringList codes(const mwui::ChecksWindow *checks)
    {
        QStringList out;
        for (const slt::Warning &w : checks->warnings())
            out << w.code;
        return out;
    }

    // Drags the file over the window and drops it at pos; true when the window took it. With
    // afterwards, the window then does what it does once the drop is over.
    bool drop(const QString &path, QPoint pos, bool afterwards = true)
    {
        return dropFile(m_window.get(), path, pos, afterwards);
    }
};

MW_GUI_TEST_MAIN(TestConveniences)
#include "tst_conveniences.moc"
