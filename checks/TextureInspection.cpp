/*
 * Finds the texture a model names, reads it and turns the result into TextureFindings.
 * inspectTexture runs the whole chain at once: lookUpTexture, loadTexture, then the
 * textureFindings overload that counts the colour key and hands the counts to the overload that
 * fills the struct. A caller with its own load or counts enters the chain further down.
 */
#include "checks/TextureInspection.h"

#include "object/ObjectModel.h"
#include "platform/FileIO.h"
#include "texture/TextureLookups.h"

#include <QDir>

namespace slt {

namespace {

// The file found, or where it was looked for first: beside the LOD 0 source; as messages show it.
QString lookedIn(const TextureLookup &lookup)
{
    if (lookup.found())
        return mw::shownPath(lookup.path);
    if (lookup.fileName.isEmpty() || lookup.searched.isEmpty())
        return QString();
    return QDir(lookup.searched.constFirst()).filePath(lookup.fileName);
}

} // namespace

std::optional<TextureLookup> lookUpTexture(const ObjectModel &model, TextureLookups *lookups)
{
    const QString lod0 = model.lod0Source().path;
    if (lod0.isEmpty() || isStandardStream(lod0) || model.textureMap().isEmpty())
        return std::nullopt;
    return lookups ? lookups->find(model.textureMap(), lod0) : findTexture(model.textureMap(), lod0);
}

QString textureLookupPath(const ObjectModel &model)
{
    const std::optional<TextureLookup> lookup = lookUpTexture(model);
    return lookup ? lookedIn(*lookup) : QString();
}

TextureFindings textureFindings(const TextureLookup &lookup, const TextureLoad *load, const ColorKeyCounts *counts)
{
    TextureFindings t;
    t.looked = true;
    t.lookedIn = lookedIn(lookup);
    t.found = lookup.found();
    // A file found but not yet read also ends here, with the decoding fields and counts left at
    // their defaults.
    if (!t.found || !load)
        return t;
    t.decoded = load->ok();
    if (!t.decoded) {
        t.decodeError = load->reason;
        return t;
    }
    if (counts) {
        t.exact = counts->exact;
        t.nearMisses = counts->nearMisses;
    }
    return t;
}

TextureFindings textureFindings(const ObjectModel &model, const TextureLookup &lookup, const TextureLoad *load)
{
    // The image is dereferenced below, so a missing or failed load must leave first.
    if (!lookup.found() || !load || !load->ok())
        return textureFindings(lookup, load, nullptr);
    // The tolerance is the default of TextureFindings, which neither overload changes, so the near
    // misses are counted with the tolerance the result carries.
    const ColorKeyCounts counts = countColorKey(*load->image, model.channel(0).value(), model.channel(1).value(),
                                                model.channel(2).value(), TextureFindings().tolerance);
    return textureFindings(lookup, load, &counts);
}

std::optional<TextureFindings> inspectTexture(const ObjectModel &model, TextureLookups *lookups)
{
    const std::optional<TextureLookup> lookup = lookUpTexture(model, lookups);
    if (!lookup)
        return std::nullopt;
    if (!lookup->found())
        return textureFindings(model, *lookup, nullptr);
    const TextureLoad load = loadTexture(lookup->path);
    return textureFindings(model, *lookup, &load);
}

} // namespace slt
