#include "tools/texbuild/ProceduralTextures.h"

const std::vector<NamedTexture>& ShippedTextures()
{
    static const std::vector<NamedTexture> textures = {
        {"wood", "wood grain, 256 by 256, seed 11", [] { return MakeWood(256, 11); }},
        {"stone", "paving stones, 512 by 512, seed 23", [] { return MakeStone(512, 23); }},
        {"fur", "ginger tabby fur, 256 by 256, seed 37", [] { return MakeFur(256, 37); }},
        {"logo", "the logo, 256 by 256", [] { return MakeLogo(256); }},
        {"numbers", "the digits 0 to 9, 512 by 64", [] { return MakeNumbers(512, 64); }},
    };
    return textures;
}
