#include "cli/Command.h"

#include "cli/Printing.h"
#include "format/SourceValues.h"
#include "jobs/ObjectBuild.h"
#include "object/Keywords.h"

#include <QJsonArray>

namespace cli {

namespace {

int info(const Context &c)
{
    const QString path = c.args.files.at(0);
    slt::ObjectModel model;
    const mw::Report opened = model.openLOD0(path);
    const bool clean = c.sink.report(opened);
    if (!model.hasLOD0())
        return StatusRefused;
    const slt::SourceFacts facts = slt::describeSource(model, opened);
    if (c.args.isSet(c.options.json)) {
        QJsonObject doc;
        doc.insert(QStringLiteral("file"), path);
        for (const slt::PlainKeyword &k : slt::plainKeywords())
            doc.insert(QLatin1String(k.jsonField), QString::fromLatin1(model.plainValue(k)));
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
        doc.insert(QStringLiteral("lines"), double(facts.lines));
        doc.insert(QStringLiteral("bytes"), double(facts.bytes));
        printJson(c.out, doc);
    } else {
        for (const slt::PlainKeyword &k : slt::plainKeywords())
            printValue(c.out, k.name, model.plainValue(k));
        if (!facts.hasColorKey)
            std::fprintf(c.out, "ColorKey: none\n");
        else
            printValue(c.out, "ColorKey",
                       slt::colorKeyValue(facts.colorKeyTexts) + (facts.colorKeyTaken ? "" : " (refused)"));
        std::fprintf(c.out, "NumberOfLOD: %d\n", model.numberOfLOD());
        if (facts.hasAutoLOD) {
            printValue(c.out, "AutoLOD#0", model.autoLOD(0));
            printValue(c.out, "AutoLOD#1", model.autoLOD(1));
        }
    }
    return clean ? 0 : StatusRefused;
}

} // namespace

const Command &infoCommand()
{
    static const Command command{
        "info", "show the values of a high-detail (LOD 0) source", "info FILE.slt [--json]", "SLT file",
        "Checks FILE.slt as a high-detail (LOD 0) source, as the window does when it opens one, and shows its\n"
        "values, one character a byte (Latin-1) as the window shows them. - reads the file from standard input.\n"
        "\n"
        "--json prints one object:\n"
        "  file\tthe file as given\n"
        "  textureMap\tthe TextureMap of [Material - 0]\n"
        "  colorKey\t[r, g, b] as the colour key fields take it, or null when the file has none "
        "(colorKeyError says why when the fields refuse it)\n"
        "  numberOfLOD\tthe NumberOfLOD of [LOD Information]\n"
        "  autoLOD\t[AutoLOD#0, AutoLOD#1] of a two-LOD file, or null\n"
        "  lines, bytes\tthe size of the file\n"
        "Texts are the file's own bytes, one character a byte (Latin-1).\n"
        "\n"
        "Exit status: 0 shown, 1 refused, 2 usage error.\n",
        {{"info crate.slt --json", "The values of crate.slt as one JSON document"}},
        &info};
    return command;
}

} // namespace cli
