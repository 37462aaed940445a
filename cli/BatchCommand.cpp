/*
 * Runs the batch command: it turns the arguments into BatchOptions, reads the manifest and hands
 * both to slt::runBatch, which reports back through BatchPrinter. The printer sends each row's
 * messages to the sink and, with --json, a record to standard output, clearing the progress line
 * before it writes. One StopRequests object links the parts: a signal and a closed record stream
 * both stop the run through it. The summary and the exit status are worked out from the returned
 * BatchSummary once the run is over.
 */
#include "cli/Command.h"

#include "base/FString.h"
#include "cli/Printing.h"
#include "cli/ProgressLine.h"
#include "cli/Records.h"
#include "format/SourceFiles.h"
#include "jobs/Batch.h"
#include "jobs/Manifest.h"
#include "platform/Process.h"

#include <optional>

namespace cli {

namespace {

const char *statusWord(slt::RowOutcome::Status status)
{
    switch (status) {
    case slt::RowOutcome::Written: return "written";
    case slt::RowOutcome::WouldBeWritten: return "would-be-written";
    case slt::RowOutcome::HeldBack: return "held-back";
    case slt::RowOutcome::Stopped: return "stopped";
    // Failed shares the return after the switch, which also gives a word for a value outside the
    // enumerators. Without a default label, compilers can still warn about an enumerator added
    // later and not handled here.
    case slt::RowOutcome::Failed: break;
    }
    return "failed";
}

// A row's record for --json.
QJsonObject rowRecord(const QString &manifest, const slt::RowOutcome &o)
{
    QJsonObject r = record(QStringLiteral("batch"));
    r.insert(QStringLiteral("manifest"), manifest);
    r.insert(QStringLiteral("row"), o.row);
    r.insert(QStringLiteral("line"), lineValue(o.line));
    r.insert(QStringLiteral("file"), o.lod0);
    r.insert(QStringLiteral("output"), o.output);
    r.insert(QStringLiteral("status"), QLatin1String(statusWord(o.status)));
    // Held back is no error: the warnings say why.
    r.insert(QStringLiteral("error"), o.status == slt::RowOutcome::Failed ? errorRecord(o.report) : QJsonValue());
    r.insert(QStringLiteral("warnings"), warningRecords(o.warnings));
    r.insert(QStringLiteral("notes"), noteRecords(o.report));
    return r;
}

// Prints the rows as they are reported (with --json also a record each on records), and the
// progress line where there is one.
class BatchPrinter : public slt::BatchObserver {
public:
    // Everything but the manifest's name is kept by reference or pointer and must outlive the
    // printer. A null records means no --json, a null line means no progress line.
    BatchPrinter(const QString &manifest, Printer &sink, std::FILE *records, ProgressLine *line,
                 mw::StopRequests &stop)
        : m_manifest(manifest), m_sink(sink), m_records(records), m_line(line), m_stop(stop)
    {
    }

    void rowFinished(const slt::RowOutcome &o) override
    {
        // The records' reader went away: no further row starts, as after Ctrl+C, and the rows
        // still running end without a word.
        if (m_records && outputClosed(m_records))
            return;
        // The progress line has to go first, or the row's messages would be written onto it.
        clearProgress();
        const QString prefix = QStringLiteral("%1:%2: row %3: ").arg(m_manifest).arg(o.line).arg(o.row);
        // The findings before what they led to ("not written: 2 warnings and --strict"), as
        // build prints them: they were made once the row was prepared, before any failure.
        mw::Report before, after;
        // The first failed outcome switches to after, and once after holds something the rest
        // follows it there. So note, note, failure, note splits into two and two, with the order
        // kept inside both halves, and the warnings are printed between them.
        for (const mw::Outcome &outcome : o.report)
            (after.isEmpty() && !outcome.failed() ? before : after).add(outcome);
        m_sink.report(before, prefix);
        m_sink.warnings(o.warnings, prefix);
        m_sink.report(after, prefix);
        if (m_records) {
            printRecord(m_records, rowRecord(m_manifest, o));
            // Checked again after printing, because this record may be the one that found the
            // reader gone. request takes a signal number, so the 128 that exit statuses add to a
            // signal is taken off.
            if (outputClosed(m_records))
                m_stop.request(StatusOutputClosed - 128);
        }
    }

