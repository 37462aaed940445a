// Starts the desktop program as a user does, opens an SLT file through the real Browse button
// (the file dialog answered with the given file) and saves a picture of a window with its frame
// and title bar, as the window manager drew them.

#include "CommonDialog.h"
#include "Shell.h"
#include "frmAdvancedSettings.h"
#include "frmMeshwright.h"
#include "modMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <cstdio>

namespace {

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Waits until the window is on screen and the window manager has put its frame around it.
bool waitFramed(QWidget *window, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()
            && window->frameGeometry() != window->geometry())
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool save(const QPixmap &picture, const QString &path)
{
    if (!picture.isNull() && picture.save(path))
        return true;
    std::fprintf(stderr, "meshwright-screenshot: cannot write %s\n", qPrintable(path));
    return false;
}

// The window with the frame the window manager drew, from the screen itself.
bool grabFramed(QWidget *window, const QString &path)
{
    if (!waitFramed(window))
        std::fprintf(stderr, "meshwright-screenshot: %s has no frame (no window manager?)\n",
                     qPrintable(window->objectName()));
    settle(400); // the last repaints after the window manager's moves
    const QRect outer = window->frameGeometry();
    QScreen *screen = window->screen();
    std::printf("%s: %dx%d at %d,%d with its frame, on a %dx%d screen\n", qPrintable(window->objectName()),
                outer.width(), outer.height(), outer.x(), outer.y(), screen->geometry().width(),
                screen->geometry().height());
    return save(screen->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()), path);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meshwright"));
    QApplication::setDesktopFileName(QStringLiteral("meshwright"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/meshwright/meshwright.png")));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Pictures of the Meshwright windows."));
    options.addHelpOption();
    options.addPositionalArgument(QStringLiteral("out"), QStringLiteral("The PNG file to write."));
    options.addPositionalArgument(QStringLiteral("lod0"), QStringLiteral("The SLT file to open as LOD 0."));
    const QCommandLineOption windowOption(QStringLiteral("window"),
                                          QStringLiteral("main (default), advanced or help."), QStringLiteral("name"),
                                          QStringLiteral("main"));
    const QCommandLineOption focusOption(QStringLiteral("focus"),
                                         QStringLiteral("The objectName of the control to give the focus."),
                                         QStringLiteral("name"));
    const QCommandLineOption desktopOption(QStringLiteral("desktop"),
                                           QStringLiteral("Also write the whole screen to this PNG file."),
                                           QStringLiteral("png"));
    const QCommandLineOption helpOption(QStringLiteral("help-folder"),
                                        QStringLiteral("For --window help: the folder that holds the help page."),
                                        QStringLiteral("folder"));
    options.addOptions({windowOption, focusOption, desktopOption, helpOption});
    options.process(app);
    const QStringList arguments = options.positionalArguments();
    if (arguments.size() != 2)
        options.showHelp(2);
    const QString out = arguments.at(0), lod0 = arguments.at(1);

    // The Browse button's file dialog, answered once with the file.
    bool answered = false;
    mwui::CommonDialog::setHandlerForTesting([&](const mwui::FileDialogRequest &) {
        if (answered)
            return QString();
        answered = true;
        return lod0;
    });

    Main();
    mwui::frmMeshwright *window = mwui::frmMeshwright::instance();
    waitFramed(window);
    window->btnBrowseLOD0->click();
    if (!answered) {
        std::fprintf(stderr, "meshwright-screenshot: the file dialog was not reached\n");
        return 1;
    }
    window->activateWindow();
    if (options.isSet(focusOption)) {
        auto *control = window->findChild<QWidget *>(options.value(focusOption));
        if (!control) {
            std::fprintf(stderr, "meshwright-screenshot: no control %s\n", qPrintable(options.value(focusOption)));
            return 1;
        }
        control->setFocus(Qt::TabFocusReason);
        settle(200);
        if (!control->hasFocus())
            std::fprintf(stderr, "meshwright-screenshot: %s did not take the focus\n", qPrintable(control->objectName()));
    }

    bool written = false;
    auto pictures = [&](QWidget *shown) {
        written = grabFramed(shown, out);
        if (options.isSet(desktopOption))
            written = save(shown->screen()->grabWindow(0), options.value(desktopOption)) && written;
    };
    const QString which = options.value(windowOption);
    if (which == QLatin1String("main")) {
        pictures(window);
    } else if (which == QLatin1String("advanced")) {
        mwui::frmAdvancedSettings::setModalRunnerForTesting([&](mwui::frmAdvancedSettings &dialog) { pictures(&dialog); });
        mwui::frmAdvancedSettings::instance().showModal();
    } else if (which == QLatin1String("help")) {
        // The program's own help window, as on a desktop without a program for the page.
        mwui::frmMeshwright::setHelpForTesting(options.value(helpOption), [](const QString &) { return false; });
        window->btnViewHelp->click();
        auto *help = window->findChild<QWidget *>(QStringLiteral("frmHelp"));
        if (!help) {
            std::fprintf(stderr, "meshwright-screenshot: the help window did not open\n");
            return 1;
        }
        pictures(help);
    } else {
        std::fprintf(stderr, "meshwright-screenshot: no window %s\n", qPrintable(which));
        return 2;
    }
    return written ? 0 : 1;
}
