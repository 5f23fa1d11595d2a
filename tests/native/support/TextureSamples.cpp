#include "tests/native/support/TextureSamples.h"

#include "tools/texbuild/ProceduralTextures.h"

#include <cstring>
#include <map>

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

const Image& Shipped(const std::string& name)
{
    static std::map<std::string, Image> made;
    if (!made.count(name))
        for (const NamedTexture& texture : ShippedTextures())
            if (texture.name == name)
                made[name] = texture.Make();
    return made.at(name);
}
