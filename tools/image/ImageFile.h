#pragma once
// Image files on disk: PNG (and the other formats that stb_image reads) in,
// PNG out, and DDS files read back.
#include "tools/image/Image.h"

#include <string>
#include <vector>

// The longest side of a picture that is made a texture unless --max-size
// says otherwise, and the longest that it may allow: the largest texture
// that Direct3D 9 devices take.
constexpr uint32_t kDefaultMostPictureSide = 8192;
constexpr uint32_t kLargestPictureSide = 16384;

// Reads an image as 8-bit RGBA with straight alpha; Apple's CgBI PNGs (BGRA
// order, premultiplied) are converted. A picture wider or taller than
// `mostSide` is refused by its header, before its pixels are decoded.
// Returns an empty string, or what went wrong with the file named in it.
std::string LoadImageFile(const std::string& path, Image& image,
                          uint32_t mostSide = kDefaultMostPictureSide);

// The same on a picture's bytes, `name` standing for it in the message.
// Safe on any bytes.
std::string DecodeImageBytes(const uint8_t* bytes, size_t size, const std::string& name,
                             Image& image, uint32_t mostSide = kDefaultMostPictureSide);

// Parses the value of --max-size: a whole number from 1 to
// kLargestPictureSide. Returns an empty string or the error.
std::string ParseMostPictureSide(const std::string& text, uint32_t& mostSide);

// The kind of picture that the bytes start as: "PNG", "JPEG", "GIF", "BMP",
// "WebP", "KTX2", "DDS", or an empty string for one not known here.
std::string PictureKind(const uint8_t* bytes, size_t size);

// A warning for a JPEG whose EXIF orientation turns or mirrors it, which the
// decoder does not apply, or an empty string (any other picture included).
// Safe on any bytes.
std::string ExifOrientationWarning(const uint8_t* bytes, size_t size, const std::string& name);

// Writes an image as an RGBA PNG. Returns an empty string or the error.
std::string SavePng(const std::string& path, const Image& image);

// Reads a DDS file with DecodeDds: every level, decoded. Returns an empty
// string, or what went wrong with the file named in it.
std::string LoadDdsFile(const std::string& path, std::vector<Image>& levels);
