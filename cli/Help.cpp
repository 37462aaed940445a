// The help meshwright-cli prints, in lines of at most 100 columns.
#include "cli/Documents.h"

#include "cli/Command.h"

#include <algorithm>

namespace cli {

namespace {

// shellLines is given this less the indent it will stand behind, so the examples keep to the same
// limit as the filled text.
constexpr int Width = 100;

// The words filled into lines of at most Width columns: the first after head, padded to column,
// the others indented to column.
QString filled(const QString &head, int column, const QStringList &words)
{
    QStringList lines;
    // leftJustified pads but does not cut, so a head longer than column stays whole and pushes the
    // first word to the right.
    QString line = head.leftJustified(column);
    bool started = false; // a word on this line
    for (const QString &word : words) {
        // The space before the word counts too: at 95 characters a word of 4 still fits (95 + 1 +
        // 4 = 100) and one of 5 starts a new line. Without started, a word too long for any line
        // would leave an empty line before it; as it is, it stands alone and runs past Width.
        if (started && line.size() + 1 + word.size() > Width) {
            lines << line;
            line = QString(column, QLatin1Char(' '));
            started = false;
        }
        line += (started ? QStringLiteral(" ") : QString()) + word;
        started = true;
    }
    // With no words the padded head still goes out as a line of its own.
    lines << line;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Runs of spaces count as one, so spacing inside the text does not survive.
QString filled(const QString &head, int column, const QString &text)
{
    return filled(head, column, text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

// "  NAME   text" for each entry, the texts in one column.
QString table(const QList<QPair<QString, QString>> &entries, int gap)
{
    // The column is the indent of 2, the longest name and the gap: names of up to 5 characters
    // with a gap of 3 put every text at column 10.
    qsizetype widest = 0;
    for (const auto &e : entries)
        widest = std::max(widest, e.first.size());
    QString out;
    for (const auto &e : entries)
        out += filled(QStringLiteral("  ") + e.first, int(2 + widest + gap), e.second);
    return out;
}

// Gaps matter here, unlike in the HTML and the manual page: in plain text only the empty line
// parts one block from the next.
QString described(const char *description)
{
    QString out;
    for (const Block &b : blocks(description)) {
        switch (b.kind) {
        case Block::Kind::Paragraph:
            out += filled(QString(), 0, b.text);
            break;
        case Block::Kind::Terms:
            out += table(b.terms, 2);
            break;
        case Block::Kind::Gap:
            out += QLatin1Char('\n');
            break;
        }
    }
    return out;
}

} // namespace

QString commandHelp(const Command &c)
{
    // The head is 22 characters long, so a usage that wraps goes on under its first word.
    // usageWords keeps a bracketed group as one word, which filled then never splits.
    const QString head = QStringLiteral("Usage: meshwright-cli ");
    QString text = filled(head, int(head.size()), usageWords(c.usage)) + QLatin1Char('\n');
    text += described(c.description);
    QList<QPair<QString, QString>> statuses;
    for (const ExitStatus *s : statusesOf(c))
        statuses.append({QString::number(s->status), s->text(c)});
    if (!statuses.isEmpty())
        text += QStringLiteral("\nExit status:\n") + table(statuses, 2);
    QList<QPair<QString, QString>> options;
    for (const Option *o : c.options) {
        options.append({optionHead(o->option), o->option.description()});
    }
    text += QStringLiteral("\nOptions:\n") + table(options, 2);
    if (!c.examples.empty()) {
        text += c.examples.size() == 1 ? QStringLiteral("\nExample:\n") : QStringLiteral("\nExamples:\n");
        for (const Example &e : c.examples) {
            text += filled(QStringLiteral("  "), 2, QLatin1String(e.does) + QLatin1Char(':'));
            // Four columns are kept back for the indent added below: 96 + 4 gives the full 100.
            for (const QString &line : shellLines(QStringLiteral("meshwright-cli ") + QLatin1String(e.commandLine),
                                                  Width - 4))
                text += QStringLiteral("    ") + line + QLatin1Char('\n');
        }
    }
    return text;
}

QString generalHelp()
{
    const Program &p = program();
    QString text = filled(QString(), 0, QStringLiteral("meshwright-cli: ") + QLatin1String(p.summary));
    text += QStringLiteral("\nUsage: meshwright-cli COMMAND [options]\n\nCommands:\n");
    QList<QPair<QString, QString>> entries;
    for (const Command *c : allCommands())
        entries.append({QLatin1String(c->name), QLatin1String(c->summary)});
    text += table(entries, 3);
    text += QStringLiteral("\nOptions:\n");
    text += table({{p.help.names.join(QStringLiteral(", ")), QLatin1String(p.help.help)},
                   {p.version.names.join(QStringLiteral(", ")), QLatin1String(p.version.help)}},
                  2);
    text += QLatin1Char('\n') + filled(QString(), 0, QLatin1String(p.notes));
    text += QStringLiteral("\nExit status:\n");
    QList<QPair<QString, QString>> statuses;
    // text() without a command carries the notes of all commands, where commandHelp asks for those
    // of its own.
    for (const ExitStatus &s : p.statuses)
        statuses.append({QString::number(s.status), s.text()});
    return text + table(statuses, 2);
}

} // namespace cli
