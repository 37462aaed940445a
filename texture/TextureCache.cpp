#include "texture/TextureCache.h"

namespace slt {

struct TextureCache::State {};

TextureCache::TextureCache(int thumbnailSide) : m_side(thumbnailSide), m_state(std::make_unique<State>()) {}

TextureCache::~TextureCache() = default;

std::shared_ptr<const TextureCache::Entry> TextureCache::get(const QString &path)
{
    auto entry = std::make_shared<Entry>();
    entry->load = loadTexture(path);
    return entry;
}

std::optional<ColorKeyCounts> TextureCache::counts(const QString &path, int r, int g, int b, int tolerance)
{
    const TextureLoad load = loadTexture(path);
    if (!load.ok())
        return std::nullopt;
    return countColorKey(*load.image, r, g, b, tolerance);
}

} // namespace slt
