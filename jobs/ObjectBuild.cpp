#include "jobs/ObjectBuild.h"

#include "checks/TextureInspection.h"

#include "format/SourceValues.h"
#include "jobs/SaveDiff.h"

namespace slt {

ObjectBuild::ObjectBuild(Request request) : m_request(std::move(request)) {}

mw::Report ObjectBuild::prepare() { return m_model.apply(m_request); }

QList<Warning> ObjectBuild::warnings() const
{
    return checkObject(m_model, m_request.output, inspectTexture(m_model)) + requestWarnings(m_request, m_model);
}

QByteArray ObjectBuild::diff() const { return saveDiff(m_model, m_request.output); }

mw::Report ObjectBuild::probe() const
{
    if (m_request.output.isEmpty() || isStandardStream(m_request.output))
        return {};
    return m_model.probeOutput(m_request.output);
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
