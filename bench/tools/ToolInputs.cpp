/*
 * Generates test geometry and a test image from a size alone, so that equal arguments give the
 * same content on each run. The two grid writers derive columns, rows, vertices and faces by the
 * same formulas, one printing them as text and the other packing them into a binary container.
 * Change those formulas in both together, since the benchmark compares the times for the two
 * files. The image writer fills a pixel buffer and leaves the encoding to stb_image_write. All
 * three return false when the file cannot be written.
 */
#include "bench/tools/ToolInputs.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

bool WriteGridObj(const std::string& path, int triangles)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // An odd count loses one triangle. At least two are needed, since columns would otherwise be 0
    // and is divided by below.
    const int quads = triangles / 2;
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(quads)));
    // Rounded up so that the quads fit: 100000 triangles make 50000 quads, 223 columns and 225
    // rows, the last row holding only 48 quads. Its vertices are written in full all the same.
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
            // The derivative of the height by position: 0.05 * 0.1 * cos(x * 0.1) for each step in
            // x, divided by the step's width of 0.01. The normal is then (-slope, 1, 0) scaled to
            // unit length.
            const double slope = 0.5 * std::cos(x * 0.1);
            const double length = std::sqrt(1.0 + slope * slope);
            std::fprintf(file, "vn %.5f %.5f %.5f\n", -slope / length, 1.0 / length, 0.0);
        }
    // OBJ counts from 1; faces wind counter-clockwise, as OBJ files do.
    const int stride = columns + 1;
    for (int quad = 0; quad < quads; ++quad) {
        const int x = quad % columns;
        const int y = quad / columns;
        // Positions, texture coordinates and normals were written in the same row order, so one
        // number serves for all three. With 223 columns, quad 223 starts the second row: a = 225,
        // b = 226, c = 449, d = 450.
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
        // Counted from 0 here, so each index is one less than in the OBJ.
        const uint32_t a = static_cast<uint32_t>((quad / columns) * stride + quad % columns);
        const uint32_t b = a + 1, c = a + static_cast<uint32_t>(stride), d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
    }
    std::vector<uint8_t> bin;
    const auto append = [&bin](const void* bytes, size_t size) {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        bin.insert(bin.end(), begin, begin + size);
    };
    // The order of these four blocks fixes the offsets in the JSON below. Every element is 4 bytes
    // wide, so each block starts on a multiple of 4 and the whole needs no padding. The bytes are
    // copied as they lie in memory, which matches glTF's little-endian layout only on a
    // little-endian machine.
    append(positions.data(), positions.size() * 4);
    append(normals.data(), normals.size() * 4);
    append(texcoords.data(), texcoords.size() * 4);
    append(indices.data(), indices.size() * 4);
    const size_t p = positions.size() * 4, n = normals.size() * 4, t = texcoords.size() * 4;
    char json[2048];
    // The arguments follow the text: four element counts, the first block's length, an offset and
    // a length for each of the other three, then the total. The last count is of indices, three
    // per triangle.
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
    // A GLB chunk must end on a multiple of 4, and JSON is padded with spaces: a length of 901
    // gains 3, one of 904 none. This has to come before the lengths are written, as they include
    // the padding.
    text.append((4 - text.size() % 4) % 4, ' ');
    std::vector<uint8_t> glb;
    const auto word = [&glb](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            glb.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    word(0x46546C67);  // "glTF"
    word(2);
    // The whole file: a 12-byte header, then two chunks, each with 8 bytes of length and type
    // before its data.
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
    // Buffered bytes may fail to reach the disk only at the close, so both results count. fclose
    // stands first in the return so that it also runs after a short write.
    const bool written = std::fwrite(glb.data(), 1, glb.size(), file) == glb.size();
    return std::fclose(file) == 0 && written;
}

bool WriteTestPng(const std::string& path, int size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits, 0 to 15, since the low bits of such a generator repeat after
            // short periods. The fixed seed keeps the picture the same on each run.
            const int grain = static_cast<int>(noise >> 28);
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            // The mask wraps instead of clamping: at size 1024, x = 1023 gives 254, and a grain of
            // 15 makes 269, stored as 13.
            pixel[0] = static_cast<uint8_t>((x * 255 / size + grain) & 0xFF);
            pixel[1] = static_cast<uint8_t>((y * 255 / size + grain) & 0xFF);
            pixel[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.01));
            // Squares of 64 pixels alternate between opaque and an alpha of 128 to 143; the top
            // left one is translucent.
            pixel[3] = static_cast<uint8_t>(((x / 64 + y / 64) % 2) ? 255 : 128 + grain);
        }
    return stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}
