#pragma once
// What is made from the command descriptions (Command.h) for the user to read: the help the
// program prints, its manual page and its shell completions.

#include <QString>

namespace cli {

struct Command;

// meshwright-cli --help.
QString generalHelp();
// meshwright-cli help COMMAND, and COMMAND --help.
QString commandHelp(const Command &c);

} // namespace cli
