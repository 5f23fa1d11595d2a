// shaderasm: assembles one shader source into a compiled program (.shd).
#include "tools/shaderasm/ShaderAssembler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: shaderasm input.asm -o output.shd\n"
    "\n"
    "Assembles Direct3D 9 shader assembly (vs_2_0, vs_3_0, ps_2_0, ps_3_0) into\n"
    "shader bytecode with a D3DX constant table. The source declares the\n"
    "constants of the table on lines of their own:\n"
    "\n"
    "  //! <type> <name> <first register> [<register count>] [= <defaults>]\n"
    "\n"
    "  //! float4x4 g_transform c0\n"
    "  //! float3 g_color_perMaterial c3 = 1, 1, 1\n"
    "  //! sampler2D g_color_sampler s0\n"
    "\n"
    "Types: float, float2, float3, float4, floatRxC (one c register a row),\n"
    "sampler, sampler1D, sampler2D, sampler3D, samplerCUBE.\n"
    "Errors are written as file(line): error: message; then nothing is written\n"
    "and the exit code is 1.\n";

bool ReadFile(const std::string& path, std::string& text, std::string& reason)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        reason = "read error";
    return !failed;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& reason)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    reason = "write error";
    std::remove(path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "-o" && i + 1 < argc && output.empty())
            output = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && input.empty())
            input = argument;
        else
            input.clear(), output.clear(), i = argc;
    }
    if (input.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::string source;
    std::string reason;
    AssemblyResult result;
    if (!ReadFile(input, source, reason))
        result.errors.push_back({0, "cannot read the file: " + reason});
    else
        result = AssembleShader(source);

    if (!result.errors.empty()) {
        for (const AssemblyError& error : result.errors)
            std::fprintf(stderr, "%s\n", FormatAssemblyError(input, error).c_str());
        // A stale program must not pass for the output of this source.
        std::remove(output.c_str());
        return 1;
    }
    if (!WriteFile(output, result.bytes, reason)) {
        std::fprintf(stderr, "%s\n",
                     FormatAssemblyError(output, {0, "cannot write the file: " + reason}).c_str());
        return 1;
    }
    return 0;
}
