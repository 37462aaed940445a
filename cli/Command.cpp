/*
 * Builds the option table that the commands share, parses the words after a command's name, and
 * turns the parsed values into a build request. Every command's options go into one parser, and
 * what was set is then checked against the command at hand. Options are told apart by address, not
 * by name, so a command's list has to point at the one declared Option and not at a copy. Control
 * passes from parseArguments, which fills an Arguments, to requestFrom, which reads it and relies
 * on that parse having succeeded.
 */
#include "cli/Command.h"

#include "cli/Printing.h"
#include "object/Keywords.h"

#include <algorithm>

namespace cli {

Option option(const QStringList &names, const char *help, const char *valueName, bool takesFile)
{
    // The texts are read as Latin-1, so they have to stay ASCII: a UTF-8 character would come out
    // as several.
    return {QCommandLineOption(names, QLatin1String(help), QLatin1String(valueName)), takesFile};
}

SharedOptions::SharedOptions()
    : output(option({QStringLiteral("o"), QStringLiteral("output")},
                    "the SLT file to write (replaced if it exists; - writes to standard output). "
                    "check: the file the build would write.",
                    "OUT.slt", true)),
      colorKey(option({QStringLiteral("colorkey")},
                      "the colour key: three channels of one to three digits (above 255 is written as 255, with a "
                      "warning: COLORKEY_CLAMPED).",
                      "R,G,B")),
      noColorKey(option({QStringLiteral("no-colorkey")}, "write no colour key.")),
      lod1(option({QStringLiteral("lod1")}, "the low-detail source to add as LOD 1 (- reads standard input).",
                  "LOD1.slt", true)),
      autoLOD(option({QStringLiteral("autolod")},
                     "the two AutoLOD transition points, plain decimal numbers (defaults 0.250,0.000 with --lod1; "
                     "a two-LOD source keeps its own). Written in three-decimal form.",
                     "A0,A1")),
      mkdir(option({QStringLiteral("mkdir")},
                   "make the output's folders where they are missing (batch: for each row that is otherwise "
                   "fine, just before it is written).")),
      dryRun(option({QStringLiteral("dry-run")},
                    "write nothing; build: print a unified diff of what the save would change.")),
      check(option({QStringLiteral("check")}, "run the pre-save checks and print their warnings.")),
      strict(option({QStringLiteral("strict")}, "a warning fails the build: nothing is written, exit status 3.")),
      json(option({QStringLiteral("json")},
                  "print JSON Lines on standard output: one record a file (batch: a row), errors too.")),
      help(option({QStringLiteral("h"), QStringLiteral("help")}, "show this help."))
{
    // This is the only place that fills plain. values() hands out pointers into it, so adding a
    // row later could move the elements and leave those pointers dangling.
    for (const slt::PlainKeyword &k : slt::plainKeywords())
        plain.push_back(option({QLatin1String(k.option)}, k.help, k.valueName));
}

std::vector<const Option *> SharedOptions::values() const
{
    std::vector<const Option *> out{&output};
    for (const Option &o : plain)
        out.push_back(&o);
    for (const Option *o : {&colorKey, &noColorKey, &lod1, &autoLOD})
        out.push_back(o);
    return out;
}

const SharedOptions &sharedOptions()
{
    // Built on the first call and kept until the program ends, so the pointers in the commands'
    // lists stay valid and each shared option has one address.
    static const SharedOptions table;
    return table;
}

std::vector<const Option *> optionList(std::initializer_list<std::vector<const Option *>> parts)
{
    std::vector<const Option *> out;
    for (const std::vector<const Option *> &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Several commands list the same shared option, and the parser refuses a name it already has, so
// an option is added only at its first appearance. That also sets the order of the result.
std::vector<const Option *> allOptions()
{
    std::vector<const Option *> out;
    for (const Command *c : commands())
        for (const Option *o : c->options)
            if (std::find(out.begin(), out.end(), o) == out.end())
                out.push_back(o);
    return out;
}

QStringList typedNames(const QCommandLineOption &o)
{
    QStringList out;
    // The length of the name decides the dashes: "o" becomes "-o" and "output" becomes "--output".
    for (const QString &n : o.names())
        out << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    return out;
}

QString optionText(const QCommandLineOption &o) { return typedNames(o).join(QLatin1Char('/')); }

bool Command::takes(const Option &o) const { return std::find(options.begin(), options.end(), &o) != options.end(); }

namespace {

// The commands that take o, as messages name them: build first, whose options the others take
// for what they do with a build (check checks one, batch makes one a row).
QString commandsTaking(const Option &o)
{
    QStringList out;
    // Build goes in at position 0 and the others at the end: check and then build, as commands()
    // lists them, come out as "build and check".
    for (const Command *c : commands())
        if (c->takes(o))
            out.insert(c == &buildCommand() ? 0 : out.size(), QLatin1String(c->name));
    return out.join(QStringLiteral(" and "));
}

} // namespace

std::optional<int> parseArguments(const Command &c, const QStringList &arguments, Arguments &out, Printer &sink)
{
    QCommandLineParser &parser = out.parser;
    // An option may follow the file name: in "a.slt --strict" the second word is still an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const std::vector<const Option *> all = allOptions();
    for (const Option *o : all)
        parser.addOption(o->option);
    // The parser skips the first word as the program's name, so one is put in front; without it
    // the first real argument would be lost. parse() only reports failure, where process() would
    // print a message and end the program itself.
    if (!parser.parse(QStringList{QStringLiteral("meshwright-cli")} + arguments))
        return sink.usage(parser.errorText() + QStringLiteral(" (meshwright-cli help %1 lists the options)")
                                                   .arg(QLatin1String(c.name)));
    // The checks run in the order of allOptions(), not of the command line, so with two mistakes
    // the one whose option comes first in that list is reported.
    for (const Option *o : all) {
        if (!parser.isSet(o->option))
            continue;
        // An option of another command gets this far only because the parser knows them all;
        // otherwise it would have been refused above as unknown.
        if (!c.takes(*o))
            return sink.usage(QStringLiteral("%1 belongs to %2, not %3")
                                  .arg(optionText(o->option), commandsTaking(*o), QLatin1String(c.name)));
        // A script's value must say one thing: a second one would silently win.
        if (!o->option.valueName().isEmpty() && parser.values(o->option).size() > 1)
            return sink.usage(QStringLiteral("%1 is given %2 times; give it once")
                                  .arg(optionText(o->option))
                                  .arg(parser.values(o->option).size()));
    }
    out.files = parser.positionalArguments();
    return std::nullopt;
}

slt::Request requestFrom(const Arguments &args)
{
    const SharedOptions &o = sharedOptions();
    slt::Request r;
    // Without a file argument this is an empty string, not an out-of-range access.
    r.lod0 = args.files.value(0);
    r.lod1 = args.value(o.lod1);
    // plain[k] belongs to row k of plainKeywords() because the constructor adds them in that
    // order; sorting or filtering one of the two would put values under the wrong keyword.
    for (size_t k = 0; k < o.plain.size(); ++k)
        if (args.isSet(o.plain[k]))
            r.plain.insert(slt::plainKeywords()[k].name, args.value(o.plain[k]));
    // Assigned only when given, as is autoLOD below, so an option left out leaves the request's
    // own default, while one given with an empty value is still passed on.
    if (args.isSet(o.colorKey))
        r.colorKey = args.value(o.colorKey);
    r.noColorKey = args.isSet(o.noColorKey);
    if (args.isSet(o.autoLOD))
        r.autoLOD = args.value(o.autoLOD);
    r.output = args.value(o.output);
    return r;
}

} // namespace cli
