#pragma once
// Polygons of any shape split into triangles by ear clipping in their own
// plane. Portable; safe on any corners (NaN, duplicates, crossings), and it
// ends in at most `count` steps.
#include "tools/meshbuild/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class EarClipping {
    kClean,    // every triangle is an ear: together they cover the polygon once
    kNoArea,   // the corners enclose no area (all on one line or one point): a fan
    kTangled,  // some corners had no ear left (the polygon crosses itself, or is
               // far from flat): those were cut off anyway and may overlap
};

// Splits the polygon corners[0] ... corners[count - 1] (in order around it)
// into triangles and appends them to `triangles`, three indices into
// `corners` each. Every triangle keeps the polygon's order of corners, so it
// faces where the polygon faces (the polygon's normal is the sum of the
// cross products of its edges). A convex polygon comes out as the fan
// around corner 0; a triangle comes out as it is. Corners on a straight
// line between their neighbours, repeated corners and the spikes of a
// keyhole's cut add no triangle of no area. At most count - 2 triangles.
EarClipping ClipEars(const Vec3* corners, size_t count, std::vector<uint32_t>& triangles);
