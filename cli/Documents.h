#pragma once
// What is made from the command descriptions (Command.h) for the user to read: the help the
// program prints, its manual page and its shell completions. All of them walk the same list of
// commands and options, so none can name an option the program does not take or miss one.

#include <QCommandLineOption>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cli {

struct Command;

// help [COMMAND]: described as the other commands are; the dispatch (CliFlow.cpp) runs it. It is
// no topic of its own help, so commands() leaves it out.
const Command &helpCommand();
// What the documents list: every command, help last.
std::vector<const Command *> allCommands();

// An option of meshwright-cli itself, given instead of a command.
struct ProgramOption {
    QStringList names; // "-h", "--help"
    const char *help;
    bool matches(const QString &argument) const { return names.contains(argument); }
};

// What an exit status means: for every command it concerns, and for some in particular. The
// general help lists each with all its notes; a command's help those that concern it, with its
// own notes.
struct ExitStatus {
    struct Note {
        const char *command;
        const char *text; // "no warnings", or from an option on: "--strict: ..."
    };
    int status;
    const char *meaning;
    std::vector<const char *> commands; // the commands it concerns; none: every command
    std::vector<Note> notes;

    bool concerns(const Command &c) const;
    // "done (check: no warnings; build --dry-run --exit-code: ...)"
    QString text() const;
    // The same for the command c: "done (no warnings)".
    QString text(const Command &c) const;
    // text() in Markdown, the commands and their options as code: "done (`check`: no warnings; ...)".
    QString markdown() const;
};

// The program's own texts, around the commands'.
struct Program {
    const char *summary; // what it does, after "meshwright-cli: " in the help
    const char *whatis;  // the same, short, for the manual page's NAME
    const char *notes;   // what holds for every command
    ProgramOption help;
    ProgramOption version;
    std::vector<ExitStatus> statuses;
};
const Program &program();
// The statuses that concern the command, in order.
std::vector<const ExitStatus *> statusesOf(const Command &c);

// A description (Command::description) as its paragraphs, lists of terms and gaps.
struct Block {
    enum class Kind { Paragraph, Terms, Gap } kind;
    QString text;                           // a paragraph's, on one line
    QList<QPair<QString, QString>> terms;   // a list's, each term with its text
};
std::vector<Block> blocks(const char *description);

// A usage's words, a bracketed group or an option with its value one word: "build", "LOD0.slt",
// "-o OUT.slt", "[--lod1 LOD1.slt]".
QStringList usageWords(const char *usage);
// A command line as shell lines of at most width columns, each but the last ending in " \".
QStringList shellLines(const QString &commandLine, int width);
// The first letter capital, a full stop at the end.
QString sentence(QString text);
// An option as its help lists it: "-o, --output OUT.slt".
QString optionHead(const QCommandLineOption &option);

// meshwright-cli --help.
QString generalHelp();
// meshwright-cli help COMMAND, and COMMAND --help.
QString commandHelp(const Command &c);
// The manual page meshwright-cli(1), in roff.
QString manPage();
// The completions: bash's (bash-completion loads it on demand) and zsh's (#compdef).
QString bashCompletion();
QString zshCompletion();
// The help page's section on the command line, in HTML: every command with its usage,
// description, options and examples, the program's options and the exit statuses.
QString helpPageSection();
// The help page (resources/Meshwright_Help.html, configured) with its one marker comment
// replaced by that section; nullopt when the page has no such marker, or more than one.
std::optional<QString> helpPage(const QString &page);

// A list that the program's tables make in a document kept with the sources (the README, the help
// page), between "<!-- generated: NAME -->" and the next "<!-- end -->".
struct GeneratedList {
    const char *name;
    QString text;
};
// Such a document: its path from the top of the source tree, and its lists.
struct SourceDocument {
    const char *path;
    std::vector<GeneratedList> lists;
};
// The README's lists (the plain keywords' info fields and manifest columns, the check codes, the
// exit statuses) and the help page's (the plain keywords' procedures).
std::vector<SourceDocument> sourceDocuments();
// What writes every such list anew in the source tree.
inline const char UpdateDocumentsCommand[] =
    "tools/dev.sh documents (cmake --build BUILD --target mw_update_documents)";

// The text with each of the lists made anew; the problem instead when the text has a list's start
// twice or not at all, a start without its end, or a list the program does not make.
struct WithLists {
    QString text;
    QString problem;
};
WithLists withGeneratedLists(const QString &text, const std::vector<GeneratedList> &lists);

} // namespace cli
