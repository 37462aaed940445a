#pragma once
// What the Objects window shows of a row: the object as `meshwright-cli check` sees it for that
// request (same model, same checks, same messages), with the texture taken from a cache shared by
// every row, so that a texture many objects name is decoded once.

#include "base/Outcome.h"
#include "checks/Checks.h"
#include "object/Request.h"
#include "texture/TextureCache.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace slt {

struct ObjectFacts {
    mw::Report report;       // what preparing said; failed when refused
    bool refused = false;
    QString problem;         // the refusal as one sentence; "" when none
    int levels = 0;          // levels of detail of the output: 1 or 2 (0 refused)
    QByteArray textureMap;   // as it would be written
    QString colorKey;        // "R,G,B" as it would be written; "" none
    int channels[3] = {};    // ... and its channels' values, when there is one
    QString autoLOD;         // "A0,A1" when two levels; ""
    QString texturePath;     // the texture file found; "" when not found
    // The texture as the cache decoded it (its thumbnail), shared by every row naming the file;
    // null when not found or not decoded.
    std::shared_ptr<const TextureCache::Entry> texture;
    QList<Warning> warnings; // as check lists them
};

ObjectFacts inspectObject(const Request &request, TextureCache &cache);

} // namespace slt
