#include "BuildJob.h"

namespace slt {

// Textures are not decoded yet: the checks run without texture findings.
std::optional<TextureFindings> inspectTexture(const ObjectModel &) { return std::nullopt; }

} // namespace slt
