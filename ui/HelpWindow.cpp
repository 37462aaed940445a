#include "ui/HelpWindow.h"

#include "ui/MessageBox.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace mwui {

namespace {

// A launcher that ends with an error within this time did not open the page; one that ends
// later was running the program that showed it.
constexpr int LaunchFailureWindowMs = 10000;

constexpr char HelpWindowName[] = "frmHelp";

} // namespace

HelpWindow::HelpWindow(QWidget *owner) : QTextBrowser(owner)
{
    setWindowFlags(Qt::Window);
    setObjectName(QLatin1String(HelpWindowName));
    setWindowTitle(tr("Meshwright Help"));
    setAccessibleName(tr("Help page"));
    setOpenExternalLinks(true);
    setReadOnly(true);
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    resize(qMin(760, room.width() * 9 / 10), qMin(720, room.height() * 9 / 10));
}

HelpWindow *HelpWindow::of(const QWidget *owner)
{
    if (!owner)
        return nullptr;
    for (QObject *child : owner->children())
        if (auto *window = qobject_cast<HelpWindow *>(child))
            return window;
    return nullptr;
}

bool HelpWindow::showPage(QWidget *owner, const QString &path)
{
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        return false;
    page.close();
    HelpWindow *window = of(owner);
    if (!window)
        window = new HelpWindow(owner);
    window->m_pagePath = path;
    const QUrl url = QUrl::fromLocalFile(path);
    if (window->source() == url)
        window->reload(); // the page may have changed since
    else
        window->setSource(url, QTextDocument::HtmlResource);
    if (window->isVisible()) {
        window->raise(); // from behind the main window
        window->activateWindow();
    } else {
        // Beside the main window, where the window manager would put it in a corner.
        if (owner)
            window->m_placement.place(*window, *owner->window(), QSize(400, 300));
        window->show();
    }
    return true;
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

QProcess *startLauncher(const QString &program, const QStringList &arguments, std::function<void()> onFailure)
{
    auto *process = new QProcess;
    // The launcher, and a program it runs in its place, may outlive this program: they write
    // where this program writes and read nothing.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto report = std::make_shared<std::function<void()>>(std::move(onFailure));
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, report](int code, QProcess::ExitStatus status) {
                         const bool failed = status != QProcess::NormalExit || code != 0;
                         if (failed && started->elapsed() < LaunchFailureWindowMs && *report)
                             (*report)();
                         process->deleteLater();
                     });
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        delete process;
        return nullptr;
    }
    return process;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
namespace {

// An xdg-mime that has not answered in this time names no program.
constexpr int QueryTimeoutMs = 5000;

// The desktop entry the desktop names (as "firefox-esr.desktop") is a web browser's.
bool isWebBrowser(const QString &desktopFileId)
{
    if (desktopFileId.isEmpty())
        return false;
    QFile entry(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFileId));
    return entry.open(QIODevice::ReadOnly) && mw::isWebBrowserEntry(entry.read(1 << 20));
}

} // namespace
#endif

bool openWithDesktopLauncher(const QString &path, std::function<void()> onFailure)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // The desktop's program for HTML files may be a text editor, which xdg-open starts (in a
    // terminal perhaps) and calls that a success: xdg-open is used only when xdg-mime names a
    // web browser for HTML. xdg-open says whether it found a program for the file; Qt's own
    // call only whether xdg-open could be started.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgMime.isEmpty() || xdgOpen.isEmpty())
        return false;
    auto *query = new QProcess;
    query->setStandardInputFile(QProcess::nullDevice());
    query->setStandardErrorFile(QProcess::nullDevice());
    auto report = std::make_shared<std::function<void()>>(std::move(onFailure));
    QObject::connect(query, &QProcess::finished, query,
                     [query, xdgOpen, path, report](int code, QProcess::ExitStatus status) {
                         query->deleteLater();
                         const QString entry = QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed();
                         if (status == QProcess::NormalExit && code == 0 && isWebBrowser(entry)
                             && startLauncher(xdgOpen, {path}, *report))
                             return;
                         if (*report)
                             (*report)();
                     });
    QTimer::singleShot(QueryTimeoutMs, query, [query] { query->kill(); });
    query->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query->waitForStarted()) {
        delete query;
        return false;
    }
    return true;
#else
    Q_UNUSED(onFailure);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

void ViewHelp(QWidget *owner, const QString &applicationFolder, const QString &applicationTitle,
              const mw::FileOpener &opener)
{
    const QPointer<QWidget> guard(owner);
    const mw::HelpViewer viewer = [guard](const QString &path) { return HelpWindow::showPage(guard, path); };
    mw::FileOpener open = opener;
    if (!open)
        open = [guard](const QString &path) {
            return openWithDesktopLauncher(path, [guard, path] {
                if (!HelpWindow::showPage(guard, path))
                    MessageBox::show(guard, mw::helpLaunchFailedText({path}));
            });
        };
    showReport(owner, mw::LaunchHelpFile(applicationFolder, applicationTitle, open, viewer));
}

} // namespace mwui
