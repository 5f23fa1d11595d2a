#include "tools/shaderasm/Disassembler.h"

#include "formats/ShaderBytecode.h"
#include "tools/shaderasm/ConstantTableReader.h"
#include "tools/shaderasm/ConstantTableWriter.h"
#include "tools/shaderasm/InstructionPrinter.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include "tools/shaderasm/ShaderTokens.h"

#include <cstring>
#include <vector>

namespace {

// The tokens after the version and a leading comment block, to the end
// token, of a program that the walk below has read whole (empty for any
// other).
std::vector<uint32_t> Code(const uint8_t* bytes, size_t size)
{
    std::vector<uint32_t> tokens(size / 4);
    std::memcpy(tokens.data(), bytes, tokens.size() * 4);
    if (tokens.size() < 2)
        return {};
    size_t start = 1;
    if ((tokens[1] & kOpcodeMask) == kShaderCommentOpcode)
        start += 1 + (tokens[1] >> kShaderCommentLengthShift & kShaderCommentLengthMask);
    size_t end = start;
    while (end < tokens.size() && tokens[end] != kShaderEndToken) {
        end += 1 + ((tokens[end] & kOpcodeMask) == kShaderCommentOpcode
                        ? (tokens[end] >> kShaderCommentLengthShift & kShaderCommentLengthMask)
                        : (tokens[end] >> kShaderInstructionLengthShift &
                           kShaderInstructionLengthMask));
    }
    if (end >= tokens.size())
        return {};
    return std::vector<uint32_t>(tokens.begin() + start, tokens.begin() + end + 1);
}

// A name from a file, safe to put in a comment line.
std::string Printable(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c >= ' ' && c <= '~' ? c : '?';
    return quoted + "'";
}

// Blocks are indented: the change of depth before and after an opcode.
void BlockDepth(uint32_t opcode, int& before, int& after)
{
    before = after = 0;
    switch (opcode) {
    case 27:  // loop
    case 38:  // rep
    case 40:  // if
    case 41:  // if_comp
        after = 1;
        break;
    case 42:  // else
        before = -1;
        after = 1;
        break;
    case 29:  // endloop
    case 39:  // endrep
    case 43:  // endif
        before = -1;
        break;
    default:
        break;
    }
}

}  // namespace

std::string DisassembleShader(const uint8_t* bytes, size_t size, std::string& text)
{
    text.clear();
    if (size < 4)
        return "is too short for a shader program";
    uint32_t version = 0;
    std::memcpy(&version, bytes, 4);
    ShaderModel model;
    model.kind = (version & 0xFFFF0000) == kPixelShaderVersionPrefix ? ShaderKind::Pixel
                                                                     : ShaderKind::Vertex;
    model.major = version >> 8 & 0xFF;
    model.minor = version & 0xFF;
    std::string reason = CheckShaderInstructions(bytes, size, model.kind);
    if (!reason.empty())
        return reason;
    if ((model.major != 2 && model.major != 3) || model.minor != 0)
        return "is a program of " + model.Name() + ", which the assembler does not write";

    std::vector<uint32_t> tokens(size / 4);
    std::memcpy(tokens.data(), bytes, tokens.size() * 4);
    std::string output = model.Name() + "\n";
    // Another tool's program gets the assembler's table in place of its own
    // (or of none), so only its code comes back token for token.
    const bool hasTable = tokens.size() > 2 && (tokens[1] & kOpcodeMask) == kShaderCommentOpcode &&
                          (tokens[1] >> kShaderCommentLengthShift & kShaderCommentLengthMask) > 0 &&
                          tokens[2] == kConstantTableFourcc;
    if (!hasTable)
        output += "// The program has no constant table; assembled, it gets an empty one.\n";
    std::string creator;
    int depth = 0;
    // The check above has seen an end token and every instruction and
    // comment fit before it; the walk does not count on that.
    for (size_t i = 1; i < tokens.size() && tokens[i] != kShaderEndToken;) {
        const uint32_t token = tokens[i];
        const bool comment = (token & kOpcodeMask) == kShaderCommentOpcode;
        const size_t length =
            comment ? token >> kShaderCommentLengthShift & kShaderCommentLengthMask
                    : token >> kShaderInstructionLengthShift & kShaderInstructionLengthMask;
        if (length >= tokens.size() - i)
            return "has an instruction or comment that runs past its end";
        if (comment) {
            if (i != 1 || length == 0 || tokens[i + 1] != kConstantTableFourcc)
                return "holds a comment block other than a constant table in front of the code";
            std::vector<ConstantDeclaration> constants;
            reason = ReadConstantTable(bytes + 4 * (i + 2), 4 * (length - 1), constants, creator);
            if (!reason.empty())
                return reason;
            if (creator != kConstantTableCreator)
                output += "// The constant table was made by " + Printable(creator) +
                          "; assembled, the program gets this tool's table of the same "
                          "constants.\n";
            for (const ConstantDeclaration& constant : constants)
                output += ConstantDeclarationLine(constant) + "\n";
            i += 1 + length;
            continue;
        }
        std::string line;
        reason = PrintInstruction(token, &tokens[i + 1], length, model, line);
        if (!reason.empty())
            return "at token " + std::to_string(i) + ": " + reason;
        int before = 0;
        int after = 0;
        BlockDepth(token & kOpcodeMask, before, after);
        depth = depth + before < 0 ? 0 : depth + before;
        output += std::string(2 * depth, ' ') + line + "\n";
        depth += after;
        i += 1 + length;
    }

    // The source is only as good as the bytes it gives back.
    const AssemblyResult again = AssembleShader(output);
    if (!again.errors.empty())
        return "cannot be written as assembly: line " + std::to_string(again.errors[0].line) +
               " would read '" + again.errors[0].message + "'";
    const bool same =
        creator == kConstantTableCreator
            ? again.bytes.size() == size && std::memcmp(again.bytes.data(), bytes, size) == 0
            : Code(again.bytes.data(), again.bytes.size()) == Code(bytes, size);
    if (!same)
        return "cannot be written as assembly that gives the same bytes";
    text = output;
    return std::string();
}
