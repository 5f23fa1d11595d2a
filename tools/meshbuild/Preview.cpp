/*
 * Draws triangles in software into a colour and depth buffer finer than the picture, then averages
 * blocks of samples into bytes. RenderPreview moves each triangle to view space, clips it at the
 * near plane and passes the pieces to DrawTriangle, which projects, culls, picks a mip level and
 * shades sample by sample. All draws share one depth buffer, so their order matters only where
 * depths are equal.
 */
#include "tools/meshbuild/Preview.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples along each axis of a pixel: 3 gives 9 samples a pixel, each holding four floats in the
// target.
constexpr int kSupersampling = 3;
// Clipping here keeps view z positive, which the division by z in DrawTriangle relies on.
constexpr float kNear = 0.1f;

// The scene's lights.
const Vec3 kAmbient{0.2f, 0.2f, 0.2f};
const Vec3 kLightColor{0.8f, 0.8f, 0.8f};
// The way the light travels, in world space and not of unit length; DrawTriangle negates and
// normalizes it.
const Vec3 kLightDirection{1, -1, 1};

// A copy of the vertex values, since clipping makes corners that the mesh doesn't have. The normal
// stays in world space, where the light direction is given, although the position is in view
// space.
struct Corner {
    Vec3 view;  // view-space position
    Vec3 normal;
    float u, v;
    Vec3 color;
};

// Linear blending is right here because it happens in view space, before the perspective division.
// The blended normal may be shorter than one; DrawTriangle normalizes it for each sample.
Corner LerpCorner(const Corner& a, const Corner& b, float t)
{
    return {Lerp(a.view, b.view, t), Lerp(a.normal, b.normal, t), a.u + (b.u - a.u) * t,
            a.v + (b.v - a.v) * t, Lerp(a.color, b.color, t)};
}

// Rows from the top, one entry a sample. Depth is view-space z, so smaller is nearer.
struct Target {
    uint32_t width, height;
    std::vector<float> color;  // r, g, b
    std::vector<float> depth;
};

// Texel centres lie at half coordinates, hence the 0.5 taken off. With a width of 4, u = 0 gives x
// = -0.5, an even blend of texels -1 and 0, and -1 wraps to 3.
Vec3 SampleBilinear(const Image& image, float u, float v)
{
    const float x = u * image.width - 0.5f, y = v * image.height - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    const auto texel = [&](int ix, int iy) {
        const int w = int(image.width), h = int(image.height);
        // The remainder of a negative number is negative in C++, so w is added before the second
        // one: -1 becomes 3 for w = 4.
        ix = ((ix % w) + w) % w;
        iy = ((iy % h) + h) % h;
        const uint8_t* t = image.Texel(uint32_t(ix), uint32_t(iy));
        return Vec3{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f};
    };
    const int ix = int(fx), iy = int(fy);
    const Vec3 top = Lerp(texel(ix, iy), texel(ix + 1, iy), tx);
    const Vec3 bottom = Lerp(texel(ix, iy + 1), texel(ix + 1, iy + 1), tx);
    return Lerp(top, bottom, ty);
}

void DrawTriangle(Target& target, const Corner (&c)[3], const std::vector<Image>* texture,
                  float xScale, float yScale)
{
    float sx[3], sy[3], inverseW[3];
    for (int k = 0; k < 3; ++k) {
        inverseW[k] = 1.0f / c[k].view.z;
        sx[k] = (c[k].view.x * xScale * inverseW[k] + 1) * 0.5f * target.width;
        sy[k] = (1 - c[k].view.y * yScale * inverseW[k]) * 0.5f * target.height;
    }
    // With y growing downwards, a positive area is clockwise on screen: the
    // device keeps those and culls the others.
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    // A zero area must go too, as the weights below are divided by it.
    if (area <= 0)
        return;

    size_t level = 0;
    if (texture && !texture->empty()) {
        const Image& top = texture->front();
        const float du1 = (c[1].u - c[0].u) * top.width, dv1 = (c[1].v - c[0].v) * top.height;
        const float du2 = (c[2].u - c[0].u) * top.width, dv2 = (c[2].v - c[0].v) * top.height;
        const float texels = std::fabs(du1 * dv2 - du2 * dv1);
        const float pixels = area / (kSupersampling * kSupersampling);
        if (texels > 0 && pixels > 0) {
            // Both areas are twice the triangle's, so the factor cancels. At 16 texels a pixel,
            // log2 gives 4 and half of it level 2, whose texels are four times as wide. One level
            // serves the whole triangle.
            const float lod = 0.5f * std::log2(texels / pixels);
            level = size_t(std::clamp(std::lround(lod), 0l, long(texture->size()) - 1));
        }
    }

    // Clamping the box to the target is what cuts off parts outside the picture; only the near
    // plane is clipped beforehand.
    const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(int(target.width) - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 =
        std::min(int(target.height) - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    const Vec3 toLight = Normalize(-kLightDirection);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float b[3];
            for (int k = 0; k < 3; ++k) {
                const int i = (k + 1) % 3, j = (k + 2) % 3;
                // The signed area of the triangle between the sample and the edge opposite corner
                // k, as a share of the whole: 1 at corner k, 0 on that edge.
                b[k] = ((sx[j] - sx[i]) * (py - sy[i]) - (px - sx[i]) * (sy[j] - sy[i])) / area;
            }
            if (b[0] < 0 || b[1] < 0 || b[2] < 0)
                continue;
            // Perspective-correct weights.
            const float w = b[0] * inverseW[0] + b[1] * inverseW[1] + b[2] * inverseW[2];
            // 1/z is linear across the screen, z is not. Halfway between z = 1 and z = 3, w is
            // 2/3, so the depth is 1.5 and the weights are 0.75 and 0.25.
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = b[k] * inverseW[k] / w;
            const float depth = 1.0f / w;
            const size_t index = size_t(y) * target.width + x;
            if (depth >= target.depth[index])
                continue;
            target.depth[index] = depth;
            const Vec3 normal =
                Normalize(c[0].normal * p[0] + c[1].normal * p[1] + c[2].normal * p[2]);
            const Vec3 color = c[0].color * p[0] + c[1].color * p[1] + c[2].color * p[2];
            Vec3 albedo{1, 1, 1};
            if (texture && !texture->empty())
                albedo =
                    SampleBilinear((*texture)[level], c[0].u * p[0] + c[1].u * p[1] + c[2].u * p[2],
                                   c[0].v * p[0] + c[1].v * p[1] + c[2].v * p[2]);
            const float lit = std::max(0.0f, Dot(normal, toLight));
            // Ambient and full light add up to 1, so a lit surface is never brighter than its
            // texture times its colour.
            const Vec3 light = kAmbient + kLightColor * lit;
            target.color[index * 3] = albedo.x * color.x * light.x;
            target.color[index * 3 + 1] = albedo.y * color.y * light.y;
            target.color[index * 3 + 2] = albedo.z * color.z * light.z;
        }
    }
}

}  // namespace

