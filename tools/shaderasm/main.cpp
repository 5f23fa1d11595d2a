// shaderasm: assembles one shader source into a compiled program (.shd).
#include "files/Utf8Files.h"
#include "tools/common/FileBytes.h"
#include "tools/common/ToolShell.h"
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kTool[] = "shaderasm";

// The arguments of either command after its name, as the tool's own forms
// give them: a source, or with --disassemble a program, and -o for the
// output of assembly. What is wrong, as an error line, or an empty string.
std::string ReadArguments(const std::vector<std::string>& args, bool disassemble,
                          std::string& input, std::string& output)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        if (argument == "--disassemble" && disassemble) {
            return "--disassemble is given twice";
        } else if (argument == "-o") {
            if (i + 1 >= args.size())
                return "-o needs an output file";
            if (!output.empty())
                return "-o is given twice";
            output = args[++i];
        } else if (argument.empty() || argument[0] == '-') {
            return "unknown option '" + argument + "'";
        } else if (!input.empty()) {
            return "one input file at a time, not also " + argument;
        } else {
            input = argument;
        }
    }
    if (input.empty())
        return "no input file";
    if (disassemble && !output.empty())
        return "--disassemble writes to standard output and takes no -o";
    if (!disassemble && output.empty())
        return "no output file: -o output.shd";
    return std::string();
}

int Disassemble(const std::string& input)
{
    std::vector<uint8_t> bytes;
    std::string error = ReadWholeFile(input, bytes);
    if (!error.empty())
        return ToolError(kTool, error);
    std::string text;
    error = DisassembleShader(bytes.data(), bytes.size(), text);
    if (!error.empty())
        return ToolError(kTool, input + " " + error);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kToolFailed;
}

int Assemble(const std::string& input, const std::string& output)
{
    // Before anything else: a failed assembly removes the output.
    std::string error = RefuseOutputThatIsAnInput(output, {input});
    if (!error.empty())
        return ToolError(kTool, error);
    std::string source;
    error = ReadWholeFile(input, source);
    if (!error.empty()) {
        // A stale program must not pass for the output of this source.
        RemoveUtf8(output);
        return ToolError(kTool, error);
    }
    const AssemblyResult result = AssembleShader(source);
    if (!result.errors.empty()) {
        for (const AssemblyError& sourceError : result.errors)
            std::fprintf(stderr, "%s\n", FormatAssemblyError(input, sourceError).c_str());
        RemoveUtf8(output);
        return kToolFailed;
    }
    error = WriteWholeFile(output, result.bytes);
    return error.empty() ? 0 : ToolError(kTool, error);
}

int AssembleCommand(const std::vector<std::string>& args)
{
    std::string input, output;
    const std::string problem = ReadArguments(args, false, input, output);
    if (!problem.empty())
        return ToolError(kTool, problem + " (see --help)");
    return Assemble(input, output);
}

int DisassembleCommand(const std::vector<std::string>& args)
{
    std::string input, output;
    const std::string problem = ReadArguments(args, true, input, output);
    if (!problem.empty())
        return ToolError(kTool, problem + " (see --help)");
    return Disassemble(input);
}

const ToolCommand kAssemble{"assemble", AssembleCommand,
                            "  shaderasm assemble input.asm -o output.shd\n"
                            "  shaderasm input.asm -o output.shd\n"
                            "      one source into a compiled program with its constant table\n"};
const ToolCommand kDisassemble{
    "disassemble", DisassembleCommand,
    "  shaderasm disassemble input.shd\n"
    "  shaderasm --disassemble input.shd\n"
    "      a compiled program, to standard output, as this tool's source\n"};

const ToolShell kShell{
    kTool,
    "shaderasm: assembles Direct3D 9 shader assembly into shader programs (.shd)\n"
    "and reads them back as assembly\n",
    {kAssemble, kDisassemble},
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
    "disassemble prints a compiled program of these models as this source, the\n"
    "constant table as declaration lines. Assembling the print gives the same\n"
    "bytes; a program from another tool (D3DX writes none or its own table) gives\n"
    "the same instructions with this tool's table, as a comment in the print says.\n"
    "A program that no source gives is refused with the reason.\n"
    "\n"
    "An error in a source is written as file(line): error: message (line 0 for\n"
    "the whole file), in place of the line below; after any error nothing is\n"
    "written.\n"};

// Whether the first argument is one of the shell's: its help or a command's name.
bool IsShellForm(const std::string& first)
{
    if (first == "--help" || first == "-h")
        return true;
    for (const ToolCommand& command : kShell.commands)
        if (first == command.name)
            return true;
    return false;
}

// The tool's own forms name no command: a source first is assembled, and
// --disassemble anywhere disassembles. --help among them gives that
// command's lines, as after a command's name.
int RunOwnForm(std::vector<std::string> args)
{
    const auto flag = std::find(args.begin(), args.end(), "--disassemble");
    const bool disassemble = flag != args.end();
    if (disassemble)
        args.erase(flag);
    const ToolCommand& command = disassemble ? kDisassemble : kAssemble;
    if (AsksForHelp(args)) {
        std::printf("usage:\n%s", command.usage);
        return 0;
    }
    return command.run(args);
}

}  // namespace

int main(int argc, char** argv)
{
    // The shell reads the arguments itself (on Windows from the wide command
    // line); argv[1] only tells its forms, all in ASCII, from the tool's own.
    if (argc < 2 || IsShellForm(argv[1]))
        return RunToolShell(kShell, argc, argv);
    return RunOwnForm(Utf8Arguments(argc, argv));
}
