// stb_image's TGA decoder built as the program builds it, without its limit on the sides and
// with nothing of ours around it: what mw-bench-texture times loadTexture against.

#include "texture/StbTga.h"

unsigned char *directDecode(const unsigned char *bytes, int size, int *width, int *height)
{
    int channels = 0;
    return stbi_load_from_memory(bytes, size, width, height, &channels, 4);
}

void directFree(unsigned char *texels) { stbi_image_free(texels); }
