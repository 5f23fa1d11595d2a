#include "tools/shaderasm/Disassembler.h"

#include "graphics/ShaderBytecode.h"
#include "tools/shaderasm/ConstantTableReader.h"
#include "tools/shaderasm/ConstantTableWriter.h"
#include "tools/shaderasm/DeclarationTokens.h"
#include "tools/shaderasm/OpcodeTable.h"
#include "tools/shaderasm/RegisterTable.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include "tools/shaderasm/ShaderTokens.h"
#include "tools/shaderasm/SourceText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kModifierFieldMask = 0xF;

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// ".x", ".xyz", ".wzyx": the shortest letters that give the swizzle, none
// for the identity.
std::string SwizzleText(uint32_t swizzle)
{
    if (swizzle == kIdentitySwizzle)
        return std::string();
    const char letters[] = "xyzw";
    std::string text;
    for (uint32_t i = 0; i < 4; ++i)
        text += letters[swizzle >> (2 * i) & 3];
    while (text.size() > 1 && text[text.size() - 1] == text[text.size() - 2])
        text.pop_back();
    return "." + text;
}

std::string MaskText(uint32_t mask)
{
    if (mask == 0xF)
        return std::string();
    const char letters[] = "xyzw";
    std::string text = ".";
    for (uint32_t i = 0; i < 4; ++i)
        if (mask & 1u << i)
            text += letters[i];
    return text;
}

// Reads the tokens of one instruction's parameters in order.
class ParameterReader {
public:
    ParameterReader(const uint32_t* tokens, size_t count, const ShaderModel& model)
        : tokens_(tokens), count_(count), model_(model)
    {
    }

    bool AtEnd() const { return next_ == count_; }

    std::string Destination(std::string& text)
    {
        uint32_t token = 0;
        std::string reason = Take(token);
        if (!reason.empty())
            return reason;
        std::string name;
        reason = RegisterText(token, name);
        if (!reason.empty())
            return reason;
        resultModifiers_ = token >> kResultModifierShift & kModifierFieldMask;
        if (token >> 24 & kModifierFieldMask)
            return "the destination token " + Hex(token) + " has a shift, which these models lack";
        text = name + MaskText(token >> kWriteMaskShift & 0xF);
        destination_ = RegisterOf(token);
        return std::string();
    }

    std::string Source(std::string& text)
    {
        uint32_t token = 0;
        std::string reason = Take(token);
        if (!reason.empty())
            return reason;
        std::string name;
        reason = RegisterText(token, name);
        if (!reason.empty())
            return reason;
        const uint32_t modifier = token >> kSourceModifierShift & kModifierFieldMask;
        std::string prefix;
        std::string abs;
        switch (static_cast<SourceModifier>(modifier)) {
        case SourceModifier::None:
            break;
        case SourceModifier::Negate:
            prefix = "-";
            break;
        case SourceModifier::Abs:
            abs = "_abs";
            break;
        case SourceModifier::AbsNegate:
            prefix = "-";
            abs = "_abs";
            break;
        case SourceModifier::Not:
            prefix = "!";
            break;
        default:
            return "the source token " + Hex(token) + " has a modifier that these models lack";
        }
        text = prefix + name + abs + SwizzleText(token >> kSwizzleShift & 0xFF);
        return std::string();
    }

    std::string Literal(uint32_t& value) { return Take(value); }

    uint32_t ResultModifiers() const { return resultModifiers_; }
    Register DestinationRegister() const { return destination_; }

private:
    std::string Take(uint32_t& token)
    {
        if (next_ == count_)
            return "an instruction has fewer parameters than its operands need";
        token = tokens_[next_++];
        return std::string();
    }

