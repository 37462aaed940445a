#pragma once
// How the commands print: every message one line on standard error, each outcome and warning
// naming its file; values and JSON documents on standard output.

#include "base/Outcome.h"
#include "checks/Checks.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdio>

namespace cli {

// The exit statuses besides 0 (Documents.cpp says what each means).
constexpr int StatusRefused = 1;
constexpr int StatusUsage = 2;
constexpr int StatusWarnings = 3;

// One line for an outcome, from its fields: "FILE[:LINE]: text", a notice marked "note: ".
QString outcomeLine(const mw::Outcome &o);
// "FILE:LINE: warning CODE: text" ("FILE: warning CODE: text" without a line).
QString warningText(const slt::Warning &w);

// Every message as one line on stderr, after "meshwright-cli: ".
class Printer {
public:
    explicit Printer(std::FILE *err) : m_err(err) {}

    void print(const QString &line);
    // Print the text and return the status.
    int usage(const QString &text);
    int refuse(const QString &text);
    // Prints the outcomes; true when none of them failed.
    bool report(const mw::Report &report, const QString &prefix = QString());
    void warnings(const QList<slt::Warning> &warnings, const QString &prefix = QString());

private:
    std::FILE *m_err;
};

void writeBytes(std::FILE *out, const QByteArray &bytes);
// "NAME: value", the value the file's bytes one character a byte (Latin-1), as the window and
// the messages show them.
void printValue(std::FILE *out, const char *name, const QByteArray &value);
void printJson(std::FILE *out, const QJsonObject &object);
void printText(std::FILE *out, const QString &text);

} // namespace cli
