#pragma once
// stb_image's TGA decoder, behind the few calls decodeTga makes (TgaDecoder.cpp).

namespace slt::tga {

// The image as 8-bit RGBA texels, top row first, to be freed with freeTexels; nullptr when the
// decoder refused it (failureReason says why).
unsigned char *decodeRgba(const unsigned char *bytes, int size, int *width, int *height);
const char *failureReason();
void freeTexels(unsigned char *texels);

} // namespace slt::tga