    std::string RegisterText(uint32_t token, std::string& text)
    {
        if (!(token & kParameterBit))
            return "the parameter token " + Hex(token) + " lacks its marker bit";
        const Register reg = RegisterOf(token);
        text = RegisterName(reg, model_);
        if (text == "?")
            return "the parameter token " + Hex(token) + " names a register that " +
                   model_.Name() + " lacks";
        if (!(token & kRelativeAddressingBit))
            return std::string();
        uint32_t index = 0;
        std::string reason = Take(index);
        if (!reason.empty())
            return reason;
        const Register indexReg = RegisterOf(index);
        const std::string indexName = RegisterName(indexReg, model_);
        if (!(index & kParameterBit) || indexName == "?")
            return "the relative address token " + Hex(index) + " names no register";
        const uint32_t swizzle = index >> kSwizzleShift & 0xFF;
        text += "[" + indexName +
                (indexReg.type == RegisterType::Loop ? "" : SwizzleText(swizzle)) + "]";
        return std::string();
    }

    const uint32_t* tokens_;
    size_t count_;
    const ShaderModel& model_;
    size_t next_ = 0;
    uint32_t resultModifiers_ = 0;
    Register destination_;
};

std::string ModifierSuffixes(uint32_t modifiers)
{
    std::string text;
    if (modifiers & kResultSaturate)
        text += "_sat";
    if (modifiers & kResultPartialPrecision)
        text += "_pp";
    if (modifiers & kResultCentroid)
        text += "_centroid";
    return text;
}

std::string DeclarationName(uint32_t token, const Register& declared, const ShaderModel& model,
                            std::string& text)
{
    if (declared.type == RegisterType::Sampler) {
        const char* type = TextureTypeName(token >> kDeclarationTextureTypeShift &
                                           kDeclarationTextureTypeMask);
        if (!type)
            return "the sampler declaration " + Hex(token) + " has no known texture type";
        text = std::string("dcl_") + type;
        return std::string();
    }
    const bool plain = declared.type == RegisterType::Misc ||
                       (!model.IsVertex() && model.major < 3 &&
                        (declared.type == RegisterType::Input ||
                         declared.type == RegisterType::Address));
    if (plain) {
        text = "dcl";
        return std::string();
    }
    const char* usage = UsageName(token & kDeclarationUsageMask);
    if (!usage)
        return "the declaration " + Hex(token) + " has no known usage";
    const uint32_t index = token >> kDeclarationUsageIndexShift & kDeclarationUsageIndexMask;
    // "dcl_texcoord0" and "dcl_position" as people write them; both spellings
    // give the same token.
    const bool numbered = index != 0 || std::strcmp(usage, "texcoord") == 0 ||
                          std::strcmp(usage, "color") == 0;
    text = std::string("dcl_") + usage + (numbered ? std::to_string(index) : "");
    return std::string();
}

// One instruction as a source line, from its token and its parameters.
std::string InstructionLine(uint32_t token, const uint32_t* parameters, size_t count,
                            const ShaderModel& model, std::string& line)
{
    const uint32_t opcode = token & kOpcodeMask;
    const uint32_t controls = token & kControlsMask;
    if (token & ~(kOpcodeMask | kControlsMask | kPredicatedBit |
                  kShaderInstructionLengthMask << kShaderInstructionLengthShift))
        return "the instruction token " + Hex(token) + " has bits that these models lack";
    const OpcodeInfo* info = FindOpcode(opcode, controls);
    if (!info || !(info->models & ModelBit(model)))
        return "the instruction token " + Hex(token) + " is no instruction of " + model.Name();

    std::string mnemonic = info->name;
    if (info->compares)
        mnemonic += std::string("_") + ComparisonName(controls);
    ParameterReader reader(parameters, count, model);
    std::vector<std::string> operands;
    std::string reason;
    uint32_t declaration = 0;
    if (info->form == OperandForm::Declaration)
        reason = reader.Literal(declaration);
    const bool hasDestination = info->form != OperandForm::None && info->form != OperandForm::Flow;
    if (reason.empty() && hasDestination) {
        operands.emplace_back();
        reason = reader.Destination(operands.back());
    }
    std::string predicate;
    if (reason.empty() && (token & kPredicatedBit)) {
        reason = reader.Source(predicate);
        predicate = "(" + predicate + ") ";
    }
    if (!reason.empty())
        return reason;

    switch (info->form) {
    case OperandForm::FloatDefinition:
    case OperandForm::IntegerDefinition:
    case OperandForm::BoolDefinition:
        while (reason.empty() && !reader.AtEnd()) {
            uint32_t value = 0;
            reason = reader.Literal(value);
            float number = 0;
            std::memcpy(&number, &value, sizeof number);
            if (info->form == OperandForm::FloatDefinition)
                operands.push_back(FormatFloat(number));
            else if (info->form == OperandForm::IntegerDefinition)
                operands.push_back(std::to_string(static_cast<int32_t>(value)));
            else
                operands.push_back(value ? "true" : "false");
            if (operands.back().empty())
                return "the value " + Hex(value) + " of '" + mnemonic + "' has no decimal form";
        }
        break;
    default:
        while (reason.empty() && !reader.AtEnd()) {
            operands.emplace_back();
            reason = reader.Source(operands.back());
        }
        break;
    }
    if (!reason.empty())
        return reason;

    if (info->form == OperandForm::Declaration) {
        reason = DeclarationName(declaration, reader.DestinationRegister(), model, mnemonic);
        if (!reason.empty())
            return reason;
    }
    if (hasDestination)
        mnemonic += ModifierSuffixes(reader.ResultModifiers());
    line = predicate + mnemonic;
    for (size_t i = 0; i < operands.size(); ++i)
        line += (i == 0 ? " " : ", ") + operands[i];
    return std::string();
}

