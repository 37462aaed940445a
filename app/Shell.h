#pragma once
// The program's two globals and its one way out.

#include "desktop/SettingsStore.h"

#include <QString>
#include <functional>

// "Meshwright"; the settings live under the key "Software\" + gAppName.
extern QString gAppName;
// The folder every file dialog opens in; the folder of the last confirmed choice.
extern mw::DefaultFolder &gDefaultDir;

using mw::ApplicationTitle;

// Hides both windows and ends the process at once: no handler runs afterwards, nothing is
// saved and nobody is asked. Returns only when a test has replaced the process exit.
void EndProgram();

// Replaces the final exit of the process, so a test can see EndProgram reach it and go on.
// An empty function restores the real exit.
void setProcessExitForTesting(std::function<void(int code)> exitProcess);
