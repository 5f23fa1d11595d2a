#pragma once
// What the texture tests read from the builder's output: a little-endian
// word of a file, and each shipped texture's image, made once per run.
#include "tools/texbuild/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset);

// The image that the texture builder makes for the shipped texture `name`
// ("wood", "logo", ...), as data/ ships it.
const Image& Shipped(const std::string& name);
