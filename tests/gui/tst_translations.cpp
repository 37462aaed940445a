// Every text the windows show goes through the translations: under a pseudo-translation, made
// at build time from the German catalogue with every translation replaced by its source between
// "[!! " and " !!]", no visible text may hold a letter outside such a mark.

#include "GuiTest.h"

#include "TgaWriter.h"
#include "base/MwError.h"
#include "desktop/Translations.h"
#include "format/LineRewrites.h"
#include "platform/FileIO.h"
#include "format/SourceFiles.h"
#include "format/SourceValues.h"
#include "object/Keywords.h"
#include "ui/ChecksWindow.h"
#include "ui/ObjectsWindow.h"
#include "ui/TextureView.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeWidget>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

// What is left of a text once the marked parts (nested ones too) and the given data (file
// paths, procedure names) are taken out; a letter left over did not go through a translation.
QString untranslatedPart(QString text, const QStringList &data)
{
    for (const QString &d : data)
        if (!d.isEmpty())
            text.replace(d, QString());
    static const QRegularExpression innermost(QStringLiteral("\\[!! (?:(?!\\[!! )(?! !!\\]).)* !!\\]"),
                                              QRegularExpression::DotMatchesEverythingOption);
    for (QString before; before != text;) {
        before = text;
        text.replace(innermost, QString());
    }
    for (const QChar c : text)
        if (c.isLetter())
            return text.trimmed();
    return QString();
}

