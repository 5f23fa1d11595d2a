/*
 * Writes one instruction's tokens as a source line. PrintInstruction checks the instruction token,
 * finds its opcode entry and lets a ParameterReader consume the parameters strictly in token
 * order, each operand turning into text as it is read. Token order differs from text order: the
 * predicate follows the destination but is printed first, and the name and suffixes of a
 * declaration depend on tokens read later. An empty return means success; on an error the caller's
 * line is left unchanged.
 */
#include "tools/shaderasm/InstructionPrinter.h"

#include "tools/shaderasm/DclTokens.h"
#include "tools/shaderasm/OpcodeTable.h"
#include "tools/shaderasm/RegisterTable.h"
#include "tools/shaderasm/ShaderTokens.h"
#include "tools/shaderasm/SourceText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Result modifiers, destination shift and source modifier each occupy four bits, so one mask
// serves them all.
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
    // Each component takes two bits, the lowest pair being x. For 0x1B the pairs are 3, 2, 1, 0,
    // which gives "wzyx".
    for (uint32_t i = 0; i < 4; ++i)
        text += letters[swizzle >> (2 * i) & 3];
    // Drops repeated letters at the end, since the last letter stands for the remaining
    // components: "xyzz" becomes "xyz" and "xxxx" becomes "x". One letter is kept.
    while (text.size() > 1 && text[text.size() - 1] == text[text.size() - 2])
        text.pop_back();
    return "." + text;
}

// One bit a component, x lowest: 0x5 gives ".xz". A full mask is left out.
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
    // The tokens and the model are referenced, not copied, and must outlive the reader.
    ParameterReader(const uint32_t* tokens, size_t count, const ShaderModel& model)
        : tokens_(tokens), count_(count), model_(model)
    {
    }

    bool AtEnd() const { return next_ == count_; }

    // Besides the text it remembers the register and the result modifiers, because the modifiers
    // are printed after the mnemonic and a declaration's name depends on its register.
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
        // Bits 24 to 27 have no spelling in the source, so a nonzero value is refused instead of
        // being lost.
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
        // The raw field may hold a value that is no enumerator listed here; it reaches the default
        // case and is reported.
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
        // The swizzle goes last, after "_abs" and any index, as in "-c4[a0.x]_abs.x".
        text = prefix + name + abs + SwizzleText(token >> kSwizzleShift & 0xFF);
        return std::string();
    }

    std::string Literal(uint32_t& value) { return Take(value); }

    uint32_t ResultModifiers() const { return resultModifiers_; }
    Register DestinationRegister() const { return destination_; }

private:
    // The single place where the position advances, and the bounds check for every parameter, so a
    // truncated instruction ends in a message and not in a read past the tokens.
    std::string Take(uint32_t& token)
    {
        if (next_ == count_)
            return "an instruction has fewer parameters than its operands need";
        token = tokens_[next_++];
        return std::string();
    }

    // Names the register of a token already taken. With relative addressing it takes one more
    // token for the index, so it has to run before the next operand is read.
    std::string RegisterText(uint32_t token, std::string& text)
    {
        if (!(token & kParameterBit))
            return "the parameter token " + Hex(token) + " lacks its marker bit";
        const Register reg = RegisterOf(token);
        text = RegisterName(reg, model_);
        // RegisterName marks a register that the model lacks with "?".
        if (text == "?")
            return "the parameter token " + Hex(token) + " names a register that " + model_.Name() +
                   " lacks";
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
        // The index register has its own swizzle: all x prints as "c4[a0.x]". aL is written
        // without one.
        const uint32_t swizzle = index >> kSwizzleShift & 0xFF;
        text += "[" + indexName +
                (indexReg.type == RegisterType::Loop ? "" : SwizzleText(swizzle)) + "]";
        return std::string();
    }

    const uint32_t* tokens_;
    size_t count_;
    const ShaderModel& model_;
    // Index of the next unread token; it never exceeds `count_`.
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
    // Samplers are declared by texture type, so the usage bits are not consulted for them.
    if (declared.type == RegisterType::Sampler) {
        const char* type = TextureTypeName(token >> kDclTextureTypeShift & kDclTextureTypeMask);
        if (!type)
            return "the sampler declaration " + Hex(token) + " has no known texture type";
        text = std::string("dcl_") + type;
        return std::string();
    }
    // Must precede the usage lookup: such a register is declared with a bare "dcl", and its usage
    // bits would otherwise be printed as a name.
    if (DeclaresWithoutUsage(declared, model)) {
        text = "dcl";
        return std::string();
    }
    const char* usage = UsageName(token & kDclUsageMask);
    if (!usage)
        return "the declaration " + Hex(token) + " has no known usage";
    // Usage and index join up in the text: texcoord with index 1 gives "dcl_texcoord1".
    const uint32_t index = token >> kDclUsageIndexShift & kDclUsageIndexMask;
    // "dcl_texcoord0" and "dcl_position" as people write them; both spellings
    // give the same token.
    const bool numbered =
        index != 0 || std::strcmp(usage, "texcoord") == 0 || std::strcmp(usage, "color") == 0;
    text = std::string("dcl_") + usage + (numbered ? std::to_string(index) : "");
    return std::string();
}

}  // namespace

