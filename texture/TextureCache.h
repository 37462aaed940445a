#pragma once
// Decoded textures shared by many objects, thread-safe: a file is decoded at most once per change
// (path, size, modification time); what is kept is the thumbnail and the colour-key counts asked
// for (the full texels only until releaseTexels(), and within a small budget). Thumbnails are RGBA
// TextureImage at most `side` texels on their longer side.

#include "texture/Texture.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace slt {

class TextureLookups;

class TextureCache {
public:
    explicit TextureCache(int thumbnailSide = 64);
    ~TextureCache();
    TextureCache(const TextureCache &) = delete;
    TextureCache &operator=(const TextureCache &) = delete;

    struct Entry {
        TextureLoad load; // image: the thumbnail; failure and error as loadTexture gave them
        qint64 size = -1;
        qint64 modified = 0;
        int width = 0;    // of the texture itself
        int height = 0;
    };
    // Decodes when needed.
    std::shared_ptr<const Entry> get(const QString &path);
    // The colour key's counts over the full texture; nullopt when it cannot be decoded.
    std::optional<ColorKeyCounts> counts(const QString &path, int r, int g, int b, int tolerance);
    // Lets every full texture go once the counts wanted now are made: a count for another key
    // decodes its file again. Thumbnails and counts made stay.
    void releaseTexels();
    // The texture lookups of the rows that share the cache: rows beside each other share one
    // listing of their folder until it changes.
    TextureLookups &lookups();

    int thumbnailSide() const { return m_side; }

private:
    struct State;
    int m_side;
    std::unique_ptr<State> m_state;
};

} // namespace slt
