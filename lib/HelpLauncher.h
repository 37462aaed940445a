#pragma once
// Opens the help page that lies beside the executable with the desktop's default program.

#include <QString>
#include <functional>

namespace mw {

class MessageSink;

// Asks the desktop to open a local file; true when a program could be started for it.
using FileOpener = std::function<bool(const QString &path)>;

// "<folder>/Meshwright_Help.html"; a root folder keeps its own separator.
QString helpFilePath(const QString &applicationFolder, const QString &applicationTitle);

// Shows "Error launching help file." when the file is missing or cannot be opened.
void LaunchHelpFile(const QString &applicationFolder, const QString &applicationTitle,
                    const FileOpener &opener, MessageSink &sink);

} // namespace mw
