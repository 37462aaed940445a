// The one place stb_image is compiled: its TGA decoder only, reading from memory, its functions
// private to this file, and sides above our own limit refused before it allocates. It is a file
// of its own so that the decoder is compiled as it is meant to be: inlined into decodeTga, its
// copy of each texel became a `rep movsb` that made decoding half as fast.

#include "texture/TgaDecoder.h"
#include "texture/Texture.h"

#define STBI_MAX_DIMENSIONS 16384
#include "texture/StbTga.h"

static_assert(STBI_MAX_DIMENSIONS == slt::MaxTextureSide, "stb_image refuses what we refuse");

namespace slt::tga {

unsigned char *decodeRgba(const unsigned char *bytes, int size, int *width, int *height)
{
    int channels = 0;
    return stbi_load_from_memory(bytes, size, width, height, &channels, 4);
}

const char *failureReason() { return stbi_failure_reason(); }

void freeTexels(unsigned char *texels) { stbi_image_free(texels); }

} // namespace slt::tga
