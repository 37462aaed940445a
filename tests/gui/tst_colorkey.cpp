// The colour key editor: fields, spin bars and sliders kept in step, clamping, the swatch,
// the on/off box, and a file's colour key taken exactly as the window-less model takes it.

#include "GuiTest.h"

#include "object/ColorKeyChannel.h"
#include "ui/Controls.h"
#include "format/SourceFiles.h"
#include "format/SourceValues.h"
#include "ui/frmMeshwright.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QSlider>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

// Checks that the text field, spin bar and slider of a colour channel move together whichever of
// them is driven, and that the swatch shows the result. A new window starts with 128 in each
// channel, which is why untouched channels appear as 128 in the expected colours. Cases that use
// keys or the mouse first switch the row on. File cases write a source, queue its path in the
// script that answers the file dialog, click the browse button, and then compare the window with
// the model or with the tick box.
class TestColorKey : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_script = std::make_unique<Script>();
        m_window = std::make_unique<frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        // Everything is put back before the check, which returns early when it fails.
        const QStringList unexpected = m_script->unexpected;
        // The list was copied above because the script that holds it is destroyed here too, before
        // the check.
        m_window.reset();
        m_script.reset();
        closeLeftovers();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        // The field passes through 3 and 30 before 300 goes over the range and is replaced by 255.
        QTest::newRow("300") << "" << "300" << "255" << 255;
        QTest::newRow("256") << "" << "256" << "255" << 255;
        QTest::newRow("255") << "" << "255" << "255" << 255;
        QTest::newRow("letters refused") << "" << "4x2" << "42" << 42;
        // Had the fourth key been taken, 1234 would have been cut to 255; 123 shows that the key
        // was refused instead.
        QTest::newRow("a fourth digit refused") << "" << "1234" << "123" << 123;
        // Typed in front of a "7": the value does not change, so the text stays as typed.
        QTest::newRow("leading zero stays as typed") << "7" << "0" << "07" << 7;
    }
    void typing()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        // Disabled widgets take no keys or clicks, so the row must be on before typing.
        enableRow();
        DigitField *field = control<mwui::DigitField>(m_window, "mskColorKey0");
        field->setFocus();
        if (before.isEmpty()) {
            field->selectAll();
        } else {
            field->setText(before);
            field->home(false);
        }
        QTest::keyClicks(field, typed);
        QTEST(field->text(), "field");
        QTEST(control<mwui::SpinBar>(m_window, "vscrlColorKey0")->spinValue(), "value");
        QTEST(control<QSlider>(m_window, "sldColorKey0")->value(), "value");
        QFETCH(int, value);
        // Only red takes the typed value; green and blue must still be at their starting 128.
        QCOMPARE(swatch(), QColor(value, 128, 128));
    }

    void erasingKeepsTheLastValue()
    {
        enableRow();
        DigitField *field = control<mwui::DigitField>(m_window, "mskColorKey1");
        field->setText(QStringLiteral("77"));
        field->setFocus();
        field->end(false);
        // The first press leaves 7, which the spin bar, slider and swatch follow. The second
        // leaves no text and so no new value, and they stay at 7.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
        QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey1")->spinValue(), 7); // "7" was the last value
        QCOMPARE(control<QSlider>(m_window, "sldColorKey1")->value(), 7);
        QCOMPARE(swatch(), QColor(128, 7, 128));
    }

    void swatchColours_data()
    {
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << QStringList{"255", "0", "0"} << QColor(Qt::red);
        QTest::newRow("blue") << QStringList{"0", "0", "255"} << QColor(Qt::blue);
    }
    void swatchColours()
    {
        QFETCH(QStringList, channels);
        // Setting a text works on a disabled field as well, so the row is not switched on first;
        // the swatch must follow the texts either way.
        for (int n = 0; n < 3; ++n)
            control<mwui::DigitField>(m_window, "mskColorKey", n)->setText(channels.at(n));
        QTEST(swatch(), "colour");
    }

    void spinBarArrows()
    {
        enableRow();
        SpinBar *spin = control<mwui::SpinBar>(m_window, "vscrlColorKey2");
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 255);
        // One step below the top: the first click reaches 255, and the second must stay there
        // instead of wrapping round.
        spin->setSpinValue(254);
        // Points two pixels inside the top and bottom edges, to land on the arrows at any height.
        // With a height of 20 they are at y 2 and 17, where the last row is 19.
        const QPoint upper(spin->width() / 2, 2), lower(spin->width() / 2, spin->height() - 3);
        QTest::mouseClick(spin, Qt::LeftButton, {}, upper);
        QCOMPARE(spin->spinValue(), 255);
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey2")->text(), QStringLiteral("255"));
        QCOMPARE(control<QSlider>(m_window, "sldColorKey2")->value(), 255);
        QTest::mouseClick(spin, Qt::LeftButton, {}, upper);
        QCOMPARE(spin->spinValue(), 255);

        spin->setSpinValue(1);
        QTest::mouseClick(spin, Qt::LeftButton, {}, lower);
        QCOMPARE(spin->spinValue(), 0);
        QTest::mouseClick(spin, Qt::LeftButton, {}, lower);
        QCOMPARE(spin->spinValue(), 0);
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey2")->text(), QStringLiteral("0"));

        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up); // the Up key raises, like the upper arrow
        QCOMPARE(spin->spinValue(), 1);
        QCOMPARE(swatch(), QColor(128, 128, 1));
    }

    void spinBarRefusesOutOfRange()
    {
        SpinBar *spin = control<mwui::SpinBar>(m_window, "vscrlColorKey0");
        // The nearest values outside either end, and 2 to the power 40, whose low 32 bits are all
        // zero: cut down to a 32-bit int it would pass as 0, so the range has to be checked at
        // full width.
        for (qint64 bad : {qint64(-1), qint64(256), qint64(1) << 40}) {
            bool refused = false;
            try {
                spin->setSpinValue(bad);
            } catch (const mw::ErrorException &e) {
                refused = e.error().number == mw::err::InvalidPropertyValue;
            }
            QVERIFY(refused);
            // A refusal must leave the value as it was, here the starting 128.
            QCOMPARE(spin->spinValue(), 128);
        }
    }

    void sliderMovesTheOthers()
    {
        enableRow();
        QSlider *slider = control<QSlider>(m_window, "sldColorKey0");
        slider->setFocus();
        // The page step is 5, so 128 becomes 133.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->value(), 133);
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey0")->text(), QStringLiteral("133"));
        QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey0")->spinValue(), 133);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey0")->text(), QStringLiteral("255"));
        QCOMPARE(swatch(), QColor(255, 128, 128));
    }

    void theBoxSwitchesTheRowWithoutResetting()
    {
        enableRow();
        control<mwui::DigitField>(m_window, "mskColorKey0")->setText(QStringLiteral("9"));
        QTest::mouseClick(control<QCheckBox>(m_window, "chkAddColorKey"), Qt::LeftButton);
        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 0);
        for (QWidget *control : row())
            QVERIFY2(!ownEnabled(control), qPrintable(control->objectName()));
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey0")->text(), QStringLiteral("9"));
        QCOMPARE(swatch(), QColor(9, 128, 128)); // a disabled swatch keeps its colour
        QTest::mouseClick(control<QCheckBox>(m_window, "chkAddColorKey"), Qt::LeftButton);
        for (QWidget *control : row())
            QVERIFY2(ownEnabled(control), qPrintable(control->objectName()));
        // The 9 was set before the box went off and on again, so switching the row must not touch
        // the channel values.
        QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey0")->spinValue(), 9);
    }

    // The window takes a file's colour key as the command line's model does.
    void fileColorKey_data()
    {
        // A row gives only the key's text and the expected message. The field texts and numbers
        // come from the model, so 12.7 or a missing third channel needs no expected value here.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("error");
        const QString refused = QStringLiteral("Unexpected error in ReadColorKeyINI: Invalid property value ( 380)");
        QTest::newRow("plain") << QByteArray("255,128,0") << QString();
        QTest::newRow("blanks") << QByteArray("255, 128, 0") << QString();
        QTest::newRow("fraction") << QByteArray("12.7,3,4") << QString();
        QTest::newRow("two channels") << QByteArray("1,2") << QString();
        QTest::newRow("four channels") << QByteArray("1,2,3,4") << QString();
        QTest::newRow("no numbers") << QByteArray("a,b,c") << QString();
        QTest::newRow("above 255") << QByteArray("300,20,30") << refused;
        QTest::newRow("negative") << QByteArray("-5,1,1") << refused;
        // A number too large for a double is reported as an overflow, not as a value out of range
        // like 300.
        QTest::newRow("too large to hold") << QByteArray("1e999,1,1")
                                           << QStringLiteral("Unexpected error in ReadColorKeyINI: Overflow ( 6)");
    }
    void fileColorKey()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        Workspace files;
        const QString path = files.path(QStringLiteral("key.slt"));
        QVERIFY(writeBytes(path, "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=" + value
                                    + "\r\n[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n"));

        // The model starts from untouched channels, as the new window does. Where a key gives
        // fewer than three channels or is refused, what the file did not set must therefore agree
        // as well.
        slt::ColorKeyChannel channels[3];
        const slt::ColorKeyTake model = slt::takeFileColorKey(slt::ReadColorKeyINI(slt::SourceFile::load(path)).elements, channels);

        m_script->choose(path);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(m_script->messages, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(model.ok, error.isEmpty());
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(control<DigitField>(m_window, "mskColorKey", n)->text(), QString::fromLatin1(model.fieldTexts[n]));
            QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey", n)->spinValue(), channels[n].value());
            QCOMPARE(control<QSlider>(m_window, "sldColorKey", n)->value(), channels[n].value());
        }
        // A refused channel ends the reading: the box stays as it was, and the row follows it.
        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), error.isEmpty() ? 1 : 0);
        for (QWidget *control : row())
            QVERIFY2(control->isEnabled() == error.isEmpty(), qPrintable(control->objectName()));
    }

    // Whatever came before a refused colour key, the row takes input exactly while the box is
    // ticked, and the save writes a colour key exactly then.
    void rowFollowsTheBoxAfterARefusedKey_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("box");
        QTest::newRow("first file of the run") << QByteArray() << 0;
        QTest::newRow("after a file with a key") << QByteArray("ColorKey=1,2,3\r\n") << 1;
        QTest::newRow("after a file without one") << QByteArray("") << 0;
    }
    void rowFollowsTheBoxAfterARefusedKey()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, box);
        Workspace files;
        // The key goes into the material section, ahead of the next heading, so it has to bring
        // its own line end.
        const auto source = [&](const QByteArray &key) {
            return "[Material - 0]\r\nTextureMap=a.tga\r\n" + key
                   + "[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n";
        };
        // A null array means that no file comes first, so the refused one is the first opened. An
        // empty array is not null: it still writes and opens a file, one without a key.
        if (!before.isNull()) {
            QVERIFY(writeBytes(files.path(QStringLiteral("before.slt")), source(before)));
            m_script->choose(files.path(QStringLiteral("before.slt")));
            control<QPushButton>(m_window, "btnBrowseLOD0")->click();
            QVERIFY(m_script->takeMessages().isEmpty());
        }
        // The 300 is what gets refused. Text that is no number raises no message, as the a,b,c row
        // of the file cases shows, so one message is expected.
        QVERIFY(writeBytes(files.path(QStringLiteral("refused.slt")), source("ColorKey=300,12,abc\r\n")));
        m_script->choose(files.path(QStringLiteral("refused.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        // Taking the messages also empties the list, so the comparison after the save sees only
        // what the save raised.
        QCOMPARE(m_script->takeMessages().size(), 1);
        QCOMPARE(mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), box);
        for (QWidget *control : row())
            QVERIFY2(control->isEnabled() == (box != 0), qPrintable(control->objectName()));

        // The box still switches the row both ways.
        for (int click = 0; click < 2; ++click) {
            // Two clicks bring the box back to where it started, so the save below can still be
            // judged by the expected box value of the row.
            QTest::mouseClick(control<QCheckBox>(m_window, "chkAddColorKey"), Qt::LeftButton);
            const bool on = mwui::checkValue(control<QCheckBox>(m_window, "chkAddColorKey")) != 0;
            for (QWidget *control : row())
                QVERIFY2(control->isEnabled() == on, qPrintable(control->objectName()));
        }

        control<mwui::DigitField>(m_window, "mskColorKey2")->setText(QStringLiteral("7")); // "abc" left it empty
        // The answer has to be queued before the click, which opens the dialog that asks for it.
        m_script->choose(files.path(QStringLiteral("out.slt")));
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QCOMPARE(m_script->takeMessages(), QStringList());
        QCOMPARE(readBytes(files.path(QStringLiteral("out.slt"))).contains("ColorKey="), box != 0);
    }

private:
    // As after opening a file with a colour key.
    void enableRow()
    {
        // A widget stays disabled while its parent is, so the frame is enabled as well as the box.
        // The fields are not enabled here: ticking the box does that.
        control<QGroupBox>(m_window, "Frame2")->setEnabled(true);
        control<QCheckBox>(m_window, "chkAddColorKey")->setEnabled(true);
        mwui::setCheckValue(control<QCheckBox>(m_window, "chkAddColorKey"), 1);
    }
    QColor swatch() const { return control<QLabel>(m_window, "lblShowColor")->palette().color(QPalette::Window); }
    QList<QWidget *> row() const
    {
        // The tick box is left out, because it switches these widgets and must stay usable while
        // they are off.
        QList<QWidget *> out = controls(m_window.get(), {"lblColorKey", "lblR", "lblG", "lblB", "lblShowColor"});
        for (int n = 0; n < 3; ++n)
            out << control<QWidget>(m_window, "mskColorKey", n) << control<QWidget>(m_window, "vscrlColorKey", n)
                << control<QWidget>(m_window, "sldColorKey", n);
        return out;
    }
    using DigitField = mwui::DigitField;
    using SpinBar = mwui::SpinBar;

    std::unique_ptr<Script> m_script;
    std::unique_ptr<frmMeshwright> m_window;
};

MW_GUI_TEST_MAIN(TestColorKey)
#include "tst_colorkey.moc"