// The tokens after the version and a leading comment block, to the end
// token, of a checked program.
std::vector<uint32_t> Code(const uint8_t* bytes, size_t size)
{
    std::vector<uint32_t> tokens(size / 4);
    std::memcpy(tokens.data(), bytes, tokens.size() * 4);
    size_t start = 1;
    if ((tokens[1] & kOpcodeMask) == kShaderCommentOpcode)
        start += 1 + (tokens[1] >> kShaderCommentLengthShift & kShaderCommentLengthMask);
    size_t end = start;
    while (tokens[end] != kShaderEndToken) {
        end += 1 + ((tokens[end] & kOpcodeMask) == kShaderCommentOpcode
                        ? (tokens[end] >> kShaderCommentLengthShift & kShaderCommentLengthMask)
                        : (tokens[end] >> kShaderInstructionLengthShift &
                           kShaderInstructionLengthMask));
    }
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
    std::string reason = CheckShaderBytecode(bytes, size, model.kind);
    if (!reason.empty())
        return reason;
    if ((model.major != 2 && model.major != 3) || model.minor != 0)
        return "is a program of " + model.Name() + ", which the assembler does not write";

    std::vector<uint32_t> tokens(size / 4);
    std::memcpy(tokens.data(), bytes, tokens.size() * 4);
    std::string output = model.Name() + "\n";
    // Another tool's program gets the assembler's table in place of its own
    // (or of none), so only its code comes back token for token.
    const bool hasTable = (tokens[1] & kOpcodeMask) == kShaderCommentOpcode &&
                          (tokens[1] >> kShaderCommentLengthShift & kShaderCommentLengthMask) > 0 &&
                          tokens[2] == kConstantTableFourcc;
    if (!hasTable)
        output += "// The program has no constant table; assembled, it gets an empty one.\n";
    std::string creator;
    int depth = 0;
    // The checked stream ends with an end token, and every instruction and
    // comment fits before it.
    for (size_t i = 1; tokens[i] != kShaderEndToken;) {
        const uint32_t token = tokens[i];
        if ((token & kOpcodeMask) == kShaderCommentOpcode) {
            const size_t length = token >> kShaderCommentLengthShift & kShaderCommentLengthMask;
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
        const size_t length = token >> kShaderInstructionLengthShift & kShaderInstructionLengthMask;
        std::string line;
        reason = InstructionLine(token, &tokens[i + 1], length, model, line);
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
    const bool same = creator == kConstantTableCreator
                          ? again.bytes.size() == size &&
                                std::memcmp(again.bytes.data(), bytes, size) == 0
                          : Code(again.bytes.data(), again.bytes.size()) == Code(bytes, size);
    if (!same)
        return "cannot be written as assembly that gives the same bytes";
    text = output;
    return std::string();
}
