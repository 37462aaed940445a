/*
 * Turns outcomes and warnings into single lines and writes them to the given streams, and stops
 * writing to a checked stream once it has failed. Checked writes and flushes run through one
 * helper, which skips the call when a shared table already holds an error for the stream and adds
 * the error when the call fails. endOutput belongs last for a stream: it takes the entry out and
 * turns it into the exit status.
 */
#include "cli/Printing.h"

#include "cli/Records.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "format/SourceFiles.h"

#include <QHash>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace cli {

// Each CR and LF becomes its own space, so a "\r\n" inside the text turns into two.
QString plainReason(const mw::Outcome &o)
{
    QString text = o.reason.isEmpty() ? o.text : o.reason;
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
    QString where = mw::shownPath(slt::sourceDisplayName(w.file));
    if (w.line > 0)
        where += QLatin1Char(':') + QString::number(w.line);
    return where + QStringLiteral(": warning: ") + w.code + QStringLiteral(": ") + w.text;
}

void Printer::print(const QString &line)
{
    // A name's bytes that are no text, as the messages show them (one character a byte).
    mw::writeText(m_err, QStringLiteral("meshwright-cli: ") + mw::shownPath(line) + QLatin1Char('\n'));
    std::fflush(m_err);
}

int Printer::usage(const QString &text)
{
    print(text);
    // m_records stays null until recordUsageErrors is called; before that the message goes to
    // m_err alone.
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
    return mw::Outcome::notice(
        file, QStringLiteral("%1 not checked: %2").arg(checks.codes.join(QStringLiteral(", ")), checks.reason));
}

void printWarnings(std::FILE *out, const QList<slt::Warning> &warnings, const QString &prefix)
{
    for (const slt::Warning &w : warnings)
        printText(out, prefix + warningText(w) + QLatin1Char('\n'));
    flushOutput(out);
}

namespace {

// Guards the table below. It is not recursive, so code that holds it must not call outputError or
// failed.
std::mutex failuresLock;
QHash<std::FILE *, int> &failures()
{
    static QHash<std::FILE *, int> table;
    return table;
}

// Keeps the first failure of out; false.
bool failed(std::FILE *out, int error)
{
    const std::lock_guard<std::mutex> lock(failuresLock);
    // A later error must not replace the first: outputClosed depends on an EPIPE staying. An error
    // number of 0 is stored as EIO, because 0 means no failure to outputError.
    if (!failures().contains(out))
        failures().insert(out, error != 0 ? error : EIO);
    return false;
}

// Writes with write while out has not failed; the failure kept.
template <typename Write> bool checked(std::FILE *out, Write write)
{
    if (outputError(out) != 0)
        return false;
    // Cleared first, so that an error left by an earlier call is not taken for this one's.
    mw::clearWriteError();
    return write() ? true : failed(out, mw::lastWriteError(out));
}

} // namespace

int outputError(std::FILE *out)
{
    const std::lock_guard<std::mutex> lock(failuresLock);
    return failures().value(out, 0);
}

bool outputClosed(std::FILE *out) { return outputError(out) == EPIPE; }

bool writeBytes(std::FILE *out, const QByteArray &bytes)
{
    return checked(out, [&] {
        return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) == size_t(bytes.size());
    });
}

bool flushOutput(std::FILE *out)
{
    return checked(out, [&] { return std::fflush(out) == 0; });
}

int endOutput(std::FILE *out, std::FILE *err, int status, bool close)
{
    // A write that went past these checks still left its mark on the stream.
    if (flushOutput(out) && std::ferror(out))
        failed(out, EIO);
    int error = 0;
    {
        // Said once: the stream may be closed next, and its address taken by another one.
        const std::lock_guard<std::mutex> lock(failuresLock);
        error = failures().take(out);
    }
    // The stream's own error flag goes with the table entry, so a later endOutput on a stream left
    // open does not report the old failure again.
    std::clearerr(out);
    if (close) {
        mw::clearWriteError();
        // A file system may report a failed write only at the close.
        const bool closed = std::fclose(out) == 0;
        if (!closed && error == 0)
            error = mw::lastWriteError(nullptr);
        if (!closed && error == 0)
            error = EIO;
    }
    if (error == 0)
        return status;
    if (error == EPIPE)
        return StatusOutputClosed;
    mw::writeText(err, QStringLiteral("meshwright-cli: standard output: %1\n")
                           .arg(QString::fromLocal8Bit(std::strerror(error))));
    std::fflush(err);
    // Status 0 or 3 becomes 1 here, while 2 and a stop's 130 stay. A closed pipe has already
    // returned 141, whatever the status was.
    return status == StatusUsage || status > 128 ? status : StatusOutputFailed;
}

bool printText(std::FILE *out, const QString &text)
{
    return checked(out, [&] { return mw::writeText(out, text); });
}

} // namespace cli
