// Qt's real message box, file dialog and the real modal Advanced Settings dialog, each found
// as the active modal window and answered from a timer. A dialog that never shows fails.

#include "GuiTest.h"

#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"
#include "ui/Controls.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <memory>

using namespace guitest;

class TestRealDialogs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_files = std::make_unique<Workspace>();
        m_window = std::make_unique<mwui::frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        setDefaultFolder(m_files->folder());
    }
    void cleanup()
    {
        mwui::frmMeshwright::setHelpForTesting(QString(), {});
        m_window.reset();
        m_files.reset();
        closeLeftovers();
    }

    void messageBox()
    {
        mwui::frmMeshwright::setHelpForTesting(m_files->folder(), [](const QString &) { return true; });
        QString title, text;
        int icon = -1;
        QList<QAbstractButton *> buttons;
        ModalHandler answer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons();
            QTest::keyClick(box, Qt::Key_Enter);
        });
        m_window->btnViewHelp->click(); // no help file there
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QCOMPARE(title, QStringLiteral("Meshwright"));
        QVERIFY2(text.startsWith(QStringLiteral("Error launching help file.\n")), qPrintable(text));
        QVERIFY2(text.contains(m_files->folder()), qPrintable(text)); // where it was looked for
        QCOMPARE(icon, int(QMessageBox::NoIcon));
        QCOMPARE(buttons.size(), 1);
    }

    // A dropped file that is refused: the drop is over before the box comes up (the file
    // manager it came from is not held while the box waits), and the box names the file.
    void messageAfterADrop()
    {
        const QString refused = m_files->copy(QStringLiteral("no_texture.slt"));
        bool dropOver = false, overWhenShown = false;
        QString text, named;
        ModalHandler answer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            overWhenShown = dropOver;
            text = box->text();
            named = box->informativeText();
            QTest::keyClick(box, Qt::Key_Enter);
        });
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(refused)});
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &dropped);
        dropOver = true;
        QVERIFY(dropped.isAccepted());
        QTRY_VERIFY(answer.closedByAction());
        QVERIFY(overWhenShown);
        QCOMPARE(text, QStringLiteral("Error Reading SLT File: TextureMap Not Found"));
        QCOMPARE(named, refused);
        QCOMPARE(m_window->txtFilePathLOD0->text(), QString());
    }

    void openFileDialog()
    {
        const QString path = m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("art/one_lod.slt"));
        QStringList filters;
        QString title, selected, folder;
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            folder = QDir::toNativeSeparators(dialog->directory().absolutePath());
            // As a user would: the name typed into the dialog's own field, then Enter.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_window->btnBrowseLOD0->click();
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QCOMPARE(title, QStringLiteral("Open SLT File (LOD 0)"));
        QCOMPARE(filters, (QStringList{"SLT File (*.slt)", "All Files (*.*) (*)"}));
        QCOMPARE(selected, QStringLiteral("SLT File (*.slt)"));
        QCOMPARE(folder, m_files->folder());
        QCOMPARE(m_window->txtFilePathLOD0->text(), path);
        QCOMPARE(m_window->txtTextureMap->text(), QStringLiteral("crate.tga"));
        QCOMPARE(defaultFolder(), m_files->path(QStringLiteral("art")));
    }

    void cancelledFileDialog()
    {
        ModalHandler answer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                dialog->reject();
        });
        m_window->btnBrowseLOD0->click();
        QVERIFY(answer.closedByAction());
        QCOMPARE(m_window->txtFilePathLOD0->text(), QString());
        QCOMPARE(defaultFolder(), m_files->folder());
    }

    void modalAdvancedSettings()
    {
        mwui::UseDefaultAutoLOD();
        m_window->btnAdvancedSettings->setEnabled(true);
        QWidget *focused = nullptr;
        bool mainWindowBlocked = false;
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<mwui::frmAdvancedSettings *>(modal);
            if (!dialog)
                return;
            focused = QApplication::focusWidget();
            mainWindowBlocked = dialog->isModal() && !m_window->isActiveWindow();
            dialog->mskAutoLOD1->setFocus();
            dialog->mskAutoLOD1->selectAll();
            QTest::keyClicks(dialog->mskAutoLOD1, QStringLiteral("0.1"));
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        });
        m_window->btnAdvancedSettings->click(); // returns once the dialog is hidden
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QVERIFY(mainWindowBlocked);
        QCOMPARE(focused, mwui::frmAdvancedSettings::instance().OKButton);
        QCOMPARE(mwui::frmAdvancedSettings::instance().mskAutoLOD1->text(), QStringLiteral("0.100"));
        QVERIFY(!mwui::frmAdvancedSettings::instance().isVisible());
    }

    // Return typed in a field presses no button, so the values typed stay; Return on a button
    // presses that button.
    void returnInAFieldPressesNoButton()
    {
        mwui::UseDefaultAutoLOD();
        m_window->btnAdvancedSettings->setEnabled(true);
        bool openAfterReturn = false;
        QString afterReturn[2];
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<mwui::frmAdvancedSettings *>(modal);
            if (!dialog)
                return;
            dialog->mskAutoLOD1->setFocus();
            dialog->mskAutoLOD1->selectAll();
            QTest::keyClicks(dialog->mskAutoLOD1, QStringLiteral("0.5"));
            QTest::mouseClick(dialog->mskAutoLOD0, Qt::LeftButton);
            dialog->mskAutoLOD0->selectAll();
            QTest::keyClicks(dialog->mskAutoLOD0, QStringLiteral("0.6"));
            QTest::keyClick(dialog->mskAutoLOD0, Qt::Key_Return);
            openAfterReturn = dialog->isVisible();
            afterReturn[0] = dialog->mskAutoLOD0->text();
            afterReturn[1] = dialog->mskAutoLOD1->text();
            dialog->OKButton->setFocus();
            QTest::keyClick(dialog->OKButton, Qt::Key_Return);
        });
        m_window->btnAdvancedSettings->click();
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QVERIFY(openAfterReturn);
        QCOMPARE(afterReturn[0], QStringLiteral("0.6"));
        QCOMPARE(afterReturn[1], QStringLiteral("0.500"));
        QCOMPARE(mwui::frmAdvancedSettings::instance().mskAutoLOD0->text(), QStringLiteral("0.600"));
        QCOMPARE(mwui::frmAdvancedSettings::instance().mskAutoLOD1->text(), QStringLiteral("0.500"));
    }

private:
    std::unique_ptr<Workspace> m_files;
    std::unique_ptr<mwui::frmMeshwright> m_window;
};

MW_GUI_TEST_MAIN(TestRealDialogs)
#include "tst_realdialogs.moc"
