#pragma once
// Mip chains for the texture builder.
#include "tools/image/Image.h"

#include <vector>

// The next smaller level: each side halved, rounded down, at least 1. Every
// texel averages the footprint it covers (a box filter; an odd side gives
// partial weights at the footprint's ends). Colours are weighted by their
// alpha, so that transparent texels do not bleed their colour into the edges
// of what they surround; where the whole footprint is transparent, the plain
// average colour is kept, so that filtering near the edge still finds a
// sensible colour.
Image Downsample(const Image& source);

// The image followed by every smaller level down to 1x1.
std::vector<Image> BuildMipChain(Image top);

// The number of levels of a full chain for a top level of this size.
uint32_t FullMipCount(uint32_t width, uint32_t height);
