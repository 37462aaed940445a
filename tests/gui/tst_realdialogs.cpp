// Qt's real message box, file dialog and the real modal Advanced Settings dialog, each found
// as the active modal window and answered from a timer. A dialog that never shows fails.

#include "GuiTest.h"

#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <memory>

using namespace guitest;

// Runs the main window against real modal dialogs instead of scripted ones. Each test first sets
// up a ModalHandler, then triggers the dialog; while the dialog is up, the handler's lambda reads
// what it shows into locals and answers it with keys, clicks or a direct close. The checks come
// afterwards in the test body, because a failing QVERIFY or QCOMPARE only returns from the
// function it stands in. A fresh workspace and window serve each test, and the default folder is
// pointed at the workspace, so dialogs open there.
class TestRealDialogs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. The window has to be active before a test
    // starts, since focus and key input are part of what is checked; if it never becomes active,
    // the QVERIFY fails and the test function is skipped.
    void init()
    {
        m_files = std::make_unique<Workspace>();
        m_window = std::make_unique<mwui::frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        setDefaultFolder(m_files->folder());
    }
    // Runs after each test function, failed ones too, so the help override never reaches the next
    // test. The window goes before the workspace whose files it has opened.
    void cleanup()
    {
        mwui::frmMeshwright::setHelpForTesting(QString(), {});
        m_window.reset();
        m_files.reset();
        closeLeftovers();
    }

    // The launcher given here reports success, so the error can only come from the empty workspace
    // holding no help file.
    void messageBox()
    {
        mwui::frmMeshwright::setHelpForTesting(m_files->folder(), [](const QString &) { return true; });
        QString title, text;
        // No icon has the value -1, while NoIcon is 0, so a box that was never read cannot pass
        // the icon check.
        int icon = -1;
        QList<QAbstractButton *> buttons;
        ModalHandler answer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // The buttons belong to the box and may not outlive it, so only their count is used
            // afterwards.
            buttons = box->buttons();
            QTest::keyClick(box, Qt::Key_Enter);
        });
        control<QPushButton>(m_window, "btnViewHelp")->click(); // no help file there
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
        // The first flag turns true only after the drop event has been delivered, and the handler
        // copies it into the second when the box appears. A box opened inside the drop handler
        // would copy false and fail the test.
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
        // Both events keep only a pointer to this object, so it has to outlive them.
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
        // Nothing blocks here as a click on a button does: the box comes up later from the event
        // loop, which QTRY_VERIFY keeps running until the box has been answered.
        QTRY_VERIFY(answer.closedByAction());
        QVERIFY(overWhenShown);
        QCOMPARE(text, QStringLiteral("Error Reading SLT File: TextureMap Not Found"));
        QCOMPARE(named, refused + QStringLiteral(": no TextureMap in [Material - 0]"));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), QString());
    }

    // The described text alone in the box's text, so it reads as it always did; the file, its
    // line and why below it, as plain text whatever the file's name holds.
    void messageNamesTheFileAndWhy()
    {
        const QString refused = m_files->copy(QStringLiteral("three_lod.slt"), QStringLiteral("art/box.slt"));
        QString text, below;
        // Stays -1 if Qt's label is not found under its internal name, and so fails the comparison
        // with PlainText, which is 0.
        int belowFormat = -1;
        ModalHandler answer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            text = box->text();
            below = box->informativeText();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                belowFormat = label->textFormat();
            QTest::keyClick(box, Qt::Key_Enter);
        });
        // Unlike after a drop, the box must come up and be answered within this call, as the next
        // line checks it without waiting.
        m_window->openFile(refused);
        QVERIFY(answer.closedByAction());
        QCOMPARE(text, QStringLiteral("Error Reading SLT File: Invalid NumberOfLOD"));
        QCOMPARE(below, refused + QStringLiteral(", line 4: NumberOfLOD 3 is not 1 or 2"));
        QCOMPARE(belowFormat, int(Qt::PlainText));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), QString());
    }

    // Browses to a file one folder below the one the dialog opens in, so the last check can tell
    // that the default folder moved to the chosen file's folder, from the workspace to its "art".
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
            // In native separators, to compare equal with the workspace's own spelling of its
            // folder.
            folder = QDir::toNativeSeparators(dialog->directory().absolutePath());
            // As a user would: the name typed into the dialog's own field, then Enter.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QCOMPARE(title, QStringLiteral("Open SLT File (LOD 0)"));
        // Qt takes the pattern from the last brackets: "(*.*)" is just part of the caption, and
        // "*" also matches names without a dot.
        QCOMPARE(filters, (QStringList{"SLT File (*.slt)", "All Files (*.*) (*)"}));
        QCOMPARE(selected, QStringLiteral("SLT File (*.slt)"));
        QCOMPARE(folder, m_files->folder());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), path);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("crate.tga"));
        QCOMPARE(defaultFolder(), m_files->path(QStringLiteral("art")));
    }

    // Typed into the real save dialog: a name the chosen filter would hide gets its extension
    // before the dialog checks it, dots in the name or not.
    void saveNameEndsInTheFilterExtension_data()
    {
        // With the SLT filter, "crate.bak" becomes "crate.bak.slt", as ".bak" does not satisfy the
        // filter, while "CRATE.SLT" stays as typed because the extension is compared without
        // regard to case. With All Files chosen nothing is added.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QString>("written");
        QTest::newRow("dots in the name") << "two.dots.name" << false << "two.dots.name.slt";
        QTest::newRow("other extension") << "crate.bak" << false << "crate.bak.slt";
        QTest::newRow("slt in capitals") << "CRATE.SLT" << false << "CRATE.SLT";
        QTest::newRow("all files chosen") << "two.dots.name" << true << "two.dots.name";
    }
    void saveNameEndsInTheFilterExtension()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allFiles);
        QFETCH(QString, written);
        // The source is one_lod.slt, which none of the patterns in the listing below match, so the
        // listing holds only what Save As wrote.
        openLOD0();
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            auto *types = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")) : nullptr;
            if (!name || !types)
                return;
            // Typing earlier would be lost: once the folder is read, the dialog puts the suggested
            // name back into the field.
            waitForFolder(dialog);
            if (allFiles)
                QTest::keyClick(types, Qt::Key_Down); // as a user picks "All Files"
            name->selectAll();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(answer.closedByAction());
        QVERIFY2(QFile::exists(m_files->path(written)), qPrintable(written));
        // A single entry shows that no second file was left under the name as typed. QDir matches
        // these patterns without regard to case by default, and a file matching more than one is
        // listed once.
        QCOMPARE(QDir(m_files->folder()).entryList({QStringLiteral("*two*"), QStringLiteral("*crate*"),
                                                    QStringLiteral("*CRATE*")}, QDir::Files),
                 QStringList{written});
    }

    // A desktop's own dialog (GTK's, Windows') returns the name as typed, without Qt's
    // handling of the typed name: the rule holds for what it returns as well.
    void saveNameFromADialogOfTheDesktop_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QString>("written");
        QTest::newRow("dots in the name") << "gtk.two.dots" << false << "gtk.two.dots.slt";
        QTest::newRow("slt already") << "gtk.slt" << false << "gtk.slt";
        QTest::newRow("all files chosen") << "gtk.two.dots" << true << "gtk.two.dots";
    }
    // Closes Qt's dialog through QDialog::done, which skips the work QFileDialog::accept does on
    // the typed name. The call goes through the base class because QFileDialog makes its own done
    // protected.
    void saveNameFromADialogOfTheDesktop()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allFiles);
        QFETCH(QString, written);
        openLOD0();
        QString returned;
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            waitForFolder(dialog);
            // Set directly rather than by keys; All Files is the last filter in the list.
            if (allFiles)
                dialog->selectNameFilter(dialog->nameFilters().constLast());
            name->selectAll();
            QTest::keyClicks(name, typed);
            // Accepted as a desktop dialog accepts: the name goes back as it was typed.
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
            returned = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        });
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(answer.closedByAction());
        // Shows that the dialog itself added nothing, so for "gtk.two.dots" the ".slt" on the
        // written file came from the code that received the name.
        QCOMPARE(returned, typed);
        QVERIFY2(QFile::exists(m_files->path(written)), qPrintable(written));
        QCOMPARE(QDir(m_files->folder()).entryList({QStringLiteral("gtk*")}, QDir::Files), QStringList{written});
    }

    // The columns of the file list wide enough for what they show ("175 bytes" came out as
    // "175...tes").
    void fileListColumnsShowTheirTexts()
    {
        // At 175 bytes the size column has to show the very text that was once cut short, and the
        // .slt extension keeps the file visible under the dialog's filter.
        QFile small(m_files->path(QStringLiteral("small.slt")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        QCOMPARE(small.write(QByteArray(175, 'x')), qint64(175));
        small.close();
        QStringList clipped;
        int rows = 0;
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            auto *list = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
            if (!list)
                return;
            // Only the detail view shows the tree with its columns.
            dialog->setViewMode(QFileDialog::Detail);
            waitForFolder(dialog);
            // Lets pending layout and column resizing finish before widths are measured.
            QCoreApplication::processEvents();
            rows = list->model()->rowCount(list->rootIndex());
            // A column counts as clipped when its width is below the hint for its contents. The
            // cast in the comparison is needed because QTreeView makes sizeHintForColumn
            // protected, while QAbstractItemView has it public.
            for (int column = 0; column < list->header()->count(); ++column)
                if (list->header()->sectionSize(column) < static_cast<QAbstractItemView *>(list)->sizeHintForColumn(column))
                    clipped << list->model()->headerData(column, Qt::Horizontal).toString();
            dialog->reject();
        });
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(answer.closedByAction());
        // An empty list, or a tree that was not found, would otherwise pass with nothing clipped.
        QVERIFY(rows > 0);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    }

    // Cancelling must change nothing: the path field stays empty and the default folder stays
    // where init put it.
    void cancelledFileDialog()
    {
        ModalHandler answer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                dialog->reject();
        });
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(answer.closedByAction());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), QString());
        QCOMPARE(defaultFolder(), m_files->folder());
    }

    // Opens the dialog from its button, checks that it blocks the main window and starts with the
    // focus on OK, then changes one value and accepts it.
    void modalAdvancedSettings()
    {
        m_window->advancedSettings().UseDefaultAutoLOD();
        // Enabled by hand, as no source is opened here and click() does nothing on a disabled
        // button.
        control<QPushButton>(m_window, "btnAdvancedSettings")->setEnabled(true);
        QWidget *focused = nullptr;
        bool mainWindowBlocked = false;
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<mwui::frmAdvancedSettings *>(modal);
            if (!dialog)
                return;
            // Read before anything is typed, since setting the focus to the field below would
            // replace the dialog's initial focus.
            focused = QApplication::focusWidget();
            mainWindowBlocked = dialog->isModal() && !m_window->isActiveWindow();
            auto *field1 = control<mwui::AutoLODField>(dialog, "mskAutoLOD1");
            field1->setFocus();
            field1->selectAll();
            QTest::keyClicks(field1, QStringLiteral("0.1"));
            QTest::mouseClick(control<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
        });
        control<QPushButton>(m_window, "btnAdvancedSettings")->click(); // returns once the dialog is hidden
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QVERIFY(mainWindowBlocked);
        QCOMPARE(focused, control<QPushButton>(&m_window->advancedSettings(), "OKButton"));
        // The typed "0.1" now reads with three decimals. The dialog is hidden but still owned by
        // the window's side, so its fields can be read after it closes.
        QCOMPARE(autoLODText(1), QStringLiteral("0.100"));
        QVERIFY(!m_window->advancedSettings().isVisible());
    }

    // Return typed in a field presses no button, so the values typed stay; Return on a button
    // presses that button.
    void returnInAFieldPressesNoButton()
    {
        m_window->advancedSettings().UseDefaultAutoLOD();
        control<QPushButton>(m_window, "btnAdvancedSettings")->setEnabled(true);
        bool openAfterReturn = false;
        QString afterReturn[2];
        ModalHandler answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<mwui::frmAdvancedSettings *>(modal);
            if (!dialog)
                return;
            auto *field0 = control<mwui::AutoLODField>(dialog, "mskAutoLOD0");
            auto *field1 = control<mwui::AutoLODField>(dialog, "mskAutoLOD1");
            auto *ok = control<QPushButton>(dialog, "OKButton");
            field1->setFocus();
            field1->selectAll();
            QTest::keyClicks(field1, QStringLiteral("0.5"));
            // The click takes the focus from the first field typed in, which turns its "0.5" into
            // "0.500".
            QTest::mouseClick(field0, Qt::LeftButton);
            field0->selectAll();
            QTest::keyClicks(field0, QStringLiteral("0.6"));
            QTest::keyClick(field0, Qt::Key_Return);
            // Were Return to press a default button, the dialog would already be hidden here.
            openAfterReturn = dialog->isVisible();
            afterReturn[0] = field0->text();
            afterReturn[1] = field1->text();
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
        });
        control<QPushButton>(m_window, "btnAdvancedSettings")->click();
        QVERIFY(answer.seen());
        QVERIFY(answer.closedByAction());
        QVERIFY(openAfterReturn);
        // Still the raw "0.6", because Return did not end the editing of this field; it reads
        // "0.600" only after the focus has gone to OK and OK was pressed.
        QCOMPARE(afterReturn[0], QStringLiteral("0.6"));
        QCOMPARE(afterReturn[1], QStringLiteral("0.500"));
        QCOMPARE(autoLODText(0), QStringLiteral("0.600"));
        QCOMPARE(autoLODText(1), QStringLiteral("0.500"));
    }

