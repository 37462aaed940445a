#include "jobs/ObjectBuild.h"

#include "checks/TextureInspection.h"

#include "format/SourceValues.h"
#include "jobs/SaveDiff.h"

#include <QFile>
#include <QFileInfo>

namespace slt {

ObjectBuild::ObjectBuild(Request request) : m_request(std::move(request)) {}

mw::Report ObjectBuild::prepare() { return m_model.apply(m_request); }

QList<Warning> ObjectBuild::warnings() const
{
    return checkObject(m_model, m_request.output, inspectTexture(m_model));
}

QByteArray ObjectBuild::diff() const { return saveDiff(m_model, m_request.output); }

mw::Report ObjectBuild::probe() const
{
    if (m_request.output.isEmpty() || isStandardStream(m_request.output))
        return {};
    return m_model.probeOutput(m_request.output);
}

mw::Result<bool> ObjectBuild::differsFromTarget() const
{
    mw::Result<bool> out;
    const QString &path = m_request.output;
    if (path.isEmpty() || isStandardStream(path) || !QFileInfo::exists(path)) {
        out.value = true;
        return out;
    }
    const std::vector<const LineList *> lists = writtenLists(m_model);
    qint64 size = 0;
    for (const LineList *l : lists)
        l->forEachWrittenPiece([&size](QByteArrayView piece) { size += piece.size(); });
    QFile target(path);
    if (!target.open(QIODevice::ReadOnly)) {
        out.report.add(mw::Outcome::refusal(path, QStringLiteral("cannot be read to compare: %1").arg(target.errorString())));
        return out;
    }
    if (target.size() != size) {
        out.value = true;
        return out;
    }
    bool differs = false;
    bool failed = false;
    for (const LineList *l : lists)
        l->forEachWrittenPiece([&](QByteArrayView piece) {
            if (differs || failed)
                return;
            const QByteArray held = target.read(piece.size());
            if (held.size() != piece.size() && target.error() != QFileDevice::NoError)
                failed = true;
            else if (QByteArrayView(held) != piece)
                differs = true;
        });
    if (failed) {
        out.report.add(mw::Outcome::refusal(path, QStringLiteral("cannot be read to compare: %1").arg(target.errorString())));
        return out;
    }
    out.value = differs;
    return out;
}

mw::Report ObjectBuild::write(int standardOutput) const
{
    if (isStandardStream(m_request.output)) {
        mw::Report report = m_model.writeOutputTo(standardOutput);
        return report.about(outputDisplayName(m_request.output));
    }
    return m_model.writeOutput(m_request.output);
}

mw::Result<std::unique_ptr<mw::DurableFile>> ObjectBuild::stage() const
{
    return m_model.stageOutput(m_request.output);
}

SourceFacts describeSource(const ObjectModel &model, const mw::Report &opened)
{
    SourceFacts facts;
    facts.model = &model;
    const ColorKeyReading key = ReadColorKeyINI(model.lod0Source());
    facts.hasColorKey = key.present;
    facts.colorKeyTaken = key.present && !model.colorKeyRefused();
    if (key.present) {
        for (int i = 0; i < 3; ++i) {
            facts.colorKeyTexts[i] = facts.colorKeyTaken ? model.channel(i).fieldText() : key.elements[i];
            facts.colorKeyValues[i] = model.channel(i).value();
        }
    }
    for (const mw::Outcome &o : opened)
        if (o.kind == mw::Outcome::Kind::Error && o.procedure == QLatin1String("ReadColorKeyINI"))
            facts.colorKeyError = o.text;
    facts.hasAutoLOD = model.numberOfLOD() >= 2;
    facts.bytes = model.lod0Source().read.bytes.size();
    facts.lines = model.lod0Lines().loaded().count();
    return facts;
}

} // namespace slt
