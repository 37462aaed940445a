// The help, the manual page and the completions are made from the command descriptions: each
// names every command and, for each, exactly the options it takes, and each works where it is
// read (man, bash, zsh). The tests walk the descriptions, so a new command or option is checked
// without a line here.
#include "cli/CliFlow.h"
#include "cli/Command.h"
#include "cli/Documents.h"
#include "CliTestSupport.h"
#include "checks/Checks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using clitest::runCli;
using Result = clitest::Ran;

using clitest::runProgram;

// Returns the full path, which the tests hand on to man, bash and zsh. A name may hold a folder,
// as "work/crate.slt" does, but that folder must exist already, since opening a file creates none.
// The flush makes a failed write show here and not later in the program that reads the file.
QString writeFile(const QTemporaryDir &dir, const char *name, const QString &text)
{
    QFile f(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(text.toUtf8()), text.toUtf8().size());
    EXPECT_TRUE(f.flush());
    return f.fileName();
}

// "-o, --output OUT.slt": an option as the help and the manual page head its entry.
QString optionHead(const cli::Option &o)
{
    QString head = cli::typedNames(o.option).join(QStringLiteral(", "));
    // An option without a value ends after its last name, with no trailing space. The tests append
    // the character that has to follow the head, so an extra space would make the search miss.
    if (!o.option.valueName().isEmpty())
        head += QLatin1Char(' ') + o.option.valueName();
    return head;
}

TEST(CommandDocuments, HelpNamesEveryCommandAndEachCommandExactlyItsOptions)
{
    const Result general = runCli({"--help"});
    EXPECT_EQ(general.status, 0);
    for (const cli::Command *c : cli::allCommands()) {
        const QRegularExpression line(QStringLiteral("\n  %1 +%2\n")
                                          .arg(QLatin1String(c->name),
                                               QRegularExpression::escape(QLatin1String(c->summary))));
        EXPECT_TRUE(line.match(QString::fromUtf8(general.out)).hasMatch()) << c->name;
    }

    for (const cli::Command *c : cli::commands()) {
        SCOPED_TRACE(c->name);
        const Result help = runCli({"help", c->name});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(runCli({c->name, "--help"}).out, help.out);
        EXPECT_TRUE(c->takes(cli::sharedOptions().help));
        QString options = QString::fromUtf8(help.out);
        options = options.mid(options.indexOf(QLatin1String("\nOptions:\n")));
        options = options.left(options.indexOf(QLatin1String("\nExample")));
        for (const cli::Option *o : cli::allOptions())
            EXPECT_EQ(options.contains(QStringLiteral("\n  ") + optionHead(*o) + QLatin1Char(' ')), c->takes(*o))
                << optionHead(*o).toStdString();
        // The usage and the examples name only options of the command.
        QStringList words = QString::fromLatin1(c->usage).split(QLatin1Char(' '));
        for (const cli::Example &e : c->examples) {
            EXPECT_TRUE(QLatin1String(e.commandLine).startsWith(QLatin1String(c->name) + QLatin1Char(' ')));
            words += QString::fromLatin1(e.commandLine).split(QLatin1Char(' '));
        }
        for (QString word : words) {
            word.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            if (!word.startsWith(QLatin1Char('-')))
                continue;
            bool taken = false;
            for (const cli::Option *o : c->options)
                taken = taken || cli::typedNames(o->option).contains(word);
            EXPECT_TRUE(taken) << word.toStdString();
        }
    }
}

// A list of terms is its lines "  TERM\tTEXT", one a term: a line that went on with a tab or
// blanks would be a paragraph of its own in the help and the manual page, and cut the list in two.
TEST(CommandDocuments, ListsOfTermsStayWhole)
{
    for (const cli::Command *c : cli::allCommands()) {
        SCOPED_TRACE(c->name);
        for (const QString &line : QString::fromUtf8(c->description).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && line.at(0).isSpace()) {
                EXPECT_TRUE(line.startsWith(QLatin1String("  ")) && !line.at(2).isSpace() && line.contains('\t'))
                    << line.toStdString();
            }
        }
    }
    // build's record fields, as its help shows them: every text in one column.
    QString help = cli::commandHelp(cli::buildCommand());
    help = help.mid(help.indexOf(QLatin1String("\n  schema, command ")) + 1);
    const QStringList lines = help.left(help.indexOf(QLatin1String("\n\n"))).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 8) << help.toStdString();
    const qsizetype column = lines.first().indexOf(QLatin1String("1, \"build\""));
    QStringList terms;
    for (const QString &line : lines) {
        EXPECT_TRUE(line.size() > column && line.at(column) != QLatin1Char(' ') && line.mid(column - 2, 2) == "  ")
            << line.toStdString();
        if (!line.at(2).isSpace())
            terms << line.mid(2, column - 2).trimmed();
    }
    EXPECT_EQ(terms, QStringList({"schema, command", "file, lod1, output", "status", "error",
                                  "warnings, skippedChecks", "notes", "diff"}));
    EXPECT_FALSE(cli::manPage().contains(QLatin1String(".PP\na colour key channel written")));
}

