// What the help, the manual page and the completions share besides the commands.
#include "cli/Documents.h"

#include "checks/Checks.h"
#include "object/Keywords.h"

#include "cli/Command.h"

#include <algorithm>

namespace cli {

const Program &program()
{
    // The command names in the statuses are plain text compared with Command::name: after a
    // command is renamed, its notes would silently drop out of its help. A note may begin with
    // options, which noteFor then joins to the command, so a note must not start with a dash for
    // any other reason.
    static const Program p{
        "finishes SLT object files without the window, with the checks and the save of the desktop program.",
        "finish SLT game objects from the command line",
        "A source given as - is read from standard input; -o - writes the output to standard output. Every "
        "message names the file it is about, in plain words; --json prints records on standard output, one a "
        "file or row, each a JSON object on a line with \"schema\": 1.",
        {{QStringLiteral("-h"), QStringLiteral("--help")}, "list the commands and what the exit statuses mean."},
        {{QStringLiteral("-v"), QStringLiteral("--version")}, "show the version."},
        {{0,
          "done",
          {},
          {{"check", "no warnings"}, {"build", "--dry-run --exit-code: the target already holds the output"}}},
         {1,
          "a file or value was refused, a file could not be read or written, or standard output could not be "
          "written",
          {},
          {{"batch", "a row failed, or the manifest could not be read"},
           {"build", "--dry-run --exit-code: the output would differ from the target, or there is no target yet, "
                     "or it is -"}}},
         {2,
          "usage error: an unknown command or option, a value that is not what it says, an option given twice",
          {},
          {{"build", "--dry-run --exit-code: also a refusal or failure, as diff says trouble"}}},
         {3,
          "warnings",
          {"check", "build", "batch"},
          {{"check", "some found"},
           {"build", "--strict stopped on them, nothing written"},
           {"batch", "--strict held rows back for them"}}},
         {130, "stopped by Ctrl+C (SIGINT)", {"batch"}, {}},
         {141,
          "the reader of standard output went away (a closed pipe, as when head has read enough): the program "
          "ended there, without a message",
          {},
          {}},
         {143, "stopped by a termination request (SIGTERM; Ctrl+Break on Windows)", {"batch"}, {}}},
    };
    return p;
}

bool ExitStatus::concerns(const Command &c) const
{
    // A status without a command list concerns every command but help, which is recognised by
    // address. Status 3 lists check, build and batch, so info does not show it.
    if (commands.empty())
        return &c != &helpCommand();
    return std::any_of(commands.begin(), commands.end(), [&c](const char *name) { return qstrcmp(name, c.name) == 0; });
}

namespace {

using Quote = QString (*)(const QString &);
QString plain(const QString &text) { return text; }
// Has the same signature as plain, so that statusText can make the terminal text and the Markdown
// with one piece of code.
QString asCode(const QString &text) { return QLatin1Char('`') + text + QLatin1Char('`'); }

// "check: no warnings", "build --strict: ...": a note as the general help gives it, the command
// and its options quoted.
QString noteFor(const ExitStatus::Note &n, Quote quote)
{
    const QString text = QLatin1String(n.text);
    if (!text.startsWith(QLatin1Char('-')))
        return quote(QLatin1String(n.command)) + QStringLiteral(": ") + text;
    // The command with the options that start the note: "build --dry-run --exit-code".
    qsizetype end = 0;
    // Each round skips one word that starts with a dash. In "--dry-run --exit-code: the target
    // ..." end goes from 0 to 10 to 23, where the "t" stops it. If no space follows, end becomes
    // the length of the text and the loop ends.
    while (end < text.size() && text.at(end) == QLatin1Char('-')) {
        end = text.indexOf(QLatin1Char(' '), end);
        end = end < 0 ? text.size() : end + 1;
    }
    QString options = text.left(end).trimmed();
    if (options.endsWith(QLatin1Char(':')))
        options.chop(1);
    // The text starts with a dash, so trimming took spaces from the end only and options.size() is
    // still a position in text. For the example above it is 21, so the colon stays outside the
    // quotes: `build --dry-run --exit-code`: the target ...
    return quote(QLatin1String(n.command) + QLatin1Char(' ') + options) + text.mid(options.size());
}

QString withNotes(const QString &meaning, const QStringList &notes)
{
    // Without notes there must be no empty pair of brackets.
    if (notes.isEmpty())
        return meaning;
    return meaning + QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
}

QString statusText(const ExitStatus &s, Quote quote)
{
    QStringList all;
    for (const ExitStatus::Note &n : s.notes)
        all << noteFor(n, quote);
    // A status of some commands only says which, unless its notes do.
    QStringList names;
    for (const char *c : s.commands)
        names << quote(QLatin1String(c));
    // Status 130 has a command and no notes, so it reads "batch: stopped by ...". Status 3 has
    // both, and its notes already name the commands, so the head stays empty.
    const QString head =
        names.isEmpty() || !s.notes.empty() ? QString() : names.join(QStringLiteral(", ")) + QStringLiteral(": ");
    return withNotes(head + QLatin1String(s.meaning), all);
}

} // namespace

QString ExitStatus::text() const { return statusText(*this, &plain); }
QString ExitStatus::markdown() const { return statusText(*this, &asCode); }

// In the help of a single command its name would be noise, so the notes are taken as they stand
// and those of other commands are left out.
QString ExitStatus::text(const Command &c) const
{
    QStringList own;
    for (const Note &n : notes)
        if (qstrcmp(n.command, c.name) == 0)
            own << QLatin1String(n.text);
    return withNotes(QLatin1String(meaning), own);
}

// The pointers lead into the static table of program(), so they stay valid after the call.
std::vector<const ExitStatus *> statusesOf(const Command &c)
{
    std::vector<const ExitStatus *> out;
    for (const ExitStatus &s : program().statuses)
        if (s.concerns(c))
            out.push_back(&s);
    return out;
}

const Command &helpCommand()
{
    // The last value is run, which is null: help must be handled before anything calls a command
    // through that pointer. It is also why help is absent from commands(). Being static gives it
    // the one address that concerns() compares with.
    static const Command command{
        "help", "help COMMAND shows the options of one command", "help [COMMAND]", "command",
        "Without COMMAND, lists the commands and what the exit statuses mean, as --help does. With it, shows\n"
        "the usage, description and options of that command, as COMMAND --help does.\n",
        {},
        {},
        nullptr};
    return command;
}

std::vector<const Command *> allCommands()
{
    // A copy, so that adding help leaves the list behind commands() as it was.
    std::vector<const Command *> all = commands();
    all.push_back(&helpCommand());
    return all;
}

// Goes through the lines once; each either extends the last block or starts a new one, so the kind
// of the last block is all the state there is.
std::vector<Block> blocks(const char *description)
{
    std::vector<Block> out;
    for (const QString &line : QString::fromUtf8(description).split(QLatin1Char('\n'))) {
        const bool any = !out.empty();
        if (line.trimmed().isEmpty()) {
            // Several blank lines make one gap, and blank lines before any text make none.
            if (any && out.back().kind != Block::Kind::Gap)
                out.push_back({Block::Kind::Gap, {}, {}});
        } else if (line.startsWith(QLatin1String("  "))) {
            const QString entry = line.trimmed();
            const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
            // Entries on consecutive lines share one Terms block; a gap or a paragraph between
            // them starts another.
            if (!any || out.back().kind != Block::Kind::Terms)
                out.push_back({Block::Kind::Terms, {}, {}});
            // Without a tab, left(-1) returns the whole entry, which becomes a term with an empty
            // text.
            out.back().terms.append({entry.left(tab).trimmed(), tab < 0 ? QString() : entry.mid(tab + 1).trimmed()});
        } else if (any && out.back().kind == Block::Kind::Paragraph) {
            // The line breaks of the source text are lost here on purpose, so that whoever shows
            // the paragraph can wrap it to its own width.
            out.back().text += QLatin1Char(' ') + line.trimmed();
        } else {
            out.push_back({Block::Kind::Paragraph, line.trimmed(), {}});
        }
    }
    // A description that ends in a newline splits into a last empty line, which has left a gap
    // behind.
    while (!out.empty() && out.back().kind == Block::Kind::Gap)
        out.pop_back();
    return out;
}

QStringList usageWords(const char *usage)
{
    QStringList out;
    int depth = 0;
    bool option = false; // the last word an option, which its value joins
    for (const QString &word : QString::fromUtf8(usage).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool value = !word.startsWith(QLatin1Char('-')) && !word.startsWith(QLatin1Char('['));
        // Cannot be true for the first word, as depth is 0 and option false at the start, so
        // out.last() has an element to return.
        const bool joins = depth > 0 || (option && value);
        if (joins)
            out.last() += QLatin1Char(' ') + word;
        else
            out << word;
        // Cleared after a value has joined, so an option takes one word at most and the next
        // stands alone.
        option = depth == 0 && !joins && word.startsWith(QLatin1Char('-'));
        // Counted after the word is placed: the word with the opening bracket starts a piece, and
        // the one with the closing bracket still joins it. "[COMMAND]" adds and removes one,
        // leaving the depth as it was.
        depth += int(word.count(QLatin1Char('['))) - int(word.count(QLatin1Char(']')));
    }
    return out;
}

QString sentence(QString text)
{
    // The check guards the access to the first character; an empty text ends up as a single full
    // stop.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

// Gives "-o, --output OUT.slt", and for a flag the names alone.
QString optionHead(const QCommandLineOption &option)
{
    QString head = typedNames(option).join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        head += QLatin1Char(' ') + option.valueName();
    return head;
}

QStringList shellLines(const QString &commandLine, int width)
{
    // An option stays on one line with its value.
    QStringList groups;
    // Words before the first option form one group, such as "build a.slt"; after that, each word
    // with a dash in front opens a new one.
    for (const QString &word : commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (groups.isEmpty() || word.startsWith(QLatin1Char('-')))
            groups << word;
        else
            groups.last() += QLatin1Char(' ') + word;
    }
    QStringList lines;
    for (const QString &g : groups) {
        // The 1 is the joining space and the 2 the room for " \", which is added only later. With
        // width 40, a line of 30 takes a group of 7, since 30 + 1 + 7 + 2 = 40, but not one of 8.
        // A group that is too long by itself gets its own line and runs over the width.
        if (!lines.isEmpty() && lines.last().size() + 1 + g.size() + 2 <= width)
            lines.last() += QLatin1Char(' ') + g;
        else
            lines << (lines.isEmpty() ? QString() : QStringLiteral("    ")) + g;
    }
    // The last line gets no backslash, or the shell would wait for more. With i + 1 on the left,
    // an empty list needs no special case.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i] += QStringLiteral(" \\");
    return lines;
}

std::vector<SourceDocument> sourceDocuments()
{
    QString fields, columns, reads, rewrites;
    // Each item brings its own comma and space, the last one too, so the list in the document also
    // ends with them.
    for (const slt::PlainKeyword &k : slt::plainKeywords()) {
        fields += QStringLiteral("`%1`, ").arg(QLatin1String(k.jsonField));
        columns += QStringLiteral("`%1`, ").arg(QLatin1String(k.option));
        reads += QLatin1String(k.readProcedure) + QStringLiteral(", ");
        rewrites += QLatin1String(k.procedure) + QStringLiteral(", ");
    }
    // Tables stand apart from the markers, as Markdown wants a table's lines to itself.
    QString codes = QStringLiteral("\n\n| Code | In the window | Finding |\n|---|---|---|\n");
    // The codes come from the checks themselves, so a new warning gets its row without a change
    // here.
    for (const QString &code : slt::warningCodes())
        codes += QStringLiteral("| `%1` | %2 | %3 |\n")
                     .arg(code, QLatin1String(slt::warningMeaning(code)), QLatin1String(slt::warningDetail(code)));
    QString statuses = QStringLiteral("\n\n| Status | Meaning |\n|---|---|\n");
    for (const ExitStatus &s : program().statuses)
        statuses += QStringLiteral("| %1 | %2 |\n").arg(s.status).arg(s.markdown());
    // The names here must equal those in the documents' markers, or withGeneratedLists returns an
    // error. The extra newline after each table leaves a blank line before the end marker.
    return {{"README.md",
             {{"info fields", fields},
              {"manifest columns", columns},
              {"check codes", codes + QLatin1Char('\n')},
              {"exit statuses", statuses + QLatin1Char('\n')}}},
            {"resources/Meshwright_Help.html", {{"read procedures", reads}, {"rewrite procedures", rewrites}}}};
}

// Replaces what stands between the markers and keeps the markers, so the result can be passed
// through again: with the list x as "new", "<!-- generated: x -->old<!-- end -->" becomes "<!--
// generated: x -->new<!-- end -->". Any mismatch returns an empty text and a message instead of a
// half-filled document.
WithLists withGeneratedLists(const QString &text, const std::vector<GeneratedList> &lists)
{
    const QString start = QStringLiteral("<!-- generated: "), close = QStringLiteral(" -->"),
                  end = QStringLiteral("<!-- end -->");
    WithLists out;
    QStringList seen;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, from)) {
        const qsizetype nameAt = at + start.size();
        const qsizetype closeAt = text.indexOf(close, nameAt);
        // A marker that is never closed gives an empty name, which then fails the search for a
        // list below.
        const QString name = closeAt < 0 ? QString() : text.mid(nameAt, closeAt - nameAt);
        const auto list = std::find_if(lists.begin(), lists.end(),
                                       [&name](const GeneratedList &l) { return name == QLatin1String(l.name); });
        if (list == lists.end())
            return {{}, QStringLiteral("a list the program does not make: \"%1\"").arg(name)};
        if (seen.contains(name))
            return {{}, QStringLiteral("the list \"%1\" twice").arg(name)};
        seen << name;
        const qsizetype bodyAt = closeAt + close.size();
        const qsizetype endAt = text.indexOf(end, bodyAt);
        // Another start marker before the end means that this list has lost its own end. Taking
        // the next one would delete everything between, the other list's marker included.
        if (endAt < 0 || (text.indexOf(start, bodyAt) >= 0 && text.indexOf(start, bodyAt) < endAt))
            return {{}, QStringLiteral("the list \"%1\" has no end (%2)").arg(name, end)};
        // Copies up to and including the start marker, then the new list. The old body is skipped
        // because from moves to the end marker, which the next round or the last line copies.
        out.text += text.mid(from, bodyAt - from) + list->text;
        from = endAt;
    }
    // The check the other way round: a list whose markers were removed from the document is an
    // error too, so it cannot go missing unnoticed.
    for (const GeneratedList &l : lists)
        if (!seen.contains(QLatin1String(l.name)))
            return {{}, QStringLiteral("no list \"%1\" (%2%1%3 ... %4)").arg(QLatin1String(l.name), start, close, end)};
    out.text += text.mid(from);
    return out;
}

} // namespace cli
