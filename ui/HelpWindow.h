#pragma once
// The help page in a window of the program's own, for a desktop that cannot show it, and the
// way "View Help" reaches either.

#include "desktop/HelpLauncher.h"
#include "ui/Placement.h"

#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <functional>

class QProcess;

namespace mwui {

// A plain window, not modal, named "frmHelp" and titled "Meshwright Help"; Escape closes it.
// One per owner window, kept hidden between uses, and placed beside the owner's window each
// time it is shown again.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    // Shows the page in the owner's help window, creating it on first use, and brings it to
    // the front; false, and nothing shown, when the page cannot be read.
    static bool showPage(QWidget *owner, const QString &path);
    // The owner's help window, or null before the first showPage.
    static HelpWindow *of(const QWidget *owner);

    // The page shown, as given to showPage.
    QString pagePath() const { return m_pagePath; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit HelpWindow(QWidget *owner);
    QString m_pagePath;
    BesidePlacement m_placement;
};

// "View Help": the help page found for the folder with the opener, or with the desktop's
// program for it when the opener is empty (see openWithDesktopLauncher); the help window when
// that cannot open it, also when the desktop's launcher gives up after it started. The message
// names the paths when nothing can show the page.
void ViewHelp(QWidget *owner, const QString &applicationFolder, const QString &applicationTitle,
              const mw::FileOpener &opener);

// Runs a launcher program for a file without waiting for it; null when it cannot be started.
// Once started, onFailure runs if it ends with a failure soon after; an end after a long run is
// the opened program's own business. The process deletes itself when it ends.
QProcess *startLauncher(const QString &program, const QStringList &arguments, std::function<void()> onFailure);

// The desktop's program for the HTML file at path, where that is a web browser; false when no
// program could be started, and onFailure as for startLauncher, or when the desktop names a
// program that is not a web browser (on Linux: xdg-mime's default for text/html, by its
// desktop entry), or none.
bool openWithDesktopLauncher(const QString &path, std::function<void()> onFailure);

} // namespace mwui
