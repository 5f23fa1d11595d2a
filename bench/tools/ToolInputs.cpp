/*
 * Builds models and pictures of a requested size and writes them to the path the caller names. The
 * OBJ writers print straight into the file, while the glTF and PNG writers first hold the whole
 * content in memory, so their footprint grows with the output. WriteGridObj and WriteGridGlb
 * repeat the same grid formulas and must be changed together, or their files stop describing the
 * same mesh. No clock or random device is read, so a repeated call produces the same content. A
 * false result can leave a partial file behind, since no writer here deletes one.
 */
#include "bench/tools/ToolInputs.h"

#include "tools/meshbuild/DataUris.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

bool WriteGridObj(const std::string& path, int triangles)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Two triangles make a quad, so an odd count loses one, and `triangles` must be at least 2
    // because `columns` is a divisor below. Rows round up: 1000000 triangles give 500000 quads,
    // 707 columns and 708 rows, the last row holding 151 quads. Its vertices are still written in
    // full.
    const int quads = triangles / 2;
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(quads)));
    const int rows = (quads + columns - 1) / columns;
    std::fprintf(file, "# %d by %d grid, %d triangles\n", columns, rows, 2 * quads);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            std::fprintf(file, "v %.5f %.5f %.5f\n", x * 0.01, 0.05 * std::sin(x * 0.1), y * 0.01);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            std::fprintf(file, "vt %.5f %.5f\n", static_cast<double>(x) / columns,
                         static_cast<double>(y) / rows);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            // The height is 0.05 * sin(0.1 * x) over points 0.01 apart, so its slope is 0.05 * 0.1
            // / 0.01 = 0.5 times the cosine. The normal is (-slope, 1, 0) brought to unit length;
            // the height does not change along z.
            const double slope = 0.5 * std::cos(x * 0.1);
            const double length = std::sqrt(1.0 + slope * slope);
            std::fprintf(file, "vn %.5f %.5f %.5f\n", -slope / length, 1.0 / length, 0.0);
        }
    // OBJ counts from 1; faces wind counter-clockwise, as OBJ files do.
    const int stride = columns + 1;
    for (int quad = 0; quad < quads; ++quad) {
        const int x = quad % columns;
        const int y = quad / columns;
        // With 707 columns the stride is 708, so quad 707 has x = 0, y = 1 and a = 1 * 708 + 0 + 1
        // = 709. One number serves for v, vt and vn because the three lists were written in the
        // same order.
        const int a = y * stride + x + 1;
        const int b = a + 1;
        const int c = a + stride;
        const int d = c + 1;
        std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d);
        std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c);
    }
    return std::fclose(file) == 0;
}

