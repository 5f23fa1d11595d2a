/*
 * Turns a decoded picture into a DDS texture with a full mip chain, in memory or on disk.
 * WritePictureTexture passes through EncodePictureTexture, which checks the format's limits,
 * builds the chain and encodes it.
 */
#include "tools/image/PictureTexture.h"

#include "tools/common/FileBytes.h"
#include "tools/image/MipChain.h"

#include <utility>

namespace {

bool IsPowerOfTwo(uint32_t value)
{
    // Subtracting 1 flips the lowest set bit and those below it: 8 & 7 is 0, but 6 & 5 is 4. Zero
    // needs its own test.
    return value && (value & (value - 1)) == 0;
}

}  // namespace

std::string ParseTextureFormat(const std::string& value, DdsFormat& format)
{
    if (!ParseDdsFormat(value, format))
        return "--format must be a8r8g8b8, dxt1 or dxt5, not " + value;
    return std::string();
}

std::string PowerOfTwoWarning(const Image& picture, const std::string& name)
{
    if (IsPowerOfTwo(picture.width) && IsPowerOfTwo(picture.height))
        return std::string();
    return name + " is " + std::to_string(picture.width) + " by " + std::to_string(picture.height) +
           ", not a power of two on each side";
}

std::string EncodePictureTexture(Image picture, DdsFormat format, const std::string& name,
                                 std::vector<uint8_t>& file)
{
    file.clear();
    // Must come before the picture is moved into the chain; on a problem `file` stays empty.
    const std::string problem = CheckEncodable(picture, format);
    if (!problem.empty())
        return name + " " + problem;
    file = EncodeDds(BuildMipChain(std::move(picture)), format);
    return std::string();
}

std::string WritePictureTexture(const std::string& path, Image picture, DdsFormat format,
                                const std::string& name)
{
    std::vector<uint8_t> file;
    const std::string problem = EncodePictureTexture(std::move(picture), format, name, file);
    // Nothing is written unless the encoding succeeded, so a refused picture leaves an existing
    // file alone.
    return problem.empty() ? WriteWholeFile(path, file) : problem;
}
