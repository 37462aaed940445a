/*
 * Shows the values of LOD 0 sources, as text lines or as one JSON record a file. infoCommand()
 * describes the command and points it at info(), which goes through the files and keeps the
 * highest status; infoOne() opens each file in a model of its own, passes the report to the sink
 * and prints what the model and describeSource() yield. The output and the help text both walk
 * plainKeywords(), so a keyword added there appears in both. The other values are written out by
 * hand in each place and have to be kept in step.
 */
#include "cli/Command.h"

#include "cli/Printing.h"
#include "format/SourceValues.h"
#include "jobs/ObjectBuild.h"
#include "object/Keywords.h"
#include "platform/FileIO.h"

#include "cli/Records.h"

#include <QJsonArray>

namespace cli {

namespace {

// The report of one file: its values, as text or as a record; the exit status for it. With
// several files each text line starts with the file's name, as grep does.
int infoOne(const Context &c, const QString &path, bool several)
{
    const bool json = c.args.isSet(sharedOptions().json);
    slt::ObjectModel model;
    // An empty name names no file: said so, under the name a shell gives it.
    const mw::Report opened =
        path.isEmpty() ? mw::Report(mw::Outcome::refusal(QStringLiteral("''"), QStringLiteral("the file name is empty"))
                                        .because(QStringLiteral("the file name is empty")))
                       : model.openLOD0(path);
    // The sink's answer decides the status, both in the record and as the return value. Whether
    // there are values to show depends on hasLOD0() instead, so a file can have its values printed
    // and still count as failed.
    const bool clean = c.sink.report(opened);
    QJsonObject doc = record(QStringLiteral("info"));
    doc.insert(QStringLiteral("file"), path);
    // Without a source there is nothing to describe. In JSON the file still gets its record, with
    // the error, so that a reader can match records to files; as text, nothing is printed here
    // beyond what the sink made of the report.
    if (!model.hasLOD0()) {
        if (json) {
            doc.insert(QStringLiteral("status"), QStringLiteral("failed"));
            doc.insert(QStringLiteral("error"), errorRecord(opened));
            printRecord(c.out, doc);
        }
        return StatusRefused;
    }
    const slt::SourceFacts facts = slt::describeSource(model, opened);
    if (json) {
        doc.insert(QStringLiteral("status"), clean ? QStringLiteral("shown") : QStringLiteral("failed"));
        doc.insert(QStringLiteral("error"), errorRecord(opened));
        doc.insert(QStringLiteral("notes"), noteRecords(opened));
        // fromLatin1 turns each byte into one character, so bytes that are not valid UTF-8 reach
        // the record without loss.
        for (const slt::PlainKeyword &k : slt::plainKeywords())
            doc.insert(QLatin1String(k.jsonField), QString::fromLatin1(model.plainValue(k)));
        // There are three cases: a key that was taken gives its three numbers, a file without a
        // key gives null, and a key that was refused gives null too. colorKeyError, added below
        // when it is not empty, tells the last two apart.
        if (facts.hasColorKey && facts.colorKeyTaken)
            doc.insert(QStringLiteral("colorKey"), QJsonArray{facts.colorKeyValues[0], facts.colorKeyValues[1],
                                                              facts.colorKeyValues[2]});
        else
            doc.insert(QStringLiteral("colorKey"), QJsonValue::Null);
        if (!facts.colorKeyError.isEmpty())
            doc.insert(QStringLiteral("colorKeyError"), facts.colorKeyError);
        doc.insert(QStringLiteral("numberOfLOD"), model.numberOfLOD());
        if (facts.hasAutoLOD)
            doc.insert(QStringLiteral("autoLOD"), QJsonArray{QString::fromLatin1(model.autoLOD(0)).toDouble(),
                                                             QString::fromLatin1(model.autoLOD(1)).toDouble()});
        else
            doc.insert(QStringLiteral("autoLOD"), QJsonValue::Null);
        // A double holds whole numbers exactly up to 2^53, so the counts lose nothing at any real
        // file size.
        doc.insert(QStringLiteral("lines"), double(facts.lines));
        doc.insert(QStringLiteral("bytes"), double(facts.bytes));
        printRecord(c.out, doc);
    } else {
        // The name as the messages show it: printed as text, not as the bytes of the name.
        const QString file = several ? mw::shownPath(slt::sourceDisplayName(path)) + QStringLiteral(": ") : QString();
        // Only the name and the value are read as Latin-1. The file's prefix is already a QString
        // and is added afterwards, so its characters are not converted again.
        const auto value = [&](const QByteArray &name, const QByteArray &text) {
            printText(c.out, file + QString::fromLatin1(name + ": " + text) + QLatin1Char('\n'));
        };
        for (const slt::PlainKeyword &k : slt::plainKeywords())
            value(k.name, model.plainValue(k));
        // The key is shown from its texts, not its numbers, so a refused one can still be shown as
        // the file has it, with " (refused)" after it.
        if (!facts.hasColorKey)
            value("ColorKey", "none");
        else
            value("ColorKey", slt::colorKeyValue(facts.colorKeyTexts) + (facts.colorKeyTaken ? "" : " (refused)"));
        value("NumberOfLOD", QByteArray::number(model.numberOfLOD()));
        if (facts.hasAutoLOD) {
            value("AutoLOD#0", model.autoLOD(0));
            value("AutoLOD#1", model.autoLOD(1));
        }
        flushOutput(c.out);
    }
    return clean ? 0 : StatusRefused;
}

int info(const Context &c)
{
    // The worst status is the highest number, so a refused file between two good ones still
    // decides the result. A refusal does not stop the loop; only an output error does, and the
    // status reached by then is returned.
    int status = 0;
    for (const QString &file : c.args.files) {
        // What comes after would not reach the reader either.
        if (outputError(c.out) != 0)
            break;
        status = qMax(status, infoOne(c, file, c.args.files.size() > 1));
    }
    return status;
}

// The help, with a field a plain keyword.
QByteArray description()
{
    // Each line has the shape of those written by hand around it: two spaces, the field, a tab,
    // the text. The field is the same jsonField that infoOne uses as the key.
    QByteArray fields;
    for (const slt::PlainKeyword &k : slt::plainKeywords())
        fields += QByteArray("  ") + k.jsonField + "\tthe " + k.name + " of [" + k.section + "]\n";
    return QByteArray(
        "Checks each FILE.slt as a high-detail (LOD 0) source, as the window does when it opens one, and shows\n"
        "its values, one character a byte (Latin-1) as the window shows them, one report a file in the order\n"
        "given; with several files every line starts with the file's name (FILE: TextureMap: ...). - reads a\n"
        "file from standard input.\n"
        "\n"
        "--json prints one record a file, each a JSON object on a line:\n"
        "  schema, command\t1, \"info\"\n"
        "  file\tthe file as given\n"
        "  status\t\"shown\", or \"failed\" when the file was refused\n"
        "  error\tnull, or {\"kind\": \"refused\", \"failed\" or \"usage\", \"file\", \"line\", \"reason\"}\n"
        "  notes\t[{\"file\", \"line\", \"message\"}]\n")
        + fields
        + "  colorKey\t[r, g, b] as the colour key fields take it, or null when the file has none "
        "(colorKeyError says why when the fields refuse it)\n"
        "  numberOfLOD\tthe NumberOfLOD of [LOD Information]\n"
        "  autoLOD\t[AutoLOD#0, AutoLOD#1] of a two-LOD file, or null\n"
        "  lines, bytes\tthe size of the file\n"
        "The values are left out of a record whose file was refused. Texts are the file's own bytes, one\n"
        "character a byte (Latin-1).\n"
        "\n"
        "Of several files the exit status is the worst.\n";
}

} // namespace

const Command &infoCommand()
{
    // The command keeps only the pointer from constData(), so the text must live as long as the
    // command does. Both are static and text comes first, as the command's initializer reads it; a
    // plain local would leave the pointer dangling after the first call.
    static const QByteArray text = description();
    static const Command command{
        "info", "show the values of high-detail (LOD 0) sources", "info FILE.slt... [--json]", "SLT file",
        text.constData(),
        {&sharedOptions().json, &sharedOptions().help},
        {{"info crate.slt --json", "The values of crate.slt as a JSON record"},
         {"info crate.slt barrel.slt", "The values of both files, each line after the file's name"}},
        &info, true};
    return command;
}

} // namespace cli
