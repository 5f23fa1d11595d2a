#pragma once
// The texture that `texbuild convert` makes of a picture, and `meshbuild
// --texture` of a model's picture: the picture as the top level, a full mip
// chain below it, in the format chosen on the command line.
#include "tools/image/DdsFile.h"
#include "tools/image/Image.h"

#include <string>
#include <vector>

// The value of a --format option. Returns an empty string or the error.
std::string ParseTextureFormat(const std::string& value, DdsFormat& format);

// The warning for a picture whose sides are not powers of two, which D3DX
// may rescale, or an empty string; `name` is how the picture is named.
std::string PowerOfTwoWarning(const Image& picture, const std::string& name);

// The file image of the texture, in `file`. Returns an empty string, or why
// the picture does not suit the format, after its name.
std::string EncodePictureTexture(Image picture, DdsFormat format, const std::string& name,
                                 std::vector<uint8_t>& file);

// The same, written to `path`. Returns an empty string or the error.
std::string WritePictureTexture(const std::string& path, Image picture, DdsFormat format,
                                const std::string& name);