bool WriteGridGlb(const std::string& path, int triangles)
{
    const int quads = triangles / 2;
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(quads)));
    const int rows = (quads + columns - 1) / columns;
    const int stride = columns + 1;
    const size_t vertexCount = static_cast<size_t>(rows + 1) * stride;
    // The OBJ's numbers, rounded as it prints them.
    const auto rounded = [](double value) {
        // Printing and parsing back yields the float that strtof would read from the OBJ's text:
        // 1/3 becomes 0.33333, where a plain cast would keep more digits and the two meshes would
        // differ.
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", value);
        return std::strtof(text, nullptr);
    };
    std::vector<float> positions, normals, texcoords;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            positions.insert(positions.end(), {rounded(x * 0.01), rounded(0.05 * std::sin(x * 0.1)),
                                               rounded(y * 0.01)});
            const double slope = 0.5 * std::cos(x * 0.1);
            const double length = std::sqrt(1.0 + slope * slope);
            normals.insert(normals.end(), {rounded(-slope / length), rounded(1.0 / length), 0.0f});
            // OBJ's v grows upwards, glTF's downwards.
            texcoords.insert(texcoords.end(), {rounded(static_cast<double>(x) / columns),
                                               1.0f - rounded(static_cast<double>(y) / rows)});
        }
    std::vector<uint32_t> indices;
    for (int quad = 0; quad < quads; ++quad) {
        // glTF counts vertices from 0, so these are the OBJ's indices less one.
        const uint32_t a = static_cast<uint32_t>((quad / columns) * stride + quad % columns);
        const uint32_t b = a + 1, c = a + static_cast<uint32_t>(stride), d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
    }
    std::vector<uint8_t> bin;
    const auto append = [&bin](const void* bytes, size_t size) {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        bin.insert(bin.end(), begin, begin + size);
    };
    append(positions.data(), positions.size() * 4);
    append(normals.data(), normals.size() * 4);
    append(texcoords.data(), texcoords.size() * 4);
    append(indices.data(), indices.size() * 4);
    // Byte sizes of the first three blocks. The views start at 0, p, p + n and p + n + t, so the
    // appends above must keep this order. Every block is a multiple of 4 bytes, which aligns the
    // accessors and leaves the BIN chunk without padding.
    const size_t p = positions.size() * 4, n = normals.size() * 4, t = texcoords.size() * 4;
    char json[2048];
    std::snprintf(
        json, sizeof json,
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
        "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
        "{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3}]}],"
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC3\"},"
        "{\"bufferView\":2,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC2\"},"
        "{\"bufferView\":3,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"}],"
        "\"bufferViews\":[{\"buffer\":0,\"byteLength\":%zu},"
        "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu},"
        "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu},"
        "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}],"
        "\"buffers\":[{\"byteLength\":%zu}]}",
        vertexCount, vertexCount, vertexCount, indices.size(), p, p, n, p + n, t, p + n + t,
        indices.size() * 4, bin.size());
    std::string text = json;
    // A GLB chunk has to end on a 4-byte boundary, and JSON is filled up with spaces: 1021 bytes
    // get 3 more, while the outer % 4 keeps 1024 from getting 4.
    text.append((4 - text.size() % 4) % 4, ' ');
    std::vector<uint8_t> glb;
    // Emits the low byte first whatever the host's byte order, as GLB requires.
    const auto word = [&glb](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            glb.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    word(0x46546C67);  // "glTF"
    word(2);
    // The total counts the 12-byte header and 8 bytes of length and type before each chunk. It is
    // a 32-bit field, so the whole file must stay below 4 GiB.
    word(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    word(static_cast<uint32_t>(text.size()));
    word(0x4E4F534A);  // "JSON"
    glb.insert(glb.end(), text.begin(), text.end());
    word(static_cast<uint32_t>(bin.size()));
    word(0x004E4942);  // "BIN"
    glb.insert(glb.end(), bin.begin(), bin.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(glb.data(), 1, glb.size(), file) == glb.size();
    // Closing comes first in the condition so that it also happens after a short write; it can
    // fail itself when buffered bytes do not reach the disk.
    return std::fclose(file) == 0 && written;
}

bool WriteTestPng(const std::string& path, int size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A linear congruential step that wraps at 32 bits. The top four bits are used, 0 to
            // 15, because the low bits of such a generator repeat after short periods.
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28);
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            // The sum can pass 255 and wraps: at size 1024, x = 1023 gives 254, and a grain of 15
            // makes 269, stored as 13.
            pixel[0] = static_cast<uint8_t>((x * 255 / size + grain) & 0xFF);
            pixel[1] = static_cast<uint8_t>((y * 255 / size + grain) & 0xFF);
            pixel[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.01));
            // Squares of 64 pixels alternate between opaque and an alpha of 128 to 143.
            pixel[3] = static_cast<uint8_t>(((x / 64 + y / 64) % 2) ? 255 : 128 + grain);
        }
    return stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

bool WriteFanObj(const std::string& path, int triangles)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "v 0 0 0\n");
    for (int i = 0; i <= triangles; ++i) {
        // Dividing by triangles + 1 keeps the last rim point off the first, so the fan stays open
        // by one step. At a million triangles a step is about 0.0000063, which six decimals still
        // tell apart and five might not.
        const double angle = 6.283185307179586 * i / (triangles + 1);
        std::fprintf(file, "v %.6f %.6f 0\n", std::cos(angle), std::sin(angle));
    }
    // The centre is vertex 1 and rim point i is vertex i + 2, so the last face ends at triangles +
    // 2, the last vertex written.
    for (int i = 0; i < triangles; ++i)
        std::fprintf(file, "f 1 %d %d\n", i + 2, i + 3);
    return std::fclose(file) == 0;
}

