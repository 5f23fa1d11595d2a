// shaderasm: assembles one shader source into a compiled program (.shd).
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: shaderasm input.asm -o output.shd\n"
    "       shaderasm --disassemble input.shd\n"
    "\n"
    "Assembles Direct3D 9 shader assembly (vs_2_0, vs_3_0, ps_2_0, ps_3_0; also\n"
    "spelt vs.2.0) into shader bytecode with a D3DX constant table. The source\n"
    "declares the constants of the table on lines of their own:\n"
    "\n"
    "  //! <type> <name> <first register> [<register count>] [= <defaults>]\n"
    "\n"
    "  //! float4x4 g_transform c0\n"
    "  //! float3 g_color_perMaterial c3 = 1, 1, 1\n"
    "  //! sampler2D g_color_sampler s0\n"
    "\n"
    "Types: float, float2, float3, float4, floatRxC (one c register a row),\n"
    "sampler, sampler1D, sampler2D, sampler3D, samplerCUBE.\n"
    "\n"
    "Every instruction of the four models is known, flow control included\n"
    "(if b0, if_gt r0.x, c0.x, rep i0, loop aL, i0, break_lt, breakp p0.x, call l1,\n"
    "callnz l1, !p0.x, label l1, ret), with predicates ((p0) add ..., (!p0.x) mov\n"
    "..., setp_ge p0, r0, c0), relative addressing (c[a0.x + 2], c3[aL], v[aL],\n"
    "o[aL] where the model has it), the modifiers _sat, _pp and _centroid on\n"
    "instructions and declarations (dcl_2d_centroid s0), -r0, r0_abs, swizzles\n"
    "and masks in xyzw or rgba letters, floats such as .5, 1.0f or - 2, and\n"
    "mnemonics in upper case as well (MOV_SAT).\n"
    "\n"
    "--disassemble prints a compiled program of these models as this source, the\n"
    "constant table as declaration lines. Assembling the print gives the same\n"
    "bytes; a program from another tool (D3DX writes none or its own table) gives\n"
    "the same instructions with this tool's table, as a comment in the print says.\n"
    "A program that no source gives is refused with the reason.\n"
    "\n"
    "Errors are written as file(line): error: message (line 0 for the whole\n"
    "file); then nothing is written and the exit code is 1. Wrong arguments print\n"
    "this text and exit with 2.\n";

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

int Disassemble(const std::string& input)
{
    std::string bytes;
    std::string reason;
    std::string text;
    if (!ReadFile(input, bytes, reason))
        reason = "cannot read the file: " + reason;
    else
        reason = DisassembleShader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   text);
    if (!reason.empty()) {
        std::fprintf(stderr, "%s\n", FormatAssemblyError(input, {0, reason}).c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string input;
    std::string output;
    bool disassemble = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--disassemble" && !disassemble)
            disassemble = true;
        else if (argument == "-o" && i + 1 < argc && output.empty())
            output = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && input.empty())
            input = argument;
        else
            input.clear(), output.clear(), i = argc;
    }
    if (input.empty() || output.empty() == !disassemble) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (disassemble)
        return Disassemble(input);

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
