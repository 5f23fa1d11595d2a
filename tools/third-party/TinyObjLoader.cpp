// tinyobjloader's implementation for the Windows build; natively it comes
// compiled in Debian's libtinyobjloader.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
