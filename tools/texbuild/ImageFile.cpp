/*
 * Moves whole files between disk and memory and lets stb_image and stb_image_write handle the
 * picture formats. Loading goes through ReadBytes, so a file that cannot be opened is reported
 * apart from one that does not decode. Errors come back as text with the path in it, and an empty
 * string means success.
 */
#include "tools/texbuild/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

std::string LoadImageFile(const std::string& path, Image& image)
{
    // Cleared first, so a failed load leaves an empty image, not the caller's old one.
    image = Image();
    std::vector<uint8_t> bytes;
    const std::string readError = ReadBytes(path, bytes);
    if (!readError.empty())
        return readError;
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, which the copy into `rgba` below
    // relies on.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height,
                                            &channels, 4);
    if (!pixels)
        return path + " is not an image that can be read (" + stbi_failure_reason() + ")";
    image = Image(uint32_t(width), uint32_t(height));
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    return std::string();
}

std::string SavePng(const std::string& path, const Image& image)
{
    if (!stbi_write_png(path.c_str(), int(image.width), int(image.height), 4, image.rgba.data(),
                        int(image.width * 4)))
        return "cannot write " + path;
    return std::string();
}

std::string ReadBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path + ": " + std::strerror(errno);
    // One read of the whole file where it can be sized, rather than a byte at
    // a time into a growing vector.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        bytes.resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        // A short read keeps just the bytes that arrived.
        bytes.resize(static_cast<size_t>(in.gcount()));
    } else {
        // Reached for size 0 or a failed seek (tellg gives -1); the error state must go before the
        // stream can be read.
        in.clear();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad())
        return "cannot read " + path;
    return std::string();
}

std::string WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot create " + path + ": " + std::strerror(errno);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes, so a failure in the last buffered bytes shows in the test below.
    out.close();
    if (!out)
        return "cannot write " + path;
    return std::string();
}
