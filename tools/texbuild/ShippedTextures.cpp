#include "tools/texbuild/ProceduralTextures.h"

const std::vector<NamedTexture>& ShippedTextures()
{
    static const std::vector<NamedTexture> textures = {
        {"wood", 256, 11, MakeWood},
        {"stone", 512, 23, MakeStone},
        {"fur", 256, 37, MakeFur},
        {"logo", 256, 0, [](uint32_t size, uint32_t) { return MakeLogo(size); }},
        {"numbers", 512, 0, [](uint32_t size, uint32_t) { return MakeNumbers(size, size / 8); }},
    };
    return textures;
}