private:
    // What the Advanced Settings dialog's field AutoLOD#number shows.
    QString autoLODText(int number)
    {
        return control<mwui::AutoLODField>(&m_window->advancedSettings(), "mskAutoLOD", number)->text();
    }
    // Opens a LOD 0 source through the scripted dialog, so that Save As can be pressed.
    void openLOD0()
    {
        // The script lasts only for this function, so the Save As that follows meets the real
        // dialog. A QVERIFY failing here marks the test as failed but returns only to the caller,
        // which carries on.
        Script script;
        script.choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(control<QPushButton>(m_window, "btnSaveAs")->isEnabled());
    }

    // Until the dialog has read the folder it was opened in (it selects the suggested file again then).
    void waitForFolder(QFileDialog *dialog)
    {
        // QFileSystemModel reads folders in the background and reports no rows until that is done.
        // The loop waits about 3 seconds at most, 300 rounds of 10 ms, then goes on regardless. A
        // folder with nothing to show would use up the whole wait, so callers put a file there
        // first.
        auto *files = dialog->findChild<QFileSystemModel *>();
        const QModelIndex folder = files ? files->index(m_files->folder()) : QModelIndex();
        for (int i = 0; i < 300 && files && files->rowCount(folder) == 0; ++i)
            QTest::qWait(10);
        // Lets the dialog handle the finished read, including selecting the suggested file again,
        // before the caller types.
        QCoreApplication::processEvents();
    }

    // Declared before the window so that it is destroyed after it, should cleanup not have reset
    // both.
    std::unique_ptr<Workspace> m_files;
    std::unique_ptr<mwui::frmMeshwright> m_window;
};

MW_GUI_TEST_MAIN(TestRealDialogs)
#include "tst_realdialogs.moc"
