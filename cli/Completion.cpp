// The shell completions of meshwright-cli: the commands, each command's options, and files (or -
// for standard input or output) where a file is given.
#include "cli/Documents.h"

#include "cli/Command.h"

namespace cli {

namespace {

// These words are offered in place of a command, when the first word starts with a dash.
QStringList programNames()
{
    const Program &p = program();
    return p.help.names + p.version.names;
}

// An option's help, short: its first sentence without the full stop.
QString shortHelp(const QString &help)
{
    // With no ". " in the text, indexOf gives -1 and left(-1) returns it whole. The cut already
    // leaves out the full stop, so the chop below serves one-sentence texts: "show this help."
    // becomes "show this help". A number such as 0.250 does not cut, as no space follows its
    // point.
    QString text = help.left(help.indexOf(QLatin1String(". ")));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// In single quotes for the shell.
QString quoted(QString text)
{
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. An empty text becomes '', which is
    // still one word.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// For _arguments and _describe: the special characters and backslashes escaped.
QString zshEscaped(const QString &text, const QString &special)
{
    QString out;
    for (const QChar ch : text) {
        // The backslash is escaped whatever special holds, since it is the escape character
        // itself. With ":" as special, a:b becomes a\:b.
        if (special.contains(ch) || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// An option's description for _arguments, in brackets.
QString zshHelp(const QString &help)
{
    // A closing bracket within the help would end the description early, hence the escaping.
    return QLatin1Char('[') + zshEscaped(shortHelp(help), QStringLiteral("[]")) + QLatin1Char(']');
}

// "-o+" and "--output=": the value in the same word or the next.
QString zshForm(const QString &typed, bool value)
{
    // A flag keeps its bare form: with a suffix, zsh would expect a value after it.
    if (!value)
        return typed;
    return typed + (typed.startsWith(QLatin1String("--")) ? QLatin1Char('=') : QLatin1Char('+'));
}

} // namespace

QString bashCompletion()
{
    QStringList names;
    // allCommands() includes help, which is a valid first word. The loop below uses commands(),
    // because help completes command names rather than options and has its own branch in the
    // script.
    for (const Command *c : allCommands())
        names << QLatin1String(c->name);

    QString cases;
    for (const Command *c : commands()) {
        // Three word lists for each command: --output is in all of them, --autolod in options and
        // values, --strict in options alone. The script looks in files only once the word is found
        // in values, so takesFile has an effect only on an option that has a value name.
        QStringList options, values, files;
        for (const Option *o : c->options) {
            const QStringList typed = typedNames(o->option);
            options += typed;
            if (!o->option.valueName().isEmpty())
                values += typed;
            if (o->takesFile)
                files += typed;
        }
        // One arg() call with all the texts fills the places in a single pass, so a percent sign
        // within an inserted text is not taken for a place.
        cases += QStringLiteral("        %1)\n"
                                "            options=%2\n"
                                "            values=%3\n"
                                "            files=%4\n"
                                "            ;;\n")
                     .arg(QLatin1String(c->name), quoted(options.join(QLatin1Char(' '))),
                          quoted(values.join(QLatin1Char(' '))), quoted(files.join(QLatin1Char(' '))));
    }

    // The places are, in order: the program's own options, all command names, the branches made
    // above, the name of help, and the commands help can explain. For --output=a bash passes the
    // words --output, = and a, so the script steps back over the = to find the option. The spaces
    // around $values and $prev make the match one of whole words, so --lod would not match --lod1.
    // commandNames() joins with a comma and a space; dropping the commas leaves the
    // space-separated list that compgen -W wants.
    return QStringLiteral(
               "# bash completion for meshwright-cli                         -*- shell-script -*-\n"
               "# Made by the build from the command descriptions in cli/.\n"
               "\n"
               "# Files, and - for standard input or output.\n"
               "_meshwright_cli_files()\n"
               "{\n"
               "    compopt -o filenames 2>/dev/null\n"
               "    mapfile -t COMPREPLY < <(compgen -f -- \"$1\")\n"
               "    [[ -z $1 || $1 == - ]] && COMPREPLY+=(-)\n"
               "}\n"
               "\n"
               "_meshwright_cli()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
               "    # bash splits --output=FILE at the =.\n"
               "    if [[ $cur == = ]]; then\n"
               "        cur=\n"
               "    elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then\n"
               "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
               "    fi\n"
               "    COMPREPLY=()\n"
               "    if ((COMP_CWORD == 1)); then\n"
               "        if [[ $cur == -* ]]; then\n"
               "            mapfile -t COMPREPLY < <(compgen -W %1 -- \"$cur\")\n"
               "        else\n"
               "            mapfile -t COMPREPLY < <(compgen -W %2 -- \"$cur\")\n"
               "        fi\n"
               "        return\n"
               "    fi\n"
               "    local options values files\n"
               "    case ${COMP_WORDS[1]} in\n"
               "%3"
               "        %4)\n"
               "            ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W %5 -- \"$cur\")\n"
               "            return\n"
               "            ;;\n"
               "        *)\n"
               "            return\n"
               "            ;;\n"
               "    esac\n"
               "    # The value of an option: a file, or nothing to offer.\n"
               "    if [[ \" $values \" == *\" $prev \"* ]]; then\n"
               "        [[ \" $files \" == *\" $prev \"* ]] && _meshwright_cli_files \"$cur\"\n"
               "        return\n"
               "    fi\n"
               "    if [[ $cur == -* ]]; then\n"
               "        mapfile -t COMPREPLY < <(compgen -W \"$options -\" -- \"$cur\")\n"
               "        return\n"
               "    fi\n"
               "    _meshwright_cli_files \"$cur\"\n"
               "}\n"
               "complete -F _meshwright_cli meshwright-cli\n")
        .arg(quoted(programNames().join(QLatin1Char(' '))), quoted(names.join(QLatin1Char(' '))), cases,
             QLatin1String(helpCommand().name),
             quoted(commandNames().remove(QLatin1Char(','))));
}

// Fills one script from three pieces: program holds the options valid before a command, describe
// the commands with their summaries, and cases one _arguments call for each command. Each piece
// ends its lines itself, so it can be set in the template without further separators.
QString zshCompletion()
{
    QString describe;
    // _describe splits an entry at its first unescaped colon, so a colon in the name is escaped
    // and one in the summary may stay.
    for (const Command *c : allCommands())
        describe += QStringLiteral("        %1\n").arg(quoted(zshEscaped(QLatin1String(c->name), QStringLiteral(":"))
                                                           + QLatin1Char(':') + QLatin1String(c->summary)));

    const Program &p = program();
    QString program;
    // The braces stay outside the quotes so that zsh expands them into one specification for each
    // name. The (- :) in front rules out every other option and argument once this one is typed.
    for (const ProgramOption *o : {&p.help, &p.version})
        program += QStringLiteral("    '(- :)'{%1}%2 \\\n")
                       .arg(o->names.join(QLatin1Char(',')), quoted(zshHelp(QLatin1String(o->help))));

    QString cases;
    for (const Command *c : commands()) {
        // With -S, zsh offers no options after a "--" word. Every line of the call ends in a
        // backslash until the file argument closes it.
        cases += QStringLiteral("      %1)\n        _arguments -S \\\n").arg(QLatin1String(c->name));
        for (const Option *o : c->options) {
            const QStringList typed = typedNames(o->option);
            const bool value = !o->option.valueName().isEmpty();
            const QString help = zshHelp(o->option.description());
            QString argument;
            // The value part is ":NAME:ACTION". An output file gives
            // ":OUT.slt:_meshwright-cli_file"; a colour key gives ":R,G,B: ", where the lone space
            // as action shows the name and offers nothing.
            if (value)
                argument = QLatin1Char(':') + zshEscaped(o->option.valueName(), QStringLiteral(":"))
                           + (o->takesFile ? QStringLiteral(":_meshwright-cli_file") : QStringLiteral(": "));
            QStringList forms;
            for (const QString &t : typed)
                forms << zshForm(t, value);
            // -o and --output stand for each other; after the help nothing else.
            QString exclusion;
            if (o == &sharedOptions().help)
                exclusion = QStringLiteral("(- :)");
            else if (typed.size() > 1)
                exclusion = QLatin1Char('(') + typed.join(QLatin1Char(' ')) + QLatin1Char(')');
            // Braces around a single form would not be expanded and would reach _arguments as they
            // are, so one form goes into one quoted word. Two forms give '(-o
            // --output)'{-o+,--output=}'[help]:OUT.slt:...', with the quotes closed around the
            // braces.
            if (forms.size() > 1)
                cases += QStringLiteral("          %1{%2}%3 \\\n")
                             .arg(quoted(exclusion), forms.join(QLatin1Char(',')), quoted(help + argument));
            else
                cases += QStringLiteral("          %1 \\\n").arg(quoted(exclusion + forms.first() + help + argument));
        }
        // "*:" accepts any number of files, ":" just one. This line has no trailing backslash, so
        // it ends the call.
        cases += QStringLiteral("          %1 && ret=0\n        ;;\n")
                     .arg(quoted((c->severalFiles ? QStringLiteral("*:") : QStringLiteral(":"))
                                 + zshEscaped(QLatin1String(c->argument), QStringLiteral(":"))
                                 + QStringLiteral(":_meshwright-cli_file")));
    }

    // Only a percent sign followed by a digit is a place for arg(), so the one in
    // ${curcontext%:*:*} is left alone; text added here must not put a digit after one. The
    // '*::argument' form cuts words down to what follows the program's name, which is why
    // $words[1] is the command.
    return QStringLiteral(
               "#compdef meshwright-cli\n"
               "# zsh completion for meshwright-cli. Made by the build from the command descriptions in cli/.\n"
               "\n"
               "# A file, or - for standard input or output.\n"
               "(( $+functions[_meshwright-cli_file] )) ||\n"
               "_meshwright-cli_file() {\n"
               "  _alternative 'files:file:_files' 'streams:standard input or output:(-)'\n"
               "}\n"
               "\n"
               "_meshwright-cli() {\n"
               "  local curcontext=$curcontext state line ret=1\n"
               "  typeset -A opt_args\n"
               "  _arguments -C \\\n"
               "%1"
               "    '1:command:->command' \\\n"
               "    '*::argument:->argument' && ret=0\n"
               "  case $state in\n"
               "    command)\n"
               "      local -a commands\n"
               "      commands=(\n"
               "%2"
               "      )\n"
               "      _describe -t commands 'meshwright-cli command' commands && ret=0\n"
               "      ;;\n"
               "    argument)\n"
               "      curcontext=${curcontext%:*:*}:meshwright-cli-$words[1]:\n"
               "      case $words[1] in\n"
               "%3"
               "      %4)\n"
               "        _arguments %5 && ret=0\n"
               "        ;;\n"
               "      esac\n"
               "      ;;\n"
               "  esac\n"
               "  return ret\n"
               "}\n"
               "\n"
               "_meshwright-cli \"$@\"\n")
        .arg(program, describe, cases, QLatin1String(helpCommand().name),
             quoted(QStringLiteral(":command:(") + commandNames().remove(QLatin1Char(',')) + QLatin1Char(')')));
}

} // namespace cli
