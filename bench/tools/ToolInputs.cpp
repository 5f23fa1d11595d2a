#include "bench/tools/ToolInputs.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

bool WriteGridObj(const std::string& path, int triangles)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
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
            const double slope = 0.5 * std::cos(x * 0.1);
            const double length = std::sqrt(1.0 + slope * slope);
            std::fprintf(file, "vn %.5f %.5f %.5f\n", -slope / length, 1.0 / length, 0.0);
        }
    // OBJ counts from 1; faces wind counter-clockwise, as OBJ files do.
    const int stride = columns + 1;
    for (int quad = 0; quad < quads; ++quad) {
        const int x = quad % columns;
        const int y = quad / columns;
        const int a = y * stride + x + 1;
        const int b = a + 1;
        const int c = a + stride;
        const int d = c + 1;
        std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d);
        std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c);
    }
    return std::fclose(file) == 0;
}

bool WriteTestPng(const std::string& path, int size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28);
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            pixel[0] = static_cast<uint8_t>((x * 255 / size + grain) & 0xFF);
            pixel[1] = static_cast<uint8_t>((y * 255 / size + grain) & 0xFF);
            pixel[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.01));
            pixel[3] = static_cast<uint8_t>(((x / 64 + y / 64) % 2) ? 255 : 128 + grain);
        }
    return stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}
