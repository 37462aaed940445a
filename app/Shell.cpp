#include "app/Shell.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

QString gAppName;
mw::DefaultFolder &gDefaultDir = mw::DefaultFolder::forProcess();

namespace {

std::function<void(int)> &processExit()
{
    static std::function<void(int)> exitProcess;
    return exitProcess;
}

void hideWindowsNamed(const QString &name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->objectName() == name)
            window->hide();
}

} // namespace

void setProcessExitForTesting(std::function<void(int)> exitProcess)
{
    processExit() = std::move(exitProcess);
}

void EndProgram()
{
    // Nothing may stop the way out: every step runs whatever the one before it did.
    try {
        hideWindowsNamed(QStringLiteral("frmAdvancedSettings"));
    } catch (...) {
    }
    try {
        hideWindowsNamed(QStringLiteral("frmMeshwright"));
    } catch (...) {
    }
    if (processExit()) {
        processExit()(0);
        return;
    }
    // End here and now. A normal exit would unwind into the handler that called us and let
    // queued events run; the setting was stored when it changed and output files are closed.
    std::fflush(nullptr);
    std::_Exit(0);
}
