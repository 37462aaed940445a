// The help page in the program's own window when the desktop cannot open it, the installed
// layout, and the desktop launcher that gives up after it started.

#include "GuiTest.h"

#include "ui/HelpWindow.h"
#include "base/MwError.h"
#include "object/Keywords.h"
#include "format/SourceFiles.h"
#include "format/LineRewrites.h"
#include "format/SourceValues.h"
#include "ui/frmMeshwright.h"

#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

// UTF-8 bytes as they would stand in a file: \xc2\xb7 is the middle dot. A page decoded in another
// character set would show up in the comparison of titles.
const QByteArray Page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Crate Help \xc2\xb7 2.0</title></head>"
                        "<body><h1>Finishing a crate</h1><p>Press <b>Browse</b>.</p></body></html>";

} // namespace

// Each test clicks the help button of a fresh main window and looks at what follows: a call of the
// opener, a HelpWindow beneath the main window, or neither. setHelpForTesting is static and
// replaces the page's folder and the opener for the whole program, so it has to be taken back
// after every test.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so no help window is carried over from one row to
    // the next.
    void init()
    {
        m_window = std::make_unique<frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // An empty folder and an empty opener put the program's own way of finding and opening the
        // page back.
        frmMeshwright::setHelpForTesting(QString(), {});
        // The help window is a child of the main window and goes with it; whatever is still
        // visible below was left behind by something else.
        m_window.reset();
        for (const QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }

    // No program for the page: it opens in a window of the program's own, which is not modal,
    // closes with Escape and comes back on the next click.
    void desktopCannotOpenItShowsOwnWindow()
    {
        Workspace folder;
        QVERIFY(writeBytes(folder.path(QStringLiteral("Meshwright_Help.html")), Page));
        // An opener returning false stands for a desktop that has no program for the page.
        frmMeshwright::setHelpForTesting(folder.folder(), [](const QString &) { return false; });
        Script script;
        control<QPushButton>(m_window, "btnViewHelp")->click();
        // The program's own window takes the place of an error message, so none may appear.
        QVERIFY(script.takeMessages().isEmpty());

        auto *help = m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp"));
        QVERIFY(help);
        // A child by ownership, yet a window of its own on the screen.
        QVERIFY(help->isWindow());
        QVERIFY(help->isVisible());
        // The caption is the program's own text; the title in the page's head is kept apart, as
        // documentTitle.
        QCOMPARE(help->windowTitle(), QStringLiteral("Meshwright Help"));
        QCOMPARE(help->windowModality(), Qt::NonModal);
        QCOMPARE(help->documentTitle(), QString::fromUtf8("Crate Help \xc2\xb7 2.0"));
        QVERIFY(help->toPlainText().contains(QStringLiteral("Finishing a crate")));
        QVERIFY(m_window->isEnabled()); // the main window goes on working beside it

        // Escape hides the window without destroying it, which is why the pointer may still be
        // used below.
        QTest::keyClick(help, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        control<QPushButton>(m_window, "btnViewHelp")->click();
        // The same object again: a second click shows the existing window and makes no second one.
        QCOMPARE(m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp")), help);
        QVERIFY(help->isVisible());
    }

    // An installed program has no page beside it: the one in share/doc/meshwright is used.
    void installedLayoutFound()
    {
        Workspace root;
        const QString bin = root.path(QStringLiteral("bin"));
        // The program's folder exists but holds no page, which forces the search on to the
        // installed place.
        QDir().mkpath(bin);
        const QString installed = root.path(QStringLiteral("share/doc/meshwright/Meshwright_Help.html"));
        QVERIFY(writeBytes(installed, Page));
        QStringList opened;
        // Recording the path and then refusing it lets one click check both ways: what the opener
        // was given and what the program's own window shows.
        frmMeshwright::setHelpForTesting(bin, [&](const QString &path) {
            opened << path;
            return false;
        });
        Script script;
        control<QPushButton>(m_window, "btnViewHelp")->click();
        // One call, with the path in its plain form: a path still spelt bin/../share would not
        // compare equal.
        QCOMPARE(opened, QStringList{installed});
        QVERIFY(script.takeMessages().isEmpty());
        // The cast gives access to pagePath; it yields null for a missing window or one of another
        // class, and the next line catches both.
        auto *help = qobject_cast<mwui::HelpWindow *>(m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp")));
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->pagePath(), installed);
    }

    // showPage answers false for a file that is not there, and no help window stays behind under
    // the main window.
    void unreadablePageIsNotShown()
    {
        Workspace folder;
        QVERIFY(!mwui::HelpWindow::showPage(m_window.get(), folder.path(QStringLiteral("gone.html"))));
        QVERIFY(!mwui::HelpWindow::of(m_window.get()));
    }

    // The desktop's launcher reports its failure only when it ends; that failure, and no
    // success, brings the program's own window.
    void launcherEndingInFailure_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("failure");
        // The Unix commands false and true serve as launchers: both end at once, the first with a
        // failing exit status, the second with success.
        QTest::newRow("gives up") << QStringLiteral("false") << true;
        QTest::newRow("opened it") << QStringLiteral("true") << false;
    }
    void launcherEndingInFailure()
    {
        QFETCH(QString, program);
        // Looked up in PATH, since a system may lack these commands; the row is skipped there.
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no program called %1 here").arg(program)));
        bool failed = false;
        // The callback writes to a local variable, so the process has to be finished before this
        // function returns. The QPointer turns null when the process object is deleted, which the
        // next lines wait for.
        QPointer<QProcess> launch = mwui::startLauncher(path, {QStringLiteral("page.html")}, [&] { failed = true; });
        QVERIFY(launch);
        QTRY_VERIFY(launch.isNull()); // ended and cleared away
        QTEST(failed, "failure");
    }

    // A program that cannot be started gives a null result and no callback, so a caller who falls
    // back on either sign does so once, not twice.
    void launcherThatCannotStart()
    {
        bool failed = false;
        QVERIFY(!mwui::startLauncher(QStringLiteral("/nonexistent/launcher"), {}, [&] { failed = true; }));
        QVERIFY(!failed); // the caller hears it from the result
    }

    // An entry counts as a browser by its WebBrowser category or by taking web links, in its main
    // group. Taking text/html is not enough, as editors do that too.
    void webBrowserEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("browser");
        // Recognised by the category alone: its types name no link scheme.
        QTest::newRow("browser") << QByteArray("[Desktop Entry]\nName=Firefox ESR\nExec=firefox-esr %u\n"
                                               "Categories=Network;WebBrowser;\nMimeType=text/html;text/xml;\n")
                                 << true;
        // The other sign alone, the https handler without the category. The lines end in CR LF, so
        // a carriage return at the end must not spoil the match.
        QTest::newRow("takes https links") << QByteArray("[Desktop Entry]\r\nName=Surf\r\nCategories=Network;\r\n"
                                                         "MimeType=text/html;x-scheme-handler/https;\r\n")
                                           << true;
        // Lists text/html, but has neither the category nor a link scheme.
        QTest::newRow("text editor") << QByteArray("[Desktop Entry]\nName=Vim\nExec=vim %F\nTerminal=true\n"
                                                   "Categories=Utility;TextEditor;\nMimeType=text/html;text/plain;\n")
                                     << false;
        // The category stands in the group of an action, which says nothing about the program
        // itself.
        QTest::newRow("browser only in an action")
            << QByteArray("[Desktop Entry]\nName=Notes\nCategories=Office;\n[Desktop Action web]\n"
                          "Categories=WebBrowser;\n")
            << false;
        // Both values merely begin like the right ones, WebBrowserTools and httpx, so list items
        // have to match whole and not by their start.
        QTest::newRow("category of another name")
            << QByteArray("[Desktop Entry]\nCategories=WebBrowserTools;\nMimeType=x-scheme-handler/httpx;\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void webBrowserEntries()
    {
        QFETCH(QByteArray, entry);
        QTEST(mw::isWebBrowserEntry(entry), "browser");
    }

    // The desktop's program for HTML opens the page only when it is a web browser; an editor
    // (xdg-open started vim in a terminal and called that a success), no program, or a
    // launcher that fails bring the program's own window. Desktop tools of the test's own.
    void desktopProgramUsedOnlyWhenABrowser_data()
    {
        // named is what the test's xdg-mime prints, openStatus the exit status of its xdg-open,
        // and opened whether the page is expected to go to the desktop.
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<int>("openStatus");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web browser") << QByteArray("browser.desktop") << 0 << true;
        QTest::newRow("web browser that fails") << QByteArray("browser.desktop") << 3 << false;
        QTest::newRow("text editor") << QByteArray("editor.desktop") << 0 << false;
        // The tool runs and succeeds here but prints an empty line.
        QTest::newRow("no program") << QByteArray() << 0 << false;
        // A name is given, but no entry file of that name is written below.
        QTest::newRow("entry missing") << QByteArray("gone.desktop") << 0 << false;
    }
    void desktopProgramUsedOnlyWhenABrowser()
    {
#ifdef Q_OS_UNIX
        QFETCH(QByteArray, named);
        QFETCH(int, openStatus);
        QFETCH(bool, opened);
        if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
            QSKIP("no shell for the desktop tools of the test");
        Workspace desk;
        QVERIFY(writeBytes(desk.path(QStringLiteral("app/Meshwright_Help.html")), Page));
        // Written by the test's xdg-open; whether the file exists tells whether that tool was
        // started at all.
        const QString record = desk.path(QStringLiteral("opened"));
        // Answers one exact question and exits with 2 for any other, so a program asking
        // differently gets no name.
        QVERIFY(writeScript(desk.path(QStringLiteral("bin/xdg-mime")), "#!/bin/sh\n[ \"$*\" = \"query default text/html\" ] || exit 2\n"
                                                                "echo '" + named + "'\n"));
        // Writes its argument down first and exits with the row's status afterwards, so a failing
        // browser leaves its record too. printf adds no line end, which lets the contents be
        // compared byte for byte.
        QVERIFY(writeScript(desk.path(QStringLiteral("bin/xdg-open")),
                    "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(record) + "'\nexit "
                        + QByteArray::number(openStatus) + "\n"));
        QVERIFY(writeBytes(desk.path(QStringLiteral("share/applications/browser.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\nCategories=Network;WebBrowser;\n"));
        // This entry claims text/html and could be started, and still must not be.
        QVERIFY(writeBytes(desk.path(QStringLiteral("share/applications/editor.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\nTerminal=true\n"
                  "Categories=Utility;TextEditor;\nMimeType=text/html;\n"));
        const QByteArray path = qgetenv("PATH"), dataDirs = qgetenv("XDG_DATA_DIRS");
        // The environment belongs to the whole process. The guard puts the saved values back on
        // every way out, also when a QVERIFY returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qputenv("XDG_DATA_DIRS", dataDirs);
        });
        // In front of the old PATH, so that the test's tools are found before the system's.
        qputenv("PATH", QFile::encodeName(desk.path(QStringLiteral("bin"))) + ':' + path);
        // Replaces the old list instead of extending it, so browsers listed there cannot influence
        // the rows.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(desk.path(QStringLiteral("share"))));

        frmMeshwright::setHelpForTesting(desk.path(QStringLiteral("app")), {}); // the desktop's own way
        Script script;
        control<QPushButton>(m_window, "btnViewHelp")->click();
        const QString page = desk.path(QStringLiteral("app/Meshwright_Help.html"));
        if (opened) {
            // The launcher works on after the click has returned, hence the retries; until the
            // file exists an empty value is compared.
            QTRY_COMPARE(QFile::exists(record) ? readBytes(record) : QByteArray(), QFile::encodeName(page));
            QVERIFY(!mwui::HelpWindow::of(m_window.get()));
        } else {
            // The window may come only after the launcher has ended in failure, so a null result
            // is expected for a while and is tested first.
            QTRY_VERIFY(mwui::HelpWindow::of(m_window.get()) && mwui::HelpWindow::of(m_window.get())->isVisible());
            QCOMPARE(mwui::HelpWindow::of(m_window.get())->pagePath(), page);
            QCOMPARE(QFile::exists(record), named == "browser.desktop"); // a failing browser was tried
        }
        QVERIFY(script.takeMessages().isEmpty());
#else
        QSKIP("the desktop's program is looked up this way on Linux only");
#endif
    }

    // The page as built: the program's version filled in, and every message the program can
    // show listed with what to do about it.
    void pageExplainsEveryMessage()
    {
        QFile file(QStringLiteral(MW_BUILT_HELP_PAGE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        // The at sign marks the places to be filled in, so the finished page may not contain one
        // for any other purpose either.
        QVERIFY2(!html.contains('@'), "a placeholder was left unfilled");
        QTextDocument page;
        page.setHtml(QString::fromUtf8(html));
        // As shown: a non-breaking space reads as a space, and so does the end of a block.
        const QString text = page.toPlainText().replace(QChar(0xa0), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QVERIFY(text.contains(QStringLiteral("Meshwright " MW_VERSION_TEXT)));

        // Searched for with contains, so an entry may also be a part of a longer message.
        QStringList messages;
        for (const char *message :
             {slt::msg::TextureMapNotFound, slt::msg::NumberOfLODNotFound, slt::msg::InvalidNumberOfLOD,
              slt::msg::InvalidNumberOfLODForLOD1, slt::msg::NumberOfSurfacesNotFound, slt::msg::NumberOfLODMissing,
              slt::msg::AutoLOD0NotFound, slt::msg::AutoLOD1NotFound, slt::msg::EnterTextureMap,
              slt::msg::CompleteColorKey, slt::msg::TextureMapKeywordNotFound, slt::msg::LOD0HeaderNotFound,
              slt::msg::ColorKeyKeywordNotFound, slt::msg::NumberOfLODKeywordNotFound, "Error launching help file.",
              "The file no longer exists; it was taken off the recent files.", "Unexpected error in", "GetINIString"})
            messages << QString::fromLatin1(message);
        // Description, opening bracket and number are searched for as one piece, so the page has
        // to show them side by side; the closing bracket is left off, which lets more follow the
        // number.
        for (int number : {mw::err::Overflow, 7, mw::err::FileNotFound, mw::err::DeviceIO, mw::err::DiskFull,
                           mw::err::PermissionDenied, mw::err::PathFileAccess, mw::err::PathNotFound,
                           mw::err::InvalidPropertyValue})
            messages << mw::err::make(number).description + QStringLiteral(" (") + mw::errorNumberText(number);
        messages << mw::err::make(1).description; // any other number
        for (const QString &message : messages)
            QVERIFY2(text.contains(message), qPrintable(message));
    }

private:
    // A script needs the owner's execute right to be started by name. The rights are set only once
    // the file has been written.
    static bool writeScript(const QString &path, const QByteArray &text)
    {
        return writeBytes(path, text)
            && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Made and shown by init, destroyed by cleanup; a test can count on it being visible at its
    // start.
    std::unique_ptr<frmMeshwright> m_window;
};

MW_GUI_TEST_MAIN(TestHelp)
#include "tst_help.moc"
