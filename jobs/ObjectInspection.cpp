#include "jobs/ObjectInspection.h"

#include "jobs/ObjectBuild.h"
#include "texture/TextureCache.h"

namespace slt {

ObjectFacts inspectObject(const Request &request, TextureCache &cache)
{
    Q_UNUSED(cache);
    ObjectFacts facts;
    ObjectBuild job(request);
    facts.report = job.prepare();
    facts.refused = facts.report.failed();
    if (!facts.refused)
        facts.warnings = job.warnings();
    return facts;
}

} // namespace slt
