/*
 * Turns one tinygltf primitive into plain vertex arrays, triangle corners and per-vertex UVs and
 * colours. ReadPrimitive has to run first and succeed, since it gives the attributes that are
 * present one common length and keeps the indices below it. Triangles then takes those indices
 * apart, while VertexColor reads the filled arrays with no range check of its own. MapUv needs
 * only the texture's mapping and one UV pair.
 */
#include "tools/meshbuild/GltfPrimitive.h"

#include "tools/meshbuild/GltfAccessor.h"
#include "tools/meshbuild/GltfImport.h"

std::string ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                          uint64_t uvSet, PrimitiveData& data)
{
    // Clears what an earlier primitive left, so an attribute that this one lacks stays empty.
    data = PrimitiveData();
    const auto attribute = [&](const std::string& key) {
        const auto found = primitive.attributes.find(key);
        return found == primitive.attributes.end() ? -1 : found->second;
    };
    std::string problem = ReadAccessorFloats(model, attribute("POSITION"), 3, data.positions);
    const size_t vertexCount = data.VertexCount();
    // Does nothing once a problem is set, so the first error is the one returned and later reads
    // cannot overwrite it. A missing attribute is no error.
    const auto readMatching = [&](const std::string& key, int components,
                                  std::vector<float>& values, int* read = nullptr) {
        const int accessor = attribute(key);
        if (!problem.empty() || accessor < 0)
            return;
        int has = components;
        problem = ReadAccessorFloats(model, accessor, components, values, &has);
        if (problem.empty() && values.size() / size_t(has) != vertexCount)
            problem = "accessor " + std::to_string(accessor) + " (" + key + ") has " +
                      std::to_string(values.size() / size_t(has)) +
                      " elements, but the positions have " + std::to_string(vertexCount);
        if (read)
            *read = has;
    };
    readMatching("NORMAL", 3, data.normals);
    readMatching("TEXCOORD_" + std::to_string(uvSet), 2, data.texcoords);
    readMatching("COLOR_0", 0, data.colors, &data.colorComponents);
    if (!problem.empty())
        return problem;
    if (primitive.indices < 0) {
        data.indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i)
            data.indices[i] = uint32_t(i);
        return std::string();
    }
    problem = ReadAccessorIndices(model, primitive.indices, data.indices);
    // Stops at the first bad index. With 4 vertices, 3 passes and 4 is refused.
    for (size_t i = 0; problem.empty() && i < data.indices.size(); ++i)
        if (data.indices[i] >= vertexCount)
            problem = "index " + std::to_string(data.indices[i]) + " (at " + std::to_string(i) +
                      ") is at or past the vertex count, " + std::to_string(vertexCount);
    return problem;
}

std::vector<uint32_t> Triangles(int mode, const std::vector<uint32_t>& indices)
{
    std::vector<uint32_t> triangles;
    const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a != b && b != c && a != c)
            triangles.insert(triangles.end(), {a, b, c});
    };
    const size_t n = indices.size();
    // A strip swaps the last two corners at odd steps to keep one facing: 0 1 2 3 gives (0, 1, 2)
    // and (1, 3, 2). A fan puts its shared corner last: (1, 2, 0), (2, 3, 0). Fewer than three
    // indices give nothing, and a list's incomplete last triangle is dropped.
    if (mode == TINYGLTF_MODE_TRIANGLES)
        for (size_t i = 0; i + 2 < n; i += 3)
            add(indices[i], indices[i + 1], indices[i + 2]);
    else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP)
        for (size_t i = 0; i + 2 < n; ++i)
            add(indices[i], indices[i + 1 + i % 2], indices[i + 2 - i % 2]);
    else
        for (size_t i = 1; i + 1 < n; ++i)
            add(indices[i], indices[i + 1], indices[0]);
    return triangles;
}

void MapUv(const UvMapping& mapping, const float* fileUv, float* uv)
{
    // Both inputs are copied before the first write; otherwise a call in place would compute the
    // second coordinate from the new first one.
    const double u = fileUv[0], v = fileUv[1];
    uv[0] = float(mapping.matrix[0][0] * u + mapping.matrix[0][1] * v + mapping.matrix[0][2]);
    uv[1] = float(mapping.matrix[1][0] * u + mapping.matrix[1][1] * v + mapping.matrix[1][2]);
}

Vec3 VertexColor(const PrimitiveData& data, size_t v, const Vec3& materialColor)
{
    // The material's colour is returned unconverted, so the caller passes a display value.
    if (data.colors.empty())
        return materialColor;
    // The stride is 3 or 4 floats: with alpha, vertex 2 starts at float 8.
    const float* color = &data.colors[size_t(data.colorComponents) * v];
    return {LinearToDisplay(color[0]), LinearToDisplay(color[1]), LinearToDisplay(color[2])};
}
