#pragma once
// tinygltf (Debian's libtinygltf-dev, header-only here) as meshbuild builds
// it; every file that uses it includes this header, so that all see the
// same classes. Configured to touch nothing by itself: no file system of its
// own (TINYGLTF_NO_FS; the reads go through tools/common, GltfFiles.h), no
// image decoding or writing (meshbuild needs no pixels), no external images.
// Its JSON is Debian's nlohmann-json.
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace tinygltf {
// tinygltf's own base64 decoder (defined with its implementation, in
// TinyGltf.cpp): what it decodes buffers with, so pictures in data URIs are
// read the same way.
std::string base64_decode(std::string const& encoded);
}  // namespace tinygltf
