/*
 * Builds the help page's path from the given folder and title, hands it to the caller's opener,
 * and turns a missing file, a refusal or an exception into the same error message.
 */
#include "HelpLauncher.h"

#include "Messages.h"

#include <QDir>
#include <QFileInfo>

namespace mw {

namespace {
const char LaunchFailed[] = "Error launching help file.";
}

QString helpFilePath(const QString &applicationFolder, const QString &applicationTitle)
{
    // An empty folder gets no separator, so the path stays relative instead of starting at the
    // root.
    QString path = applicationFolder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QDir::separator();
    return path + applicationTitle + QStringLiteral("_Help.html");
}

void LaunchHelpFile(const QString &applicationFolder, const QString &applicationTitle,
                    const FileOpener &opener, MessageSink &sink)
{
    const QString path = helpFilePath(applicationFolder, applicationTitle);
    bool started = false;
    try {
        // Desktop launchers may report success for a file that is not there, so look first.
        started = QFileInfo(path).isFile() && opener && opener(path);
    } catch (...) {
        // The sink is called outside the try, so its own exceptions still reach the caller.
        started = false;
    }
    if (!started)
        sink.showMessage(QString::fromLatin1(LaunchFailed), MessageKind::Error);
}

} // namespace mw
