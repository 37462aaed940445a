/*
 * Builds the JSON objects for warnings, notes and errors, and writes finished records one to a
 * line. A caller starts with record, inserts its own fields and the values built here, and hands
 * the object to printRecord, as Printer::usage does. A missing line number becomes null, so its
 * key is still present.
 */
#include "cli/Records.h"

#include "cli/Printing.h"
#include "format/SourceFiles.h"

#include <QJsonDocument>

namespace cli {

namespace {

QJsonValue fileValue(const QString &file) { return file.isEmpty() ? QJsonValue() : QJsonValue(file); }

} // namespace

QJsonObject record(const QString &command)
{
    return QJsonObject{{QStringLiteral("schema"), JsonSchema}, {QStringLiteral("command"), command}};
}

// JSON numbers are held as doubles here, which are exact for whole numbers up to 2^53.
QJsonValue lineValue(qsizetype line) { return line > 0 ? QJsonValue(double(line)) : QJsonValue(); }

QJsonArray warningRecords(const QList<slt::Warning> &warnings)
{
    QJsonArray list;
    for (const slt::Warning &w : warnings)
        list.append(QJsonObject{{QStringLiteral("code"), w.code},
                                {QStringLiteral("file"), w.file},
                                {QStringLiteral("line"), lineValue(w.line)},
                                {QStringLiteral("message"), w.text}});
    return list;
}

QJsonArray noteRecords(const mw::Report &report)
{
    QJsonArray list;
    // Failures are left out; errorRecord gives the first of them.
    for (const mw::Outcome &o : report)
        if (!o.failed())
            list.append(QJsonObject{{QStringLiteral("file"), fileValue(o.file)},
                                    {QStringLiteral("line"), lineValue(o.line)},
                                    {QStringLiteral("message"), plainReason(o)}});
    return list;
}

QJsonValue errorRecord(const mw::Report &report)
{
    const mw::Outcome *o = report.firstFailure();
    if (!o)
        return QJsonValue();
    return QJsonObject{
        {QStringLiteral("kind"), o->refusesInput() ? QStringLiteral("refused") : QStringLiteral("failed")},
        {QStringLiteral("file"), fileValue(o->file)},
        {QStringLiteral("line"), lineValue(o->line)},
        {QStringLiteral("reason"), plainReason(*o)}};
}

QJsonObject usageErrorRecord(const QString &reason)
{
    // The same four keys as in errorRecord, so a reader can handle both alike.
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("usage")},
                       {QStringLiteral("file"), QJsonValue()},
                       {QStringLiteral("line"), QJsonValue()},
                       {QStringLiteral("reason"), reason}};
}

void printRecord(std::FILE *out, const QJsonObject &record)
{
    // Compact JSON escapes line breaks inside strings, so the added one is the only one and ends
    // the record. The results are not looked at here: a failure stays in the table behind
    // writeBytes, where endOutput finds it.
    writeBytes(out, QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    flushOutput(out);
}

} // namespace cli
