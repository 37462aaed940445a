// The Advanced Settings dialog: rewriting a field when it loses the focus, the typing limit,
// Use Default, OK and the close box, and how it opens.

#include "GuiTest.h"

#include "ui/Centering.h"
#include "ui/Controls.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <memory>

using namespace guitest;
using mwui::frmAdvancedSettings;

// Drives the settings dialog of a real main window with key presses and clicks, and compares the
// two field texts that result. Each case gets a new window whose dialog is set to the defaults,
// 0.250 and 0.000, so the cases do not depend on their order. Cases that type show the dialog
// without a modal loop and wait until it is active, since focus and keys need that; the opening
// case goes through the window's button and puts a function in place of the modal run.
class TestAdvancedSettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<mwui::frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_dialog = &m_window->advancedSettings();
        m_dialog->UseDefaultAutoLOD();
    }
    void cleanup()
    {
        // The runner set by the opening case captures that method's locals by reference, so it
        // must not outlive the case; an empty function replaces it.
        frmAdvancedSettings::setModalRunnerForTesting({});
        m_window.reset(); // takes the dialog with it
        closeLeftovers();
        // The pointer clears itself when the dialog is destroyed. The check comes last because a
        // failure returns at once.
        QVERIFY(m_dialog.isNull());
    }

    void looksAndOpening()
    {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Advanced Settings"));
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        QVERIFY(!(m_dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(m_dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(m_dialog->parentWidget(), m_window.get());
        QCOMPARE(control<QGroupBox>(m_dialog, "Frame1")->title(), QStringLiteral("LOD Transition Point"));
        QCOMPARE(control<QLabel>(m_dialog, "lblAutoLOD0")->text(), QStringLiteral("AutoLOD#0:"));
        QCOMPARE(control<QLabel>(m_dialog, "lblAutoLOD1")->text(), QStringLiteral("AutoLOD#1:"));
        QCOMPARE(control<QPushButton>(m_dialog, "btnUseDefault")->text(), QStringLiteral("Use &Default"));
        QCOMPARE(control<QPushButton>(m_dialog, "btnUseDefault")->toolTip(),
                 QStringLiteral("Load Defaults Which Approximate the Stock Objects"));
        QCOMPARE(control<QPushButton>(m_dialog, "OKButton")->text(), QStringLiteral("OK"));
        QCOMPARE(autoLOD(0)->font().pointSizeF(), 9.75);
        QStringList chain;
        // Collects five tab stops, skipping widgets that Tab does not reach. With four stops in
        // the dialog the fifth name is OKButton again, which shows that the ring closes with none
        // missing or extra.
        for (QWidget *w = control<QPushButton>(m_dialog, "OKButton"); chain.size() < 5; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{"OKButton", "btnUseDefault", "mskAutoLOD0", "mskAutoLOD1", "OKButton"}));

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(m_dialog->pos().x(), int(mwui::centredEdge(screen.width(), m_dialog->width())));

        // Opened, it has the focus on OK; opened again, it shows what was left.
        autoLOD(1)->setText(QStringLiteral("0.125"));
        QWidget *focused = nullptr;
        // Stands in for the modal loop, so the click below comes back once this is done. A timeout
        // in the wait ends only this function and leaves focused null for the comparison after the
        // click.
        frmAdvancedSettings::setModalRunnerForTesting([&](frmAdvancedSettings &dialog) {
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            focused = QApplication::focusWidget();
            QTest::mouseClick(control<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
        });
        // A click() on a disabled button does nothing.
        control<QPushButton>(m_window, "btnAdvancedSettings")->setEnabled(true);
        control<QPushButton>(m_window, "btnAdvancedSettings")->click();
        QCOMPARE(focused, control<QPushButton>(m_dialog, "OKButton"));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(autoLOD(0)->text(), QStringLiteral("0.250"));
        QCOMPARE(autoLOD(1)->text(), QStringLiteral("0.125"));
    }

    void rewrittenWhenLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.3") << "0.3" << "0.300";
        QTest::newRow(".5") << ".5" << "0.500";
        QTest::newRow("2") << "2" << "2.000";
        QTest::newRow("-0.25") << "-0.25" << "-0.250";
        // 0.0625 is exact in binary and lies midway between 0.062 and 0.063, so the even last
        // digit wins; rounding halves up would show 0.063.
        QTest::newRow("half to even") << "0.0625" << "0.062";
        QTest::newRow("no number") << "abc" << "0.000";
        QTest::newRow("too large to hold") << "1e999" << "0.000";
        QTest::newRow("longer than six, shown whole") << "999999" << "999999.000";
        // Six characters get in, 0.1234, and round to 0.123. All seven would round to the same
        // text, so the size check in the test is what shows the refusal.
        QTest::newRow("seventh character refused") << "0.12345" << "0.123";
    }
    void rewrittenWhenLeft()
    {
        QFETCH(QString, typed);
        showAndActivate();
        mwui::AutoLODField *field = autoLOD(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Checked before the Tab, because the rewritten text may be longer than the typing limit:
        // 999999 becomes the ten characters of 999999.000.
        QVERIFY(field->text().size() <= mwui::AutoLODField::TypedLimit);
        QTest::keyClick(field, Qt::Key_Tab);
        QTEST(field->text(), "shown");
        QCOMPARE(QApplication::focusWidget(), autoLOD(1));
        m_dialog->hide();
    }

    void longProgramTextCanBeShortened()
    {
        showAndActivate();
        mwui::AutoLODField *field = autoLOD(1);
        // Text set by the program may pass the limit of six. From these eight characters a further
        // digit is refused, but Backspace works even though the seven it leaves are still over the
        // limit.
        field->setText(QStringLiteral("1000.000"));
        QCOMPARE(field->text(), QStringLiteral("1000.000"));
        field->setFocus();
        field->end(false);
        QTest::keyClick(field, Qt::Key_1); // still too long for typing
        QCOMPARE(field->text(), QStringLiteral("1000.000"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("1000.00"));
        m_dialog->hide();
    }

    void useDefaultAfterTyping()
    {
        showAndActivate();
        autoLOD(1)->setText(QStringLiteral("0.900"));
        autoLOD(0)->setFocus();
        autoLOD(0)->selectAll();
        QTest::keyClicks(autoLOD(0), QStringLiteral("0.7"));
        // The press takes the focus from the first field, which is when a typed text is rewritten;
        // the defaults must still win over both the 0.7 and the 0.900.
        QTest::mouseClick(control<QPushButton>(m_dialog, "btnUseDefault"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(m_dialog, "btnUseDefault"));
        QCOMPARE(autoLOD(0)->text(), QStringLiteral("0.250"));
        QCOMPARE(autoLOD(1)->text(), QStringLiteral("0.000"));
        QVERIFY(m_dialog->isVisible());
        m_dialog->hide();
    }

    void okWithoutChangesKeepsTheTexts()
    {
        // A rewrite would turn this into 7.000. The focus starts on OK and never enters the field,
        // so the text must stay as set.
        autoLOD(0)->setText(QStringLiteral("7"));
        showAndActivate();
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(m_dialog, "OKButton"));
        QTest::mouseClick(control<QPushButton>(m_dialog, "OKButton"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(autoLOD(0)->text(), QStringLiteral("7"));
    }

    void closeBoxWorksAsOK()
    {
        showAndActivate();
        QTest::keyClick(m_dialog, Qt::Key_Escape); // neither button answers Escape
        QVERIFY(m_dialog->isVisible());
        autoLOD(0)->setFocus();
        autoLOD(0)->selectAll();
        QTest::keyClicks(autoLOD(0), QStringLiteral("0.3"));
        // The field still has the focus here, so closing must itself bring about the rewrite of
        // 0.3 to 0.300.
        QVERIFY(m_dialog->close());
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_dialog);
        QCOMPARE(autoLOD(0)->text(), QStringLiteral("0.300"));
        QCOMPARE(autoLOD(1)->text(), QStringLiteral("0.000"));
    }

private:
    // The dialog's field AutoLOD#number.
    mwui::AutoLODField *autoLOD(int number) const
    {
        return control<mwui::AutoLODField>(m_dialog.data(), "mskAutoLOD", number);
    }
    void showAndActivate()
    {
        m_dialog->show();
        m_dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_dialog.data());
    }

    std::unique_ptr<mwui::frmMeshwright> m_window;
    QPointer<frmAdvancedSettings> m_dialog;
};

MW_GUI_TEST_MAIN(TestAdvancedSettings)
#include "tst_advanced.moc"
