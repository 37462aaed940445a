#include "checks/TextureInspection.h"

#include "object/ObjectModel.h"
#include "texture/Texture.h"

namespace slt {

std::optional<TextureFindings> inspectTexture(const ObjectModel &model)
{
    const QString lod0 = model.lod0Source().path;
    if (lod0.isEmpty() || isStandardStream(lod0) || model.textureMap.isEmpty())
        return std::nullopt;
    TextureFindings t;
    t.looked = true;
    t.lookedIn = textureLookupPath(model);
    const TextureLookup lookup = findTexture(model.textureMap, lod0);
    t.found = lookup.found();
    if (!t.found)
        return t;
    const TextureLoad load = loadTexture(lookup.path);
    t.decoded = load.ok();
    if (!t.decoded) {
        t.decodeError = load.reason;
        return t;
    }
    const ColorKeyCounts counts = countColorKey(*load.image, model.channel[0].value(), model.channel[1].value(),
                                                model.channel[2].value(), t.tolerance);
    t.exact = counts.exact;
    t.nearMisses = counts.nearMisses;
    return t;
}

} // namespace slt
