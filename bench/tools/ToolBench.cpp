// tool_bench: each content tool on a large input, against a plain read and
// write of the same bytes, interleaved, and on a smaller one to see how its
// cost grows.
//
//   tool_bench --work DIR [--repeats N] [--mesh-command CMD] [--gltf-command CMD]
//              [--texture-command CMD] [--compressed-texture-command CMD]
//
// A command is a shell command line in which {in} and {out} stand for the
// input and output files; a tool without a command is left out. Besides
// times, the glTF command's peak memory is taken against the model's size.
#include "bench/common/FigureLog.h"
#include "bench/tools/ToolInputs.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <unistd.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Substitute(std::string command, const std::string& in, const std::string& out)
{
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"{in}", in},
                                      std::pair<std::string, std::string>{"{out}", out}}) {
        for (size_t at = command.find(name); at != std::string::npos;
             at = command.find(name, at + value.size()))
            command.replace(at, name.size(), value);
    }
    return command;
}

// Seconds the command took, or a negative number when it failed.
double RunCommand(const std::string& command)
{
    const std::string line = command + " >/dev/null";
    const char* args[] = {"sh", "-c", line.c_str(), nullptr};
    const double start = Now();
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(args), environ) != 0)
        return -1.0;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1.0;
    const double seconds = Now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// The input read whole and written out again: what any tool must at least do.
double PlainCopySeconds(const std::string& in, const std::string& out)
{
    const double start = Now();
    FILE* source = std::fopen(in.c_str(), "rb");
    if (!source)
        return -1.0;
    std::fseek(source, 0, SEEK_END);
    const long size = std::ftell(source);
    std::fseek(source, 0, SEEK_SET);
    std::vector<char> bytes(static_cast<size_t>(size));
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), source);
    std::fclose(source);
    FILE* target = std::fopen(out.c_str(), "wb");
    if (!target)
        return -1.0;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), target);
    const bool closed = std::fclose(target) == 0;
    const double seconds = Now() - start;
    return read == bytes.size() && written == bytes.size() && closed ? seconds : -1.0;
}

