// The help meshwright-cli prints.
#include "cli/Documents.h"

#include "cli/Command.h"

namespace cli {

namespace {

QString wrapped(const QString &text, int indent, int width)
{
    QString out, line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line;
}

} // namespace

QString commandHelp(const Command &c)
{
    QString text = QStringLiteral("Usage: meshwright-cli %1\n\n").arg(QLatin1String(c.usage));
    text += QLatin1String(c.description);
    text += QStringLiteral("\nOptions:\n");
    for (const Option *o : c.options()) {
        QStringList names;
        for (const QString &n : o->option.names())
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!o->option.valueName().isEmpty())
            head += QLatin1Char(' ') + o->option.valueName();
        const int column = 26;
        head = head.size() < column ? head.leftJustified(column) : head + QLatin1Char('\n') + QString(column, QLatin1Char(' '));
        text += head + wrapped(o->option.description(), column, 100 - column) + QLatin1Char('\n');
    }
    return text;
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "meshwright-cli: finishes SLT object files without the window, with the checks and the save of the\n"
        "desktop program.\n"
        "\n"
        "Usage: meshwright-cli COMMAND [options]\n"
        "\n"
        "Commands:\n");
    for (const Command *c : commands())
        text += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(c->name).leftJustified(8), QLatin1String(c->summary));
    text += QStringLiteral("  help    help COMMAND shows the options of one command\n"
                           "\n"
                           "A source given as - is read from standard input; -o - writes the output to standard\n"
                           "output. Every message names the file it is about.\n"
                           "\n"
                           "Exit status:\n"
                           "  0  done (check: no warnings)\n"
                           "  1  a file or value was refused, or writing failed (batch: a row failed)\n"
                           "  2  usage error: an unknown command or option, a value that is not what it says,\n"
                           "     an option given twice\n"
                           "  3  warnings: check found some; build --strict or batch --strict stopped on them\n");
    return text;
}

} // namespace cli
