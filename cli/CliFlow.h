#pragma once
// The command-line front end: the document flow of the window, without a window.

#include <QStringList>

#include <cstdio>

namespace cli {

// Runs one command line (program name first). Output and refusals go to out and err.
// Returns the process exit status; standard output's last flush is checked too.
int run(const QStringList &arguments, std::FILE *out, std::FILE *err);

} // namespace cli