    void notice(const QString &text) override
    {
        clearProgress();
        m_sink.print(m_manifest + QStringLiteral(": note: ") + text);
    }

    void progress(const slt::BatchProgress &p) override
    {
        if (m_line)
            m_line->show(m_manifest, p);
    }

    // Besides the two message methods, batch calls this after the run so that the summary starts
    // on a clean line.
    void clearProgress()
    {
        if (m_line)
            m_line->clear();
    }

private:
    QString m_manifest;
    Printer &m_sink;
    // Null unless --json was given; rowFinished then writes messages but no records.
    std::FILE *m_records;
    // Null when no progress line is wanted, so each use tests it first.
    ProgressLine *m_line;
    mw::StopRequests &m_stop;
};

// batch's own options.
struct BatchCommandOptions {
    Option jobs = option({QStringLiteral("j"), QStringLiteral("jobs")},
                         "rows built at the same time (default: the number of processor threads).", "N");
    Option syncEach = option({QStringLiteral("sync-each")},
                             "flush every output to disk by itself, as single builds do, instead of one flush of "
                             "the file system for many outputs.");
    Option progress = option({QStringLiteral("progress")},
                             "when to show the progress line on standard error: auto (default: when it is a "
                             "terminal), always or never.",
                             "WHEN");
    Option quiet = option({QStringLiteral("q"), QStringLiteral("quiet")},
                          "no progress line and no summary; the rows' messages still go to standard error.");
};

// The options are built on the first call and stay at one address. batchCommand stores pointers to
// these members and batch looks arguments up by the same objects.
const BatchCommandOptions &own()
{
    static const BatchCommandOptions options;
    return options;
}

// Option errors return before the manifest is read. After the run the exit status is chosen in a
// fixed order: closed output, stop signal, failed rows, held back rows, success.
int batch(const Context &c)
{
    const SharedOptions &shared = sharedOptions();
    const BatchCommandOptions &o = own();
    slt::BatchOptions options;
    if (c.args.isSet(o.jobs)) {
        bool ok = false;
        const QString text = c.args.value(o.jobs);
        options.jobs = text.toInt(&ok);
        // toInt accepts blanks around a number, so the comparison with the trimmed text is what
        // refuses " 4". "4x" fails in toInt itself, and 0 and 1025 fall outside the range.
        if (!ok || options.jobs < 1 || options.jobs > 1024 || text.trimmed() != text)
            return c.sink.usage(QStringLiteral("--jobs takes a whole number from 1 to 1024 (not \"%1\")").arg(text));
    }
    // This is the value that auto keeps; always and never replace it below.
    bool showProgress = mw::isTerminal(c.err);
    if (c.args.isSet(o.progress)) {
        const QString when = c.args.value(o.progress);
        if (when == QLatin1String("always"))
            showProgress = true;
        else if (when == QLatin1String("never"))
            showProgress = false;
        else if (when != QLatin1String("auto"))
            return c.sink.usage(QStringLiteral("--progress takes auto, always or never (not \"%1\")").arg(when));
    }
    const bool quiet = c.args.isSet(o.quiet);
    options.check = c.args.isSet(shared.check);
    options.dryRun = c.args.isSet(shared.dryRun);
    options.strict = c.args.isSet(shared.strict);
    options.makeFolders = c.args.isSet(shared.mkdir);
    options.sync = c.args.isSet(o.syncEach) ? slt::BatchOptions::Sync::Each : slt::BatchOptions::Sync::Together;
    // runCommand refuses a call without a file before it gets here, so at(0) has an element.
    const QString path = c.args.files.at(0);
    const QString name = slt::sourceDisplayName(path);
    const bool json = c.args.isSet(shared.json);
    slt::Manifest manifest;
    const mw::Report read = slt::readManifest(path, manifest);
    // What reading had to say is printed in either case; false means that the manifest cannot be
    // used and no row is run.
    if (!c.sink.report(read)) {
        if (json) {
            // There is no row to describe, so this record is put together here with the manifest's
            // keys alone instead of by rowRecord.
            QJsonObject r = record(QStringLiteral("batch"));
            r.insert(QStringLiteral("manifest"), name);
            r.insert(QStringLiteral("status"), QStringLiteral("failed"));
            r.insert(QStringLiteral("error"), errorRecord(read));
            printRecord(c.out, r);
        }
        return StatusRefused;
    }

    // Ctrl+C or a termination request stops the batch between rows, leaving no temporary behind.
    mw::StopRequests stopRequests;
    // The run watches the same object that the printer sends its request to, so both kinds of stop
    // take one path.
    options.stop = stopRequests.flag();
    // Optional, so that nothing is set up when no line is shown. It is declared before the
    // printer, which keeps a pointer to the value inside.
    std::optional<ProgressLine> line;
    // --quiet wins even over --progress=always.
    if (showProgress && !quiet)
        line.emplace(c.err, qgetenv("TERM") == "dumb");
    BatchPrinter printer(name, c.sink, json ? c.out : nullptr, line ? &*line : nullptr, stopRequests);
    const slt::BatchSummary s = slt::runBatch(manifest, options, printer);
    printer.clearProgress();
    // Read once the run is over and used twice: for the summary's wording and for the exit status,
    // which for SIGINT (2) is 130.
    const int stopSignal = stopRequests.signal();
    // Quietly, as a program that a closed pipe ends.
    if (outputClosed(c.out))
        return StatusOutputClosed;
    if (!quiet) {
        // Counted as the progress line counts them.
        QString summary = QStringLiteral("%1: %2, %3 failed")
                              .arg(mw::counted(s.rows, "row", "rows"), writtenCount(s.written, options.dryRun),
                                   mw::groupedNumber(s.failed));
        // Counts of zero are left out, so an ordinary run has a short summary. With one row held
        // back and three stopped, both parts follow the failed count in this order.
        if (s.heldBack > 0)
            summary += QStringLiteral(", %1 not written because of warnings").arg(mw::groupedNumber(s.heldBack));
        // A signal may arrive when the last row has already run. The exit status still reports the
        // signal, so the second branch explains why nothing is counted as stopped.
        if (s.stopped > 0)
            summary += QStringLiteral(", %1 stopped (not written, their targets unchanged)")
                           .arg(mw::groupedNumber(s.stopped));
        else if (stopSignal != 0)
            summary += QStringLiteral(", 0 stopped (every row had run)");
        // With --strict the rows with warnings are held back and counted above, so naming them
        // here would count them twice.
        if (options.check && !options.strict)
            summary += QStringLiteral(", %1 with warnings").arg(mw::groupedNumber(s.warned));
        summary += QStringLiteral(" in %1 s").arg(s.seconds, 0, 'f', 1);
        if (options.dryRun)
            summary += QStringLiteral(" (dry run: nothing written)");
        c.sink.print(name + QStringLiteral(": ") + summary);
    }
    // As a shell reports a program that a signal ended.
    if (stopSignal != 0)
        return 128 + stopSignal;
    // Failures outweigh held back rows: with one of each the status is StatusRefused.
    if (s.failed > 0)
        return StatusRefused;
    return s.heldBack > 0 ? StatusWarnings : 0;
}

// "lod0, lod1, texture, colorkey (R,G,B, ...), autolod (A0,A1) and output", from the manifest's table.
QByteArray columnList()
{
    QStringList named;
    // A column with a form shows it in brackets, as in "colorkey (R,G,B, ...)"; the others show
    // the name alone.
    for (const slt::ManifestColumn &c : slt::manifestColumns())
        named << (c.form.isEmpty() ? c.name : QStringLiteral("%1 (%2)").arg(c.name, c.form));
    // The last name is taken off so that "and" can stand before it: a, b, c becomes "a, b and c".
    // takeLast needs a list that is not empty, so the table must hold at least one column.
    const QString last = named.takeLast();
    return (named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last).toLatin1();
}

// The help, with the manifest's columns.
QByteArray description()
{
    // The column names are inserted from the manifest's own table, so a column added there appears
    // in the help without a change here.
    return QByteArray(
        "Builds one object a row of MANIFEST, rows at the same time. MANIFEST is CSV with a header row, or JSON\n"
        "lines (one object a line: .jsonl or .ndjson, or a first character {). Columns or keys: ")
        + columnList() + "; an empty value is a\n"
        "value not given. Paths are relative to the manifest's folder. CSV fields may be quoted, \"\" for a quote.\n"
        "\n"
        "--mkdir makes a row's missing output folders once the row went through everything else, just before\n"
        "it is written: a row that fails makes none.\n"
        "\n"
        "A failed row stops no other and leaves no output. Messages name the manifest line, the row and the\n"
        "file, in the manifest's order whatever -j is; a summary ends the run. A row's findings (--check,\n"
        "--strict) are check's lines, before what they led to: MANIFEST:LINE: row N: FILE:LINE: warning: CODE:\n"
        "text, so that an editor goes to the row. A colour key channel above 255, written as 255, is said\n"
        "without --check too (COLORKEY_CLAMPED).\n"
        "\n"
        "While the rows run, a progress line on standard error shows the rows done, written and failed\n"
        "(--progress=auto: when standard error is a terminal; always; never). It is cut to the terminal's\n"
        "width, and erased with spaces where TERM is dumb. The rate and the time left show once 2 s have\n"
        "passed and 5% of the rows are done. -q shows neither the progress line nor the summary.\n"
        "\n"
        "Ctrl+C or a termination request (SIGTERM; Ctrl+Break on Windows) stops the batch: no further row\n"
        "starts, rows already in place stay written, the others keep their targets unchanged and leave no\n"
        "temporary behind; the summary counts them as stopped, and the exit status says stopped, failed rows\n"
        "or not.\n"
        "\n"
        "--json prints one record a row on standard output, in the manifest's order (a JSON object on a\n"
        "line): schema 1, command \"batch\", manifest, row, line (of the manifest), file (lod0) and output\n"
        "(the row's paths from the manifest's folder), status (\"written\", \"would-be-written\", \"held-back\",\n"
        "\"stopped\" or \"failed\"), error, warnings and notes as build gives them. A manifest that cannot be\n"
        "read is one record without a row. The summary stays on standard error.\n";
}

} // namespace

const Command &batchCommand()
{
    // The command keeps the bare pointer from constData, so the text must live as long as the
    // command and be built before it.
    static const QByteArray text = description();
    static const Command command{
        "batch", "build many objects at once from a CSV or JSON lines manifest",
        "batch MANIFEST [-j N] [--check] [--dry-run] [--strict] [--mkdir] [--sync-each] [--json] [-q] "
        "[--progress WHEN]",
        "manifest",
        text.constData(),
        {&sharedOptions().mkdir, &sharedOptions().dryRun, &sharedOptions().check, &sharedOptions().strict,
         &sharedOptions().json, &own().jobs, &own().syncEach, &own().progress, &own().quiet, &sharedOptions().help},
        {{"batch objects.csv --strict",
          "Build the object of each row of objects.csv and write those without warnings"}},
        &batch};
    // The same object has to come back from each call: refuseBytesThatAreNoText recognises batch
    // by comparing addresses.
    return command;
}

} // namespace cli
