#pragma once
// Image files on disk for the texture builder: PNG (and the other formats
// that stb_image reads) in, PNG out, and whole files as bytes.
#include "tools/texbuild/Image.h"

#include <string>
#include <vector>

// Reads an image as 8-bit RGBA with straight alpha; Apple's CgBI PNGs (BGRA
// order, premultiplied) are converted. Returns an empty string, or what went
// wrong with the file named in it.
std::string LoadImageFile(const std::string& path, Image& image);

// Writes an image as an RGBA PNG. Returns an empty string or the error.
std::string SavePng(const std::string& path, const Image& image);

// Whole files as bytes. Each returns an empty string or the error.
std::string ReadBytes(const std::string& path, std::vector<uint8_t>& bytes);
std::string WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
