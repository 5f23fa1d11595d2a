#pragma once
// The textures that the texture builder makes from nothing but a seed. The
// three material textures tile seamlessly (their noise wraps with the image),
// since the meshes repeat them; the logo and the digits are drawn on a
// transparent background.
#include "tools/image/Image.h"

#include <string>
#include <vector>

// Wood grain running along x, for the wood material. Opaque.
Image MakeWood(uint32_t size, uint32_t seed);
// Rounded paving stones set in darker joints, for the ground. Opaque.
Image MakeStone(uint32_t size, uint32_t seed);
// Ginger tabby fur, hairs along v and stripes across it, for the cat. Opaque.
Image MakeFur(uint32_t size, uint32_t seed);
// The program's logo, a cat's head over the words "MY GAME". Square.
Image MakeLogo(uint32_t size);
// The digits 0 to 9 in ten equal columns, left to right, each centred in its
// column, light with a dark rim, on transparent texels.
Image MakeNumbers(uint32_t width, uint32_t height);

// The textures that the builder knows by name, with the size and seed that
// data/ ships them with.
struct NamedTexture {
    std::string name;  // also the file name without ".dds"
    uint32_t size;     // the width; for the digits the height is an eighth of it
    uint32_t seed;     // not used by the logo and the digits
    Image (*make)(uint32_t size, uint32_t seed);

    Image Make() const { return make(size, seed); }
};
const std::vector<NamedTexture>& ShippedTextures();

// `texbuild shipped`: the command that makes each shipped texture, one a
// line, without the tool's name and with the bare file name as the output
// ("make wood wood.dds --seed 11 --size 256"). Returns the exit code.
int PrintShippedTextures();
