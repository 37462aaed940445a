#pragma once
// The texture the output names, looked up, decoded and counted as the texture view does it.

#include "checks/Checks.h"

#include <optional>

namespace slt {

class ObjectModel;

// The findings for the model's texture file (textureLookupPath), or nullopt when there is no
// texture to look at (no LOD 0 source, standard input, no name).
std::optional<TextureFindings> inspectTexture(const ObjectModel &model);

} // namespace slt