// Each command's help lists the exit statuses of the one table that concern it, with what they
// mean for it.
TEST(CommandDocuments, ExitStatusesComeFromTheirTable)
{
    for (const cli::Command *c : cli::commands()) {
        SCOPED_TRACE(c->name);
        QString help = cli::commandHelp(*c);
        const qsizetype from = help.indexOf(QLatin1String("\nExit status:\n"));
        ASSERT_GE(from, 0);
        help = help.mid(from, help.indexOf(QLatin1String("\nOptions:\n")) - from);
        for (const cli::ExitStatus &s : cli::program().statuses) {
            const QRegularExpression row(QStringLiteral("\n  %1 +%2").arg(s.status).arg(QRegularExpression::escape(
                                             s.text(*c).section(QLatin1Char(' '), 0, 1))));
            EXPECT_EQ(row.match(help).hasMatch(), s.concerns(*c)) << s.status << help.toStdString();
        }
    }
    const QString build = cli::commandHelp(cli::buildCommand()).simplified();
    EXPECT_TRUE(build.contains(QLatin1String("(--dry-run --exit-code: also a refusal or failure, as diff says "
                                             "trouble)")))
        << build.toStdString();
    // The table names only commands there are, and notes only for commands a status concerns.
    for (const cli::ExitStatus &s : cli::program().statuses) {
        for (const char *name : s.commands)
            EXPECT_NE(cli::findCommand(QLatin1String(name)), nullptr) << name;
        for (const cli::ExitStatus::Note &n : s.notes) {
            const cli::Command *c = cli::findCommand(QLatin1String(n.command));
            EXPECT_TRUE(c && s.concerns(*c)) << s.status << " " << n.command;
        }
    }
}

// The two messages that list the commands list them from the descriptions, in the same words
// as before there was a list.
TEST(CommandDocuments, MessagesListTheCommands)
{
    // The expected texts are written out here, unlike in the tests that walk the descriptions, so
    // a new command changes both of them. Status 2 stands for a wrong command line in both cases.
    Result r = runCli({"help", "merge"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "meshwright-cli: help takes one of the commands info, check, build, batch (not \"merge\")\n");
    r = runCli({"merge"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "meshwright-cli: unknown command \"merge\" (use info, check, build or batch; --help explains)\n");
}

// The manual page's source with the escapes a reader does not see taken out.
QString plainRoff(QString page)
{
    // Four backslashes in the source are two in the pattern, which match the single one that
    // begins a font change such as \fB.
    page.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    page.remove(QStringLiteral("\\%")).remove(QStringLiteral("\\&"));
    // The backslash escape has to come last. Were \e replaced first, the source "\e-" would turn
    // into "\-" and then into "-", and the backslash that the reader sees would be lost.
    return page.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\ "), QStringLiteral(" "))
        .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
}

TEST(CommandDocuments, ManualPageHoldsEveryCommandWithItsOptions)
{
    const QString page = plainRoff(cli::manPage());
    for (const cli::Command *c : cli::allCommands()) {
        SCOPED_TRACE(c->name);
        const QString head = QStringLiteral("\n.SS %1\n").arg(QLatin1String(c->name));
        ASSERT_TRUE(page.contains(head));
        QString section = page.mid(page.indexOf(head) + head.size());
        section = section.left(section.indexOf(QRegularExpression(QStringLiteral("\n\\.S[SH] "))));
        EXPECT_TRUE(section.startsWith(QStringLiteral(".SY meshwright-cli\n%1\n").arg(QLatin1String(c->usage))))
            << section.toStdString();
        for (const cli::Option *o : cli::allOptions())
            EXPECT_EQ(section.contains(QStringLiteral("\n.TP\n") + optionHead(*o) + QLatin1Char('\n')), c->takes(*o))
                << optionHead(*o).toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("\n.SY meshwright-cli\n%1\n").arg(QLatin1String(c->usage))))
            << "the synopsis lacks it";
    }
    for (const cli::ExitStatus &s : cli::program().statuses)
        EXPECT_TRUE(page.contains(QStringLiteral("\n.TP\n.B %1\n").arg(s.status)));
}

