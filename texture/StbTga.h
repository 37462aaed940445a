#pragma once
// stb_image as it is built here, for the one file of a program that compiles it: its TGA decoder
// only, reading from memory, its functions private to that file. A file that limits the sides
// defines STBI_MAX_DIMENSIONS before including this.

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include "stb_image.h"
