// The one compilation of tinygltf's implementation. Its writer, which
// meshbuild does not call, uses std::ofstream even without a file system of
// its own (TINYGLTF_NO_FS), so <fstream> comes first.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "tools/meshbuild/TinyGltf.h"
