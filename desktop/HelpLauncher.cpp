/*
 * Looks for the help page in two places and has two ways to show it. LaunchHelpFile takes the
 * first candidate that exists, gives it to the opener and, if that fails, to the viewer; an empty
 * report means that one of them accepted it. isWebBrowserEntry stands apart from this path and
 * judges only the text it is given.
 */
#include "desktop/HelpLauncher.h"

#include "base/Outcome.h"

#include <QDir>
#include <QFileInfo>

namespace mw {

namespace {

const char LaunchFailed[] = QT_TRANSLATE_NOOP("Messages", "Error launching help file.");

// Runs a function handed in from outside; a throw counts as failure.
template <class Function>
bool succeeds(const Function &function, const QString &path)
{
    // An empty function counts as failure too, so LaunchHelpFile's default viewer needs no check
    // of its own.
    try {
        return function && function(path);
    } catch (...) {
        return false;
    }
}

} // namespace

QString helpFilePath(const QString &applicationFolder, const QString &applicationTitle)
{
    QString path = applicationFolder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QDir::separator();
    return path + applicationTitle + QStringLiteral("_Help.html");
}

QStringList helpFileCandidates(const QString &applicationFolder, const QString &applicationTitle)
{
    // The ".." is resolved in the text alone: /opt/app/bin with the title Meshwright gives
    // /opt/app/share/doc/meshwright/Meshwright_Help.html. The folder is in lower case, while the
    // file name keeps the title's case.
    const QString installed = QDir::fromNativeSeparators(applicationFolder) + QStringLiteral("/../share/doc/")
                              + applicationTitle.toLower();
    return {helpFilePath(applicationFolder, applicationTitle),
            helpFilePath(QDir::toNativeSeparators(QDir::cleanPath(installed)), applicationTitle)};
}

QString findHelpFile(const QString &applicationFolder, const QString &applicationTitle)
{
    for (const QString &path : helpFileCandidates(applicationFolder, applicationTitle))
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

bool isWebBrowserEntry(const QByteArray &desktopEntry)
{
    bool inEntry = false;
    for (QByteArray line : desktopEntry.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // Another group, such as [Desktop Action new-window], turns this off again, so its
            // keys are not taken for the entry's own.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        // The values are compared whole, so a longer name that merely contains WebBrowser does not
        // match. A ';' at the end just adds an empty value.
        const QList<QByteArray> values = line.mid(equals + 1).trimmed().split(';');
        if (key == "Categories" && values.contains("WebBrowser"))
            return true;
        if (key == "MimeType" && (values.contains("x-scheme-handler/http") || values.contains("x-scheme-handler/https")))
            return true;
    }
    return false;
}

QString helpLaunchFailedText(const QStringList &paths)
{
    QString text = QString::fromLatin1(LaunchFailed);
    for (const QString &path : paths)
        text += QLatin1Char('\n') + path;
    return text;
}

Report LaunchHelpFile(const QString &applicationFolder, const QString &applicationTitle, const FileOpener &opener,
                      const HelpViewer &viewer)
{
    // Desktop launchers may report success for a file that is not there, so look first.
    const QString path = findHelpFile(applicationFolder, applicationTitle);
    // No single file is concerned here, so the outcome names none and its text lists both
    // candidates.
    if (path.isEmpty())
        return Outcome::refusal(QString(), helpLaunchFailedText(helpFileCandidates(applicationFolder, applicationTitle)));
    if (succeeds(opener, path) || succeeds(viewer, path))
        return {};
    return Outcome::refusal(path, helpLaunchFailedText({path}));
}

} // namespace mw
