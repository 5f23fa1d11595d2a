/*
 * Moves pictures between files or bytes in memory and the RGBA Image. LoadImageFile reads the file
 * and hands its bytes to DecodeImageBytes, which checks the size, lets stb_image decode and then
 * repairs CgBI texels. SavePng and LoadDdsFile do the same kind of work for PNG output and DDS
 * input, with errors returned as text and an empty string for success. Two helpers look at the
 * bytes without decoding them: one names the kind of picture, the other walks a JPEG's segments
 * for its EXIF orientation.
 */
#include "tools/image/ImageFile.h"

#include "tools/common/FileBytes.h"
#include "tools/common/OptionValues.h"
#include "tools/image/DdsFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace {

// Apple's iPhone PNGs put a CgBI chunk first, before IHDR. stb_image reads
// their raw deflate stream but hands the texels back as they are stored:
// blue, green, red, alpha, with the colours multiplied by alpha.
bool IsCgBIPng(const uint8_t* bytes, size_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG chunk starts with a 4-byte length, so the first chunk's type lies at offset 12, after
    // the 8-byte signature; both fit in 16 bytes.
    return size >= 16 && std::memcmp(bytes, kSignature, 8) == 0 &&
           std::memcmp(bytes + 12, "CgBI", 4) == 0;
}

// Swaps red and blue back and divides the colours by alpha, rounding to
// nearest; a colour above its alpha (not a valid premultiplied texel) gives
// 255. Transparent texels keep no colour.
void StraightenCgBI(Image& image)
{
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        uint8_t* texel = &image.rgba[i];
        const unsigned alpha = texel[3];
        // Taken out before the loop below overwrites the texel, and already in red, green, blue
        // order.
        const uint8_t stored[3] = {texel[2], texel[1], texel[0]};
        for (int c = 0; c < 3; ++c)
            texel[c] = alpha ? uint8_t(std::min(255u, (stored[c] * 255u + alpha / 2) / alpha)) : 0;
    }
}

}  // namespace

std::string LoadImageFile(const std::string& path, Image& image, uint32_t mostSide)
{
    image = Image();
    std::vector<uint8_t> bytes;
    const std::string readError = ReadWholeFile(path, bytes);
    if (!readError.empty())
        return readError;
    return DecodeImageBytes(bytes.data(), bytes.size(), path, image, mostSide);
}

std::string DecodeImageBytes(const uint8_t* bytes, size_t size, const std::string& name,
                             Image& image, uint32_t mostSide)
{
    // Emptied first, so that a caller never finds an earlier picture in `image` after a failure.
    image = Image();
    // stb_image takes the length as an int.
    if (size > 0x7FFFFFFF)
        return name + " is " + std::to_string(size) + " bytes long, too long a picture to read";
    int width = 0, height = 0, channels = 0;
    // When the header cannot be read, this check is passed over and the load below fails with the
    // reason. A side equal to `mostSide` is allowed.
    if (stbi_info_from_memory(bytes, int(size), &width, &height, &channels) &&
        (uint32_t(width) > mostSide || uint32_t(height) > mostSide))
        return name + " is " + std::to_string(width) + " by " + std::to_string(height) +
               ", larger than " + std::to_string(mostSide) + " on a side, the most allowed" +
               (mostSide < kLargestPictureSide
                    ? " (--max-size N allows up to " + std::to_string(kLargestPictureSide) +
                          ", the largest texture that Direct3D 9 devices take)"
                    : std::string(", the largest texture that Direct3D 9 devices take"));
    // The 4 asks for RGBA whatever the file holds, which is why the copy below can count on four
    // bytes a texel. The buffer belongs to stb_image and is freed once copied.
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels)
        return name + " is not an image that can be read (" + stbi_failure_reason() + ")";
    image = Image(uint32_t(width), uint32_t(height));
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    if (IsCgBIPng(bytes, size))
        StraightenCgBI(image);
    return std::string();
}

