/*
 * Decides which registers, modifiers and swizzles a flow-control operand may carry, and which
 * opcodes may be guarded by a predicate. CheckFlowOperands finds the opcode's row in a fixed table
 * and passes each parsed source with its written text to CheckOperand, which returns a complaint
 * or an empty string. IsReadable serves the comparisons here and the arithmetic operands of the
 * instruction parser. Nothing is stored between calls.
 */
#include "tools/shaderasm/FlowOperands.h"

#include "tools/shaderasm/RegisterTable.h"

namespace {

// Label must stay harmless as the zero value: the one-operand rows of kShapes leave their second
// slot zero-initialised, so it reads as Label.
enum class Operand { Label, Loop, Integer, Condition, Predicate, Readable };

struct FlowShape {
    uint32_t opcode;
    // In source order. The second slot has no meaning for a one-operand instruction and is not
    // looked at, because the loop over it stops at the number of sources.
    Operand operands[2];
};

// Opcodes as in the opcode table; sourceCount says how many operands count.
const FlowShape kShapes[] = {
    {25, {Operand::Label}},                        // call
    {26, {Operand::Label, Operand::Condition}},    // callnz
    {27, {Operand::Loop, Operand::Integer}},       // loop
    {30, {Operand::Label}},                        // label
    {38, {Operand::Integer}},                      // rep
    {40, {Operand::Condition}},                    // if
    {41, {Operand::Readable, Operand::Readable}},  // if_comp
    {45, {Operand::Readable, Operand::Readable}},  // break_comp
    {96, {Operand::Predicate}},                    // breakp
};

std::string CheckOperand(Operand kind, const SourceParameter& source, const std::string& text,
                         const std::string& name, const ShaderModel& model)
{
    const RegisterType type = source.reg.type;
    const bool plain = source.modifier == SourceModifier::None && !source.relative.used;
    // Looser than `plain`: it admits "!" and says nothing about relative addressing, which the
    // Condition case therefore tests itself.
    const bool flag =
        source.modifier == SourceModifier::None || source.modifier == SourceModifier::Not;
    switch (kind) {
    case Operand::Label:
        if (type == RegisterType::Label && plain && source.swizzle == kIdentitySwizzle)
            return std::string();
        return "'" + name + "' needs a label l#, without swizzle or modifier, not " + text;
    case Operand::Loop:
        if (type == RegisterType::Loop && plain && source.swizzle == kIdentitySwizzle)
            return std::string();
        return "'" + name + "' counts with aL, without swizzle, not " + text;
    case Operand::Integer:
        // A swizzle is let through here, unlike for labels and aL.
        if (type == RegisterType::ConstInt && plain)
            return std::string();
        return "'" + name + "' needs an integer constant i#, not " + text;
    case Operand::Condition:
        if ((type == RegisterType::ConstBool || type == RegisterType::Predicate) && flag &&
            !source.relative.used)
            return std::string();
        return "'" + name + "' needs a boolean constant b# or the predicate p0, not " + text;
    case Operand::Predicate:
        if (type == RegisterType::Predicate && flag)
            return std::string();
        return "'" + name + "' needs the predicate p0, not " + text;
    case Operand::Readable:
        // Negation and absolute value pass, so "if_lt -r0.x, r1.x" is accepted; "!" is kept for
        // booleans and the predicate.
        if (IsReadable(source.reg, model) && source.modifier != SourceModifier::Not)
            return std::string();
        return "'" + name + "' cannot compare " + text;
    }
    return std::string();
}

}  // namespace

bool IsReadable(const Register& reg, const ShaderModel& model)
{
    switch (reg.type) {
    case RegisterType::Temp:
    case RegisterType::Input:
    case RegisterType::Const:
    case RegisterType::Misc:  // vPos, vFace
        return true;
    // One register type covers both names, so the model has to decide: texture coordinates are
    // readable, a0 is not.
    case RegisterType::Address:  // t# in pixel shaders, a0 in vertex shaders
        return !model.IsVertex();
    default:
        return false;
    }
}

std::string CheckFlowOperands(const OpcodeInfo& info, const std::string& name,
                              const std::vector<SourceParameter>& sources,
                              const std::vector<std::string>& texts, const ShaderModel& model)
{
    for (const FlowShape& shape : kShapes) {
        if (shape.opcode != info.opcode)
            continue;
        // `texts` is indexed in step with `sources` and must be at least as long. The parser
        // checks the operand count first, so a missing operand is not noticed here.
        for (size_t i = 0; i < sources.size() && i < 2; ++i) {
            const std::string reason =
                CheckOperand(shape.operands[i], sources[i], texts[i], name, model);
            if (!reason.empty())
                return reason;
        }
        return std::string();
    }
    // A new flow-control opcode needs a row in kShapes, or it ends up here.
    return "unhandled flow-control instruction '" + std::string(info.name) + "'";
}

bool TakesPredicate(const OpcodeInfo& info)
{
    switch (info.opcode) {
    case 27:  // loop
    case 29:  // endloop
    case 30:  // label
    case 31:  // dcl
    case 38:  // rep
    case 39:  // endrep
    case 40:  // if
    case 41:  // if_comp
    case 42:  // else
    case 43:  // endif
    case 47:  // defb
    case 48:  // defi
    case 81:  // def
        return false;
    // Opcodes not listed take a predicate, call, callnz and breakp among them, so a new block or
    // declaration opcode has to be added above.
    default:
        return true;
    }
}
