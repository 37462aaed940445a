// stb_image's TGA decoder compiled as any program would compile it, with nothing of ours
// around it: what mw-bench-texture times loadTexture against.

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include "stb_image.h"

unsigned char *directDecode(const unsigned char *bytes, int size, int *width, int *height)
{
    int channels = 0;
    return stbi_load_from_memory(bytes, size, width, height, &channels, 4);
}

void directFree(unsigned char *texels) { stbi_image_free(texels); }