// As lintian reads it: every warning of groff is a fault.
TEST(CommandDocuments, ManualPageRendersWithoutWarnings)
{
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (man.isEmpty() && groff.isEmpty())
        GTEST_SKIP() << "neither man nor groff is installed (tools/dev.sh installs groff-base)";
    QTemporaryDir dir;
    const QString page = writeFile(dir, "meshwright-cli.1", cli::manPage());
    // These replace what the caller's environment holds, so that language, line width and man's
    // choice of preprocessors do not vary between machines. They are set in the test process
    // itself and stay set for tests that run after this one in the same process.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("MANWIDTH", "80");
    qputenv("MANROFFSEQ", "");
    // man is preferred and groff is called directly only where man is missing. With -z groff
    // prints no formatted page, and with -Z man stops before the output is made for a device: only
    // the messages matter here.
    const Result r = man.isEmpty()
                         ? runProgram(groff, {"-man", "-ww", "-z", "-Tutf8", page})
                         : runProgram(man, {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page});
    EXPECT_EQ(r.status, 0);
    // A warning alone need not change the exit status, so the error output has to be empty as
    // well.
    EXPECT_EQ(r.err, QByteArray());
}

// --- The help page ----------------------------------------------------------------------------

// The help page's command-line section: as the build made it, or (without the desktop program)
// as it would be made from the page's source.
QString helpPageSection()
{
#ifdef MW_BUILT_HELP_PAGE
    QFile file(QStringLiteral(MW_BUILT_HELP_PAGE));
#else
    QFile file(QStringLiteral(MW_HELP_PAGE_SOURCE));
#endif
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QString page = QString::fromUtf8(file.readAll());
#ifndef MW_BUILT_HELP_PAGE
    // Without exactly one marker in the source helpPage gives no value. The empty page that takes
    // its place then fails the check for the heading below.
    page = cli::helpPage(page).value_or(QString());
#endif
    const qsizetype start = page.indexOf(QLatin1String("<h2 id=\"cli\">"));
    EXPECT_GE(start, 0);
    return page.mid(start, page.indexOf(QLatin1String("</body>")) - start);
}

TEST(CommandDocuments, HelpPageHoldsEveryCommandWithItsOptions)
{
    const QString section = helpPageSection();
    const qsizetype pre = section.indexOf(QLatin1String("<pre>")) + 5;
    const QStringList overview = section.mid(pre, section.indexOf(QLatin1String("</pre>")) - pre).split(QLatin1Char('\n'));
    for (const cli::Command *c : cli::allCommands()) {
        SCOPED_TRACE(c->name);
        const QString usage = QStringLiteral("meshwright-cli %1").arg(QLatin1String(c->usage)).toHtmlEscaped();
        EXPECT_TRUE(overview.contains(usage)) << "the overview lacks it";
        const QString head = QStringLiteral("<h3 id=\"cli-%1\">").arg(QLatin1String(c->name));
        ASSERT_TRUE(section.contains(head));
        QString own = section.mid(section.indexOf(head) + head.size());
        own = own.left(own.indexOf(QLatin1String("<h3 ")));
        EXPECT_TRUE(own.contains(QStringLiteral("<pre>") + usage + QStringLiteral("</pre>")));
        for (const cli::Option *o : cli::allOptions())
            EXPECT_EQ(own.contains(QStringLiteral("<tr><td><code>%1</code></td>").arg(optionHead(*o).toHtmlEscaped())),
                      c->takes(*o))
                << optionHead(*o).toStdString();
        for (const cli::Example &e : c->examples)
            EXPECT_TRUE(own.contains(QString::fromLatin1(e.does).toHtmlEscaped()));
    }
    for (const cli::ProgramOption *o : {&cli::program().help, &cli::program().version})
        EXPECT_TRUE(section.contains(QStringLiteral("<code>%1</code>").arg(o->names.join(QStringLiteral(", ")))));
    for (const cli::ExitStatus &s : cli::program().statuses)
        EXPECT_TRUE(section.contains(QStringLiteral("<tr><td>%1</td>").arg(s.status)));
    // Every option the section names is one the program takes, in a section of a command that takes it.
    QStringList known{QStringLiteral("--help"), QStringLiteral("--version")};
    for (const cli::Option *o : cli::allOptions())
        known << cli::typedNames(o->option);
    const QRegularExpression named(QStringLiteral("(?<![\\w-])--[a-z][a-z0-9-]*"));
    for (auto it = named.globalMatch(section); it.hasNext();) {
        const QString option = it.next().captured();
        EXPECT_TRUE(known.contains(option)) << option.toStdString();
    }
}

