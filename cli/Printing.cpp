#include "cli/Printing.h"

#include "platform/Process.h"

#include "format/SourceFiles.h"

#include <QJsonDocument>

namespace cli {

// A message's own spacing ("found.  Using") stays as it is.
QString outcomeLine(const mw::Outcome &o)
{
    QString line = o.text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line = line.trimmed();
    if (o.kind == mw::Outcome::Kind::Notice)
        line = QStringLiteral("note: ") + line;
    if (!o.file.isEmpty() && !o.namesFile) {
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
    return where + QStringLiteral(": warning ") + w.code + QStringLiteral(": ") + w.text;
}

void Printer::print(const QString &line)
{
    mw::writeText(m_err, QStringLiteral("meshwright-cli: ") + line + QLatin1Char('\n'));
    std::fflush(m_err);
}

int Printer::usage(const QString &text)
{
    print(text);
    return StatusUsage;
}

int Printer::refuse(const QString &text)
{
    print(text);
    return StatusRefused;
}

bool Printer::report(const mw::Report &report, const QString &prefix)
{
    for (const mw::Outcome &o : report)
        print(prefix + outcomeLine(o));
    return report.ok();
}

void Printer::warnings(const QList<slt::Warning> &warnings, const QString &prefix)
{
    for (const slt::Warning &w : warnings)
        print(prefix + warningText(w));
}

void writeBytes(std::FILE *out, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

void printValue(std::FILE *out, const char *name, const QByteArray &value)
{
    std::fprintf(out, "%s: ", name);
    writeBytes(out, value);
    std::fputc('\n', out);
}

void printJson(std::FILE *out, const QJsonObject &object)
{
    writeBytes(out, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void printText(std::FILE *out, const QString &text) { mw::writeText(out, text); }

} // namespace cli
