// The German windows: every caption, button and check box text fits its control as the window
// lays them out, as the English ones do.

#include "GuiTest.h"

#include "desktop/Translations.h"
#include "ui/ObjectsWindow.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <memory>

using namespace guitest;

namespace {

// The controls of window whose text is wider than the room the window gives it.
QStringList cutShort(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo asks whether the control would show with its window, so controls hidden on
        // purpose drop out. Names starting with qt_ belong to the toolkit's own inner widgets,
        // which carry no translated text.
        if (!w->isVisibleTo(window) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString text;
        // The width inside the contents margins; the branches below take off what the kind of
        // control needs for itself.
        int room = w->contentsRect().width();
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            text = check->text();
            // The box and the gap beside it come out of the text's room: of 100 px, an indicator
            // of 13 and a gap of 6 leave 81.
            room -= check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check)
                    + check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check);
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            text = button->text();
            room -= 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        } else if (auto *label = qobject_cast<QLabel *>(w); label && label->textFormat() != Qt::RichText
                                                                && !label->wordWrap()) {
            // Rich text would be measured with its markup and a wrapping label may use several
            // lines, so neither gets here; their text stays empty and they are passed over below.
            text = label->text();
        }
        // Drops the mark of the access key, which takes no width: "&Ordner" is measured as
        // "Ordner". Of a doubled "&&" one remains, as it is drawn.
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        if (text.isEmpty())
            continue;
        // Measured in the control's own font, since fonts and sizes differ between controls.
        const int needed = w->fontMetrics().horizontalAdvance(text);
        // A text exactly as wide as its room still fits.
        if (needed > room)
            out << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(w->objectName(), text).arg(needed).arg(room);
    }
    return out;
}

} // namespace

// The English windows are measured once, then the language is switched to German for the tests.
// Each test makes a window of its own after that switch, first proves by a known German text that
// the translation is in force, and then expects cutShort to return an empty list.
class TestGerman : public QObject {
    Q_OBJECT

private slots:
    // The English window first: where this machine's fonts do not fit even the English texts
    // (wine's stand-ins for Arial), the German ones cannot be judged.
    void initTestCase()
    {
        QVERIFY(mw::installTranslations(QStringLiteral("en"), {}));
        {
            // Both English windows live in this block, so they are gone before the language
            // changes.
            auto english = std::make_unique<mwui::frmMeshwright>();
            english->show();
            // Measured once exposed, when the layout has given the controls their widths.
            QVERIFY(QTest::qWaitForWindowExposed(english.get()));
            m_englishCut = cutShort(english.get());
            auto objects = std::make_unique<mwui::ObjectsWindow>();
            objects->show();
            QVERIFY(QTest::qWaitForWindowExposed(objects.get()));
            m_englishCut << cutShort(objects.get());
        }
        // MW_GERMAN_QM names the translation file itself; the folder holding it is what is passed
        // on.
        QVERIFY(mw::installTranslations(QStringLiteral("de"), {QFileInfo(QStringLiteral(MW_GERMAN_QM)).absolutePath()}));
    }
    void cleanupTestCase() { mw::installTranslations(QStringLiteral("en"), {}); }
    void cleanup() { closeLeftovers(); }

    void mainWindowTextsFit()
    {
        skipWhereEnglishIsCut();
        auto window = std::make_unique<mwui::frmMeshwright>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Without this a translation that did not load would pass unnoticed: the English texts fit
        // too.
        QCOMPARE(control<QPushButton>(window, "btnBrowseLOD0")->text(), QStringLiteral("&Auswählen"));
        const QStringList cut = cutShort(window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The dialog, made here in German.
    void advancedSettingsTextsFit()
    {
        skipWhereEnglishIsCut();
        auto window = std::make_unique<mwui::frmMeshwright>();
        // The main window stays hidden here, but it must live as long as this reference to its
        // dialog is used.
        QWidget &dialog = window->advancedSettings();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Erweiterte Einstellungen"));
        const QStringList cut = cutShort(&dialog);
        // Hidden before the check, because a failing QVERIFY2 returns at once and would leave the
        // dialog open.
        dialog.hide();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Made after the language is chosen, as the program makes it; its column titles too.
    void objectsWindowTextsFit()
    {
        skipWhereEnglishIsCut();
        auto window = std::make_unique<mwui::ObjectsWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Objekte"));
        QCOMPARE(control<QPushButton>(window, "btnBuild")->text(), QStringLiteral("&Erstellen"));
        QCOMPARE(control<QPushButton>(window, "btnOpenFolder")->text(), QStringLiteral("&Ordner öffnen..."));
        // The column titles are drawn by the table's header, not by a label or button, so cutShort
        // does not see them; they are read from the model and compared by name.
        const QAbstractItemModel *rows = control<QTableView>(window, "tblObjects")->model();
        QStringList titles;
        for (int c = 0; c < rows->columnCount(); ++c)
            titles << rows->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.mid(0, 2), (QStringList{QStringLiteral("Erstellen"), QStringLiteral("LOD-0-Quelle")}));
        // The first two titles are held to their places, this one may stand in any column.
        QVERIFY2(titles.contains(QStringLiteral("Farbschlüssel")), qPrintable(titles.join(QStringLiteral(", "))));
        const QStringList cut = cutShort(window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

private:
    void skipWhereEnglishIsCut()
    {
        if (!m_englishCut.isEmpty())
            QSKIP(qPrintable(QStringLiteral("this machine's fonts cut even the English texts short: ")
                             + m_englishCut.join(QStringLiteral("; "))));
    }

    // What cutShort found in the two English windows together; empty when their texts fit.
    QStringList m_englishCut;
};

MW_GUI_TEST_MAIN(TestGerman)
#include "tst_german.moc"
