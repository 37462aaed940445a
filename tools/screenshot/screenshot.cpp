// Starts the desktop program as a user does, opens an SLT file through the real Browse button
// (the file dialog answered with the given file) and saves a picture of a window with its frame
// and title bar, as the window manager drew them.

#include "ui/CommonDialog.h"
#include "ui/ObjectTableModel.h"
#include "ui/ObjectsWindow.h"
#include "app/Shell.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/TextureView.h"
#include "ui/frmMeshwright.h"
#include "app/modMain.h"
#include "desktop/Translations.h"
#include "tools/screenshot/Framed.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

using framed::settle;
using framed::waitFramed;

// A null pixmap, as a failed grab gives, ends in the same message as a file that cannot be
// written. QPixmap picks the image format from the suffix of the path.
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
    const QRect outer = framed::outerGeometry(window);
    QScreen *screen = window->screen();
    std::printf("%s: %dx%d at %d,%d with its frame, on a %dx%d screen\n", qPrintable(window->objectName()),
                outer.width(), outer.height(), outer.x(), outer.y(), screen->geometry().width(),
                screen->geometry().height());
    return save(screen->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()), path);
}

// Clicks the window's button of that name, as a user clicks its caption.
bool press(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
    if (!button) {
        std::fprintf(stderr, "meshwright-screenshot: no button %s\n", name);
        return false;
    }
    button->click();
    return true;
}

// A 64 x 64 crate on a magenta colour key, with a fringe of near-magenta texels where an artist's
// smoothing left them: what the texture view is for. Uncompressed 24-bit, bottom row first.
bool writeCrateTexture(const QString &path)
{
    constexpr int Side = 64;
    // The TGA header is 18 bytes, and those not set below stay 0. Width and height are two bytes
    // each, low byte first; 64 fits in the low one, so bytes 13 and 15 need no value.
    QByteArray tga(18, '\0');
    tga[2] = 2; // true-colour
    tga[12] = char(Side);
    tga[14] = char(Side);
    tga[16] = 24;
    // y counts from the top of the picture, so going from 63 down to 0 puts the bottom row first
    // in the file.
    for (int y = Side - 1; y >= 0; --y) {
        for (int x = 0; x < Side; ++x) {
            int r = 255, g = 0, b = 255;
            const bool inside = x >= 8 && x < 56 && y >= 8 && y < 56;
            // A ring one texel wide around the crate. The range tests keep its sides from running
            // on to the picture's border: at x = 7, y = 3 the first part holds, but y >= 7 fails
            // and the texel stays magenta.
            const bool edge = (x == 7 || x == 56 || y == 7 || y == 56) && x >= 7 && x <= 56 && y >= 7 && y <= 56;
            if (inside) {
                const bool plank = (y / 8) % 2 == 0;
                // Two diagonals and a border four texels wide. In the crate's top row, y = 8, the
                // diagonals meet x = 8 and x = 55; the border covers 8 to 11 and 52 to 55 on both
                // axes.
                const bool brace = x - 8 == y - 8 || x - 8 == 47 - (y - 8) || x < 12 || x >= 52 || y < 12 || y >= 52;
                r = brace ? 120 : plank ? 176 : 160;
                g = brace ? 72 : plank ? 124 : 110;
                b = brace ? 32 : plank ? 70 : 60;
            } else if (edge) {
                r = 250, g = 5, b = 248; // within 8 of the key
            }
            // TGA stores a texel as blue, green, red. The finished file has 18 + 64 * 64 * 3 =
            // 12306 bytes.
            tga.append(char(b)).append(char(g)).append(char(r));
        }
    }
    QFile file(path);
    // QFile buffers what it is given, so a full disk may show only at the flush; without it a
    // truncated texture could pass as written.
    if (file.open(QIODevice::WriteOnly) && file.write(tga) == tga.size() && file.flush())
        return true;
    std::fprintf(stderr, "meshwright-screenshot: cannot write %s\n", qPrintable(path));
    return false;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    std::fprintf(stderr, "meshwright-screenshot: cannot write %s\n", qPrintable(path));
    return false;
}

