#include "CliFlow.h"

#include "Messages.h"
#include "NumberRules.h"
#include "ObjectModel.h"
#include "mw_version.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <optional>

namespace cli {

namespace {

// Prints every message as one line on stderr; remembers whether anything was refused.
class PrintingSink : public mw::MessageSink {
public:
    explicit PrintingSink(std::FILE *err) : m_err(err) {}

    void showMessage(const QString &text, mw::MessageKind kind) override
    {
        QString line = text.simplified();
        if (kind == mw::MessageKind::Notice)
            line = QStringLiteral("note: ") + line;
        else
            m_failed = true;
        // Every message names the file it is about.
        if (!m_subject.isEmpty() && !line.contains(m_subject))
            line = m_subject + QStringLiteral(": ") + line;
        print(line);
    }

    // The file the next messages are about; "" for none.
    void about(const QString &path) { m_subject = path; }

    int refuse(const QString &text)
    {
        showMessage(text, mw::MessageKind::Refusal);
        return 1;
    }

    bool failed() const { return m_failed; }

private:
    void print(const QString &line)
    {
        std::fprintf(m_err, "meshwright-cli: %s\n", line.toLocal8Bit().constData());
        std::fflush(m_err);
    }

    std::FILE *m_err;
    QString m_subject;
    bool m_failed = false;
};

void printValue(std::FILE *out, const char *name, const QByteArray &value)
{
    // Values are the file's own bytes.
    std::fprintf(out, "%s: ", name);
    std::fwrite(value.constData(), 1, size_t(value.size()), out);
    std::fputc('\n', out);
}

QByteArray joinedColorKey(const QByteArray (&texts)[3])
{
    return texts[0] + ',' + texts[1] + ',' + texts[2];
}

void addCommonHelp(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Meshwright on the command line: checks an SLT object file and builds a finished one.\n"
        "\n"
        "Commands:\n"
        "  info FILE.slt       check FILE as a high-detail (LOD 0) source and show its values\n"
        "  build LOD0.slt -o OUT.slt [options]\n"
        "                      write OUT with the texture map and colour key set and, with\n"
        "                      --lod1, the low-detail source appended as LOD 1\n"
        "\n"
        "Values not given are taken from LOD0.slt as the desktop program takes them."));
    parser.addHelpOption();
    parser.addVersionOption();
}

int info(const QString &path, std::FILE *out, PrintingSink &sink)
{
    sink.about(path);
    slt::ObjectModel model;
    if (!model.checkLOD0(path, sink))
        return 1;
    printValue(out, "TextureMap", model.sourceTextureMap());
    const slt::ColorKeyReading key = model.sourceColorKey();
    if (!key.present) {
        std::fprintf(out, "ColorKey: none\n");
    } else {
        const slt::ColorKeyTake take = slt::takeFileColorKey(key.elements, model.channel);
        if (take.ok) {
            printValue(out, "ColorKey", joinedColorKey(take.fieldTexts));
        } else {
            sink.refuse(take.error);
            printValue(out, "ColorKey", joinedColorKey(key.elements) + " (refused)");
        }
    }
    if (const std::optional<qint32> n = model.readNumberOfLOD(sink)) {
        std::fprintf(out, "NumberOfLOD: %d\n", *n);
        if (*n >= 2) {
            model.readAutoLOD(sink);
            printValue(out, "AutoLOD#0", model.autoLOD0);
            printValue(out, "AutoLOD#1", model.autoLOD1);
        }
    }
    return sink.failed() ? 1 : 0;
}

// Splits "a,b,c" into exactly n parts.
std::optional<QStringList> parts(const QString &text, int n)
{
    const QStringList p = text.split(QLatin1Char(','));
    if (p.size() != n)
        return std::nullopt;
    return p;
}

} // namespace

