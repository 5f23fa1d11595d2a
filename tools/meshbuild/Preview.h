#pragma once
// A small software renderer that draws meshes the way the program's scene
// does (left-handed look-at camera, 60-degree perspective, counter-clockwise
// triangles culled, texture times vertex colour times ambient plus one
// directional light), to look at content without a Windows device.
#include "tools/meshbuild/BuiltMesh.h"
#include "tools/image/Image.h"

#include <vector>

struct PreviewDraw {
    const BuiltMesh* mesh;
    const std::vector<Image>* texture;  // mip levels, largest first; null for white
    Vec3 offset;                        // the world matrix is this translation
};

struct PreviewCamera {
    Vec3 eye{0, 0, -10};
    Vec3 lookAt{0, 0, 0};
    float fieldOfView = 1.0471976f;  // vertical, radians
};

// The picture, black where nothing is drawn.
Image RenderPreview(const std::vector<PreviewDraw>& draws, const PreviewCamera& camera,
                    uint32_t width, uint32_t height);
