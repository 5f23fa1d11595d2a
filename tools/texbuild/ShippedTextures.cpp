/*
 * Keeps the table of built-in textures and prints, from the same rows, the commands that rebuild
 * them. A seed of 0 in a row also marks a texture whose command gets no options, so a seeded
 * texture should not be listed with 0.
 */
#include "tools/common/ToolShell.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <cstdio>

const std::vector<NamedTexture>& ShippedTextures()
{
    static const std::vector<NamedTexture> textures = {
        {"wood", 256, 11, MakeWood},
        {"stone", 512, 23, MakeStone},
        {"fur", 256, 37, MakeFur},
        {"logo", 256, 0,
         [](uint32_t size, uint32_t) {
             return MakeLogo(size);
         }},
        {"numbers", 512, 0,
         [](uint32_t size, uint32_t) {
             // The lambda has no captures, so it converts to the plain function pointer in
             // NamedTexture; 512 gives a 512 by 64 image.
             return MakeNumbers(size, size / 8);
         }},
    };
    return textures;
}

int PrintShippedTextures()
{
    for (const NamedTexture& texture : ShippedTextures()) {
        // The logo and the digits take no seed, and are made at their own size.
        const std::string options = texture.seed == 0
                                        ? std::string()
                                        : "--seed " + std::to_string(texture.seed) + " --size " +
                                              std::to_string(texture.size);
        std::printf("%s\n", ShippedCommandLine("texbuild", "make " + texture.name,
                                               texture.name + ".dds", options)
                                .c_str());
    }
    return 0;
}