// A small mod for the Objects window: objects with their LOD 1 files beside them under the
// names the window pairs, one whose texture is missing, one with two levels of its own and one
// the checks refuse.
bool writeObjects(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "meshwright-screenshot: cannot make %s\n", qPrintable(folder));
        return false;
    }
    // A LOD 1 file is the lighter one: one surface where the detailed file has two.
    const auto low = [](const char *name, const char *texture) {
        return QByteArray("[Object]\r\nName=") + name + "\r\n[Material - 0]\r\nTextureMap=" + texture
               + "\r\n[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\nSurface0=0,1,2\r\n"
                 "Vertex0=0.0,0.0,0.0\r\nVertex1=1.0,0.0,0.0\r\nVertex2=1.0,1.0,0.0\r\n";
    };
    const auto object = [](const char *name, const char *texture, const char *key, int levels) {
        QByteArray text = QByteArray("[Object]\r\nName=") + name + "\r\n[Material - 0]\r\nTextureMap=" + texture + "\r\n";
        if (key)
            text += QByteArray("ColorKey=") + key + "\r\n";
        text += "[LOD Information]\r\nNumberOfLOD=" + QByteArray::number(levels) + "\r\n";
        if (levels == 2)
            text += "UseAutoLOD=T\r\nAutoLOD#0=0.400\r\nAutoLOD#1=0.000\r\n";
        for (int level = 0; level < std::max(levels, 1); ++level)
            text += "[LOD " + QByteArray::number(level) + "]\r\nNumberOfSurfaces=2\r\nSurface0=0,1,2\r\nSurface1=0,2,3\r\n"
                    "Vertex0=0.0,0.0,0.0\r\nVertex1=1.0,0.0,0.0\r\nVertex2=1.0,1.0,0.0\r\nVertex3=0.0,1.0,0.0\r\n";
        return text;
    };
    const QDir dir(folder);
    const std::pair<const char *, QByteArray> files[] = {
        {"barrel.slt", object("Barrel", "crate.tga", "255,0,255", 1)},
        {"barrel_low.slt", low("Barrel low", "crate.tga")},
        {"crate.slt", object("Crate", "crate.tga", "255,0,255", 1)},
        {"crate_lod1.slt", low("Crate low", "crate.tga")},
        {"lamp.slt", object("Lamp", "crate.tga", nullptr, 2)},
        {"shed.slt", object("Shed", "shed.tga", nullptr, 1)},
        {"shed_1.slt", low("Shed low", "shed.tga")},
        {"wagon.slt", QByteArray("[Object]\r\nName=Wagon\r\n[Material - 0]\r\nTextureMap=crate.tga\r\n"
                                 "[LOD Information]\r\nNumberOfLOD=3\r\n")},
    };
    for (const auto &[name, bytes] : files)
        if (!writeFile(dir.filePath(QLatin1String(name)), bytes))
            return false;
    return writeCrateTexture(dir.filePath(QStringLiteral("crate.tga")));
}

// Until the folder is listed with every row's checks and thumbnail.
bool waitObjectsListed(mwui::ObjectsWindow &objects)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        settle(50);
        if (!objects.scanning() && objects.objects()->count() > 0 && objects.objects()->pending() == 0)
            return true;
    }
    std::fprintf(stderr, "meshwright-screenshot: the Objects window listed no checked rows\n");
    return false;
}

