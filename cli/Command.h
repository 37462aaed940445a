#pragma once
// A command of meshwright-cli described once: its name, usage, texts and options, and what it
// runs. The help, the manual page, the shell completions and the messages that name commands
// are all made from these descriptions (Documents.h), so they list what the program takes.

#include "object/Request.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <vector>

namespace cli {

class Printer;

struct Option {
    QCommandLineOption option;
    bool takesFile = false; // its value is a file name (or -), which the completions offer
};

// An option as a command declares it: its names, its help and the name of its value (none: it
// takes no value).
Option option(const QStringList &names, const char *help, const char *valueName = "", bool takesFile = false);

// The options that more than one command takes, each declared once; a command names those it
// takes in its list. An option of one command alone is declared in that command's file.
struct SharedOptions {
    SharedOptions();

    // The values of a build: build takes them, and check to check such a build.
    Option output;
    std::vector<Option> plain; // one for each plain keyword (object/Keywords.h), from its row
    Option colorKey;
    Option noColorKey;
    Option lod1;
    Option autoLOD;
    // How a build goes: build takes them, and batch for each row.
    Option mkdir;
    Option dryRun;
    Option check;
    Option strict;
    Option json;
    Option help; // every command takes it

    // output to autoLOD, in the order the help lists them.
    std::vector<const Option *> values() const;
};
const SharedOptions &sharedOptions();

// Lists of options, one after the other: a command's list made of shared groups and its own.
std::vector<const Option *> optionList(std::initializer_list<std::vector<const Option *>> parts);

// "-o", "--output": how an option is typed.
QStringList typedNames(const QCommandLineOption &o);
// "-o/--output", "--lod1": how messages name an option.
QString optionText(const QCommandLineOption &o);

// A command line after the command's name, parsed.
struct Arguments {
    QCommandLineParser parser;
    QStringList files;

    bool isSet(const Option &o) const { return parser.isSet(o.option); }
    QString value(const Option &o) const { return parser.value(o.option); }
};

// What a command runs with.
struct Context {
    const Arguments &args;
    std::FILE *out;
    std::FILE *err;
    Printer &sink;
};

// A command line shown in the help and the manual page, and what it does.
struct Example {
    const char *commandLine; // after "meshwright-cli "
    const char *does; // a sentence without its full stop: "Write ...", "The values of ..."
};

struct Command {
    const char *name;
    const char *summary;     // its line in the general help
    const char *usage;       // after "meshwright-cli ": the name, its file and the options that matter
    const char *argument;    // what its one file argument is, in messages: "SLT file"
    // Its help after the usage, laid out by whoever shows it (Documents.h): a line is part of a
    // paragraph, a blank line ends one, and an indented line "  TERM\tTEXT" is an entry of a
    // list of terms.
    const char *description;
    // Its options, in the order the help lists them.
    std::vector<const Option *> options;
    std::vector<Example> examples;
    // Runs the command once its arguments are parsed and its file given (its files, where it
    // takes several); the exit status.
    int (*run)(const Context &context);
    // Takes one file or more (argument names each), reported on one by one.
    bool severalFiles = false;

    bool takes(const Option &o) const;
};

// Every command but help, in the order the help lists them (Commands.cpp).
const std::vector<const Command *> &commands();
const Command *findCommand(const QString &name);
// Every option of every command, once: one parser takes them all, so that an option given to
// the wrong command is named as one that belongs to another.
std::vector<const Option *> allOptions();
// The commands' names joined: "info, check, build, batch"; last separates the last two.
QString commandNames(const QString &last = QStringLiteral(", "));

// Each in its own file.
const Command &infoCommand();
const Command &checkCommand();
const Command &buildCommand();
const Command &batchCommand();

// Parses the arguments after the command's name: nullopt when parsed, otherwise the exit status,
// the problem reported.
std::optional<int> parseArguments(const Command &c, const QStringList &arguments, Arguments &out, Printer &sink);

// The build that check and build describe with their options.
slt::Request requestFrom(const Arguments &args);

} // namespace cli
