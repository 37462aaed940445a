#pragma once
// What --json prints: JSON Lines, one record (a JSON object on one line) a file or a batch row, on
// standard output. Every record carries "schema": 1; the README lists the fields and the codes,
// which stay as they are: a field that changes its meaning gets a new schema number.

#include "base/Outcome.h"
#include "checks/Checks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdio>

namespace cli {

constexpr int JsonSchema = 1;

// {"schema": 1, "command": command}
QJsonObject record(const QString &command);
// A 1-based line, or null for none (0).
QJsonValue lineValue(qsizetype line);
// {"code", "file", "line", "message"} for each.
QJsonArray warningRecords(const QList<slt::Warning> &warnings);
// {"file", "line", "message"} for each notice of the report.
QJsonArray noteRecords(const mw::Report &report);
// The report's first failure as {"kind", "file", "line", "reason"}, the kind "refused" for what the
// input can mend (Outcome::refusesInput) and "failed" for the system's failures; null
// when nothing failed.
QJsonValue errorRecord(const mw::Report &report);
// {"kind": "usage", "file": null, "line": null, "reason"}
QJsonObject usageErrorRecord(const QString &reason);

void printRecord(std::FILE *out, const QJsonObject &record);

} // namespace cli
