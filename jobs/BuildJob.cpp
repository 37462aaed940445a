/*
 * Turns the texts of one request into a rewritten object and its output. requestProblem judges the
 * texts alone; prepare then opens the sources, puts the values into the model and rewrites it, and
 * warnings, diff, probe, write and stage work on the model it leaves, so they come after it.
 * prepare indexes the comma-separated parts without counting them, so a request must pass
 * requestProblem first. Refusals travel through the FileSink, whose failed flag stays set once
 * raised.
 */
#include "jobs/BuildJob.h"

#include "checks/TextureInspection.h"

#include "platform/FileIO.h"
#include "base/NumberRules.h"
#include "jobs/SaveDiff.h"

namespace slt {

namespace {

// Splits "a,b,c" into exactly n parts.
std::optional<QStringList> parts(const QString &text, int n)
{
    // Empty parts are kept: "1,,3" splits into three, and it is isChannelText that refuses the
    // empty middle one.
    const QStringList p = text.split(QLatin1Char(','));
    if (p.size() != n)
        return std::nullopt;
    return p;
}

// Judges the form and not the size: "7", "007" and "999" pass, while "", "-1", "1234" and " 12" do
// not.
bool isChannelText(const QString &c)
{
    if (c.isEmpty() || c.size() > 3)
        return false;
    for (const QChar ch : c)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

QString optionName(BuildRequest::Wording wording, const char *name)
{
    return wording == BuildRequest::Wording::Options ? QStringLiteral("--") + QLatin1String(name)
                                                     : QStringLiteral("the %1 column").arg(QLatin1String(name));
}

} // namespace

bool isPlainDecimal(const QString &text)
{
    // Sign, digits, point, digits: at least one digit, nothing else.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    // Counting digits and not characters refuses "", "-" and "+.", while "3." and ".5" pass. An
    // exponent as in "1e3" or a second point has already ended the loop.
    return digits > 0;
}

std::optional<QString> requestProblem(const BuildRequest &r)
{
    const auto name = [&r](const char *n) { return optionName(r.wording, n); };
    if (r.lod0.isEmpty())
        return QStringLiteral("no LOD 0 source is given");
    if (isStandardStream(r.lod0) && isStandardStream(r.lod1))
        return QStringLiteral("standard input can be read only once: give the LOD 0 or the LOD 1 source as -, "
                              "not both");
    if (r.colorKey && r.noColorKey)
        return QStringLiteral("%1 and %2 exclude each other").arg(name("colorkey"), name("no-colorkey"));
    if (r.colorKey) {
        const std::optional<QStringList> channels = parts(*r.colorKey, 3);
        bool valid = bool(channels);
        // valid is tested before each access, so channels is not touched when the split did not
        // give three parts.
        for (int i = 0; valid && i < 3; ++i)
            valid = isChannelText(channels->at(i));
        if (!valid)
            return QStringLiteral("%1 takes three channels of one to three digits, as R,G,B (not \"%2\")")
                .arg(name("colorkey"), *r.colorKey);
    }
    if (r.autoLOD) {
        const std::optional<QStringList> points = parts(*r.autoLOD, 2);
        // Blanks around a point are allowed, as prepare trims them too: "0.25, 0" passes. Colour
        // channels are not trimmed in either place, so "255, 0,255" is refused.
        if (!points || !isPlainDecimal(points->at(0).trimmed()) || !isPlainDecimal(points->at(1).trimmed()))
            return QStringLiteral("%1 takes two transition points, plain decimal numbers as A0,A1 such as "
                                  "0.250,0.000 (not \"%2\")")
                .arg(name("autolod"), *r.autoLOD);
    }
    return std::nullopt;
}

void FileSink::showMessage(const QString &text, mw::MessageKind kind) { emitMessage(text, kind, false); }

void FileSink::showMessageAbout(const QString &file, const QString &text, mw::MessageKind kind)
{
    // The text counts as naming its file only if that file is the current subject; a message about
    // another file still gets the subject put in front.
    emitMessage(text, kind, file == m_file);
}

void FileSink::emitMessage(const QString &text, mw::MessageKind kind, bool named)
{
    // One line each; the message's own spacing ("found.  Using") stays as it is.
    QString line = text;
    // Each character is replaced by itself, so a CR LF pair inside the text becomes two blanks.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line = line.trimmed();
    // A notice leaves the flag alone; every other kind raises it. Neither about() nor a later
    // notice lowers it, so a sink tells of everything reported on it so far.
    if (kind == mw::MessageKind::Notice)
        line = QStringLiteral("note: ") + line;
    else
        m_failed = true;
    // Named by what the message is about, never by what its text happens to contain.
    if (!m_file.isEmpty() && !named)
        line = m_file + QStringLiteral(": ") + line;
    emitLine(line, kind);
}

int FileSink::refuse(const QString &text)
{
    showMessage(text, mw::MessageKind::Refusal);
    return 1;
}

QString warningText(const Warning &w)
{
    QString where = sourceDisplayName(w.file);
    if (w.line > 0)
        where += QLatin1Char(':') + QString::number(w.line);
    return where + QStringLiteral(": warning ") + w.code + QStringLiteral(": ") + w.text;
}

ObjectBuild::ObjectBuild(BuildRequest request) : m_request(std::move(request)) {}

QString ObjectBuild::valueName(const char *name) const { return optionName(m_request.wording, name); }

// Later steps rely on earlier ones: the LOD 1 block sets addLOD1, which the transition points
// need, and the checks and the rewrite at the end need all values in place. Since the sink's flag
// is never lowered, one that has already failed makes this return false even if nothing new is
// refused.
bool ObjectBuild::prepare(FileSink &sink)
{
    const BuildRequest &r = m_request;
    ObjectModel &model = m_model;
    const QString lod0Name = sourceDisplayName(r.lod0);
    sink.about(lod0Name);
    if (!model.openLOD0(r.lod0, sink) || sink.failed())
        return false;

    if (!r.lod1.isEmpty()) {
        if (!model.canAddLOD1()) {
            // The text begins with the file's name, so it goes out as a message about that file;
            // showMessage would put the name there a second time.
            sink.showMessageAbout(
                lod0Name,
                QStringLiteral("%1 already holds two levels of detail; no LOD 1 source can be added").arg(lod0Name),
                mw::MessageKind::Refusal);
            return false;
        }
        sink.about(sourceDisplayName(r.lod1));
        if (!model.checkLOD1(r.lod1, sink))
            return false;
        // The request's own transition points are applied after this block, so they replace
        // whatever the model holds from here.
        model.useDefaultAutoLOD();
        model.loadLOD1(sink);
        if (sink.failed())
            return false;
        model.addLOD1 = 1;
        // Later messages are about the object as a whole, so the subject goes back to the LOD 0
        // source.
        sink.about(lod0Name);
    }
    if (r.autoLOD) {
        if (model.addLOD1 == 0) {
            sink.refuse(QStringLiteral("%1 needs a second level of detail: add one with %2")
                            .arg(valueName("autolod"), valueName("lod1")));
            return false;
        }
        // Kept in the three-decimal form the dialog's fields give a value when they lose the focus.
        const QStringList points = r.autoLOD->split(QLatin1Char(','));
        model.autoLOD0 = autoLODFieldText(points.at(0).trimmed().toLatin1());
        model.autoLOD1 = autoLODFieldText(points.at(1).trimmed().toLatin1());
    }
    if (r.texture)
        model.textureMap = textureNameBytes(*r.texture);
    // Something explicit in the request wins. A colour key the model refuses stops the build only
    // when the request neither gives a key nor asks for none. requestProblem has ruled out both at
    // once, so the order of the first two branches does not matter.
    if (r.colorKey) {
        const QStringList channels = r.colorKey->split(QLatin1Char(','));
        for (int i = 0; i < 3; ++i)
            model.channel[i].setFieldText(channels.at(i).toLatin1());
        model.addColorKey = 1;
    } else if (r.noColorKey) {
        model.addColorKey = 0;
    } else if (!model.colorKeyRefusal().isEmpty()) {
        sink.refuse(model.colorKeyRefusal()
                    + QStringLiteral(" (choose %1 R,G,B or %2)").arg(valueName("colorkey"), valueName("no-colorkey")));
        return false;
    }
    if (const auto problem = model.checkSaveInputs()) {
        sink.refuse(QString::fromLatin1(problem->message));
        return false;
    }
    // Reports its refusals through the sink alone, which is why the result is read from there.
    model.rewriteForSave(sink);
    return !sink.failed();
}

QList<Warning> ObjectBuild::warnings() const
{
    return checkObject(m_model, m_request.output, inspectTexture(m_model));
}

QByteArray ObjectBuild::diff() const { return saveDiff(m_model, m_request.output); }

bool ObjectBuild::probe(FileSink &sink)
{
    // With no output, or with standard output, there is no file to try, and that counts as
    // success.
    if (m_request.output.isEmpty() || isStandardStream(m_request.output))
        return true;
    sink.about(m_request.output);
    return m_model.probeOutput(m_request.output, sink);
}

// standardOutput is used only when the output is "-"; otherwise the model writes to the path.
bool ObjectBuild::write(FileSink &sink, int standardOutput)
{
    sink.about(outputDisplayName(m_request.output));
    if (isStandardStream(m_request.output))
        return m_model.writeOutputTo(standardOutput, sink);
    return m_model.writeOutput(m_request.output, sink);
}

// Has no branch for "-": rows from a manifest are given a problem for it before they get here
// (rowFrom in Manifest.cpp).
std::unique_ptr<mw::DurableFile> ObjectBuild::stage(FileSink &sink)
{
    sink.about(m_request.output);
    return m_model.stageOutput(m_request.output, sink);
}

bool describeSource(const QString &path, FileSink &sink, SourceFacts &facts)
{
    sink.about(sourceDisplayName(path));
    ObjectModel model;
    if (!model.checkLOD0(path, sink))
        return false;
    facts.textureMap = model.sourceTextureMap();
    const ColorKeyReading key = model.sourceColorKey();
    facts.hasColorKey = key.present;
    if (key.present) {
        const ColorKeyTake take = takeFileColorKey(key.elements, model.channel);
        facts.colorKeyTaken = take.ok;
        // When the key was taken, the texts are the ones the fields now hold; when it was refused,
        // they are the file's own, so that they can be shown beside the error. The values come
        // from the model's channels in both cases.
        for (int i = 0; i < 3; ++i) {
            facts.colorKeyTexts[i] = take.ok ? take.fieldTexts[i] : key.elements[i];
            facts.colorKeyValues[i] = model.channel[i].value();
        }
        if (!take.ok) {
            facts.colorKeyError = take.error;
            // A refused colour key does not end the reading: the result is still true, and the
            // refusal shows in sink.failed() and colorKeyError.
            sink.refuse(take.error);
        }
    }
    facts.numberOfLOD = model.readNumberOfLOD(sink);
    // With one level, or a count that could not be read, hasAutoLOD stays false and the two points
    // stay empty.
    if (facts.numberOfLOD && *facts.numberOfLOD >= 2) {
        model.readAutoLOD(sink);
        facts.hasAutoLOD = true;
        facts.autoLOD0 = model.autoLOD0;
        facts.autoLOD1 = model.autoLOD1;
    }
    facts.bytes = model.lod0Source().read.bytes.size();
    facts.lines = LineList::fromBytes(model.lod0Source().read.bytes).count();
    return true;
}

} // namespace slt