int run(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    PrintingSink sink(err);
    QCommandLineParser parser;
    addCommonHelp(parser);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("info or build"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the high-detail (LOD 0) SLT file"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("build: the SLT file to write (replaced if it exists)."),
                                          QStringLiteral("OUT.slt"));
    const QCommandLineOption textureOption(QStringLiteral("texture"),
                                           QStringLiteral("build: the texture map file name to write."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption colorKeyOption(
        QStringLiteral("colorkey"),
        QStringLiteral("build: the colour key, three channels of one to three digits (above 255 means 255)."),
        QStringLiteral("R,G,B"));
    const QCommandLineOption noColorKeyOption(QStringLiteral("no-colorkey"),
                                              QStringLiteral("build: write no colour key."));
    const QCommandLineOption lod1Option(QStringLiteral("lod1"),
                                        QStringLiteral("build: the low-detail source to add as LOD 1."),
                                        QStringLiteral("LOD1.slt"));
    const QCommandLineOption autoLODOption(
        QStringLiteral("autolod"),
        QStringLiteral("build: the two AutoLOD transition points (defaults 0.250,0.000 with --lod1; "
                       "a two-LOD source keeps its own)."),
        QStringLiteral("A0,A1"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("build: say what was written."));
    parser.addOptions({outputOption, textureOption, colorKeyOption, noColorKeyOption, lod1Option,
                       autoLODOption, verboseOption});

    if (!parser.parse(arguments))
        return sink.refuse(parser.errorText()), 2;
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), out);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::fprintf(out, "meshwright-cli " MW_VERSION_TEXT "\n");
        return 0;
    }
    const QStringList pos = parser.positionalArguments();
    if (pos.isEmpty()) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), out);
        return 2;
    }
    const QString command = pos.at(0);
    if (command != QLatin1String("info") && command != QLatin1String("build"))
        return sink.refuse(QStringLiteral("unknown command \"%1\" (use info or build; --help explains)").arg(command)), 2;
    if (pos.size() != 2)
        return sink.refuse(QStringLiteral("%1 takes exactly one SLT file").arg(command)), 2;
    const QString lod0Path = pos.at(1);

    if (command == QLatin1String("info")) {
        for (const QCommandLineOption *o : {&outputOption, &textureOption, &colorKeyOption, &noColorKeyOption,
                                            &lod1Option, &autoLODOption})
            if (parser.isSet(*o))
                return sink.refuse(QStringLiteral("--%1 belongs to build, not info").arg(o->names().constLast())), 2;
        return info(lod0Path, out, sink);
    }

    // build: check the options before any file is read.
    if (!parser.isSet(outputOption))
        return sink.refuse(QStringLiteral("build needs the output file: -o OUT.slt")), 2;
    const QString outPath = parser.value(outputOption);
    if (outPath.isEmpty())
        return sink.refuse(QStringLiteral("the output file name is empty")), 2;
    if (parser.isSet(colorKeyOption) && parser.isSet(noColorKeyOption))
        return sink.refuse(QStringLiteral("--colorkey and --no-colorkey exclude each other")), 2;
    std::optional<QStringList> channelTexts;
    if (parser.isSet(colorKeyOption)) {
        channelTexts = parts(parser.value(colorKeyOption), 3);
        bool valid = bool(channelTexts);
        for (int i = 0; valid && i < 3; ++i) {
            const QString &c = channelTexts->at(i);
            valid = !c.isEmpty() && c.size() <= 3 && mw::fieldDigits(c.toLatin1()).size() == c.size();
        }
        if (!valid)
            return sink.refuse(QStringLiteral("--colorkey takes three channels of one to three digits, as R,G,B")), 2;
    }
    std::optional<QStringList> autoTexts;
    if (parser.isSet(autoLODOption)) {
        autoTexts = parts(parser.value(autoLODOption), 2);
        if (!autoTexts)
            return sink.refuse(QStringLiteral("--autolod takes two transition points, as A0,A1")), 2;
    }

    slt::ObjectModel model;
    sink.about(lod0Path);
    if (!model.openLOD0(lod0Path, sink) || sink.failed())
        return 1;

    if (parser.isSet(lod1Option)) {
        const QString lod1Path = parser.value(lod1Option);
        if (!model.canAddLOD1())
            return sink.refuse(QStringLiteral("%1 already holds two levels of detail; no LOD 1 source can be added")
                                   .arg(lod0Path));
        sink.about(lod1Path);
        if (!model.checkLOD1(lod1Path, sink))
            return 1;
        model.useDefaultAutoLOD();
        model.loadLOD1(sink);
        if (sink.failed())
            return 1;
        model.addLOD1 = 1;
        sink.about(lod0Path);
    }
    if (autoTexts) {
        if (model.addLOD1 == 0)
            return sink.refuse(QStringLiteral("--autolod needs a second level of detail: add one with --lod1"));
        // As the dialog's fields take a value when they lose the focus.
        model.autoLOD0 = mw::threeDecimalFormOf(autoTexts->at(0).toLatin1()).value_or("0.000");
        model.autoLOD1 = mw::threeDecimalFormOf(autoTexts->at(1).toLatin1()).value_or("0.000");
    }
    if (parser.isSet(textureOption))
        model.textureMap = slt::textureNameBytes(parser.value(textureOption));
    if (channelTexts) {
        for (int i = 0; i < 3; ++i)
            model.channel[i].setFieldText(channelTexts->at(i).toLatin1());
        model.addColorKey = 1;
    } else if (parser.isSet(noColorKeyOption)) {
        model.addColorKey = 0;
    } else if (!model.colorKeyRefusal().isEmpty()) {
        return sink.refuse(model.colorKeyRefusal() + QStringLiteral(" (choose --colorkey R,G,B or --no-colorkey)"));
    }

    if (const auto problem = model.checkSaveInputs())
        return sink.refuse(QString::fromLatin1(problem->message));
    model.rewriteForSave(sink);
    sink.about(outPath);
    if (!model.writeOutput(outPath, sink))
        return 1;
    if (parser.isSet(verboseOption)) {
        const char *kind = model.addLOD1 == 1   ? "combined two-LOD file"
                           : model.addLOD1 == 2 ? "re-saved two-LOD file"
                                                : "single-LOD file";
        std::fprintf(out, "wrote %s: %s, %lld lines\n", QFile::encodeName(outPath).constData(), kind,
                     static_cast<long long>(model.lstDataLOD0.count() + model.lstDataLOD1.count()));
    }
    return sink.failed() ? 1 : 0;
}

} // namespace cli
