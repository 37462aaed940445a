#pragma once
// How the commands print: every message one line on standard error, each outcome and warning
// naming its file; values and JSON documents on standard output.

#include "base/Outcome.h"
#include "checks/Checks.h"
#include "jobs/ObjectBuild.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdio>

namespace cli {

// The exit statuses besides 0 (Documents.cpp says what each means).
constexpr int StatusRefused = 1;
constexpr int StatusDiffers = 1; // build --dry-run --exit-code, as diff says it
constexpr int StatusUsage = 2;
constexpr int StatusTrouble = 2; // build --dry-run --exit-code: refused or failed, as diff says trouble
constexpr int StatusWarnings = 3;
// Standard output could not be written: a script must not take what it read for the whole.
constexpr int StatusOutputFailed = 1;
// Standard output's reader went away (head has what it wanted): 128 + SIGPIPE, as a shell shows
// a program that a closed pipe ended.
constexpr int StatusOutputClosed = 128 + 13;

// One line for an outcome, from its fields: "FILE[:LINE]: reason", a notice marked "note: ".
QString outcomeLine(const mw::Outcome &o);
// The plain reason where there is one, else the text with its own spacing ("found.  Using"), on
// one line.
QString plainReason(const mw::Outcome &o);
// "FILE:LINE: warning: CODE: text" ("FILE: warning: CODE: text" without a line), as compilers
// give their findings, so that editors can go to the line.
QString warningText(const slt::Warning &w);

// Every message as one line on stderr, after "meshwright-cli: "; findings without it.
class Printer {
public:
    explicit Printer(std::FILE *err) : m_err(err) {}

    void print(const QString &line);
    // Print the text and return the status.
    int usage(const QString &text);
    // Prints the outcomes; true when none of them failed.
    bool report(const mw::Report &report, const QString &prefix = QString());
    // Each finding as one line, without the program's name in front (warningText).
    void warnings(const QList<slt::Warning> &warnings, const QString &prefix = QString());
    // The note that says which checks were not made for file, and why.
    static mw::Outcome skippedNote(const QString &file, const slt::SkippedChecks &checks);
    // With --json: a usage error is also a record on out, of command.
    void recordUsageErrors(std::FILE *out, const QString &command);

private:
    std::FILE *m_err;
    std::FILE *m_records = nullptr;
    QString m_command;
};

// The findings, one line each, to out (check's standard output).
void printWarnings(std::FILE *out, const QList<slt::Warning> &warnings, const QString &prefix = QString());

// Every write and flush of the commands' output is checked. After the first failure nothing
// more goes to that stream (the rest of a long diff is not pushed into a closed pipe); the
// command ends early where it can, and endOutput says what happened.
bool writeBytes(std::FILE *out, const QByteArray &bytes);
bool flushOutput(std::FILE *out);
// The error number of the first failed write or flush to out; 0 while all went through.
int outputError(std::FILE *out);
// Its reader went away (a closed pipe).
bool outputClosed(std::FILE *out);
// The end of the run for out: its last flush (and close, with close) checked. The status stays
// while everything went through; a failure is a message on err and StatusOutputFailed (a usage
// error or a stop keeps its own status), a closed pipe ends quietly with StatusOutputClosed.
// Each failure is said once.
int endOutput(std::FILE *out, std::FILE *err, int status, bool close);

bool printText(std::FILE *out, const QString &text);

} // namespace cli
