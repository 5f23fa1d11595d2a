#pragma once
// The cat: a standing cat put together from smooth parts (a body, a chest,
// haunches, four legs with paws, a tail, a neck and a head with cheeks,
// muzzle, nose, eyes and pointed ears).
#include "tools/meshbuild/BuiltMesh.h"

#include <cstdint>

// The cat in its own space: standing on y = -1 (its paws touch that plane),
// about two units tall to the tips of its ears, facing -z (towards a camera
// in front of it), within about 1 unit of x = 0. Vertex colours are white
// where the fur texture shows, dark for the eyes and pink for the nose and
// the inner ears. The seed varies the proportions a little; the same seed
// gives the same mesh.
BuiltMesh BuildCat(uint32_t seed);

// The texture coordinate that every vertex of the eyes, the nose and the
// inner ears takes, so that each shows one even patch of the fur tinted by
// its colour: the lightest patch of data/fur.dds, where the pink comes out
// pinkest (a vertex colour can only darken what the texture gives).
constexpr float kDetailTexcoord[2] = {0.057f, 0.732f};
