/*
 * Holds the one table of options and turns the words after a command's name into parsed arguments,
 * then into a build request. Each option lists the commands that take it; a command's own list is
 * filtered from the table by that. The parser is given the whole table, so a misplaced option is
 * recognised first and refused afterwards with the names of its commands. The request is filled
 * from arguments that have passed this parsing.
 */
#include "cli/Command.h"

#include "cli/Printing.h"
#include "object/Keywords.h"

namespace cli {

namespace {

// An empty value name makes a flag: Qt then expects no value, and parseArguments() and the
// completions test the same name to tell flags from options with a value.
Option option(const QStringList &names, const char *help, const char *valueName, const QStringList &commands,
              bool takesFile = false)
{
    return {QCommandLineOption(names, QLatin1String(help), QLatin1String(valueName)), commands, takesFile};
}

// These lists are set up during static initialization and copied into the table, so options() must
// not be called from a static initializer of another source file, which might run earlier.
const QStringList BuildAndCheck{QStringLiteral("build"), QStringLiteral("check")};
const QStringList BuildAndBatch{QStringLiteral("build"), QStringLiteral("batch")};

} // namespace

Options::Options()
    : output(option({QStringLiteral("o"), QStringLiteral("output")},
                    "the SLT file to write (replaced if it exists; - writes to standard output). "
                    "check: the file the build would write.",
                    "OUT.slt", BuildAndCheck, true)),
      colorKey(option({QStringLiteral("colorkey")},
                      "the colour key: three channels of one to three digits (above 255 is written as 255, with a "
                      "warning: COLORKEY_CLAMPED).",
                      "R,G,B",
                      BuildAndCheck)),
      noColorKey(option({QStringLiteral("no-colorkey")}, "write no colour key.", "", BuildAndCheck)),
      lod1(option({QStringLiteral("lod1")}, "the low-detail source to add as LOD 1 (- reads standard input).",
                  "LOD1.slt", BuildAndCheck, true)),
      autoLOD(option({QStringLiteral("autolod")},
                     "the two AutoLOD transition points, plain decimal numbers (defaults 0.250,0.000 with --lod1; "
                     "a two-LOD source keeps its own). Written in three-decimal form.",
                     "A0,A1", BuildAndCheck)),
      mkdir(option({QStringLiteral("mkdir")},
                   "make the output's folders where they are missing (batch: for each row that is otherwise "
                   "fine, just before it is written).",
                   "", BuildAndBatch)),
      dryRun(option({QStringLiteral("dry-run")},
                    "write nothing; build: print a unified diff of what the save would change.", "", BuildAndBatch)),
      exitCode(option({QStringLiteral("exit-code")},
                      "with --dry-run: exit status 1 when the output would differ from the target as it is now "
                      "(or there is none yet), 0 when it would be the same.",
                      "", {QStringLiteral("build")})),
      check(option({QStringLiteral("check")}, "run the pre-save checks and print their warnings.", "",
                   BuildAndBatch)),
      strict(option({QStringLiteral("strict")}, "a warning fails the build: nothing is written, exit status 3.", "",
                    BuildAndBatch)),
      verbose(option({QStringLiteral("verbose")}, "say what was written.", "", {QStringLiteral("build")})),
      json(option({QStringLiteral("json")},
                  "print JSON Lines on standard output: one record a file (batch: a row), errors too.", "",
                  {QStringLiteral("info"), QStringLiteral("check"), QStringLiteral("build"), QStringLiteral("batch")})),
      jobs(option({QStringLiteral("j"), QStringLiteral("jobs")},
                  "rows built at the same time (default: the number of processor threads).", "N",
                  {QStringLiteral("batch")})),
      syncEach(option({QStringLiteral("sync-each")},
                      "flush every output to disk by itself, as single builds do, instead of one flush of the file "
                      "system for many outputs.",
                      "", {QStringLiteral("batch")})),
      progress(option({QStringLiteral("progress")},
                      "when to show the progress line on standard error: auto (default: when it is a terminal), "
                      "always or never.",
                      "WHEN", {QStringLiteral("batch")})),
      quiet(option({QStringLiteral("q"), QStringLiteral("quiet")},
                   "no progress line and no summary; the rows' messages still go to standard error.", "",
                   {QStringLiteral("batch")})),
      help(option({QStringLiteral("h"), QStringLiteral("help")}, "show this help.", "", {}))
{
    // One option for each keyword row, in row order and with none left out: requestFrom() uses the
    // position in plain as the index into plainKeywords().
    for (const slt::PlainKeyword &k : slt::plainKeywords())
        plain.push_back(option({QLatin1String(k.option)}, k.help, k.valueName, BuildAndCheck));
    // Every command has its help.
    for (const Command *c : commands())
        help.commands << QLatin1String(c->name);
}

// The pointers lead into this object and its plain vector, so they hold only while the object
// lives and plain does not grow. An option missing from this list is unknown to the parser and to
// Command::options().
std::vector<const Option *> Options::all() const
{
    std::vector<const Option *> out{&output};
    for (const Option &o : plain)
        out.push_back(&o);
    for (const Option *o : {&colorKey, &noColorKey, &lod1, &autoLOD, &mkdir, &dryRun, &exitCode, &check, &strict,
                            &verbose, &json, &jobs, &syncEach, &progress, &quiet, &help})
        out.push_back(o);
    return out;
}

// Built on first use. The constructor calls commands(), so a command must not call options() while
// its static description is being built: that would enter this initialization a second time.
const Options &options()
{
    static const Options table;
    return table;
}

QStringList typedNames(const QCommandLineOption &o)
{
    QStringList out;
    for (const QString &n : o.names())
        out << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    return out;
}

QString optionText(const QCommandLineOption &o) { return typedNames(o).join(QLatin1Char('/')); }

std::vector<const Option *> Command::options() const
{
    std::vector<const Option *> out;
    // The cli:: is needed because the member function of the same name hides the table's function
    // here.
    for (const Option *o : cli::options().all())
        if (takes(*o))
            out.push_back(o);
    return out;
}

std::optional<int> parseArguments(const Command &c, const QStringList &arguments, Arguments &out, Printer &sink)
{
    // out must be fresh: the options are added to its parser below, and Qt refuses to add a name
    // twice.
    QCommandLineParser &parser = out.parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const std::vector<const Option *> all = options().all();
    for (const Option *o : all)
        parser.addOption(o->option);
    // parse() skips the first word as the program name, so one is put in front. Unlike process(),
    // it returns on an error, which leaves the message and status to the sink. The arg() applies
    // to the literal alone, so a %1 typed by the user and quoted in errorText() stays as it is.
    if (!parser.parse(QStringList{QStringLiteral("meshwright-cli")} + arguments))
        return sink.usage(parser.errorText() + QStringLiteral(" (meshwright-cli help %1 lists the options)")
                                                   .arg(QLatin1String(c.name)));
    for (const Option *o : all) {
        if (!parser.isSet(o->option))
            continue;
        // For example, --jobs given to check is reported as "-j/--jobs belongs to batch, not
        // check".
        if (!c.takes(*o))
            return sink.usage(QStringLiteral("%1 belongs to %2, not %3")
                                  .arg(optionText(o->option), o->commands.join(QStringLiteral(" and ")),
                                       QLatin1String(c.name)));
        // A script's value must say one thing: a second one would silently win.
        if (!o->option.valueName().isEmpty() && parser.values(o->option).size() > 1)
            return sink.usage(QStringLiteral("%1 is given %2 times; give it once")
                                  .arg(optionText(o->option))
                                  .arg(parser.values(o->option).size()));
    }
    out.files = parser.positionalArguments();
    return std::nullopt;
}

slt::Request requestFrom(const Arguments &args, const Options &o)
{
    slt::Request r;
    // value(0) gives an empty string when there are no files, where at(0) would fail.
    r.lod0 = args.files.value(0);
    r.lod1 = args.value(o.lod1);
    for (size_t k = 0; k < o.plain.size(); ++k)
        if (args.isSet(o.plain[k]))
            r.plain.insert(slt::plainKeywords()[k].name, args.value(o.plain[k]));
    // The colour key, the AutoLOD points and the plain values are set only when typed, so the
    // request otherwise keeps its own defaults. lod1 and output are set regardless and are empty
    // when not given.
    if (args.isSet(o.colorKey))
        r.colorKey = args.value(o.colorKey);
    r.noColorKey = args.isSet(o.noColorKey);
    if (args.isSet(o.autoLOD))
        r.autoLOD = args.value(o.autoLOD);
    r.output = args.value(o.output);
    return r;
}

} // namespace cli
