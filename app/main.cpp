#include "platform/Process.h"
#include "app/modMain.h"
#include "desktop/SettingsStore.h"
#include "desktop/Translations.h"
#include "mw_version.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char HelpText[] =
    "Usage: meshwright [FILE.slt | FOLDER | MANIFEST]\n"
    "Finishes SLT game objects in a window: texture map, colour key and levels of detail.\n"
    "FILE.slt, when given, is opened as the LOD 0 source at start. A FOLDER lists its objects in\n"
    "the Objects window, to finish many at once; so does a MANIFEST (.csv, .jsonl, .ndjson) with\n"
    "its rows.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help\n"
    "  -v, --version  show the version\n"
    "Qt's own options, such as -platform and -style, apply as well.\n"
    "\n"
    "The window needs a display (DISPLAY or WAYLAND_DISPLAY); meshwright-cli does the same work\n"
    "without one (meshwright-cli --help).\n";

bool given(int argc, char *argv[], const char *shortName, const char *longName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], shortName) == 0 || std::strcmp(argv[i], longName) == 0)
            return true;
    return false;
}

// Where windows go through X11 or Wayland, none can be shown when neither is named and no other
// platform was chosen; Qt would abort.
bool lacksDisplay(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const auto isSet = [](const char *variable) {
        const char *value = std::getenv(variable);
        return value && *value;
    };
    if (isSet("QT_QPA_PLATFORM") || given(argc, argv, "-platform", "--platform"))
        return false;
    return !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

// While the application object is made, a platform that cannot start ends the program with a
// message and status 1 instead of an abort.
QtMessageHandler qtHandler = nullptr;
void startingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "meshwright: the window cannot be shown: no Qt platform plugin could be started "
                         "(-platform or QT_QPA_PLATFORM chooses one; meshwright-cli works without a window)\n");
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    // From the first moment on: the Windows setup must not replace the files of a running program.
    mw::markRunning();
    // These answer on the terminal, with or without a display.
    if (given(argc, argv, "-v", "--version")) {
        std::printf("meshwright " MW_VERSION_TEXT "\n");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (given(argc, argv, "-h", "--help")) {
        std::fputs(HelpText, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (lacksDisplay(argc, argv)) {
        std::fprintf(stderr, "meshwright: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is "
                             "set (meshwright-cli does the same work without a window; meshwright --help)\n");
        return 1;
    }
    // A file size limit must fail a save's write, not end the program halfway through it.
    mw::keepRunningOnFailedWrites();
    // Qt takes its own options (-platform and the like) out of the arguments; an SLT file, a
    // folder or a manifest named after them is opened at start.
    qtHandler = qInstallMessageHandler(startingHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    QApplication::setApplicationName(QStringLiteral("Meshwright"));
    QApplication::setApplicationVersion(QStringLiteral(MW_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral("meshwright"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/meshwright/meshwright.png")));
    // The stored choice, else the system's language; English where no catalogue is found.
    mw::installTranslations(mw::resolveLanguage(mw::storedLanguage(QString::fromLatin1(mw::ApplicationTitle)),
                                                QLocale::system().uiLanguages()),
                            mw::translationFolders(QApplication::applicationDirPath()));
    Main(QApplication::arguments().mid(1));
    return app.exec();
}