TEST(CommandDocuments, HelpPageNeedsItsOneMarker)
{
    // This must be, letter for letter, the marker that helpPage looks for. The section takes its
    // place exactly: the line breaks around it in the result are those of the page, not of the
    // section.
    const QString marker = QStringLiteral("<!-- The command line's section, made by the build from the command descriptions. -->");
    const std::optional<QString> page = cli::helpPage(QStringLiteral("<body>\n") + marker + QStringLiteral("\n</body>"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->startsWith(QStringLiteral("<body>\n<h2 id=\"cli\">")));
    EXPECT_TRUE(page->endsWith(QStringLiteral("</table>\n</body>")));
    EXPECT_FALSE(cli::helpPage(QStringLiteral("<body></body>")));
    EXPECT_FALSE(cli::helpPage(marker + marker));
}

// The help page's findings before saving are named in the checks' own words, as the window shows
// them: a renamed finding is renamed there too.
TEST(CommandDocuments, HelpPageNamesTheFindingsAsTheWindowDoes)
{
    const QString page = QString::fromUtf8(mwtest::readBytes(QStringLiteral(MW_HELP_PAGE_SOURCE)));
    const qsizetype from = page.indexOf(QLatin1String("<h3 id=\"checks\">"));
    ASSERT_GE(from, 0);
    const QString table = page.mid(from, page.indexOf(QLatin1String("</table>"), from) - from);
    QStringList meanings;
    for (const QString &code : slt::warningCodes())
        meanings << QLatin1String(slt::warningMeaning(code));
    const QRegularExpression finding(QStringLiteral("<tr><td>([^<]*)</td>"));
    int named = 0;
    for (auto it = finding.globalMatch(table); it.hasNext();)
        for (const QString &name : it.next().captured(1).split(QStringLiteral(", "))) {
            EXPECT_TRUE(meanings.contains(name)) << name.toStdString();
            ++named;
        }
    EXPECT_GT(named, 0);
}

// --- The completions ------------------------------------------------------------------------

// What a shell offers for a command line that ends where the cursor is, for each kind of place:
// the commands, a command's options, the commands help takes, and a file option's value (the
// folder holds crate.slt).
struct Place {
    std::string name;
    QStringList words; // after meshwright-cli; the last one is completed
    // What the shell should offer, worked out from the descriptions when the test calls it.
    std::function<QSet<QString>()> offered;
};

// As sets, the order in which a shell prints its offers and any repeats among them make no
// difference.
QSet<QString> setOf(const QStringList &list) { return QSet<QString>(list.begin(), list.end()); }

// For the failure's message: sorted, one a line.
std::string listed(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QLatin1Char('\n')).toStdString();
}

// A quote inside the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. Empty text becomes '', which keeps the empty word being completed as an
// element of bash's array.
QString shellQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The folder the completions look into: crate.slt only.
QString workFolder(const QTemporaryDir &dir)
{
    // A folder of its own keeps the scripts written to the temporary folder out of the file names
    // offered. It has to be made before the file is written into it.
    EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work")));
    writeFile(dir, "work/crate.slt", QString());
    return dir.filePath(QStringLiteral("work"));
}

std::vector<Place> places()
{
    std::vector<Place> out;
    out.push_back({"a command", {""}, [] {
                       QStringList names;
                       for (const cli::Command *c : cli::allCommands())
                           names << QLatin1String(c->name);
                       return setOf(names);
                   }});
    out.push_back({"what help takes", {"help", ""}, [] {
                       QStringList names;
                       for (const cli::Command *c : cli::commands())
                           names << QLatin1String(c->name);
                       return setOf(names);
                   }});
    for (const cli::Command *c : cli::commands())
        out.push_back({c->name, {c->name, "--"}, [c] {
                           QStringList names;
                           for (const cli::Option *o : c->options)
                               for (const QString &n : cli::typedNames(o->option))
                                   if (n.startsWith(QLatin1String("--")))
                                       names << n;
                           return setOf(names);
                       }});
    for (const cli::Option *o : {&cli::sharedOptions().output, &cli::sharedOptions().lod1})
        out.push_back({"the value of " + cli::typedNames(o->option).last().toStdString(),
                       {"build", "crate.slt", cli::typedNames(o->option).last(), ""},
                       [] { return setOf({"crate.slt", "-"}); }});
    return out;
}

