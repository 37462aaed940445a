#pragma once
// Finds the help page and has it shown: by the desktop's default program, or else by a viewer
// of the program's own.

#include "base/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace mw {

// Asks the desktop to open a local file; true when a program could be started for it.
using FileOpener = std::function<bool(const QString &path)>;
// Shows the page some other way; false when the page cannot be read.
using HelpViewer = std::function<bool(const QString &path)>;

// "<folder>/Meshwright_Help.html"; a root folder keeps its own separator.
QString helpFilePath(const QString &applicationFolder, const QString &applicationTitle);

// Where the page is looked for, in order: beside the executable, then where an installed
// program keeps its documentation, "<folder>/../share/doc/meshwright/". Native separators.
QStringList helpFileCandidates(const QString &applicationFolder, const QString &applicationTitle);

// The first candidate that is a file, or "" when there is none.
QString findHelpFile(const QString &applicationFolder, const QString &applicationTitle);

// True when a freedesktop.org desktop entry (the contents of a .desktop file) is a web browser:
// its [Desktop Entry] group lists the WebBrowser category or takes http or https links. The
// desktop's program for HTML files may be an editor, which would show the page as text.
bool isWebBrowserEntry(const QByteArray &desktopEntry);

// "Error launching help file." and, one to a line, the paths it was looked for at.
QString helpLaunchFailedText(const QStringList &paths);

// Opens the page found with the opener; when the opener cannot, shows it with the viewer.
// Reports "Error launching help file." with the paths when the page is missing everywhere, or
// when nothing could show it.
Report LaunchHelpFile(const QString &applicationFolder, const QString &applicationTitle, const FileOpener &opener,
                      const HelpViewer &viewer = {});

} // namespace mw