std::string PrintInstruction(uint32_t token, const uint32_t* parameters, size_t count,
                             const ShaderModel& model, std::string& line)
{
    const uint32_t opcode = token & kOpcodeMask;
    const uint32_t controls = token & kControlsMask;
    // Any bit outside the opcode, controls, predicate flag and length field has no spelling. The
    // length itself is not compared here; `count` says how many parameters there are.
    if (token & ~(kOpcodeMask | kControlsMask | kPredicatedBit |
                  kShaderInstructionLengthMask << kShaderInstructionLengthShift))
        return "the instruction token " + Hex(token) + " has bits that these models lack";
    // The controls take part in the lookup because an opcode number alone may not identify the
    // mnemonic.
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
    // A declaration's usage token comes before its destination, so it is taken first and decoded
    // once the register is known.
    if (info->form == OperandForm::Declaration)
        reason = reader.Literal(declaration);
    // Includes texkill, whose tested register is encoded as a destination.
    const bool hasDestination = info->form != OperandForm::None && info->form != OperandForm::Flow;
    if (reason.empty() && hasDestination) {
        operands.emplace_back();
        reason = reader.Destination(operands.back());
    }
    std::string predicate;
    // The predicate token stands between the destination and the sources, so this order must not
    // change.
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
        // Definition values are raw words without a marker bit, so Source would reject or misread
        // them; they are read as literals up to the end.
        while (reason.empty() && !reader.AtEnd()) {
            uint32_t value = 0;
            reason = reader.Literal(value);
            float number = 0;
            // Copies the bits without converting them: 0x3F800000 becomes 1.0.
            std::memcpy(&number, &value, sizeof number);
            if (info->form == OperandForm::FloatDefinition)
                operands.push_back(FormatFloat(number));
            else if (info->form == OperandForm::IntegerDefinition)
                operands.push_back(std::to_string(static_cast<int32_t>(value)));
            else
                operands.push_back(value ? "true" : "false");
            // An empty text means that the float cannot be written as a decimal, and printing it
            // would leave a hole in the operand list.
            if (operands.back().empty())
                return "the value " + Hex(value) + " of '" + mnemonic + "' has no decimal form";
        }
        break;
    default:
        // The number of tokens, not the opcode table, ends the loop; a relative source uses up two
        // tokens in one round.
        while (reason.empty() && !reader.AtEnd()) {
            operands.emplace_back();
            reason = reader.Source(operands.back());
        }
        break;
    }
    if (!reason.empty())
        return reason;

    if (info->form == OperandForm::Declaration) {
        // Replaces the table's mnemonic with the full "dcl_..." name, before the suffixes are
        // appended, so that "_centroid" follows the usage.
        reason = DeclarationName(declaration, reader.DestinationRegister(), model, mnemonic);
        if (!reason.empty())
            return reason;
    }
    if (hasDestination)
        mnemonic += ModifierSuffixes(reader.ResultModifiers());
    // The first write to `line`, after everything that can fail.
    line = predicate + mnemonic;
    for (size_t i = 0; i < operands.size(); ++i)
        line += (i == 0 ? " " : ", ") + operands[i];
    return std::string();
}