TEST(CommandDocuments, BashCompletesCommandsOptionsAndFiles)
{
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        GTEST_SKIP() << "bash is not installed";
    QTemporaryDir dir;
    const QString script = writeFile(dir, "meshwright-cli.bash", cli::bashCompletion());
    const QString work = workFolder(dir);
    for (const Place &p : places()) {
        SCOPED_TRACE(p.name);
        QStringList words{QStringLiteral("meshwright-cli")};
        for (const QString &w : p.words)
            words << shellQuoted(w);
        // The completion function is called directly, with the variables bash would set. Word 0 is
        // the program, so the count of the other words is the index of the last: "help" and an
        // empty word give COMP_CWORD=2. With no offers printf prints one empty line, which the
        // split below drops.
        const QString line = QStringLiteral("source %1; COMP_WORDS=(%2); COMP_CWORD=%3; _meshwright_cli; "
                                            "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                 .arg(shellQuoted(script), words.join(QLatin1Char(' ')))
                                 .arg(p.words.size());
        const Result r = runProgram(bash, {"-c", line}, work);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(r.err, QByteArray());
        EXPECT_EQ(listed(setOf(QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))),
                  listed(p.offered()));
    }
}

// zsh completes for real only in a terminal: complete.zsh types the line and a tab into an
// interactive zsh on a pseudo-terminal (zpty) and prints what compadd was given.
const char CompleteZsh[] = R"(# zsh -f complete.zsh FUNCTIONS 'LINE'
zmodload zsh/zpty || exit 2
zpty shell zsh -f -i
zpty -w shell "source ${(q)0:h}/setup.zsh ${(q)1}"
zpty -w shell "$2"$'\t'
local line
while zpty -r shell line; do
  [[ $line == *$'\x02'* ]] && break
  line=${${line//$'\r'}%$'\n'}
  [[ $line == *$'\x01'* ]] && print -r -- ${line#*$'\x01'}
done
zpty -d shell
)";
// Read by the inner shell. compadd is wrapped: -O first collects the matches without adding them,
// each is printed behind the byte 1, and then the real compadd runs. After the completion _done
// prints the byte 2 and exits. complete.zsh prints only what follows a byte 1 and stops at a byte
// 2, so the echo of the typed line is left out; both scripts must agree on these bytes. fpath is
// set before compinit, which searches it for completion functions.
const char SetupZsh[] = R"(PS1= RPS1=
fpath=($1 $fpath)
autoload -Uz compinit && compinit -u -D
compadd() {
  local -a found
  builtin compadd -O found "$@"
  (( $#found )) && print -rl -- $'\x01'${^found}
  builtin compadd "$@"
}
_done() { print -r -- $'\x02'; exit }
comppostfuncs=(_done)
bindkey '^I' complete-word
)";

TEST(CommandDocuments, ZshCompletesCommandsOptionsAndFiles)
{
    const QString zsh = QStandardPaths::findExecutable(QStringLiteral("zsh"));
    if (zsh.isEmpty())
        GTEST_SKIP() << "zsh is not installed (tools/dev.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("functions")));
    writeFile(dir, "functions/_meshwright-cli", cli::zshCompletion());
    // complete.zsh looks for setup.zsh in its own folder, so the two are written side by side.
    const QString complete = writeFile(dir, "complete.zsh", QLatin1String(CompleteZsh));
    writeFile(dir, "setup.zsh", QLatin1String(SetupZsh));
    const QString work = workFolder(dir);
    for (const Place &p : places()) {
        SCOPED_TRACE(p.name);
        // The words are joined unquoted, as a user would type them. An empty last word leaves a
        // space at the end, "meshwright-cli help ", so that the tab completes a new word and not
        // "help".
        const QString line = QStringLiteral("meshwright-cli ") + p.words.join(QLatin1Char(' '));
        const Result r = runProgram(zsh, {"-f", complete, dir.filePath(QStringLiteral("functions")), line}, work);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(listed(setOf(QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))),
                  listed(p.offered()));
    }
}

} // namespace