bool WriteCopiesObj(const std::string& path, int triangles)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    for (int i = 0; i < triangles; ++i)
        std::fprintf(file, "f 1 2 3\n");
    return std::fclose(file) == 0;
}

namespace {

bool WriteBytes(const std::string& path, const void* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteLargeGltf(const std::string& path, GltfBufferForm form, size_t bytes)
{
    // A 100 by 100 grid of quads, positions and 32-bit indices.
    const int side = 100;
    std::vector<float> positions;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            positions.insert(positions.end(), {x * 0.01f, 0.0f, y * 0.01f});
    std::vector<uint32_t> indices;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t a = uint32_t(y * (side + 1) + x), b = a + 1, c = a + uint32_t(side + 1),
                           d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    const size_t p = positions.size() * 4, n = indices.size() * 4;
    // A data URI takes 4 characters for 3 bytes.
    const size_t target = form == GltfBufferForm::kDataUri ? bytes / 4 * 3 : bytes;
    // The grid takes 122412 + 240000 = 362412 bytes and zeros fill the rest, rounded down to a
    // multiple of 4. The margin keeps the subtraction from wrapping below zero; for a small
    // `bytes` the filler is 4, so its view is never empty and the file is never smaller than the
    // grid.
    const size_t filler = target > p + n + 4096 ? (target - p - n) / 4 * 4 : 4;
    std::vector<uint8_t> bin(p + n + filler, 0);
    std::memcpy(bin.data(), positions.data(), p);
    std::memcpy(bin.data() + p, indices.data(), n);
    char json[2048];
    // The third view covers the filler and no accessor names it. For a .glb the text is finished
    // here; for the other forms it stops inside the open uri string, which the branches below fill
    // and close, since a data URI could not fit in `json`.
    std::snprintf(
        json, sizeof json,
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
        "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
        "{\"POSITION\":0},\"indices\":1}]}],"
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"}],"
        "\"bufferViews\":[{\"buffer\":0,\"byteLength\":%zu},"
        "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu},"
        "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}],"
        "\"buffers\":[{\"byteLength\":%zu%s",
        positions.size() / 3, indices.size(), p, p, n, p + n, filler, bin.size(),
        form == GltfBufferForm::kGlb ? "}]}" : ",\"uri\":\"");
    std::string text = json;
    if (form == GltfBufferForm::kDataUri) {
        text += "data:application/octet-stream;base64," + EncodeBase64(bin.data(), bin.size()) + "\"}]}";
        return WriteBytes(path, text.data(), text.size());
    }
    if (form == GltfBufferForm::kExternal) {
        // Drops the five characters of ".gltf", so `path` must end in them; the benchmark derives
        // the same name to measure and remove the file. The uri holds the file name alone, as it
        // is resolved relative to the .gltf.
        const std::string binPath = path.substr(0, path.size() - 5) + ".bin";
        const size_t slash = binPath.find_last_of('/');
        text += binPath.substr(slash == std::string::npos ? 0 : slash + 1) + "\"}]}";
        return WriteBytes(binPath, bin.data(), bin.size()) &&
               WriteBytes(path, text.data(), text.size());
    }
    text.append((4 - text.size() % 4) % 4, ' ');
    std::vector<uint8_t> glb;
    const auto word = [&glb](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            glb.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // 28 is the header and two chunk heads, 12 + 8 + 8, so the buffer is allocated once at its
    // final size instead of being copied as it grows.
    glb.reserve(28 + text.size() + bin.size());
    word(0x46546C67);
    word(2);
    word(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    word(static_cast<uint32_t>(text.size()));
    word(0x4E4F534A);
    glb.insert(glb.end(), text.begin(), text.end());
    word(static_cast<uint32_t>(bin.size()));
    word(0x004E4942);
    glb.insert(glb.end(), bin.begin(), bin.end());
    return WriteBytes(path, glb.data(), glb.size());
}
