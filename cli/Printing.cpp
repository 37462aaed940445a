#include "cli/Printing.h"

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
    std::fprintf(m_err, "meshwright-cli: %s\n", line.toLocal8Bit().constData());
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
    printText(out, QStringLiteral("%1: %2\n").arg(QLatin1String(name), QString::fromLatin1(value)));
}

void printJson(std::FILE *out, const QJsonObject &object)
{
    writeBytes(out, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void printText(std::FILE *out, const QString &text) { std::fputs(text.toLocal8Bit().constData(), out); }

} // namespace cli
