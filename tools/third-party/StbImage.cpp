// The implementations of the stb headers that the tools use, for the Windows
// build; natively they come compiled in Debian's libstb. stb_dxt's is in
// tools/texbuild/BlockCompression.cpp on both.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
