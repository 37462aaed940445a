#include "cli/Command.h"

#include "cli/Printing.h"
#include "jobs/ObjectBuild.h"

#include <QJsonArray>

namespace cli {

namespace {

int check(const Context &c)
{
    const slt::Request request = requestFrom(c.args, c.options);
    if (const auto problem = slt::requestProblem(request))
        return c.sink.usage(*problem);
    slt::ObjectBuild job(request);
    if (!c.sink.report(job.prepare()))
        return StatusRefused;
    const QList<slt::Warning> warnings = job.warnings();
    if (c.args.isSet(c.options.json)) {
        QJsonArray list;
        for (const slt::Warning &w : warnings)
            list.append(QJsonObject{{QStringLiteral("code"), w.code},
                                    {QStringLiteral("file"), w.file},
                                    {QStringLiteral("line"), w.line > 0 ? QJsonValue(double(w.line)) : QJsonValue()},
                                    {QStringLiteral("message"), w.text}});
        printJson(c.out, QJsonObject{{QStringLiteral("file"), request.lod0},
                                     {QStringLiteral("warnings"), list},
                                     {QStringLiteral("clean"), warnings.isEmpty()}});
    } else {
        c.sink.warnings(warnings);
    }
    return warnings.isEmpty() ? 0 : StatusWarnings;
}

} // namespace

const Command &checkCommand()
{
    static const Command command{
        "check", "run the pre-save checks for a build with these values",
        "check LOD0.slt [--lod1 LOD1.slt] [values] [-o OUT.slt] [--json]", "SLT file",
        "Opens the sources and takes the values as build does, then prints the findings of the pre-save\n"
        "checks, one line each: FILE:LINE: warning CODE: text. Warnings never stop a build (see build --strict).\n"
        "Codes: LOD1_NOT_LIGHTER, TEXTURE_NAME_DIFFERS, AUTOLOD_ORDER, AUTOLOD_RANGE, OUTPUT_IS_SOURCE,\n"
        "TEXTURE_NOT_FOUND, TEXTURE_UNREADABLE, COLORKEY_NO_TEXEL, COLORKEY_NEAR_MISSES, LOD_KEY_DUPLICATED,\n"
        "COLORKEY_CLAMPED, TEXTURE_FOLDER_NOT_FOUND.\n"
        "\n"
        "--json prints one object:\n"
        "  file\tthe LOD 0 source as given\n"
        "  warnings\t[{\"code\", \"file\", \"line\" (1-based, or null), \"message\"}]\n"
        "  clean\ttrue when there are no warnings\n"
        "\n"
        "Exit status: 0 no warnings, 3 warnings, 1 refused, 2 usage error.\n",
        {{"check crate.slt --lod1 crate_low.slt --texture crate.tga",
          "The warnings of a build of crate.slt with crate_low.slt as LOD 1 and the texture map "
          "crate.tga"}},
        &check};
    return command;
}

} // namespace cli
