/*
 * Reads words from file bytes and keeps each shipped image, once made, for later calls.
 */
#include "tests/native/support/TextureSamples.h"

#include "tools/texbuild/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Copying allows an unaligned offset; the caller must leave four bytes from there.
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void ExpectHeaderWords(const std::vector<uint8_t>& bytes, const std::vector<HeaderWord>& words)
{
    for (const HeaderWord& word : words)
        EXPECT_EQ(Word(bytes, word.offset), word.value) << word.field;
}

const Image& Shipped(const std::string& name)
{
    static std::map<std::string, Image> made;
    if (!made.count(name))
        for (const NamedTexture& texture : ShippedTextures())
            if (texture.name == name)
                made[name] = texture.Make();
    // A name that no shipped texture has makes at() throw.
    return made.at(name);
}
