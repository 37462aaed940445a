#pragma once
// What a step of the program has to say, as a value: a notice, a refusal or a run-time error,
// with the file and line it is about. The window shows each one's text in a message box; the
// command line prints "FILE[:LINE]: reason" from the fields, in plain words where the text is the
// window's own ("Unexpected error in ..."). Nothing ever reads a message's text to learn what it
// is about.
//
// Steps return a Report (or a Result carrying one). A run-time error inside a procedure is
// raised as an ErrorException and ends the procedure at its boundary (trapErrors), where it
// becomes an Outcome; it never crosses into the caller.

#include "base/MwError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <new>
#include <optional>
#include <utility>

namespace mw {

struct Outcome {
    enum class Kind {
        Notice,  // information; the work goes on ("... Using default value...")
        Refusal, // a check refused the input or the file
        Error,   // an unexpected run-time error, reported for its procedure
    };
    Kind kind = Kind::Notice;
    QString text;       // as the window shows it
    QString file;       // the file it is about, as given; "" when none
    bool namesFile = false; // text names file already, so a front end need not put it first
    qsizetype line = 0; // 1-based line of that file; 0 when none
    QString procedure;  // Error: the procedure that trapped it
    Error error;        // Error: its number and description
    QString field;      // the value it is about, where a front end can point at one ("TextureMap")
    // What the command line says after "FILE[:LINE]: ", in plain words that do not name the file
    // ("the folder out does not exist"); "" when text says it as it is.
    QString reason;
    // A refusal because a file could not be opened, read or written: the system failed, not the
    // input (a run-time error says so by its number).
    bool bySystem = false;

    bool failed() const { return kind != Kind::Notice; }
    // A failure the user mends in the input: a check refused a source's content, a value or the
    // request. The others are the system's: a file that could not be opened, read or written.
    bool refusesInput() const;
    Outcome &fromSystem()
    {
        bySystem = true;
        return *this;
    }
    Outcome &because(const QString &plain)
    {
        reason = plain;
        return *this;
    }
    Outcome &atLine(qsizetype at)
    {
        line = at;
        return *this;
    }

    static Outcome notice(const QString &file, const QString &text);
    static Outcome refusal(const QString &file, const QString &text);
    // Outcomes whose text names the file already.
    static Outcome noticeNaming(const QString &file, const QString &text);
    static Outcome refusalNaming(const QString &file, const QString &text);
    // "Unexpected error in PROCEDURE: DESCRIPTION ( N)"; the reason is the error's.
    static Outcome runTimeError(const QString &file, const QString &procedure, const Error &error);
};

// The outcomes of one or more steps, in order.
class Report {
public:
    Report() = default;
    Report(Outcome outcome) { add(std::move(outcome)); } // NOLINT: a single outcome is a report

    void add(Outcome outcome) { m_outcomes.append(std::move(outcome)); }
    void add(const Report &other) { m_outcomes.append(other.m_outcomes); }
    Report &operator+=(const Report &other)
    {
        add(other);
        return *this;
    }

    // Gives every outcome that names no file this one.
    Report &about(const QString &file);
    // Gives every outcome that names no line this one (0: none).
    Report &atLine(qsizetype line);
    // Gives every failed outcome this reason.
    Report &because(const QString &reason);

    bool ok() const { return !failed(); }
    bool failed() const { return firstFailure() != nullptr; }
    // The first outcome that failed; nullptr when none did.
    const Outcome *firstFailure() const;
    bool isEmpty() const { return m_outcomes.isEmpty(); }
    const QList<Outcome> &outcomes() const { return m_outcomes; }
    auto begin() const { return m_outcomes.begin(); }
    auto end() const { return m_outcomes.end(); }
    // The texts as the window shows them, in order.
    QStringList texts() const;

private:
    QList<Outcome> m_outcomes;
};

// A value and what producing it had to say; value is nullopt when the step ended with an error.
template <class T>
struct Result {
    std::optional<T> value;
    Report report;
};

// Runs body, the work of `procedure`; a run-time error ends it and becomes the report's last
// outcome. Returns the report of the body's own outcomes, if it gathers any in `report`.
template <class Body>
Report trapErrors(const char *procedure, Body &&body, const QString &file = QString())
{
    Report report;
    try {
        std::forward<Body>(body)(report);
    } catch (const ErrorException &e) {
        report.add(Outcome::runTimeError(file, QString::fromLatin1(procedure), e.error()));
    } catch (const std::bad_alloc &) {
        report.add(Outcome::runTimeError(file, QString::fromLatin1(procedure), err::make(7)));
    }
    return report;
}

} // namespace mw