// Every text a user meets in the window: its title, captions, buttons, tooltips, group titles,
// column headers, what a screen reader says, menu items.
QStringList visibleTexts(QWidget *window)
{
    QStringList texts{QStringLiteral("title\t") + window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("qt_")))
            continue;
        QString where = name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
        const auto add = [&](const QString &what, const QString &text) {
            if (!text.isEmpty())
                texts << where + QLatin1Char(' ') + what + QLatin1Char('\t') + text;
        };
        add(QStringLiteral("tooltip"), w->toolTip());
        add(QStringLiteral("accessible name"), w->accessibleName());
        add(QStringLiteral("accessible description"), w->accessibleDescription());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(QStringLiteral("text"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(QStringLiteral("text"), button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(QStringLiteral("title"), group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            add(QStringLiteral("placeholder"), edit->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(QStringLiteral("item"), combo->itemText(i));
        if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                add(QStringLiteral("header"), tree->headerItem()->text(i));
            // What a finding means; the columns before it hold its code, file and line.
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                add(QStringLiteral("finding"), tree->topLevelItem(row)->text(tree->columnCount() - 1));
        }
        if (auto *table = qobject_cast<QTableView *>(w); table && table->model())
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                add(QStringLiteral("header"), table->model()->headerData(c, Qt::Horizontal).toString());
                add(QStringLiteral("header tooltip"),
                    table->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString());
            }
        for (QAction *action : w->actions())
            add(QStringLiteral("action"), action->text());
    }
    return texts;
}

QStringList untranslated(const QStringList &texts, const QStringList &data)
{
    QStringList out;
    for (const QString &text : texts) {
        // What comes before a tab names the widget; only the text after it counts.
        const QString shown = text.section(QLatin1Char('\t'), 1);
        if (!untranslatedPart(shown.isEmpty() ? text : shown, data).isEmpty())
            out << text;
    }
    return out;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(mw::installCatalogueFile(QStringLiteral(MW_PSEUDO_QM))); }
    void cleanupTestCase() { mw::installCatalogueFile(QString()); }

    void init()
    {
        m_files = std::make_unique<Workspace>();
        m_script = std::make_unique<Script>();
        m_window = std::make_unique<frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        frmMeshwright::setHelpForTesting(QString(), {});
        m_window.reset();
        m_script.reset();
        m_files.reset();
        closeLeftovers();
    }

    // The check itself: a text that skipped the translations is found, a marked one passes.
    void theCheckFindsWhatWasNotTranslated()
    {
        QCOMPARE(untranslatedPart(QStringLiteral("[!! Saved %1 !!]").arg(QStringLiteral("/tmp/a.slt")),
                                  {QStringLiteral("/tmp/a.slt")}),
                 QString());
        QCOMPARE(untranslatedPart(QStringLiteral("[!! Unexpected error in X: [!! Overflow !!] ( 6) !!]"),
                                  {QStringLiteral("X")}),
                 QString());
        QCOMPARE(untranslatedPart(QStringLiteral("[!! Browse !!] now"), {}), QStringLiteral("now"));
        QCOMPARE(untranslatedPart(QStringLiteral("Browse"), {}), QStringLiteral("Browse"));
        QCOMPARE(untranslatedPart(QStringLiteral("2:1 \u2212 +"), {}), QString());
    }

    void everyWindowShowsOnlyTranslatedTexts_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("main window, empty") << QStringLiteral("empty");
        QTest::newRow("main window, two levels open") << QStringLiteral("main");
        QTest::newRow("Advanced Settings") << QStringLiteral("advanced");
        QTest::newRow("texture view, no source") << QStringLiteral("texture-none");
        QTest::newRow("texture view, a texture shown") << QStringLiteral("texture");
        QTest::newRow("texture view, texture missing") << QStringLiteral("texture-missing");
        QTest::newRow("checks window") << QStringLiteral("checks");
        QTest::newRow("help window") << QStringLiteral("help");
        QTest::newRow("Objects window") << QStringLiteral("objects");
    }
    void everyWindowShowsOnlyTranslatedTexts()
    {
        QFETCH(QString, which);
        // The program's name is its name in every language.
        QStringList data{m_files->folder(), QDir::fromNativeSeparators(m_files->folder()),
                         QStringLiteral(MW_VERSION_TEXT), QString::fromLatin1(mw::ApplicationTitle)};
        if (which != QLatin1String("empty") && which != QLatin1String("texture-none"))
            openTwoLevels(which != QLatin1String("texture-missing"));
        data << QStringLiteral("two_lod.slt") << QStringLiteral("crate.tga");
        QWidget *window = m_window.get();
        std::unique_ptr<mwui::ObjectsWindow> objects;
        if (which == QLatin1String("objects")) {
            objects = std::make_unique<mwui::ObjectsWindow>();
            objects->show();
            window = objects.get();
            // The formats its fields ask for read the same in every language.
            data << QStringLiteral("R,G,B") << QStringLiteral("A0,A1");
        } else if (which == QLatin1String("advanced")) {
            window = &m_window->advancedSettings();
            window->show();
        } else if (which.startsWith(QLatin1String("texture"))) {
            QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
            window = m_window->textureView();
            QVERIFY(window);
            QTRY_VERIFY(!m_window->textureView()->isReading());
            if (which == QLatin1String("texture")) {
                QTRY_VERIFY(!window->findChild<QLabel *>(QStringLiteral("lblTextureCounts"))->text().isEmpty());
                // The readout under the pointer.
                QWidget *canvas = window->findChild<QWidget *>(QStringLiteral("texCanvas"));
                QTest::mouseMove(canvas, canvas->rect().center());
            }
        } else if (which == QLatin1String("checks")) {
            QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
            window = m_window->checksWindow();
            QVERIFY(window);
            // The colour key 128,128,128 is no texel of the texture.
            QTRY_VERIFY(!window->findChild<QTreeWidget *>()->findItems(QStringLiteral("crate.tga"), Qt::MatchContains, 3).isEmpty());
        } else if (which == QLatin1String("help")) {
            QVERIFY(writeBytes(m_files->path(QStringLiteral("Meshwright_Help.html")), "<html><body>Help</body></html>"));
            frmMeshwright::setHelpForTesting(m_files->folder(), [](const QString &) { return false; });
            control<QPushButton>(m_window, "btnViewHelp")->click();
            window = m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp"));
        }
        QVERIFY(window && window->isVisible());
        const QStringList texts = visibleTexts(window);
        QVERIFY(texts.size() > 1);
        const QStringList missed = untranslated(texts, data);
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not translated:\n  ") + missed.join(QStringLiteral("\n  "))));
        if (which == QLatin1String("advanced"))
            window->hide();
    }

    // The context menu and its language menu.
    void theContextMenuIsTranslated()
    {
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions()) {
                    texts << action->text();
                    if (QMenu *sub = action->menu())
                        for (QAction *inner : sub->actions())
                            // A language is named in its own language, whatever the window speaks.
                            if (!inner->property("mwLanguageName").toBool())
                                texts << inner->text();
                }
                menu->close();
            }
        });
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(texts.size() >= 4);
        const QStringList missed = untranslated(texts, {});
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
    }

    // Every described message, and every run-time error's, comes out of the message seam
    // translated; the procedure's name stays as it is.
    void everyMessageIsTranslated()
    {
        QStringList sent;
        for (const char *message :
             {slt::msg::TextureMapNotFound, slt::msg::NumberOfLODNotFound, slt::msg::InvalidNumberOfLOD,
              slt::msg::InvalidNumberOfLODForLOD1, slt::msg::NumberOfSurfacesNotFound, slt::msg::NumberOfLODMissing,
              slt::msg::AutoLOD0NotFound, slt::msg::AutoLOD1NotFound, slt::msg::EnterTextureMap,
              slt::msg::CompleteColorKey, slt::msg::TextureMapKeywordNotFound, slt::msg::LOD0HeaderNotFound,
              slt::msg::ColorKeyKeywordNotFound, slt::msg::NumberOfLODKeywordNotFound})
            sent << QString::fromLatin1(message);
        for (int number : {mw::err::Overflow, 7, mw::err::FileNotFound, mw::err::DeviceIO, mw::err::DiskFull,
                           mw::err::PermissionDenied, mw::err::PathFileAccess, mw::err::PathNotFound,
                           mw::err::InvalidPropertyValue, 1})
            sent << mw::unexpectedErrorText(QStringLiteral("SaveFileLOD0"), mw::err::make(number));
        // Those that name a file.
        const QString path = m_files->path(QStringLiteral("box.slt"));
        sent << slt::sourceChangedText(path) << mw::notRegularFileText(path)
             << mw::folderNotFlushedText(path, mw::err::make(mw::err::DeviceIO));
        // With details below it, as a message about a file has.
        sent << mw::unexpectedErrorText(QStringLiteral("SaveFileLOD0"), mw::err::make(mw::err::DiskFull)) + QLatin1Char('\n') + path;
        for (const QString &text : sent)
            mwui::MessageBox::show(m_window.get(), text);
        const QStringList shown = m_script->takeMessages();
        QCOMPARE(shown.size(), sent.size());
        const QStringList missed = untranslated(shown, {QStringLiteral("SaveFileLOD0"), path});
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("\n"))));
        QCOMPARE(shown.filter(QStringLiteral("SaveFileLOD0")).size(), 11); // the procedure stays as it is
        QVERIFY(shown.last().endsWith(QLatin1Char('\n') + path));
    }

    // The window's own paths to its messages: refused files, a refused colour key, notices, the
    // save's checks, a refused drop, the help, the language choice.
    void theWindowsMessagesAreTranslated()
    {
        QStringList shown;
        for (const char *fixture : {"no_texture.slt", "no_numberoflod.slt", "three_lod.slt", "colorkey_300.slt",
                                    "two_lod_no_autolod.slt"}) {
            m_script->choose(m_files->copy(QLatin1String(fixture)));
            control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        }
        control<QLineEdit>(m_window, "txtTextureMap")->clear();
        control<QPushButton>(m_window, "btnSaveAs")->click();
        // A LOD 1 frame drop while the object holds two levels.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(m_files->copy(QStringLiteral("lod1.slt")))});
        const QPoint onLOD1 = control<QGroupBox>(m_window, "Frame4")->geometry().center();
        QDragEnterEvent enter(onLOD1, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QDropEvent dropped(QPointF(onLOD1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &dropped);
        QCoreApplication::sendPostedEvents();
        // A language chosen, in the window's own context menu (a field has one of its own).
        control<QPushButton>(m_window, "btnBrowseLOD0")->setFocus();
        QTimer::singleShot(0, this, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                if (auto *english = menu->findChild<QAction *>(QStringLiteral("actLanguage_en")))
                    english->trigger();
                menu->close();
            }
        });
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(mw::storedLanguage(QString::fromLatin1(mw::ApplicationTitle)), QStringLiteral("en"));
        mw::storeLanguage(QString::fromLatin1(mw::ApplicationTitle), QString());
        // Help that cannot be found.
        frmMeshwright::setHelpForTesting(m_files->path(QStringLiteral("nowhere")), [](const QString &) { return false; });
        control<QPushButton>(m_window, "btnViewHelp")->click();
        // The first line is the message; the lines below it name files.
        for (const QString &message : m_script->takeMessages())
            shown << message.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(shown.size() >= 9, qPrintable(shown.join(QLatin1Char('\n'))));
        const QStringList missed = untranslated(shown, {m_files->folder(), QDir::fromNativeSeparators(m_files->folder()),
                                                        QStringLiteral("ReadColorKeyINI"), QStringLiteral("nowhere")});
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("\n"))));
    }

private:
    // A two-level source with its texture beside it (or without it).
    void openTwoLevels(bool withTexture)
    {
        const QString source = m_files->copy(QStringLiteral("two_lod.slt"));
        if (withTexture) {
            tgatest::Texels texels(4, 4, tgatest::Rgba{255, 128, 0, 255});
            texels.at(1, 1) = tgatest::Rgba{250, 128, 0, 255};
            QVERIFY(writeBytes(m_files->path(QStringLiteral("crate.tga")), tgatest::writeTga(texels)));
        }
        m_script->choose(source);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        control<QLineEdit>(m_window, "txtTextureMap")->setText(QStringLiteral("crate.tga"));
        control<QCheckBox>(m_window, "chkAddColorKey")->setChecked(true);
        m_script->takeMessages();
    }

    std::unique_ptr<Workspace> m_files;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<frmMeshwright> m_window;
};

MW_GUI_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
