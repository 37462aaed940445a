// The manual page meshwright-cli(1), in roff for man(7).
#include "cli/Documents.h"

#include "cli/Command.h"
#include "mw_version.h"

#include <algorithm>

namespace cli {

namespace {

// A word as typed: a backslash printed as one, every - a minus sign.
QString typed(QString word)
{
    // The backslash has to be replaced first: the other way round, the one put before each minus
    // would itself become "\e". So a\b-c gives a\eb\-c.
    return word.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
}

// A word of running text for roff: a backslash printed as one; where the word is typed as it
// stands (an option, "-", meshwright-cli) minus signs, and no hyphenation; no control character
// where it could start a line.
QString roffWord(const QString &word)
{
    // Opening brackets and quotes are skipped only to see what the word begins with: "(--strict"
    // has a lead of 1, is found to be an option and becomes "\%(\-\-strict".
    qsizetype lead = 0;
    while (lead < word.size() && QStringLiteral("([\"'{").contains(word.at(lead)))
        ++lead;
    QString out;
    // Other words keep their plain hyphens, so the formatter may break high-detail at its hyphen
    // but not an option.
    if (word.mid(lead).startsWith(QLatin1Char('-')) || word.contains(QLatin1String("meshwright-cli")))
        out = QStringLiteral("\\%") + typed(word);
    else
        out = QString(word).replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    // A line that starts with a full stop or an apostrophe is read as a request. "\&" prints
    // nothing but takes the first place, so ".slt" becomes "\&.slt". Each such word gets it, since
    // any word may come first on a line once the text is filled.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// Running text, in lines of at most 78 columns for whoever reads the source.
QString roff(const QString &text)
{
    // The width counts the escapes as well, being that of the source; the formatter fills the
    // lines again. The newline at the end is needed, as the caller's next request must start a
    // line.
    QString out, line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString w = roffWord(word);
        if (!line.isEmpty() && line.size() + 1 + w.size() > 78) {
            out += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + w;
    }
    return out + line + QLatin1Char('\n');
}

// As typed, in bold or italic; a word that starts with one is not hyphenated ("\\%").
QString bold(const QString &text) { return QStringLiteral("\\fB") + typed(text) + QStringLiteral("\\fR"); }
QString italic(const QString &text) { return QStringLiteral("\\fI") + typed(text) + QStringLiteral("\\fR"); }

// A usage on one line: the command and options bold, what the user fills in italic, a bracketed
// group or an option with its value kept on one line.
QString usageLine(const char *usage)
{
    QStringList words;
    // The command's name has no dash to tell it by, so the first token is bold for being first.
    // The flag lives outside both loops because it holds for the whole usage, not for each group.
    bool first = true;
    for (const QString &group : usageWords(usage)) {
        QStringList parts;
        for (QString token : group.split(QLatin1Char(' '))) {
            QString open, close;
            while (token.startsWith(QLatin1Char('['))) {
                open += QLatin1Char('[');
                token.remove(0, 1);
            }
            while (token.endsWith(QLatin1Char(']'))) {
                close += QLatin1Char(']');
                token.chop(1);
            }
            parts << open + (first || token.startsWith(QLatin1Char('-')) ? bold(token) : italic(token)) + close;
            first = false;
        }
        words << QStringLiteral("\\%") + parts.join(QStringLiteral("\\ "));
    }
    return words.join(QLatin1Char(' ')) + QLatin1Char('\n');
}

// .SY and .YS belong together: the first prints the program's name and indents the lines that
// follow it, the second ends that indent.
QString synopsis(const char *usage)
{
    return QStringLiteral(".SY meshwright\\-cli\n") + usageLine(usage) + QStringLiteral(".YS\n");
}

// The value follows the last name only, as in "-o, --output OUT.slt". The result is one source
// line, because .TP takes just the next line as its tag.
QString optionTag(const QStringList &names, const QString &valueName)
{
    QStringList tags;
    for (const QString &n : names)
        tags << QStringLiteral("\\%") + bold(n);
    QString tag = tags.join(QStringLiteral(", "));
    if (!valueName.isEmpty())
        tag += QStringLiteral(" \\%") + italic(valueName);
    return tag + QLatin1Char('\n');
}

QString description(const char *text)
{
    QString out;
    for (const Block &b : blocks(text)) {
        switch (b.kind) {
        case Block::Kind::Paragraph:
            out += QStringLiteral(".PP\n") + roff(b.text);
            break;
        case Block::Kind::Terms: {
            // The widths are measured on the terms before typed() adds its escapes, which take no
            // room in print. With a longest term of 9 characters the texts start 11 in, two clear
            // of it.
            qsizetype widest = 0;
            for (const auto &t : b.terms)
                widest = std::max(widest, t.first.size());
            out += QStringLiteral(".RS\n");
            for (const auto &t : b.terms)
                out += QStringLiteral(".TP %1\n").arg(widest + 2) + bold(t.first) + QLatin1Char('\n') + roff(t.second);
            out += QStringLiteral(".RE\n");
            break;
        }
        // The .PP of each paragraph makes the space, so a gap needs none of its own.
        case Block::Kind::Gap:
            break;
        }
    }
    return out;
}

// Examples are not part of the section; manPage gathers those of all commands under EXAMPLES.
QString commandSection(const Command &c)
{
    QString out = QStringLiteral(".SS %1\n").arg(QLatin1String(c.name)) + synopsis(c.usage);
    out += description(c.description);
    const std::vector<const ExitStatus *> statuses = statusesOf(c);
    if (!statuses.empty()) {
        out += QStringLiteral(".PP\nExit status:\n");
        for (const ExitStatus *s : statuses)
            out += QStringLiteral(".TP\n.B %1\n").arg(s->status) + roff(sentence(s->text(c)));
    }
    const std::vector<const Option *> &options = c.options;
    if (!options.empty()) {
        out += QStringLiteral(".PP\nOptions:\n");
        for (const Option *o : options)
            out += QStringLiteral(".TP\n") + optionTag(typedNames(o->option), o->option.valueName())
                   + roff(sentence(o->option.description()));
    }
    return out;
}

} // namespace

QString manPage()
{
    const Program &p = program();
    const std::vector<const Command *> all = allCommands();

    // MW_VERSION_TEXT is joined to its neighbours as the program is compiled, so it must be a
    // string literal. The whatis text goes in as it stands, without roff(), so a backslash in it
    // would be read as an escape. Name, "\-" and text share one line, the form in which whatis and
    // apropos look for them.
    QString page = QStringLiteral(".\\\" Made by the build from the command descriptions in cli/.\n"
                                  ".TH MESHWRIGHT\\-CLI 1 \"\" \"Meshwright " MW_VERSION_TEXT "\" \"User Commands\"\n"
                                  ".SH NAME\n"
                                  "meshwright\\-cli \\- ")
                   + QLatin1String(p.whatis) + QStringLiteral("\n.SH SYNOPSIS\n");
    for (const Command *c : all)
        page += synopsis(c->usage);
    for (const ProgramOption *o : {&p.help, &p.version})
        page += QStringLiteral(".SY meshwright\\-cli\n\\%") + bold(o->names.last()) + QStringLiteral("\n.YS\n");

    // The formatter reads the line end after the name as a space, so the summary continues the
    // sentence that the name begins.
    page += QStringLiteral(".SH DESCRIPTION\n\\%") + bold(QStringLiteral("meshwright-cli")) + QLatin1Char('\n')
            + roff(QLatin1String(p.summary)) + QStringLiteral(".PP\n") + roff(QLatin1String(p.notes));

    page += QStringLiteral(".SH OPTIONS\n");
    for (const ProgramOption *o : {&p.help, &p.version})
        page += QStringLiteral(".TP\n") + optionTag(o->names, QString()) + roff(sentence(QLatin1String(o->help)));
    // .BR sets its arguments in bold and roman by turns without a space between, so the full stop
    // follows COMMANDS directly and is not bold.
    page += QStringLiteral(".PP\nThe options of each command are listed with it under\n.BR COMMANDS .\n");

    page += QStringLiteral(".SH COMMANDS\n");
    for (const Command *c : all)
        page += commandSection(*c);

    page += QStringLiteral(".SH EXIT STATUS\n");
    for (const ExitStatus &s : p.statuses)
        page += QStringLiteral(".TP\n.B %1\n").arg(s.status) + roff(sentence(s.text()));

    page += QStringLiteral(".SH EXAMPLES\n");
    for (const Command *c : all) {
        for (const Example &e : c->examples) {
            page += QStringLiteral(".PP\n") + roff(QLatin1String(e.does) + QLatin1Char(':'))
                    + QStringLiteral(".PP\n.RS 4\n.EX\n");
            // Between .EX and .EE lines are not filled, so the breaks from shellLines stay.
            // typed() turns the backslash that ends a continued line into "\e"; left bare, it
            // would make roff join the next line to it and the printed command would lose its
            // break.
            for (const QString &line : shellLines(QStringLiteral("meshwright-cli ") + QLatin1String(e.commandLine), 64))
                page += typed(line) + QLatin1Char('\n');
            page += QStringLiteral(".EE\n.RE\n");
        }
    }

    page += QStringLiteral(".SH SEE ALSO\n.BR meshwright (1)\n");
    return page;
}

} // namespace cli
