/*
 * Turns outcomes, warnings and values into lines of text and writes them to C streams. Outcomes
 * pass through plainReason and outcomeLine to Printer::print, which puts the program's name in
 * front; warnings pass through warningText to printWarnings, which does not. A Printer holds the
 * message stream and, once recordUsageErrors was called, a second stream on which usage also
 * writes a JSON record.
 */
#include "cli/Printing.h"

#include "cli/Records.h"
#include "platform/Process.h"
#include "format/SourceFiles.h"

namespace cli {

QString plainReason(const mw::Outcome &o)
{
    QString text = o.reason.isEmpty() ? o.text : o.reason;
    // CR and LF are replaced one by one, so a CR LF pair leaves two spaces.
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

QString outcomeLine(const mw::Outcome &o)
{
    const bool plain = !o.reason.isEmpty();
    QString line = plainReason(o);
    if (o.kind == mw::Outcome::Kind::Notice)
        line = QStringLiteral("note: ") + line;
    if (!o.file.isEmpty() && (plain || !o.namesFile)) {
        QString where = o.file;
        if (o.line > 0)
            where += QLatin1Char(':') + QString::number(o.line);
        line = where + QStringLiteral(": ") + line;
    }
    return line;
}

QString warningText(const slt::Warning &w)
{
    QString where = slt::sourceDisplayName(w.file);
    if (w.line > 0)
        where += QLatin1Char(':') + QString::number(w.line);
    return where + QStringLiteral(": warning: ") + w.code + QStringLiteral(": ") + w.text;
}

void Printer::print(const QString &line)
{
    mw::writeText(m_err, QStringLiteral("meshwright-cli: ") + line + QLatin1Char('\n'));
    std::fflush(m_err);
}

int Printer::usage(const QString &text)
{
    print(text);
    // Null until recordUsageErrors is called; until then a usage error is text on m_err alone.
    if (m_records) {
        QJsonObject r = record(m_command);
        r.insert(QStringLiteral("status"), QStringLiteral("failed"));
        r.insert(QStringLiteral("error"), usageErrorRecord(text));
        printRecord(m_records, r);
    }
    return StatusUsage;
}

void Printer::recordUsageErrors(std::FILE *out, const QString &command)
{
    m_records = out;
    m_command = command;
}

bool Printer::report(const mw::Report &report, const QString &prefix)
{
    for (const mw::Outcome &o : report)
        print(prefix + outcomeLine(o));
    return report.ok();
}

void Printer::warnings(const QList<slt::Warning> &warnings, const QString &prefix)
{
    printWarnings(m_err, warnings, prefix);
}

mw::Outcome Printer::skippedNote(const QString &file, const slt::SkippedChecks &checks)
{
    // Both values go into one arg call, so a "%2" inside a code stays text and is not filled in.
    return mw::Outcome::notice(
        file, QStringLiteral("%1 not checked: %2").arg(checks.codes.join(QStringLiteral(", ")), checks.reason));
}

void printWarnings(std::FILE *out, const QList<slt::Warning> &warnings, const QString &prefix)
{
    // The text is an argument of "%s" and not the format itself, so percent signs in a warning
    // print as they are.
    for (const slt::Warning &w : warnings)
        std::fprintf(out, "%s\n", (prefix + warningText(w)).toLocal8Bit().constData());
    std::fflush(out);
}

void writeBytes(std::FILE *out, const QByteArray &bytes)
{
    // The size is passed along, so a zero byte in the data does not end the output.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

void printValue(std::FILE *out, const QByteArray &name, const QByteArray &value)
{
    printText(out, QStringLiteral("%1: %2\n").arg(QString::fromLatin1(name), QString::fromLatin1(value)));
}

void printText(std::FILE *out, const QString &text) { mw::writeText(out, text); }

} // namespace cli
