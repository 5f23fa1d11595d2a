#pragma once
// What the texture tests read from the builder's output: a little-endian
// word of a file, the words of a header against a table, and each shipped
// texture's image, made once per run.
#include "tools/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset);

// A word that a header must hold, and the field's name for the failure.
struct HeaderWord {
    size_t offset;
    uint32_t value;
    const char* field;
};

// Expects every word of the table at its offset in `bytes`.
void ExpectHeaderWords(const std::vector<uint8_t>& bytes, const std::vector<HeaderWord>& words);

// The image that the texture builder makes for the shipped texture `name`
// ("wood", "logo", ...), as data/ ships it.
const Image& Shipped(const std::string& name);