Image RenderPreview(const std::vector<PreviewDraw>& draws, const PreviewCamera& camera,
                    uint32_t width, uint32_t height)
{
    Target target{width * kSupersampling, height * kSupersampling, {}, {}};
    target.color.assign(size_t(target.width) * target.height * 3, 0.0f);
    target.depth.assign(size_t(target.width) * target.height, 1e30f);

    // D3DXMatrixLookAtLH and D3DXMatrixPerspectiveFovLH, written out.
    const Vec3 zAxis = Normalize(camera.lookAt - camera.eye);
    // The view direction must not be vertical, or this cross product is zero and gives no axis.
    const Vec3 xAxis = Normalize(Cross({0, 1, 0}, zAxis));
    const Vec3 yAxis = Cross(zAxis, xAxis);
    const float yScale = 1.0f / std::tan(camera.fieldOfView / 2);
    const float xScale = yScale * height / width;

    for (const PreviewDraw& draw : draws) {
        const BuiltMesh& mesh = *draw.mesh;
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            std::vector<Corner> polygon;
            for (int k = 0; k < 3; ++k) {
                const MeshFileVertex& v = mesh.vertices[mesh.indices[3 * t + k]];
                const Vec3 world = PositionOf(v) + draw.offset - camera.eye;
                polygon.push_back({{Dot(world, xAxis), Dot(world, yAxis), Dot(world, zAxis)},
                                   NormalOf(v),
                                   v.texcoord[0],
                                   v.texcoord[1],
                                   {v.color[0], v.color[1], v.color[2]}});
            }
            // Clip against the near plane.
            std::vector<Corner> clipped;
            // Walks the edges, keeping inner corners and adding one at each crossing: one corner
            // behind the plane leaves four, two leave three, three leave none. The divisor can't
            // be zero, as the ends lie on different sides.
            for (size_t i = 0; i < polygon.size(); ++i) {
                const Corner& a = polygon[i];
                const Corner& b = polygon[(i + 1) % polygon.size()];
                const bool aIn = a.view.z >= kNear, bIn = b.view.z >= kNear;
                if (aIn)
                    clipped.push_back(a);
                if (aIn != bIn)
                    clipped.push_back(LerpCorner(a, b, (kNear - a.view.z) / (b.view.z - a.view.z)));
            }
            // A fan around the first corner, which keeps the winding that culling depends on; an
            // empty result draws nothing.
            for (size_t i = 1; i + 1 < clipped.size(); ++i) {
                const Corner triangle[3] = {clipped[0], clipped[i], clipped[i + 1]};
                DrawTriangle(target, triangle, draw.texture, xScale, yScale);
            }
        }
    }

    Image image(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            Vec3 sum;
            for (int dy = 0; dy < kSupersampling; ++dy)
                for (int dx = 0; dx < kSupersampling; ++dx) {
                    const size_t i =
                        (size_t(y * kSupersampling + dy) * target.width + x * kSupersampling + dx) *
                        3;
                    sum += Vec3{target.color[i], target.color[i + 1], target.color[i + 2]};
                }
            // Averaged as floats, so rounding to bytes happens once.
            sum = sum * (1.0f / (kSupersampling * kSupersampling));
            uint8_t* out = image.Texel(x, y);
            out[0] = ToByte(sum.x);
            out[1] = ToByte(sum.y);
            out[2] = ToByte(sum.z);
            out[3] = 255;
        }
    }
    return image;
}