namespace {

// The orientation tag (1 to 8) of a JPEG's EXIF block, or 0 for none.
int ExifOrientation(const uint8_t* bytes, size_t size)
{
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 0;
    // Each segment is 0xFF, a marker and a big-endian length that counts its own two bytes but not
    // the marker, hence the step of 2 + length.
    size_t at = 2;
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const uint8_t marker = bytes[at + 1];
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (marker == 0xDA || length < 2 || at + 2 + length > size)
            return 0;  // the pixels start, or the segment runs past the end
        const uint8_t* segment = bytes + at + 4;
        const size_t segmentSize = length - 2;
        // 14 bytes are the 6 of the Exif mark and the 8 of the TIFF header, so the reads of the
        // header below stay inside the segment. An APP1 segment without the mark is stepped over.
        if (marker == 0xE1 && segmentSize >= 14 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
            const uint8_t* tiff = segment + 6;
            const size_t tiffSize = segmentSize - 6;
            const bool little = tiff[0] == 'I' && tiff[1] == 'I';
            if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
                return 0;
            // Reads `count` bytes in the block's own byte order, with offsets counted from the
            // TIFF header. It checks no bounds, so the caller must do that first. The bytes 01 12
            // give 0x0112 in big-endian order, 12 01 in little-endian.
            const auto read = [&](size_t offset, int count) {
                uint32_t value = 0;
                for (int i = 0; i < count; ++i)
                    value |= uint32_t(tiff[offset + size_t(i)])
                             << (8 * (little ? i : count - 1 - i));
                return value;
            };
            const size_t ifd = read(4, 4);
            if (ifd + 2 > tiffSize)
                return 0;
            const size_t entries = read(ifd, 2);
            // Entries are 12 bytes each. The second condition ends the loop at the last entry that
            // fits, however many the file claims.
            for (size_t e = 0; e < entries && ifd + 2 + 12 * (e + 1) <= tiffSize; ++e) {
                const size_t entry = ifd + 2 + 12 * e;
                if (read(entry, 2) == 0x0112)
                    return int(read(entry + 8, 2));
            }
            return 0;
        }
        at += 2 + length;
    }
    return 0;
}

}  // namespace

std::string ExifOrientationWarning(const uint8_t* bytes, size_t size, const std::string& name)
{
    const int orientation = ExifOrientation(bytes, size);
    // 1 means the picture is stored upright, and 0 that no tag was found; numbers above 8 have no
    // meaning in EXIF.
    if (orientation < 2 || orientation > 8)
        return std::string();
    return name + " has an EXIF orientation of " + std::to_string(orientation) +
           " (turned or mirrored), which is not applied: the texture holds the picture as it is "
           "stored";
}

std::string ParseMostPictureSide(const std::string& text, uint32_t& mostSide)
{
    uint64_t value = 0;
    // The range is tested on the 64-bit value, before it is narrowed; `mostSide` is unchanged on
    // an error.
    if (!ParseWholeNumber(text, value) || value < 1 || value > kLargestPictureSide)
        return "--max-size needs a whole number from 1 to " + std::to_string(kLargestPictureSide);
    mostSide = uint32_t(value);
    return std::string();
}

std::string PictureKind(const uint8_t* bytes, size_t size)
{
    // The length is tested before the compare, so short input simply does not match. `at` serves
    // WebP, whose name follows the RIFF mark and a 4-byte size.
    const auto startsWith = [&](const char* signature, size_t length, size_t at = 0) {
        return size >= at + length && std::memcmp(bytes + at, signature, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return "PNG";
    if (startsWith("\xFF\xD8\xFF", 3))
        return "JPEG";
    if (startsWith("GIF8", 4))
        return "GIF";
    if (startsWith("BM", 2))
        return "BMP";
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8))
        return "WebP";
    if (startsWith("\xABKTX 20\xBB", 8))
        return "KTX2";
    if (startsWith("DDS ", 4))
        return "DDS";
    return std::string();
}

std::string SavePng(const std::string& path, const Image& image)
{
    // Encoded in memory, so that the file is written as every other output.
    std::vector<uint8_t> png;
    // Captures nothing, so that it converts to the plain function pointer that stb wants; the
    // vector arrives through `context`. Appending keeps the order if the data comes in several
    // pieces.
    const auto append = [](void* context, void* data, int size) {
        std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(context);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, int(image.width), int(image.height), 4,
                                image.rgba.data(), int(image.width * 4)))
        return "cannot encode " + path + " as a PNG";
    return WriteWholeFile(path, png);
}

std::string LoadDdsFile(const std::string& path, std::vector<Image>& levels)
{
    levels.clear();
    std::vector<uint8_t> bytes;
    const std::string readError = ReadWholeFile(path, bytes);
    if (!readError.empty())
        return readError;
    const std::string problem = DecodeDds(bytes.data(), bytes.size(), levels);
    // DecodeDds does not know the path, so it is put in front here.
    return problem.empty() ? problem : path + " " + problem;
}
