#pragma once
// The texture the output names: looked up beside the LOD 0 source, decoded and counted as the
// texture view does it. The command line reads the file at once; the window reads it in the
// background and hands the load in.

#include "checks/Checks.h"
#include "texture/Texture.h"

#include <optional>

namespace slt {

class ObjectModel;
class TextureLookups;

// Where the model's texture is looked for; nullopt when there is none to look for (no LOD 0
// source, standard input, no name). Through lookups, when given, that many objects of one run share.
std::optional<TextureLookup> lookUpTexture(const ObjectModel &model, TextureLookups *lookups = nullptr);

// What the lookup found and, once the file was read, what load gives; load may be null for a
// file not found or not read yet.
TextureFindings textureFindings(const ObjectModel &model, const TextureLookup &lookup, const TextureLoad *load);
// The same with the colour key's counts made by the caller (from a cache that keeps thumbnails,
// not texels): load says whether the file was decoded, counts what its texels hold (null: none
// counted, no colour key written).
TextureFindings textureFindings(const TextureLookup &lookup, const TextureLoad *load, const ColorKeyCounts *counts);

// Both, reading the file now.
std::optional<TextureFindings> inspectTexture(const ObjectModel &model, TextureLookups *lookups = nullptr);

} // namespace slt
