/*
 * Builds one finished file from a request, or with --dry-run shows what the build would change.
 * The work is done by slt::ObjectBuild, which must be prepared before anything else is asked of
 * it; build decides the order of checks, folder creation and writing around it. Reports pass
 * through the step lambda, which prints them and collects them for the JSON record, and once the
 * job exists each way out passes through finish, which completes and prints that record. Usage
 * errors return earlier, through the sink.
 */
#include "cli/Command.h"

#include "cli/Printing.h"
#include "cli/Records.h"
#include "format/SourceFiles.h"
#include "jobs/ObjectBuild.h"
#include "platform/Process.h"


namespace cli {

namespace {

// build's own options.
struct BuildOptions {
    Option exitCode = option({QStringLiteral("exit-code")},
                             "with --dry-run: exit status 1 when the output would differ from the target as it is "
                             "now (or there is none yet), 0 when it would be the same.");
    Option verbose = option({QStringLiteral("verbose")}, "say what was written.");
};

// The members' addresses go into the command's option list and serve as keys for isSet, so one
// lasting instance is shared.
const BuildOptions &own()
{
    static const BuildOptions options;
    return options;
}

int build(const Context &c)
{
    const SharedOptions &o = sharedOptions();
    const bool json = c.args.isSet(o.json);
    if (!c.args.isSet(o.output))
        return c.sink.usage(QStringLiteral("build needs the output file: -o OUT.slt"));
    const slt::Request request = requestFrom(c.args);
    if (request.output.isEmpty())
        return c.sink.usage(QStringLiteral("the output file name is empty"));
    if (const auto problem = slt::requestProblem(request))
        return c.sink.usage(*problem);
    // Without --dry-run status 1 could not mean that the output differs, so the combination is
    // refused instead of being ignored.
    if (c.args.isSet(own().exitCode) && !c.args.isSet(o.dryRun))
        return c.sink.usage(QStringLiteral("--exit-code goes with --dry-run"));
    if (json && slt::isStandardStream(request.output))
        return c.sink.usage(QStringLiteral("--json prints its records on standard output, which -o - takes for "
                                           "the file"));

    // What the record says; text goes to standard error as it happens.
    mw::Report said;
    QJsonObject doc = record(QStringLiteral("build"));
    doc.insert(QStringLiteral("file"), request.lod0);
    doc.insert(QStringLiteral("lod1"), request.lod1.isEmpty() ? QJsonValue() : QJsonValue(request.lod1));
    doc.insert(QStringLiteral("output"), request.output);
    // Both lists start out empty so that the record of a build that fails before its checks has
    // the same keys as any other.
    doc.insert(QStringLiteral("warnings"), QJsonArray());
    doc.insert(QStringLiteral("skippedChecks"), QJsonArray());
    // Prints a report and adds it to said; false means that the caller should stop. A report that
    // does not pass through here is missing from the record's error and notes.
    const auto step = [&](const mw::Report &r) {
        said += r;
        return c.sink.report(r);
    };
    // Status, error and notes are filled in last, because said is complete only at the end. The
    // status passed in can still be replaced when --exit-code is given and the output could not be
    // written.
    const auto finish = [&](int status, const char *word) {
        if (json) {
            doc.insert(QStringLiteral("status"), QLatin1String(word));
            doc.insert(QStringLiteral("error"), errorRecord(said));
            doc.insert(QStringLiteral("notes"), noteRecords(said));
            printRecord(c.out, doc);
        }
        // With --exit-code, 1 says the output would differ: a diff or record that could not be
        // written is trouble.
        if (c.args.isSet(own().exitCode) && outputError(c.out) != 0 && !outputClosed(c.out))
            return StatusTrouble;
        return status;
    };

    // With --exit-code, 1 says the output would differ: a refusal or failure is more than that.
    const int refused = c.args.isSet(own().exitCode) ? StatusTrouble : StatusRefused;
    const bool strict = c.args.isSet(o.strict);
    slt::ObjectBuild job(request);
    // The job's warnings, diff and write all come after this, so a failed preparation ends the
    // build here.
    if (!step(job.prepare()))
        return finish(refused, "failed");
    const QString outName = slt::outputDisplayName(request.output);
    const bool checking = strict || c.args.isSet(o.check);
    const bool mkdir = c.args.isSet(o.mkdir);
    // Set by checked, which may run inside job.write. It tells an output held back on purpose from
    // a write that failed.
    bool heldBack = false;
    // Says the findings; false when --strict holds the output back.
    const auto checked = [&] {
        const QList<slt::Warning> warnings = job.warnings();
        const slt::SkippedChecks skipped = job.skippedChecks();
        if (!skipped.codes.isEmpty())
            step(Printer::skippedNote(slt::sourceDisplayName(request.lod0), skipped));
        c.sink.warnings(warnings);
        doc.insert(QStringLiteral("warnings"), warningRecords(warnings));
        doc.insert(QStringLiteral("skippedChecks"), QJsonArray::fromStringList(skipped.codes));
        // Warnings hold the output back under --strict alone; with plain --check they are printed
        // and recorded and the build goes on.
        if (strict && !warnings.isEmpty()) {
            c.sink.print(outName + QStringLiteral(": ") + slt::heldBackReason(warnings.size()));
            heldBack = true;
        }
        return !heldBack;
    };
    // A save that streams counts what the checks need in its own pass, so they come once it is
    // done, before the output is put in place. A dry run has them first, and so has a build that
    // would first make a folder, which an output held back must not leave.
    const bool checksFirst = checking && (c.args.isSet(o.dryRun) || (mkdir && !job.outputFolderExists()));
    // Three cases meet here. With checksFirst the findings come now and can end the build; without
    // any checking only changed values are mentioned; otherwise nothing is said yet and the checks
    // run later through beforePublish.
    if (checksFirst) {
        if (!checked())
            return finish(StatusWarnings, "held-back");
    } else if (!checking) {
        // A value written otherwise than given is said in any case.
        const QList<slt::Warning> warnings = job.changedValueWarnings();
        c.sink.warnings(warnings);
        doc.insert(QStringLiteral("warnings"), warningRecords(warnings));
    }
    if (c.args.isSet(o.dryRun)) {
        // The probe comes before the diff, so a dry run whose probe fails prints no diff.
        if (!step(job.probe(mkdir)))
            return finish(refused, "failed");
        const QByteArray diff = job.diff();
        if (json) {
            // Latin-1 maps the bytes 0 to 255 to the code points of the same number, so byte 0xE9
            // becomes U+00E9 and a reader can turn the text back into the exact bytes.
            doc.insert(QStringLiteral("diff"), QString::fromLatin1(diff)); // one character a byte
        } else {
            writeBytes(c.out, diff);
            // A buffered write may show its failure only when flushed, and finish asks for the
            // stream's error with --exit-code.
            flushOutput(c.out);
        }
        // The target is compared only for --exit-code; a plain dry run ends with 0 whether or not
        // the output would differ.
        if (!c.args.isSet(own().exitCode))
            return finish(0, "would-be-written");
        const mw::Result<bool> differs = job.differsFromTarget();
        // The value is dereferenced below, so a failed comparison has to leave first.
        if (!step(differs.report))
            return finish(refused, "failed");
        doc.insert(QStringLiteral("targetDiffers"), *differs.value);
        return finish(*differs.value ? StatusDiffers : 0, "would-be-written");
    }
    // A build held back by checksFirst has already returned, so it leaves no new folder behind.
    if (mkdir && !step(job.makeOutputFolder()))
        return finish(refused, "failed");
    // What went into the stream before stays before the output.
    flushOutput(c.out);
    // Left empty when there is nothing to check before publishing. Otherwise it refers to checked,
    // which captures locals by reference; that holds because write is called within the same
    // scope.
    std::function<bool()> beforePublish;
    if (checking && !checksFirst)
        beforePublish = checked;
    // write gets the bare descriptor and so goes past the buffer of c.out, which is why that
    // buffer had to be emptied first.
    const mw::Report written = job.write(::fileno(c.out), beforePublish);
    // Tested before the report of write is looked at: holding back is no failure, so that report
    // is neither printed nor added to the record.
    if (heldBack)
        return finish(StatusWarnings, "held-back");
    if (!step(written))
        return finish(refused, "failed");
    if (c.args.isSet(own().verbose)) {
        const slt::ObjectModel &model = job.model();
        const char *kind = model.lod1State() == 1   ? "combined two-LOD file"
                           : model.lod1State() == 2 ? "re-saved two-LOD file"
                                                    : "single-LOD file";
        // With the output or the records on standard output, the report goes beside the messages.
        std::FILE *report = slt::isStandardStream(request.output) || json ? c.err : c.out;
        printText(report, QStringLiteral("wrote %1: %2, %3 lines\n")
                              .arg(outName, QLatin1String(kind))
                              .arg(static_cast<long long>(job.outputLines())));
        flushOutput(report);
    }
    return finish(0, "written");
}

} // namespace

const Command &buildCommand()
{
    // Built on the first call and kept, since the caller gets a reference and the options are
    // stored as pointers to lasting objects.
    static const Command command{
        "build", "write the finished file",
        "build LOD0.slt -o OUT.slt [--lod1 LOD1.slt] [values] [--mkdir] [--dry-run [--exit-code]] [--check] "
        "[--strict] [--json]",
        "SLT file",
        "Writes OUT.slt with the texture map and colour key set and, with --lod1, the low-detail source\n"
        "appended as LOD 1, as Save As in the window does. Values not given are taken from LOD0.slt as the\n"
        "window takes them; a value given that no line of the output would hold is refused, with that line,\n"
        "and nothing is written. The target is replaced only once the new file is complete and on disk.\n"
        "A source given as - is read from standard input (not both); -o - writes to standard output.\n"
        "--mkdir makes the folders of OUT.slt that are missing, once everything else went through.\n"
        "--check and --strict print the findings of check on standard error, in its format; a colour key channel\n"
        "above 255, written as 255, is said without them too (COLORKEY_CLAMPED).\n"
        "\n"
        "--dry-run writes nothing and prints what the save would change as a unified diff of LOD0.slt against\n"
        "the output's exact bytes (--- LOD0.slt, +++ OUT.slt as given, 3 lines of context; CR bytes kept, a LOD 1\n"
        "block as added lines); nothing when the output would be LOD0.slt's bytes. patch -p0 < DIFF applies it\n"
        "to a copy of LOD0.slt under its name; git apply -p0 DIFF to a copy of LOD0.slt put at OUT.slt. With\n"
        "--exit-code the status says whether the output would differ from OUT.slt as it is now.\n"
        "\n"
        "--json prints one record (a JSON object on a line) on standard output, not with -o -:\n"
        "  schema, command\t1, \"build\"\n"
        "  file, lod1, output\tthe files as given (lod1 null without --lod1)\n"
        "  status\t\"written\", \"would-be-written\" (--dry-run), \"held-back\" (--strict) or \"failed\"\n"
        "  error\tnull, or {\"kind\": \"refused\", \"failed\" or \"usage\", \"file\", \"line\", \"reason\"}\n"
        "  warnings, skippedChecks\tas check gives them, with --check or --strict (without them, warnings holds "
        "a colour key channel written as 255 alone)\n"
        "  notes\t[{\"file\", \"line\", \"message\"}]\n"
        "  diff\twith --dry-run: the diff, one character a byte; targetDiffers with --exit-code\n",
        optionList({sharedOptions().values(),
                    {&sharedOptions().mkdir, &sharedOptions().dryRun, &own().exitCode, &sharedOptions().check,
                     &sharedOptions().strict, &own().verbose, &sharedOptions().json, &sharedOptions().help}}),
        {{"build crate.slt -o crate_final.slt --texture crate.tga --colorkey 255,0,255 --lod1 crate_low.slt "
          "--autolod 0.3,0",
          "Write crate_final.slt from crate.slt with the texture map crate.tga, the colour key 255,0,255 and "
          "crate_low.slt as LOD 1 (AutoLOD 0.300 and 0.000)"}},
        &build};
    return command;
}

} // namespace cli
