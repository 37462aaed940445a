/*
 * Turns one request into the facts a row shows. A request refused by its own terms or by the build
 * returns early with a sentence; otherwise levels, colour key and texture are read off the
 * prepared model, and the checks run last, on texture findings made from the shared cache. The
 * build ends with the call and writes no output.
 */
#include "jobs/ObjectInspection.h"

#include "checks/TextureInspection.h"
#include "jobs/ObjectBuild.h"
#include "texture/TextureCache.h"

namespace slt {

namespace {

ObjectFacts refused(mw::Report report)
{
    ObjectFacts facts;
    facts.refused = true;
    if (const mw::Outcome *failure = report.firstFailure())
        facts.problem = failure->text;
    // The failure comes from this report, so its text is copied before the report is moved away.
    facts.report = std::move(report);
    return facts;
}

} // namespace

ObjectFacts inspectObject(const Request &request, TextureCache &cache)
{
    // As the command line refuses them, before anything is read.
    if (const std::optional<QString> problem = requestProblem(request))
        return refused(mw::Outcome::refusal(QString(), *problem));
    ObjectBuild job(request);
    mw::Report report = job.prepareWhole();
    if (report.failed())
        return refused(std::move(report));
    ObjectFacts facts;
    facts.report = std::move(report);
    const ObjectModel &model = job.model();
    facts.levels = model.lod1State() > 0 ? 2 : 1;
    facts.textureMap = model.textureMap();
    if (model.colorKeyState() > 0) {
        facts.colorKey = QString::fromLatin1(model.colorKeyText());
        for (int i = 0; i < 3; ++i)
            facts.channels[i] = model.channel(i).value();
    }
    if (facts.levels == 2)
        facts.autoLOD = QString::fromLatin1(model.autoLOD(0) + ',' + model.autoLOD(1));

    // The texture as the checks would read it, from the cache: one decode for every row that
    // names the file, counts only where a colour key is written.
    std::optional<TextureFindings> texture;
    if (const std::optional<TextureLookup> lookup = lookUpTexture(model, &cache.lookups())) {
        if (lookup->found()) {
            facts.texturePath = lookup->path;
            const std::shared_ptr<const TextureCache::Entry> entry = cache.get(lookup->path);
            // A file that was found but not decoded keeps its path in the facts while the texture
            // stays null.
            if (entry->load.ok())
                facts.texture = entry;
            std::optional<ColorKeyCounts> counts;
            // The channels were filled above under the same colour key test, so real values are
            // counted here, not the initial zeros.
            if (entry->load.ok() && model.colorKeyState() > 0)
                counts = cache.counts(lookup->path, facts.channels[0], facts.channels[1], facts.channels[2],
                                      TextureFindings().tolerance);
            texture = textureFindings(*lookup, &entry->load, counts ? &*counts : nullptr);
        } else {
            texture = textureFindings(model, *lookup, nullptr);
        }
    }
    facts.warnings = job.warnings(texture);
    return facts;
}

} // namespace slt
