// Mesh::ReadFile and Mesh::CreateBuffers on generated meshes of growing size,
// each against a plain read of the same file into memory.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "formats/MeshFormat.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Mesh.h"
#include "shell/GraphicsStartUp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A grid of quads in the x-y plane, two clockwise triangles each, with about
// half as many vertices as triangles, as in a closed model.
std::vector<uint8_t> GridMesh(int triangleCount)
{
    const int quads = triangleCount / 2;
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(quads)));
    const int rows = (quads + columns - 1) / columns;
    std::vector<MeshFileVertex> vertices;
    vertices.reserve(static_cast<size_t>(columns + 1) * (rows + 1));
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            MeshFileVertex vertex = {};
            vertex.position[0] = static_cast<float>(x);
            vertex.position[1] = static_cast<float>(y);
            vertex.normal[2] = -1.0f;
            vertex.texcoord[0] = static_cast<float>(x) / columns;
            vertex.texcoord[1] = static_cast<float>(y) / rows;
            vertex.color[0] = vertex.texcoord[0];
            vertex.color[1] = vertex.texcoord[1];
            vertex.color[2] = 0.5f;
            vertices.push_back(vertex);
        }
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(quads) * 6);
    for (int quad = 0; quad < quads; ++quad) {
        const uint32_t x = static_cast<uint32_t>(quad % columns);
        const uint32_t y = static_cast<uint32_t>(quad / columns);
        const uint32_t stride = static_cast<uint32_t>(columns + 1);
        const uint32_t topLeft = (y + 1) * stride + x;
        const uint32_t bottomLeft = y * stride + x;
        indices.insert(indices.end(), {bottomLeft, topLeft, topLeft + 1});
        indices.insert(indices.end(), {bottomLeft, topLeft + 1, bottomLeft + 1});
    }
    return EncodeMeshImage(vertices, indices);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The file into one block with the same C stream calls that the mesh reader
// uses, then the block is freed: the least that reading it can cost.
double PlainReadSeconds(const std::string& path)
{
    const double start = Now();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1.0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    void* block = std::malloc(static_cast<size_t>(size));
    const size_t read = std::fread(block, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    const double seconds = Now() - start;
    std::free(block);
    return read == static_cast<size_t>(size) ? seconds : -1.0;
}

struct LoadTimes {
    double read = -1.0;
    double buffers = -1.0;  // until the device has taken the buffers' contents
};

LoadTimes MeshLoadSeconds(const std::string& path)
{
    LoadTimes times;
    Mesh* mesh = new Mesh;
    const double start = Now();
    mesh->ReadFile(path.c_str());
    const double read = Now();
    const bool made = mesh->CreateBuffers();
    // Unlock may hand the upload to the device's own thread.
    WaitForDevice(g_graphics.device);
    const double end = Now();
    mesh->Release();
    // The buffers are destroyed on the device's thread too: finished here,
    // so that the next measurement does not share the machine with it.
    WaitForDevice(g_graphics.device);
    if (made) {
        times.read = read - start;
        times.buffers = end - read;
    }
    return times;
}

}  // namespace

int RunMeshLoadBench(int argc, char** argv)
{
    const int repeats = IntOption(argc, argv, "--repeats", 10);
    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("mesh bench: graphics start-up failed");
        return 1;
    }

    struct Size {
        int triangles;
        const char* label;
    };
    const Size kSizes[] = {{10000, "10k"}, {100000, "100k"}, {1000000, "1M"}};
    double smallestPerTriangle = 0.0;
    for (const Size& size : kSizes) {
        const std::string path = std::string("bench-mesh-") + size.label + ".mesh";
        if (!WriteFile(path, GridMesh(size.triangles))) {
            PrintNote("mesh bench: cannot write " + path);
            continue;
        }
        // Once each before timing: the file is then in the system's cache for
        // both ways of reading it.
        PlainReadSeconds(path);
        MeshLoadSeconds(path);
        std::vector<double> plain, load, read, buffers;
        // Alternating which goes first, so that neither always follows the other.
        for (int i = 0; i < repeats; ++i) {
            if (i % 2 == 0)
                plain.push_back(PlainReadSeconds(path));
            const LoadTimes times = MeshLoadSeconds(path);
            read.push_back(times.read);
            buffers.push_back(times.buffers);
            load.push_back(times.read + times.buffers);
            if (i % 2 == 1)
                plain.push_back(PlainReadSeconds(path));
        }
        DeleteFileA(path.c_str());
        if (Summarize(load).median <= 0.0) {
            PrintNote("mesh bench: the mesh of " + std::string(size.label) + " did not load");
            continue;
        }
        const std::string key = std::string("mesh.") + size.label;
        // The count as a figure of its own, for the plot of the cost per triangle.
        PrintFigure(key + ".triangles", size.triangles, "count",
                    "triangles in the " + std::string(size.label) + " mesh");
        PrintFigure(
            key + ".load_over_plain_read", Summarize(PairwiseRatios(load, plain)), "x",
            "ReadFile + CreateBuffers / plain read, " + std::string(size.label) + " triangles");
        PrintFigure(key + ".read_over_plain_read", Summarize(PairwiseRatios(read, plain)), "x",
                    "  of which ReadFile / plain read");
        PrintFigure(key + ".buffers_over_plain_read", Summarize(PairwiseRatios(buffers, plain)),
                    "x", "  of which CreateBuffers / plain read");
        const double perTriangle = Summarize(load).median / size.triangles;
        if (smallestPerTriangle == 0.0)
            smallestPerTriangle = perTriangle;
        else
            PrintFigure(key + ".per_triangle_over_10k", perTriangle / smallestPerTriangle, "x",
                        "load time per triangle, " + std::string(size.label) + " / 10k");
    }

    ShutDownGraphics();
    CloseProgramWindow(window);
    return 0;
}