// Builds every row, as Build with no row selected does, and waits for the summary.
bool buildAll(mwui::ObjectsWindow &objects)
{
    objects.table()->clearSelection();
    if (!objects.build()) {
        std::fprintf(stderr, "meshwright-screenshot: the build did not start\n");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (objects.building() && clock.elapsed() < 20000)
        settle(50);
    if (objects.building()) {
        std::fprintf(stderr, "meshwright-screenshot: the build did not end\n");
        return false;
    }
    return true;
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
    // Each option: its name, what it is for, the name of its value and its value when not given.
    const struct {
        const char *name, *description, *valueName, *byDefault;
    } optionRows[] = {
        {"window", "main (default), advanced, help, texture, message or objects.", "name", "main"},
        {"focus", "The objectName of the control to give the focus.", "name", ""},
        {"desktop", "Also write the whole screen to this PNG file.", "png", ""},
        {"help-folder", "For --window help: the folder that holds the help page.", "folder", ""},
        {"write-texture", "First write a small crate texture (TGA) to this file.", "tga", ""},
        {"language", "The window's language (de, en); English by default.", "code", "en"},
        {"write-objects", "For --window objects: first write a small mod of objects to this folder, which the Objects "
                          "window lists.", "folder", ""},
        {"build", "For --window objects: build every row first.", "", ""},
    };
    for (const auto &o : optionRows)
        options.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.description),
                                             QString::fromLatin1(o.valueName), QString::fromLatin1(o.byDefault)));
    options.process(app);
    if (!mw::installTranslations(options.value(QStringLiteral("language")),
                                 mw::translationFolders(QApplication::applicationDirPath()))) {
        std::fprintf(stderr, "meshwright-screenshot: no catalogue for %s\n", qPrintable(options.value(QStringLiteral("language"))));
        return 1;
    }
    const QStringList arguments = options.positionalArguments();
    if (arguments.size() != 2)
        options.showHelp(2);
    const QString out = arguments.at(0), lod0 = arguments.at(1);
    if (options.isSet(QStringLiteral("write-texture")) && !writeCrateTexture(options.value(QStringLiteral("write-texture"))))
        return 1;
    if (options.isSet(QStringLiteral("write-objects")) && !writeObjects(options.value(QStringLiteral("write-objects"))))
        return 1;

    // The Browse button's file dialog, answered once with the file.
    bool answered = false;
    mwui::CommonDialog::setHandlerForTesting([&](const mwui::FileDialogRequest &) {
        if (answered)
            return QString();
        answered = true;
        return lod0;
    });

    mwui::frmMeshwright *window = Main();
    waitFramed(window);
    if (!press(window, "btnBrowseLOD0"))
        return 1;
    if (!answered) {
        std::fprintf(stderr, "meshwright-screenshot: the file dialog was not reached\n");
        return 1;
    }
    window->activateWindow();
    if (options.isSet(QStringLiteral("focus"))) {
        auto *control = window->findChild<QWidget *>(options.value(QStringLiteral("focus")));
        if (!control) {
            std::fprintf(stderr, "meshwright-screenshot: no control %s\n", qPrintable(options.value(QStringLiteral("focus"))));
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
        if (options.isSet(QStringLiteral("desktop")))
            written = save(shown->screen()->grabWindow(0), options.value(QStringLiteral("desktop"))) && written;
    };
    const QString which = options.value(QStringLiteral("window"));
    if (which == QLatin1String("main")) {
        pictures(window);
    } else if (which == QLatin1String("advanced")) {
        mwui::frmAdvancedSettings::setModalRunnerForTesting([&](mwui::frmAdvancedSettings &dialog) { pictures(&dialog); });
        window->advancedSettings().showModal();
    } else if (which == QLatin1String("help")) {
        // The program's own help window, as on a desktop without a program for the page.
        mwui::frmMeshwright::setHelpForTesting(options.value(QStringLiteral("help-folder")), [](const QString &) { return false; });
        if (!press(window, "btnViewHelp"))
            return 1;
        auto *help = window->findChild<QWidget *>(QStringLiteral("frmHelp"));
        if (!help) {
            std::fprintf(stderr, "meshwright-screenshot: the help window did not open\n");
            return 1;
        }
        pictures(help);
    } else if (which == QLatin1String("texture")) {
        window->showTextureView();
        mwui::TextureView *view = window->textureView();
        QElapsedTimer clock;
        clock.start();
        while (!view->hasTexture() && clock.elapsed() < 5000)
            settle(50);
        if (!view->hasTexture()) {
            std::fprintf(stderr, "meshwright-screenshot: the texture view shows no texture\n");
            return 1;
        }
        pictures(view);
    } else if (which == QLatin1String("message")) {
        // A file the check refuses, opened as the first was: the message with its file and reason.
        const QString refused = QFileInfo(lod0).absoluteDir().filePath(QStringLiteral("box.slt"));
        QFile file(refused);
        const QByteArray bytes = "[Material - 0]\r\nTextureMap=box.tga\r\n[LOD Information]\r\nNumberOfLOD=3\r\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
            std::fprintf(stderr, "meshwright-screenshot: cannot write %s\n", qPrintable(refused));
            return 1;
        }
        file.close();
        answered = false;
        mwui::CommonDialog::setHandlerForTesting([&](const mwui::FileDialogRequest &) {
            answered = true;
            return refused;
        });
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                poll.stop();
                pictures(box);
                box->close();
            }
        });
        poll.start();
        if (!press(window, "btnBrowseLOD0"))
            return 1;
        if (!answered || !written) {
            std::fprintf(stderr, "meshwright-screenshot: no message was shown\n");
            return 1;
        }
    } else if (which == QLatin1String("objects")) {
        if (!options.isSet(QStringLiteral("write-objects"))) {
            std::fprintf(stderr, "meshwright-screenshot: --window objects needs --write-objects\n");
            return 2;
        }
        // As the folder dropped on the main window opens it.
        window->openObjects(options.value(QStringLiteral("write-objects")));
        mwui::ObjectsWindow &objects = window->objectsWindow();
        if (!waitObjectsListed(objects))
            return 1;
        if (options.isSet(QStringLiteral("build")) && !buildAll(objects))
            return 1;
        // Beside the main window the screen leaves it little room; a user makes it larger to
        // work in, as the picture shows it.
        objects.resize(1240, 560);
        objects.move(objects.screen()->availableGeometry().topLeft() + QPoint(16, 40));
        objects.table()->setCurrentIndex(objects.table()->model()->index(0, mwui::ObjectTableModel::Path));
        settle(300);
        pictures(&objects);
    } else {
        std::fprintf(stderr, "meshwright-screenshot: no window %s\n", qPrintable(which));
        return 2;
    }
    return written ? 0 : 1;
}