// The most memory the command held at once, in bytes (the peak resident set
// of it and of what it ran, at least this process's own peak: see InChild),
// or a negative number when it failed.
double PeakBytes(const std::string& command)
{
    const std::string line = command + " >/dev/null";
    const char* args[] = {"sh", "-c", line.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(args), environ) != 0)
        return -1.0;
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return double(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

// Runs `work` in a process of its own: a child started later inherits the
// most memory that this process ever held as its own peak, so this one
// makes nothing large itself before it measures a peak.
template <typename Work>
bool InChild(const Work& work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double FileBytes(const std::string& path)
{
    struct stat facts = {};
    return stat(path.c_str(), &facts) == 0 ? double(facts.st_size) : 0.0;
}

// The tool's median time, or a negative number when it failed.
double BenchTool(const std::string& key, const std::string& label, const std::string& command,
                 const std::string& input, const std::string& work, int repeats)
{
    const std::string toolOut = work + "/" + key + ".tool.out";
    const std::string plainOut = work + "/" + key + ".plain.out";
    const std::string line = Substitute(command, input, toolOut);
    // Puts the input into the page cache for both.
    PlainCopySeconds(input, plainOut);
    std::vector<double> tool, plain;
    for (int i = 0; i < repeats; ++i) {
        plain.push_back(PlainCopySeconds(input, plainOut));
        tool.push_back(RunCommand(line));
        if (tool.back() < 0.0) {
            PrintNote("tool bench: `" + line + "` failed; no figure for " + key);
            return -1.0;
        }
    }
    PrintFigure("tools." + key + ".over_plain_copy", Summarize(PairwiseRatios(tool, plain)), "x",
                label);
    std::remove(toolOut.c_str());
    std::remove(plainOut.c_str());
    return Summarize(tool).median;
}

const char* Option(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* work = Option(argc, argv, "--work");
    if (!work) {
        std::fprintf(stderr,
                     "usage: tool_bench --work DIR [--repeats N] [--mesh-command CMD] "
                     "[--gltf-command CMD] [--texture-command CMD] "
                     "[--compressed-texture-command CMD]\n");
        return 2;
    }
    const char* repeatText = Option(argc, argv, "--repeats");
    const int repeats = repeatText ? std::atoi(repeatText) : 5;
    const std::string folder = work;

    // The most memory that meshbuild gltf holds, against the model's size on
    // disk, in each form that a buffer takes: first, while this process is
    // still small.
    if (const char* gltfCommand = Option(argc, argv, "--gltf-command")) {
        const struct {
            const char* key;
            const char* file;
            GltfBufferForm form;
            const char* label;
        } forms[] = {
            {"data_uri", "large-data-uri.gltf", GltfBufferForm::kDataUri,
             "a .gltf with a data URI"},
            {"glb", "large.glb", GltfBufferForm::kGlb, "a .glb"},
            {"external", "large-external.gltf", GltfBufferForm::kExternal,
             "a .gltf with a .bin beside it"},
        };
        const size_t bytes = size_t(200) << 20;
        for (const auto& form : forms) {
            const std::string model = folder + "/" + form.file;
            const std::string bin = model.substr(0, model.size() - 5) + ".bin";
            if (!InChild([&] { return WriteLargeGltf(model, form.form, bytes); })) {
                PrintNote("tool bench: cannot write " + model);
                continue;
            }
            const double onDisk =
                FileBytes(model) + (form.form == GltfBufferForm::kExternal ? FileBytes(bin) : 0.0);
            const double peak = PeakBytes(Substitute(gltfCommand, model, folder + "/large.mesh"));
            if (peak > 0.0)
                PrintFigure(std::string("tools.meshbuild.gltf_peak_over_file_") + form.key,
                            peak / onDisk, "x",
                            std::string("meshbuild gltf's peak memory / file size, ") + form.label +
                                " of 200 MB");
            else
                PrintNote(std::string("tool bench: meshbuild gltf failed on ") + model);
            std::remove(model.c_str());
            std::remove(bin.c_str());
            std::remove((folder + "/large.mesh").c_str());
        }
    }
    // The same against real geometry, with no bytes that no accessor reads: a
    // million triangles as a .glb and as an OBJ.
    const struct {
        const char* option;
        const char* file;
        bool (*write)(const std::string&, int);
        const char* label;
    } geometry[] = {
        {"--gltf-command", "grid-peak.glb", WriteGridGlb, "meshbuild gltf, a 1M-triangle .glb"},
        {"--mesh-command", "grid-peak.obj", WriteGridObj, "meshbuild obj, a 1M-triangle OBJ"},
    };
    for (const auto& model : geometry) {
        const char* command = Option(argc, argv, model.option);
        if (!command)
            continue;
        const std::string path = folder + "/" + model.file;
        if (!InChild([&] { return model.write(path, 1000000); })) {
            PrintNote("tool bench: cannot write " + path);
            continue;
        }
        const double peak = PeakBytes(Substitute(command, path, folder + "/grid-peak.mesh"));
        const std::string format = path.substr(path.size() - 3);
        if (peak > 0.0)
            PrintFigure("tools.meshbuild.peak_over_file_grid_1M_" + format, peak / FileBytes(path),
                        "x", std::string("peak memory / file size, ") + model.label);
        else
            PrintNote("tool bench: meshbuild failed on " + path);
        std::remove(path.c_str());
        std::remove((folder + "/grid-peak.mesh").c_str());
    }
    // texbuild's peak memory against the decoded picture, which it holds
    // as the picture, its mip chain and the file.
    if (const char* textureCommand = Option(argc, argv, "--texture-command")) {
        const int side = 4096;
        const std::string png = folder + "/peak-" + std::to_string(side) + ".png";
        if (InChild([&] { return WriteTestPng(png, side); })) {
            const double peak = PeakBytes(Substitute(textureCommand, png, folder + "/peak.dds"));
            if (peak > 0.0)
                PrintFigure("tools.texbuild.peak_over_decoded_4096", peak / (4.0 * side * side),
                            "x", "texbuild convert's peak memory / the decoded 4096x4096 picture");
            else
                PrintNote("tool bench: texbuild failed on " + png);
        } else {
            PrintNote("tool bench: cannot write " + png);
        }
        std::remove(png.c_str());
        std::remove((folder + "/peak.dds").c_str());
    }
    // Each tool also on an input a tenth or a quarter the size: a cost per
    // triangle or per pixel that grows with the input shows a step that is
    // worse than linear.
    if (const char* meshCommand = Option(argc, argv, "--mesh-command")) {
        const int sizes[] = {100000, 1000000};
        const char* names[] = {"100k", "1M"};
        double perTriangle[2] = {-1.0, -1.0};
        // The same million triangles around one vertex, and as copies of one
        // triangle: a step whose time grows with the triangles at a vertex
        // shows here.
        const auto againstGrid = [&](const char* name, const char* label,
                                     bool (*write)(const std::string&, int)) {
            const std::string obj = folder + "/" + name + "-1M.obj";
            if (perTriangle[1] <= 0.0 || !write(obj, sizes[1])) {
                PrintNote(std::string("tool bench: no ") + name + " figure");
                return;
            }
            const double seconds = BenchTool(std::string("meshbuild_") + name + "_1M",
                                             std::string("meshbuild on ") + label + " / plain copy",
                                             meshCommand, obj, folder, std::max(3, repeats / 2));
            if (seconds > 0.0)
                PrintFigure(std::string("tools.meshbuild.") + name + "_over_grid_1M",
                            seconds / sizes[1] / perTriangle[1], "x",
                            std::string("meshbuild time per triangle, ") + label +
                                " / the 1M-triangle grid OBJ");
            std::remove(obj.c_str());
        };
        for (int i = 0; i < 2; ++i) {
            const std::string obj = folder + "/grid-" + names[i] + ".obj";
            if (!WriteGridObj(obj, sizes[i])) {
                PrintNote("tool bench: cannot write " + obj);
                continue;
            }
            // The large one takes seconds a run.
            const double seconds =
                BenchTool(std::string("meshbuild_") + names[i],
                          std::string("meshbuild on a ") + names[i] + "-triangle OBJ / plain copy",
                          meshCommand, obj, folder, i == 0 ? repeats : std::max(3, repeats / 2));
            perTriangle[i] = seconds / sizes[i];
            std::remove(obj.c_str());
            // The same million triangles as a .glb, against the OBJ.
            const char* gltfCommand = Option(argc, argv, "--gltf-command");
            if (gltfCommand && i == 1 && seconds > 0.0) {
                const std::string glb = folder + "/grid-1M.glb";
                if (!WriteGridGlb(glb, sizes[i])) {
                    PrintNote("tool bench: cannot write " + glb);
                    continue;
                }
                const double gltfSeconds = BenchTool(
                    "meshbuild_gltf_1M", "meshbuild gltf on a 1M-triangle .glb / plain copy",
                    gltfCommand, glb, folder, std::max(3, repeats / 2));
                if (gltfSeconds > 0.0)
                    PrintFigure("tools.meshbuild.gltf_over_obj_1M", gltfSeconds / seconds, "x",
                                "meshbuild time per triangle, the 1M .glb / the same OBJ");
                std::remove(glb.c_str());
            }
        }
        if (perTriangle[0] > 0.0 && perTriangle[1] > 0.0)
            PrintFigure("tools.meshbuild.per_triangle_1M_over_100k",
                        perTriangle[1] / perTriangle[0], "x",
                        "meshbuild time per triangle, 1M / 100k");
        againstGrid("fan", "a 1M-triangle fan", WriteFanObj);
        againstGrid("copies", "1M copies of one triangle", WriteCopiesObj);
    }
    if (const char* textureCommand = Option(argc, argv, "--texture-command")) {
        const int sizes[] = {1024, 2048};
        double perPixel[2] = {-1.0, -1.0};
        for (int i = 0; i < 2; ++i) {
            const std::string side = std::to_string(sizes[i]);
            const std::string png = folder + "/image-" + side + ".png";
            if (!WriteTestPng(png, sizes[i])) {
                PrintNote("tool bench: cannot write " + png);
                continue;
            }
            const double seconds = BenchTool(
                "texbuild_" + side, "texbuild on a " + side + "x" + side + " PNG / plain copy",
                textureCommand, png, folder, repeats);
            perPixel[i] = seconds / (double(sizes[i]) * sizes[i]);
            // Block compression on the larger image, against writing it plain.
            const char* compressedCommand = Option(argc, argv, "--compressed-texture-command");
            if (compressedCommand && i == 1 && seconds > 0.0) {
                const double compressed = BenchTool(
                    "texbuild_compressed_" + side,
                    "texbuild with compression on a " + side + "x" + side + " PNG / plain copy",
                    compressedCommand, png, folder, repeats);
                if (compressed > 0.0)
                    PrintFigure("tools.texbuild.compressed_over_uncompressed_" + side,
                                compressed / seconds, "x",
                                "texbuild with compression / without, " + side + "x" + side);
            }
            std::remove(png.c_str());
        }
        if (perPixel[0] > 0.0 && perPixel[1] > 0.0)
            PrintFigure("tools.texbuild.per_pixel_2048_over_1024", perPixel[1] / perPixel[0], "x",
                        "texbuild time per pixel, 2048 / 1024");
    }
    return 0;
}
