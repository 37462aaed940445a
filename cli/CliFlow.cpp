#include "cli/CliFlow.h"

#include "cli/Command.h"
#include "cli/Documents.h"
#include "cli/Printing.h"
#include "mw_version.h"
#include "platform/FileIO.h"

namespace cli {

namespace {

// A name whose bytes are no text in the system's encoding is read as those bytes (the file layer
// passes them through), but every other argument becomes text: an output's folders are looked
// at, a value is written into the file. There such a byte would come out as another name.
std::optional<int> refuseBytesThatAreNoText(const Command &c, const Arguments &args, Printer &sink)
{
    const auto refused = [&](const QString &argument) -> std::optional<int> {
        if (mw::shownPath(argument) == argument)
            return std::nullopt;
        return sink.usage(QStringLiteral("%1: this name is not valid in the system's encoding; rename the file or "
                                         "pass a name in that encoding")
                              .arg(QString::fromLatin1(mw::nativePath(argument).toPercentEncoding("/.-_ "))));
    };
    for (const Option *option : allOptions())
        if (option != &sharedOptions().lod1 && args.isSet(*option))
            for (const QString &value : args.parser.values(option->option))
                if (const auto status = refused(value))
                    return status;
    // The sources of info, check and build are read; batch's manifest names the outputs' folder.
    if (&c == &batchCommand())
        for (const QString &file : args.files)
            if (const auto status = refused(file))
                return status;
    return std::nullopt;
}

int runCommand(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    Printer sink(err);
    if (arguments.size() < 2) {
        printText(err, generalHelp());
        return StatusUsage;
    }
    const QString first = arguments.at(1);
    const QStringList rest = arguments.mid(2);
    const bool help = first == QLatin1String(helpCommand().name);
    // -? as other Qt programs take it.
    if (program().help.matches(first) || first == QLatin1String("-?") || (help && rest.isEmpty())) {
        printText(out, generalHelp());
        return 0;
    }
    if (program().version.matches(first)) {
        printText(out, QStringLiteral("meshwright-cli " MW_VERSION_TEXT "\n"));
        return 0;
    }
    if (help) {
        const Command *c = findCommand(rest.at(0));
        if (!c || rest.size() > 1)
            return sink.usage(QStringLiteral("help takes one of the commands %1 (not \"%2\")")
                                  .arg(commandNames(), rest.join(QLatin1Char(' '))));
        printText(out, commandHelp(*c));
        return 0;
    }
    const Command *c = findCommand(first);
    if (!c) {
        if (first.startsWith(QLatin1Char('-')))
            return sink.usage(QStringLiteral("the command comes first: meshwright-cli COMMAND [options] "
                                             "(--help lists the commands)"));
        return sink.usage(QStringLiteral("unknown command \"%1\" (use %2; --help explains)")
                              .arg(first, commandNames(QStringLiteral(" or "))));
    }
    // A script that asks for records gets one for a usage error too, even one of parsing.
    if (c->takes(sharedOptions().json) && rest.contains(QStringLiteral("--json")))
        sink.recordUsageErrors(out, QLatin1String(c->name));
    Arguments parsed;
    if (const auto status = parseArguments(*c, rest, parsed, sink))
        return *status;
    if (const auto status = refuseBytesThatAreNoText(*c, parsed, sink))
        return *status;
    if (parsed.isSet(sharedOptions().help)) {
        printText(out, commandHelp(*c));
        return 0;
    }
    if (c->severalFiles && parsed.files.isEmpty())
        return sink.usage(QStringLiteral("%1 takes one %2 or more (given none)")
                              .arg(QLatin1String(c->name), QLatin1String(c->argument)));
    if (!c->severalFiles && parsed.files.size() != 1)
        return sink.usage(QStringLiteral("%1 takes exactly one %2 (given %3)")
                              .arg(QLatin1String(c->name), QLatin1String(c->argument))
                              .arg(parsed.files.size()));
    if (parsed.files.count(QStringLiteral("-")) > 1)
        return sink.usage(QStringLiteral("standard input can be read only once; - is given %1 times")
                              .arg(parsed.files.count(QStringLiteral("-"))));
    return c->run({parsed, out, err, sink});
}

} // namespace

int run(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    return endOutput(out, err, runCommand(arguments, out, err), false);
}

} // namespace cli
