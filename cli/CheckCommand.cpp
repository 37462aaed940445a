/*
 * Runs the pre-save checks for one or more LOD 0 sources without writing an output. check goes
 * through the files in order and calls checkOne for each, which prepares an ObjectBuild with the
 * shared values, gathers its warnings and prints them as text or as one JSON record. A single
 * TextureLookups object is shared by all the files, and the worst status among them becomes the
 * exit status.
 */
#include "cli/Command.h"

#include "cli/Printing.h"
#include "format/SourceFiles.h"
#include "jobs/ObjectBuild.h"
#include "texture/TextureLookups.h"

#include "cli/Records.h"
#include "checks/Checks.h"

#include <QJsonArray>

namespace cli {

namespace {

// The findings for one LOD 0 source; the exit status for it.
int checkOne(const Context &c, const QString &lod0, slt::TextureLookups &textures)
{
    const bool json = c.args.isSet(sharedOptions().json);
    slt::Request request = requestFrom(c.args);
    // The values come from the arguments afresh for each file, and only the source is replaced, so
    // nothing carries over from the file before.
    request.lod0 = lod0;
    if (const auto problem = slt::requestProblem(request))
        return c.sink.usage(*problem);
    // The job is given a pointer to the lookups that check owns, which outlive it.
    slt::ObjectBuild job(request, &textures);
    mw::Report report = job.prepare();
    QJsonObject doc = record(QStringLiteral("check"));
    doc.insert(QStringLiteral("file"), lod0);
    // A refused source still gets a full record: the lists are empty and clean is false, so no
    // warnings here cannot be taken for a passed check.
    if (!c.sink.report(report)) {
        if (json) {
            doc.insert(QStringLiteral("status"), QStringLiteral("failed"));
            doc.insert(QStringLiteral("error"), errorRecord(report));
            doc.insert(QStringLiteral("notes"), noteRecords(report));
            doc.insert(QStringLiteral("warnings"), QJsonArray());
            doc.insert(QStringLiteral("skippedChecks"), QJsonArray());
            doc.insert(QStringLiteral("clean"), false);
            printRecord(c.out, doc);
        }
        return StatusRefused;
    }
    const QList<slt::Warning> warnings = job.warnings();
    const slt::SkippedChecks skipped = job.skippedChecks();
    const QString name = slt::sourceDisplayName(lod0);
    if (!skipped.codes.isEmpty()) {
        const mw::Outcome note = Printer::skippedNote(name, skipped);
        c.sink.report(note);
        // The note is added to the report as well as printed, so that it also appears among the
        // record's notes.
        report.add(note);
    }
    if (json) {
        doc.insert(QStringLiteral("status"), QStringLiteral("checked"));
        // A default QJsonValue is null, so the key is present and says that there was no error.
        doc.insert(QStringLiteral("error"), QJsonValue());
        doc.insert(QStringLiteral("notes"), noteRecords(report));
        doc.insert(QStringLiteral("warnings"), warningRecords(warnings));
        doc.insert(QStringLiteral("skippedChecks"), QJsonArray::fromStringList(skipped.codes));
        doc.insert(QStringLiteral("clean"), warnings.isEmpty());
        printRecord(c.out, doc);
    } else {
        // The findings are this command's result and go to standard output, whereas build sends
        // them to the sink with its other messages.
        printWarnings(c.out, warnings);
    }
    return warnings.isEmpty() ? 0 : StatusWarnings;
}

int check(const Context &c)
{
    const Option &output = sharedOptions().output;
    // One output name cannot fit several sources, so -o is refused before any file is opened.
    if (c.args.files.size() > 1 && c.args.isSet(output))
        return c.sink.usage(QStringLiteral("%1 goes with one LOD 0 source; check one at a time with it")
                                .arg(optionText(output.option)));
    // The worst of the files: a refusal outweighs warnings; a usage error ends the run.
    const auto rank = [](int status) { return status == StatusRefused ? 2 : status == StatusWarnings ? 1 : 0; };
    int status = 0;
    // Files side by side in one folder share its listing.
    slt::TextureLookups textures;
    for (const QString &file : c.args.files) {
        // What comes after would not reach the reader either.
        if (outputError(c.out) != 0)
            break;
        const int one = checkOne(c, file, textures);
        // rank has no place for a usage error and would count it as 0, so it has to leave the loop
        // before the ranks are compared.
        if (one == StatusUsage)
            return one;
        // Only a higher rank replaces the status. Files ending with warnings, a refusal and no
        // findings rank 1, 2 and 0, and the result is StatusRefused.
        if (rank(one) > rank(status))
            status = one;
    }
    return status;
}

// The help, with the codes from the checks' table.
QByteArray description()
{
    // The list of codes is taken from the checks' own table, so the help follows when a check is
    // added there.
    return QByteArray(
        "Opens the sources and takes the values as build does, then prints the findings of the pre-save\n"
        "checks on standard output, one line each as compilers give theirs: FILE:LINE: warning: CODE: text\n"
        "(FILE: warning: CODE: text without a line). Refusals and notes go to standard error. With LOD0.slt\n"
        "given as -, the texture checks are not made (standard input has no folder to find the texture in),\n"
        "and a note says so. Warnings never stop a build (see build --strict).\n")
        + "Codes: " + slt::warningCodes().join(QStringLiteral(", ")).toLatin1() + ".\n"
        + "\n"
        "Several LOD0.slt are checked one after the other with the same values (-o only with one).\n"
        "\n"
        "--json prints one record a LOD 0 source, each a JSON object on a line:\n"
        "  schema, command\t1, \"check\"\n"
        "  file\tthe LOD 0 source as given\n"
        "  status\t\"checked\", or \"failed\" when a source or value was refused\n"
        "  error\tnull, or {\"kind\": \"refused\", \"failed\" or \"usage\", \"file\", \"line\", \"reason\"}\n"
        "  warnings\t[{\"code\", \"file\", \"line\" (1-based, or null), \"message\"}]\n"
        "  skippedChecks\tthe codes of the checks not made (the texture's, for standard input)\n"
        "  notes\t[{\"file\", \"line\", \"message\"}]\n"
        "  clean\ttrue when checked without warnings\n"
        "\n"
        "Of several sources the exit status is the worst, a refusal before warnings.\n";
}

} // namespace

const Command &checkCommand()
{
    // Static and built before the command, which holds a pointer into these bytes.
    static const QByteArray text = description();
    // The closing true is what lets runCommand accept more than one file for this command; it
    // still refuses an empty list.
    static const Command command{
        "check", "run the pre-save checks for a build with these values",
        "check LOD0.slt... [--lod1 LOD1.slt] [values] [-o OUT.slt] [--json]", "SLT file",
        text.constData(),
        optionList({sharedOptions().values(), {&sharedOptions().json, &sharedOptions().help}}),
        {{"check crate.slt --lod1 crate_low.slt --texture crate.tga",
          "The warnings of a build of crate.slt with crate_low.slt as LOD 1 and the texture map "
          "crate.tga"}},
        &check, true};
    return command;
}

} // namespace cli
