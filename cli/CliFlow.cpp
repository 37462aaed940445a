#include "cli/CliFlow.h"

#include "jobs/Batch.h"
#include "jobs/BuildJob.h"
#include "jobs/Manifest.h"
#include "platform/Process.h"
#include "jobs/SaveDiff.h"
#include "format/SourceFiles.h"
#include "mw_version.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cmath>
#include <optional>

namespace cli {

namespace {

constexpr int StatusRefused = 1;
constexpr int StatusUsage = 2;
constexpr int StatusWarnings = 3;

// Prints every message as one line on stderr, naming the file it is about.
class PrintingSink : public slt::FileSink {
public:
    explicit PrintingSink(std::FILE *err) : m_err(err) {}

    int usage(const QString &text)
    {
        refuse(text);
        return StatusUsage;
    }
    void print(const QString &line)
    {
        mw::writeText(m_err, QStringLiteral("meshwright-cli: ") + line + QLatin1Char('\n'));
        std::fflush(m_err);
    }

protected:
    void emitLine(const QString &line, mw::MessageKind) override { print(line); }

private:
    std::FILE *m_err;
};

void writeBytes(std::FILE *out, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

void printValue(std::FILE *out, const char *name, const QByteArray &value)
{
    // Values are the file's own bytes.
    std::fprintf(out, "%s: ", name);
    writeBytes(out, value);
    std::fputc('\n', out);
}

QByteArray joined(const QByteArray (&texts)[3]) { return texts[0] + ',' + texts[1] + ',' + texts[2]; }

// --- Options and help ------------------------------------------------------------------------

struct Option {
    QCommandLineOption option;
    QStringList commands; // the commands that take it
};

struct Options {
    Option output{{{QStringLiteral("o"), QStringLiteral("output")},
                   QStringLiteral("the SLT file to write (replaced if it exists; - writes to standard output). "
                                  "check: the file the build would write."),
                   QStringLiteral("OUT.slt")},
                  {QStringLiteral("build"), QStringLiteral("check")}};
    Option texture{{QStringLiteral("texture"), QStringLiteral("the texture map file name to write."),
                    QStringLiteral("NAME")},
                   {QStringLiteral("build"), QStringLiteral("check")}};
    Option colorKey{{QStringLiteral("colorkey"),
                     QStringLiteral("the colour key: three channels of one to three digits (above 255 means 255)."),
                     QStringLiteral("R,G,B")},
                    {QStringLiteral("build"), QStringLiteral("check")}};
    Option noColorKey{{QStringLiteral("no-colorkey"), QStringLiteral("write no colour key.")},
                      {QStringLiteral("build"), QStringLiteral("check")}};
    Option lod1{{QStringLiteral("lod1"),
                 QStringLiteral("the low-detail source to add as LOD 1 (- reads standard input)."),
                 QStringLiteral("LOD1.slt")},
                {QStringLiteral("build"), QStringLiteral("check")}};
    Option autoLOD{{QStringLiteral("autolod"),
                    QStringLiteral("the two AutoLOD transition points, plain decimal numbers (defaults "
                                   "0.250,0.000 with --lod1; a two-LOD source keeps its own). Written in "
                                   "three-decimal form."),
                    QStringLiteral("A0,A1")},
                   {QStringLiteral("build"), QStringLiteral("check")}};
    Option dryRun{{QStringLiteral("dry-run"),
                   QStringLiteral("write nothing; build: print a unified diff of what the save would change.")},
                  {QStringLiteral("build"), QStringLiteral("batch")}};
    Option check{{QStringLiteral("check"), QStringLiteral("run the pre-save checks and print their warnings.")},
                 {QStringLiteral("build"), QStringLiteral("batch")}};
    Option strict{{QStringLiteral("strict"),
                   QStringLiteral("a warning fails the build: nothing is written, exit status 3.")},
                  {QStringLiteral("build"), QStringLiteral("batch")}};
    Option verbose{{QStringLiteral("verbose"), QStringLiteral("say what was written.")}, {QStringLiteral("build")}};
    Option json{{QStringLiteral("json"), QStringLiteral("print one JSON document instead of text.")},
                {QStringLiteral("info"), QStringLiteral("check")}};
    Option jobs{{QStringLiteral("jobs"),
                 QStringLiteral("rows built at the same time (default: the number of processor threads)."),
                 QStringLiteral("N")},
                {QStringLiteral("batch")}};
    Option syncEach{{QStringLiteral("sync-each"),
                     QStringLiteral("flush every output to disk by itself, as single builds do, instead of "
                                    "one flush of the file system for many outputs.")},
                    {QStringLiteral("batch")}};
    Option help{{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help.")},
                {QStringLiteral("info"), QStringLiteral("check"), QStringLiteral("build"), QStringLiteral("batch")}};

    std::vector<const Option *> all() const
    {
        return {&output, &texture, &colorKey, &noColorKey, &lod1, &autoLOD, &dryRun,
                &check,  &strict,  &verbose,  &json,       &jobs, &syncEach, &help};
    }
};

struct Command {
    const char *name;
    const char *usage;
    const char *summary;
    const char *description;
};

const Command Commands[] = {
    {"info", "info FILE.slt [--json]", "show the values of a high-detail (LOD 0) source",
     "Checks FILE.slt as a high-detail (LOD 0) source, as the window does when it opens one, and shows its\n"
     "values. - reads the file from standard input.\n"
     "\n"
     "--json prints one object:\n"
     "  file         the file as given\n"
     "  textureMap   the TextureMap of [Material - 0]\n"
     "  colorKey     [r, g, b] as the colour key fields take it, or null when the file has none\n"
     "               (colorKeyError says why when the fields refuse it)\n"
     "  numberOfLOD  the NumberOfLOD of [LOD Information]\n"
     "  autoLOD      [AutoLOD#0, AutoLOD#1] of a two-LOD file, or null\n"
     "  lines, bytes the size of the file\n"
     "Texts are the file's own bytes, one character a byte (Latin-1).\n"
     "\n"
     "Exit status: 0 shown, 1 refused, 2 usage error.\n"},
    {"check", "check LOD0.slt [--lod1 LOD1.slt] [values] [-o OUT.slt] [--json]",
     "run the pre-save checks for a build with these values",
     "Opens the sources and takes the values as build does, then prints the findings of the pre-save\n"
     "checks, one line each: FILE:LINE: warning CODE: text. Warnings never stop a build (see build --strict).\n"
     "Codes: LOD1_NOT_LIGHTER, TEXTURE_NAME_DIFFERS, AUTOLOD_ORDER, AUTOLOD_RANGE, OUTPUT_IS_SOURCE,\n"
     "TEXTURE_NOT_FOUND, TEXTURE_UNREADABLE, COLORKEY_NO_TEXEL, COLORKEY_NEAR_MISSES.\n"
     "\n"
     "--json prints one object:\n"
     "  file       the LOD 0 source as given\n"
     "  warnings   [{\"code\", \"file\", \"line\" (1-based, or null), \"message\"}]\n"
     "  clean      true when there are no warnings\n"
     "\n"
     "Exit status: 0 no warnings, 3 warnings, 1 refused, 2 usage error.\n"},
    {"build", "build LOD0.slt -o OUT.slt [--lod1 LOD1.slt] [values] [--dry-run] [--check] [--strict]",
     "write the finished file",
     "Writes OUT.slt with the texture map and colour key set and, with --lod1, the low-detail source\n"
     "appended as LOD 1, as Save As in the window does. Values not given are taken from LOD0.slt as the\n"
     "window takes them. The target is replaced only once the new file is complete and on disk.\n"
     "A source given as - is read from standard input (not both); -o - writes to standard output.\n"
     "--dry-run writes nothing and prints the changes as a unified diff (3 lines of context) and one line\n"
     "for an appended LOD 1 block.\n"
     "\n"
     "Exit status: 0 written, 1 refused or failed (nothing written), 2 usage error,\n"
     "3 warnings with --strict (nothing written).\n"},
    {"batch", "batch MANIFEST [--jobs N] [--check] [--dry-run] [--strict] [--sync-each]",
     "build many objects at once from a CSV or JSON lines manifest",
     "Builds one object a row of MANIFEST, rows at the same time. MANIFEST is CSV with a header row, or JSON\n"
     "lines (one object a line: .jsonl or .ndjson, or a first character {). Columns or keys: lod0, lod1,\n"
     "texture, colorkey (R,G,B, or none for no colour key), autolod (A0,A1) and output; an empty value is a\n"
     "value not given. Paths are relative to the manifest's folder. CSV fields may be quoted, \"\" for a quote.\n"
     "A failed row stops no other and leaves no output. Messages name the manifest line, the row and the\n"
     "file; a summary ends the run; on a terminal a progress line shows meanwhile.\n"
     "\n"
     "Exit status: 0 all written, 1 a row failed, 2 usage error, 3 rows held back by --strict.\n"},
};

const Command *findCommand(const QString &name)
{
    for (const Command &c : Commands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString wrapped(const QString &text, int indent, int width)
{
    QString out, line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line;
}

QString commandHelp(const Command &c, const Options &options)
{
    QString text = QStringLiteral("Usage: meshwright-cli %1\n\n").arg(QLatin1String(c.usage));
    text += QLatin1String(c.description);
    text += QStringLiteral("\nOptions:\n");
    for (const Option *o : options.all()) {
        if (!o->commands.contains(QLatin1String(c.name)))
            continue;
        QStringList names;
        for (const QString &n : o->option.names())
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!o->option.valueName().isEmpty())
            head += QLatin1Char(' ') + o->option.valueName();
        const int column = 26;
        head = head.size() < column ? head.leftJustified(column) : head + QLatin1Char('\n') + QString(column, QLatin1Char(' '));
        text += head + wrapped(o->option.description(), column, 100 - column) + QLatin1Char('\n');
    }
    return text;
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "meshwright-cli: finishes SLT object files without the window, with the checks and the save of the\n"
        "desktop program.\n"
        "\n"
        "Usage: meshwright-cli COMMAND [options]\n"
        "\n"
        "Commands:\n");
    for (const Command &c : Commands)
        text += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(c.name).leftJustified(8), QLatin1String(c.summary));
    text += QStringLiteral("  help    help COMMAND shows the options of one command\n"
                           "\n"
                           "A source given as - is read from standard input; -o - writes the output to standard\n"
                           "output. Every message names the file it is about.\n"
                           "\n"
                           "Exit status:\n"
                           "  0  done (check: no warnings)\n"
                           "  1  a file or value was refused, or writing failed (batch: a row failed)\n"
                           "  2  usage error: an unknown command or option, a value that is not what it says,\n"
                           "     an option given twice\n"
                           "  3  warnings: check found some; build --strict or batch --strict stopped on them\n");
    return text;
}

void printText(std::FILE *f, const QString &text) { mw::writeText(f, text); }

// --- Parsing a command's arguments -------------------------------------------------------------

struct Parsed {
    QCommandLineParser parser;
    QStringList files;
};

// "-o/--output", "--lod1".
QString optionText(const QCommandLineOption &o)
{
    QStringList names;
    for (const QString &n : o.names())
        names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    return names.join(QLatin1Char('/'));
}

// nullopt when parsed; otherwise the exit status, the problem reported.
std::optional<int> parseCommand(const Command &c, const QStringList &arguments, const Options &options, Parsed &out,
                                PrintingSink &sink)
{
    QCommandLineParser &parser = out.parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Option *o : options.all())
        parser.addOption(o->option);
    if (!parser.parse(QStringList{QStringLiteral("meshwright-cli")} + arguments))
        return sink.usage(parser.errorText() + QStringLiteral(" (meshwright-cli help %1 lists the options)")
                                                   .arg(QLatin1String(c.name)));
    for (const Option *o : options.all()) {
        if (!parser.isSet(o->option))
            continue;
        if (!o->commands.contains(QLatin1String(c.name)))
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

slt::BuildRequest requestFrom(const Parsed &p, const Options &o)
{
    slt::BuildRequest r;
    r.lod0 = p.files.value(0);
    r.lod1 = p.parser.value(o.lod1.option);
    if (p.parser.isSet(o.texture.option))
        r.texture = p.parser.value(o.texture.option);
    if (p.parser.isSet(o.colorKey.option))
        r.colorKey = p.parser.value(o.colorKey.option);
    r.noColorKey = p.parser.isSet(o.noColorKey.option);
    if (p.parser.isSet(o.autoLOD.option))
        r.autoLOD = p.parser.value(o.autoLOD.option);
    r.output = p.parser.value(o.output.option);
    return r;
}

std::optional<int> oneFile(const Command &c, const Parsed &p, PrintingSink &sink, const char *what)
{
    if (p.files.size() != 1)
        return sink.usage(QStringLiteral("%1 takes exactly one %2 (given %3)")
                              .arg(QLatin1String(c.name), QLatin1String(what))
                              .arg(p.files.size()));
    return std::nullopt;
}

void printWarnings(const QList<slt::Warning> &warnings, PrintingSink &sink, const QString &prefix = QString())
{
    for (const slt::Warning &w : warnings)
        sink.print(prefix + slt::warningText(w));
}

void printJson(std::FILE *out, const QJsonObject &object)
{
    writeBytes(out, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// --- Commands --------------------------------------------------------------------------------

int info(const Parsed &p, const Options &o, std::FILE *out, PrintingSink &sink)
{
    const QString path = p.files.at(0);
    slt::SourceFacts facts;
    if (!slt::describeSource(path, sink, facts))
        return StatusRefused;
    if (p.parser.isSet(o.json.option)) {
        QJsonObject doc;
        doc.insert(QStringLiteral("file"), path);
        doc.insert(QStringLiteral("textureMap"), QString::fromLatin1(facts.textureMap));
        if (facts.hasColorKey && facts.colorKeyTaken)
            doc.insert(QStringLiteral("colorKey"), QJsonArray{facts.colorKeyValues[0], facts.colorKeyValues[1],
                                                              facts.colorKeyValues[2]});
        else
            doc.insert(QStringLiteral("colorKey"), QJsonValue::Null);
        if (!facts.colorKeyError.isEmpty())
            doc.insert(QStringLiteral("colorKeyError"), facts.colorKeyError);
        doc.insert(QStringLiteral("numberOfLOD"),
                   facts.numberOfLOD ? QJsonValue(*facts.numberOfLOD) : QJsonValue(QJsonValue::Null));
        if (facts.hasAutoLOD)
            doc.insert(QStringLiteral("autoLOD"), QJsonArray{QString::fromLatin1(facts.autoLOD0).toDouble(),
                                                             QString::fromLatin1(facts.autoLOD1).toDouble()});
        else
            doc.insert(QStringLiteral("autoLOD"), QJsonValue::Null);
        doc.insert(QStringLiteral("lines"), double(facts.lines));
        doc.insert(QStringLiteral("bytes"), double(facts.bytes));
        printJson(out, doc);
    } else {
        printValue(out, "TextureMap", facts.textureMap);
        if (!facts.hasColorKey)
            std::fprintf(out, "ColorKey: none\n");
        else
            printValue(out, "ColorKey", joined(facts.colorKeyTexts) + (facts.colorKeyTaken ? "" : " (refused)"));
        if (facts.numberOfLOD) {
            std::fprintf(out, "NumberOfLOD: %d\n", *facts.numberOfLOD);
            if (facts.hasAutoLOD) {
                printValue(out, "AutoLOD#0", facts.autoLOD0);
                printValue(out, "AutoLOD#1", facts.autoLOD1);
            }
        }
    }
    return sink.failed() ? StatusRefused : 0;
}

int check(const Parsed &p, const Options &o, std::FILE *out, PrintingSink &sink)
{
    const slt::BuildRequest request = requestFrom(p, o);
    if (const auto problem = slt::requestProblem(request))
        return sink.usage(*problem);
    slt::ObjectBuild job(request);
    if (!job.prepare(sink))
        return StatusRefused;
    const QList<slt::Warning> warnings = job.warnings();
    if (p.parser.isSet(o.json.option)) {
        QJsonArray list;
        for (const slt::Warning &w : warnings)
            list.append(QJsonObject{{QStringLiteral("code"), w.code},
                                    {QStringLiteral("file"), w.file},
                                    {QStringLiteral("line"), w.line > 0 ? QJsonValue(double(w.line)) : QJsonValue()},
                                    {QStringLiteral("message"), w.text}});
        printJson(out, QJsonObject{{QStringLiteral("file"), request.lod0},
                                   {QStringLiteral("warnings"), list},
                                   {QStringLiteral("clean"), warnings.isEmpty()}});
    } else {
        printWarnings(warnings, sink);
    }
    return warnings.isEmpty() ? 0 : StatusWarnings;
}

int build(const Parsed &p, const Options &o, std::FILE *out, std::FILE *err, PrintingSink &sink)
{
    if (!p.parser.isSet(o.output.option))
        return sink.usage(QStringLiteral("build needs the output file: -o OUT.slt"));
    const slt::BuildRequest request = requestFrom(p, o);
    if (request.output.isEmpty())
        return sink.usage(QStringLiteral("the output file name is empty"));
    if (const auto problem = slt::requestProblem(request))
        return sink.usage(*problem);
    const bool strict = p.parser.isSet(o.strict.option);
    slt::ObjectBuild job(request);
    if (!job.prepare(sink))
        return StatusRefused;
    const QString outName = slt::outputDisplayName(request.output);
    if (strict || p.parser.isSet(o.check.option)) {
        const QList<slt::Warning> warnings = job.warnings();
        printWarnings(warnings, sink);
        if (strict && !warnings.isEmpty()) {
            sink.print(QStringLiteral("%1: not written: %2 warning(s) and --strict").arg(outName).arg(warnings.size()));
            return StatusWarnings;
        }
    }
    if (p.parser.isSet(o.dryRun.option)) {
        if (!job.probe(sink))
            return StatusRefused;
        writeBytes(out, job.diff());
        std::fflush(out);
        return 0;
    }
    // What went into the stream before stays before the output.
    std::fflush(out);
    if (!job.write(sink, ::fileno(out)))
        return StatusRefused;
    if (p.parser.isSet(o.verbose.option)) {
        const slt::ObjectModel &model = job.model();
        const char *kind = model.addLOD1 == 1   ? "combined two-LOD file"
                           : model.addLOD1 == 2 ? "re-saved two-LOD file"
                                                : "single-LOD file";
        // With the output on standard output, the report goes beside the messages.
        std::FILE *report = slt::isStandardStream(request.output) ? err : out;
        mw::writeText(report, QStringLiteral("wrote %1: %2, %3 lines\n")
                                  .arg(outName, QLatin1String(kind))
                                  .arg(static_cast<long long>(job.outputLines())));
    }
    return sink.failed() ? StatusRefused : 0;
}

// Prints the rows as they finish, and a progress line on a terminal.
class BatchPrinter : public slt::BatchObserver {
public:
    BatchPrinter(const QString &manifest, std::FILE *err, PrintingSink &sink)
        : m_manifest(manifest), m_err(err), m_sink(sink), m_terminal(mw::isTerminal(err))
    {
    }

    void rowFinished(const slt::RowOutcome &o) override
    {
        clearProgress();
        const QString prefix = QStringLiteral("%1:%2: row %3: ").arg(m_manifest).arg(o.line).arg(o.row);
        for (const QString &line : o.messages)
            m_sink.print(prefix + line);
        printWarnings(o.warnings, m_sink, prefix);
    }

    void notice(const QString &text) override
    {
        clearProgress();
        m_sink.print(m_manifest + QStringLiteral(": note: ") + text);
    }

    void progress(const slt::BatchProgress &p) override
    {
        if (!m_terminal)
            return;
        QString line = QStringLiteral("meshwright-cli: %1: %2 of %3 rows, %4 written, %5 failed")
                           .arg(m_manifest, slt::groupedNumber(p.processed), slt::groupedNumber(p.rows),
                                slt::groupedNumber(p.written), slt::groupedNumber(p.failed));
        if (p.seconds > 0.2 && p.processed > 0) {
            const double rate = double(p.processed) / p.seconds;
            line += QStringLiteral(", %1 rows/s").arg(slt::groupedNumber(qint64(rate)));
            line += QStringLiteral(", %1 s left").arg(std::ceil(double(p.rows - p.processed) / rate));
        }
        mw::writeText(m_err, QLatin1Char('\r') + line + QStringLiteral("\033[K"));
        std::fflush(m_err);
        m_shown = true;
    }

    void clearProgress()
    {
        if (!m_shown)
            return;
        std::fputs("\r\033[K", m_err);
        m_shown = false;
    }

private:
    QString m_manifest;
    std::FILE *m_err;
    PrintingSink &m_sink;
    bool m_terminal;
    bool m_shown = false;
};

int batch(const Parsed &p, const Options &o, std::FILE *err, PrintingSink &sink)
{
    slt::BatchOptions options;
    if (p.parser.isSet(o.jobs.option)) {
        bool ok = false;
        const QString text = p.parser.value(o.jobs.option);
        options.jobs = text.toInt(&ok);
        if (!ok || options.jobs < 1 || options.jobs > 1024 || text.trimmed() != text)
            return sink.usage(QStringLiteral("--jobs takes a whole number from 1 to 1024 (not \"%1\")").arg(text));
    }
    options.check = p.parser.isSet(o.check.option);
    options.dryRun = p.parser.isSet(o.dryRun.option);
    options.strict = p.parser.isSet(o.strict.option);
    options.sync = p.parser.isSet(o.syncEach.option) ? slt::BatchOptions::Sync::Each
                                                      : slt::BatchOptions::Sync::Together;
    const QString path = p.files.at(0);
    const QString name = slt::sourceDisplayName(path);
    sink.about(name);
    slt::Manifest manifest;
    QString error;
    if (!slt::readManifest(path, manifest, error))
        return sink.refuse(QStringLiteral("cannot be read as a manifest: %1").arg(error));

    // Ctrl+C or a termination request stops the batch between rows, leaving no temporary behind.
    const mw::StopRequests stopRequests;
    options.stop = stopRequests.flag();
    BatchPrinter printer(name, err, sink);
    const slt::BatchSummary s = slt::runBatch(manifest, options, printer);
    printer.clearProgress();
    QString summary = QStringLiteral("%1 rows: %2 %3, %4 failed")
                          .arg(s.rows)
                          .arg(s.written)
                          .arg(options.dryRun ? QStringLiteral("would be written") : QStringLiteral("written"))
                          .arg(s.failed);
    if (s.heldBack > 0)
        summary += QStringLiteral(", %1 not written because of warnings").arg(s.heldBack);
    if (s.notRun > 0)
        summary += QStringLiteral(" (stopped: %1 of them not written, their targets unchanged)").arg(s.notRun);
    if (options.check && !options.strict)
        summary += QStringLiteral(", %1 with warnings").arg(s.warned);
    summary += QStringLiteral(" in %1 s").arg(s.seconds, 0, 'f', 1);
    if (options.dryRun)
        summary += QStringLiteral(" (dry run: nothing written)");
    sink.print(name + QStringLiteral(": ") + summary);
    if (s.failed > 0)
        return StatusRefused;
    return s.heldBack > 0 ? StatusWarnings : 0;
}

} // namespace

int run(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    PrintingSink sink(err);
    const Options options;
    if (arguments.size() < 2) {
        printText(err, generalHelp());
        return StatusUsage;
    }
    const QString first = arguments.at(1);
    const QStringList rest = arguments.mid(2);
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("-?")
        || (first == QLatin1String("help") && rest.isEmpty())) {
        printText(out, generalHelp());
        return 0;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        std::fprintf(out, "meshwright-cli " MW_VERSION_TEXT "\n");
        return 0;
    }
    if (first == QLatin1String("help")) {
        const Command *c = findCommand(rest.at(0));
        if (!c || rest.size() > 1)
            return sink.usage(QStringLiteral("help takes one of the commands info, check, build, batch (not \"%1\")")
                                  .arg(rest.join(QLatin1Char(' '))));
        printText(out, commandHelp(*c, options));
        return 0;
    }
    const Command *c = findCommand(first);
    if (!c) {
        if (first.startsWith(QLatin1Char('-')))
            return sink.usage(QStringLiteral("the command comes first: meshwright-cli COMMAND [options] "
                                             "(--help lists the commands)"));
        return sink.usage(QStringLiteral("unknown command \"%1\" (use info, check, build or batch; --help explains)")
                              .arg(first));
    }
    Parsed parsed;
    if (const auto status = parseCommand(*c, rest, options, parsed, sink))
        return *status;
    if (parsed.parser.isSet(options.help.option)) {
        printText(out, commandHelp(*c, options));
        return 0;
    }
    const QString name = QLatin1String(c->name);
    if (name == QLatin1String("batch")) {
        if (const auto status = oneFile(*c, parsed, sink, "manifest"))
            return *status;
        return batch(parsed, options, err, sink);
    }
    if (const auto status = oneFile(*c, parsed, sink, "SLT file"))
        return *status;
    if (name == QLatin1String("info"))
        return info(parsed, options, out, sink);
    if (name == QLatin1String("check"))
        return check(parsed, options, out, sink);
    return build(parsed, options, out, err, sink);
}

} // namespace cli
