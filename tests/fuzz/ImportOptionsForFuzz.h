#pragma once
// The import options that the import fuzzers vary by the input's length, so
// that every orientation, the fit and the reads for --texture and --material
// are tried without spending input bytes.
#include "tools/meshbuild/ImportOptions.h"

inline ImportOptions ImportOptionsForLength(size_t size)
{
    ImportOptions options;
    options.up = size % 2 ? UpAxis::kZ : UpAxis::kY;
    options.rotateYDegrees = float(size % 5) * 45.0f;
    options.fitHeight = size % 3 == 0 ? 2.0f : 0.0f;
    options.readsPicture = size % 4 == 1;
    options.readsMaterials = size % 4 == 2;
    return options;
}
