/*
 * Turns one trimmed source line into an Instruction. ParseInstruction peels off an optional
 * predicate, splits the mnemonic at its underscores and looks up the opcode, then hands the
 * remaining suffixes and operands to a Parser, which picks a routine by the opcode's operand form.
 * Errors travel upwards as text, an empty string meaning success, and the first one ends the work.
 * The output is filled step by step, so after an error it may be half written.
 */
#include "tools/shaderasm/InstructionParser.h"

#include "tools/shaderasm/DclTokens.h"
#include "tools/shaderasm/FlowOperands.h"
#include "tools/shaderasm/OpcodeTable.h"
#include "tools/shaderasm/OperandParser.h"
#include "tools/shaderasm/RegisterTable.h"
#include "tools/shaderasm/SourceText.h"

#include <cctype>
#include <cstring>

namespace {

// "mov_sat_pp" gives "mov", "sat", "pp". There is at least one part even for an empty word, which
// lets the caller use front() unchecked. A trailing underscore gives an empty last part, which
// later fails as an unknown modifier.
std::vector<std::string> SplitModifiers(const std::string& word)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t underscore = word.find('_', start);
        // Without a further underscore the length is npos minus start, still larger than what is
        // left, so substr takes the rest of the word.
        parts.push_back(word.substr(start, underscore - start));
        if (underscore == std::string::npos)
            return parts;
        start = underscore + 1;
    }
}

// "p0", "!p0.x": the predicate that guards an instruction.
std::string ParsePredicate(const std::string& text, const ShaderModel& model,
                           SourceParameter& predicate)
{
    // ParseSource accepts any source operand, so the register and the modifier are narrowed down
    // afterwards.
    const std::string reason = ParseSource(text, model, predicate);
    if (!reason.empty())
        return reason;
    if (predicate.reg.type != RegisterType::Predicate ||
        (predicate.modifier != SourceModifier::None && predicate.modifier != SourceModifier::Not))
        return "an instruction is predicated by p0 or !p0, not (" + text + ")";
    return std::string();
}

// Parses the operands of a single instruction, once its opcode is known. It keeps references to
// the table entry, the model and the output, so all three must outlive it, and it is meant for one
// Parse call because sources and literals are appended.
class Parser {
public:
    Parser(const OpcodeInfo& info, const std::string& name, const ShaderModel& model,
           Instruction& out)
        : info_(info), model_(model), out_(out), name_(name)
    {
        out_.opcode = info.opcode;
        // Merged, not assigned: for "setp_gt" or "if_lt" the caller has already put the comparison
        // into the controls.
        out_.controls |= info.controls;
    }

    std::string Parse(const std::vector<std::string>& modifiers,
                      const std::vector<std::string>& operands)
    {
        // Declarations leave before the result modifiers are parsed, since suffixes such as
        // "texcoord1" or "2d" would be rejected there.
        if (info_.form == OperandForm::Declaration)
            return ParseDeclaration(modifiers, operands);
        std::string reason = ParseResultModifiers(modifiers);
        if (!reason.empty())
            return reason;
        switch (info_.form) {
        case OperandForm::None:
            return CheckCount(operands, 0);
        case OperandForm::Arithmetic:
            // The test for an empty list comes first because size() - 1 would wrap around to a
            // huge count. With three operands, as in "add r0, r1, r2", the source count is 2.
            if (operands.empty() ||
                !TakesSourceCount(info_, model_, static_cast<uint32_t>(operands.size() - 1)))
                return "'" + name_ + "' takes " + OperandCountText(info_, model_) +
                       " operands, not " + std::to_string(operands.size());
            return ParseOperation(operands, static_cast<uint32_t>(operands.size() - 1), 0);
        case OperandForm::Flow:
            return ParseFlow(operands);
        case OperandForm::Sampling:
            // Operands are the destination, the coordinates and the sampler, so the sampler is
            // source 1. The gradient form adds two more sources behind it.
            return ParseOperation(operands, 2, 1);
        case OperandForm::GradientSampling:
            return ParseOperation(operands, 4, 1);
        case OperandForm::Kill:
            return ParseKill(operands);
        case OperandForm::FloatDefinition:
            return ParseDefinition(operands, RegisterType::Const, "c", 4);
        case OperandForm::IntegerDefinition:
            return ParseDefinition(operands, RegisterType::ConstInt, "i", 4);
        case OperandForm::BoolDefinition:
            return ParseDefinition(operands, RegisterType::ConstBool, "b", 1);
        // Handled before the switch.
        case OperandForm::Declaration:
            break;
        }
        return "unhandled instruction '" + name_ + "'";
    }

private:
    std::string CheckCount(const std::vector<std::string>& operands, size_t count) const
    {
        if (operands.size() == count)
            return std::string();
        return "'" + name_ + "' takes " + std::to_string(count) + " operand" +
               (count == 1 ? "" : "s") + ", not " + std::to_string(operands.size());
    }

    // Collects the suffixes into the destination's modifier bits before any operand is read;
    // ParseWritten has to preserve them.
    std::string ParseResultModifiers(const std::vector<std::string>& modifiers)
    {
        // setp writes the predicate, which has no precision to saturate.
        const bool modifiable = (info_.form == OperandForm::Arithmetic && !info_.compares) ||
                                info_.form == OperandForm::Sampling ||
                                info_.form == OperandForm::GradientSampling;
        uint32_t& bits = out_.destination.resultModifiers;
        for (const std::string& modifier : modifiers) {
            uint32_t bit = 0;
            // Saturation on a vertex shader needs model 3: "mov_sat" is refused in vs_2_0 and
            // accepted in vs_3_0. The other two suffixes are for pixel shaders.
            if (modifier == "sat" && (!model_.IsVertex() || model_.major >= 3))
                bit = kResultSaturate;
            else if (modifier == "pp" && !model_.IsVertex())
                bit = kResultPartialPrecision;
            else if (modifier == "centroid" && !model_.IsVertex())
                bit = kResultCentroid;
            // A bit of 0 stands for both an unknown suffix and one that this model lacks; the
            // message is the same.
            if (bit == 0 || !modifiable)
                return "'" + name_ + "' cannot take the modifier _" + modifier + " in " +
                       model_.Name();
            if (bits & bit)
                return "the modifier _" + modifier + " is given twice";
            bits |= bit;
        }
        return std::string();
    }

    // Expects one destination followed by `sourceCount` sources. `samplerSlot` counts from the
    // first source and is ignored for arithmetic, where the caller passes 0.
    std::string ParseOperation(const std::vector<std::string>& operands, uint32_t sourceCount,
                               uint32_t samplerSlot)
    {
        std::string reason = CheckCount(operands, 1 + sourceCount);
        if (reason.empty())
            reason = ParseWritten(operands[0]);
        // The empty reason is part of the loop condition, so the first failing operand stops it
        // and its message survives.
        for (uint32_t i = 0; reason.empty() && i < sourceCount; ++i) {
            SourceParameter source;
            reason = ParseSource(operands[1 + i], model_, source);
            if (reason.empty())
                reason = i == samplerSlot && info_.form != OperandForm::Arithmetic
                             ? CheckSampler(operands[1 + i], source)
                             : CheckReadable(source);
            out_.sources.push_back(source);
        }
        return reason;
    }

    std::string ParseFlow(const std::vector<std::string>& operands)
    {
        // Checking the count first keeps sources and operand texts the same length, which
        // CheckFlowOperands relies on when it indexes both.
        std::string reason = CheckCount(operands, info_.sourceCount);
        for (size_t i = 0; reason.empty() && i < operands.size(); ++i) {
            SourceParameter source;
            reason = ParseSource(operands[i], model_, source);
            out_.sources.push_back(source);
        }
        if (reason.empty())
            reason = CheckFlowOperands(info_, name_, out_.sources, operands, model_);
        return reason;
    }

    std::string ParseWritten(const std::string& text)
    {
        // The suffixes already sit in the destination that ParseDestination is about to fill, so
        // they are saved and put back whatever it does to that field.
        const uint32_t modifiers = out_.destination.resultModifiers;
        std::string reason = ParseDestination(text, model_, out_.destination);
        out_.destination.resultModifiers = modifiers;
        out_.hasDestination = true;
        if (!reason.empty())
            return reason;
        const RegisterType type = out_.destination.reg.type;
        const bool mova = std::strcmp(info_.name, "mova") == 0;
        // The two conditions must hold together: a comparing instruction writes p0 and nothing
        // else, and p0 is written by nothing else. A match returns early because the list of
        // writable registers below does not contain the predicate.
        if (info_.compares || type == RegisterType::Predicate) {
            if (info_.compares && type == RegisterType::Predicate)
                return std::string();
            return info_.compares ? "'" + name_ + "' writes the predicate p0, not " + text
                                  : "'" + name_ + "' cannot write p0; setp does";
        }
        // oFog and oPts are scalars: D3DX writes them with every component
        // enabled, whatever the mask says.
        if (type == RegisterType::RasterOut && out_.destination.reg.number != 0)
            out_.destination.writeMask = 0xF;
        // Starts out false, so constants, inputs, samplers and other register types not listed are
        // refused.
        bool writable = false;
        switch (type) {
        case RegisterType::Temp:
        case RegisterType::RasterOut:
        case RegisterType::AttributeOut:
        case RegisterType::Output:
        case RegisterType::ColorOut:
        case RegisterType::DepthOut:
            // mova may write a0 only, and a0 may be written by mova only, hence the opposite
            // conditions in the two groups.
            writable = !mova;
            break;
        case RegisterType::Address:
            writable = mova;
            break;
        default:
            break;
        }
        if (writable)
            return std::string();
        if (mova)
            return "'mova' writes the address register a0, not " + text;
        return "'" + name_ + "' cannot write " + RegisterName(out_.destination.reg, model_);
    }

    std::string CheckReadable(const SourceParameter& source) const
    {
        // p0 and b# are not readable by arithmetic, so "!p0" as a source fails here; the next test
        // catches "!" on a register that is readable, such as "!r0".
        if (!IsReadable(source.reg, model_))
            return "'" + name_ + "' cannot read " + RegisterName(source.reg, model_);
        if (source.modifier == SourceModifier::Not)
            return "'!' negates p0 or b#, not " + RegisterName(source.reg, model_);
        return std::string();
    }

    std::string CheckSampler(const std::string& text, const SourceParameter& source) const
    {
        if (source.reg.type != RegisterType::Sampler)
            return "'" + name_ + "' needs a sampler register s#, not " + text;
        if (source.swizzle != kIdentitySwizzle || source.modifier != SourceModifier::None)
            return "the sampler " + RegisterName(source.reg, model_) +
                   " takes no swizzle and no modifier";
        return std::string();
    }

    // texkill reads its register, yet the operand is parsed and stored as a destination, so it can
    // carry a write mask but no source modifier or swizzle.
    std::string ParseKill(const std::vector<std::string>& operands)
    {
        std::string reason = CheckCount(operands, 1);
        if (reason.empty())
            reason = ParseDestination(operands[0], model_, out_.destination);
        out_.hasDestination = true;
        if (!reason.empty())
            return reason;
        const RegisterType type = out_.destination.reg.type;
        // Address means t# in a pixel shader. It is accepted below model 3 only; later models test
        // an input register instead.
        if (type == RegisterType::Temp || type == RegisterType::Input ||
            (type == RegisterType::Address && model_.major < 3))
            return std::string();
        return "'texkill' cannot test " + RegisterName(out_.destination.reg, model_);
    }

    // Reads the register to define and then exactly `valueCount` values, each stored as a raw
    // 32-bit word in source order.
    std::string ParseDefinition(const std::vector<std::string>& operands, RegisterType type,
                                const char* letter, size_t valueCount)
    {
        std::string reason = CheckCount(operands, 1 + valueCount);
        if (!reason.empty())
            return reason;
        reason = ParseDestination(operands[0], model_, out_.destination);
        out_.hasDestination = true;
        if (!reason.empty())
            return reason;
        // The text is searched for a dot because a full mask says the same as no mask: "c0.xyzw"
        // could not be told from "c0" by its write mask.
        if (out_.destination.reg.type != type || operands[0].find('.') != std::string::npos)
            return "'" + name_ + "' defines a whole " + letter + " register, not " + operands[0];
        for (size_t i = 1; i < operands.size(); ++i) {
            const std::string& value = operands[i];
            uint32_t bits = 0;
            bool good = false;
            if (type == RegisterType::Const) {
                float number = 0;
                good = ParseFloat(value, number);
                // The literal keeps the bit pattern of the float, not a converted number: 1.0
                // becomes 0x3F800000.
                std::memcpy(&bits, &number, sizeof bits);
            } else if (type == RegisterType::ConstInt) {
                int32_t number = 0;
                good = ParseInteger(value, number);
                // Negative values keep their two's complement form, so -1 is stored as 0xFFFFFFFF.
                bits = static_cast<uint32_t>(number);
            } else {
                // Lower case only, as just the mnemonic is folded, not the operands.
                good = value == "true" || value == "false";
                bits = value == "true" ? 1 : 0;
            }
            if (!good)
                return "'" + value + "' is not a value for '" + name_ + "'";
            out_.literals.push_back(bits);
        }
        return std::string();
    }

    std::string ParseDeclaration(const std::vector<std::string>& modifiers,
                                 const std::vector<std::string>& operands)
    {
        DclSuffixes suffixes;
        std::string reason = ParseDclSuffixes(modifiers, model_, suffixes);
        if (reason.empty())
            reason = CheckCount(operands, 1);
        if (reason.empty())
            reason = ParseDestination(operands[0], model_, out_.destination);
        out_.hasDestination = true;
        out_.isDeclaration = true;
        // Comes after the destination is parsed because the token depends on the declared register
        // as well as on the suffixes.
        if (reason.empty())
            reason = MakeDclToken(suffixes, out_.destination, model_, out_.declarationToken);
        // Set last so that parsing the destination cannot overwrite what the suffixes asked for.
        out_.destination.resultModifiers = suffixes.resultModifiers;
        return reason;
    }

    const OpcodeInfo& info_;
    const ShaderModel& model_;
    Instruction& out_;
    std::string name_;
};

}  // namespace

std::string ParseInstruction(const std::string& text, const ShaderModel& model, Instruction& out)
{
    // Clears whatever an earlier line left, since sources and literals are appended and a stale
    // predicate flag would stick.
    out = Instruction();
    std::string rest = text;
    if (!rest.empty() && rest[0] == '(') {
        const size_t close = rest.find(')');
        if (close == std::string::npos)
            return "the predicate '" + rest + "' has no ')'";
        // Blanks inside the parentheses are allowed: "( !p0 )" is read as "!p0".
        const std::string predicate = Trim(rest.substr(1, close - 1));
        std::string reason = ParsePredicate(predicate, model, out.predicate);
        if (!reason.empty())
            return reason;
        out.predicated = true;
        // The trim is needed: with a leading blank the mnemonic would end at position 0 and be
        // empty.
        rest = Trim(rest.substr(close + 1));
    }

    // npos for an instruction without operands, such as "else"; the whole rest is then the
    // mnemonic.
    const size_t space = rest.find_first_of(" \t");
    // D3DX reads mnemonics and their modifiers in upper case too.
    std::string word = rest.substr(0, space);
    // The cast to unsigned char matters, as tolower is undefined for negative values other than
    // EOF.
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> modifiers = SplitModifiers(word);
    std::string mnemonic = modifiers.front();
    modifiers.erase(modifiers.begin());

    const OpcodeInfo* info = nullptr;
    // The first suffix may be a comparison or an ordinary modifier. "if_lt" yields the suffix "lt"
    // and finds the comparing "if", while "if b0" has no suffix and finds the plain one below.
    if (!modifiers.empty() && ParseComparison(modifiers.front(), out.controls))
        info = FindOpcode(mnemonic, true);
    if (info) {
        // The comparison moves into the mnemonic, which error messages quote, and leaves the list
        // so that it is not taken for a result modifier.
        mnemonic += "_" + modifiers.front();
        modifiers.erase(modifiers.begin());
    } else {
        // ParseComparison may have set the controls even though the mnemonic does not compare, so
        // they are cleared before the plain lookup.
        out.controls = 0;
        info = FindOpcode(mnemonic, false);
        // Only a mnemonic that exists solely in a comparing form gets this hint, for example
        // "setp" without a suffix.
        if (!info && FindOpcode(mnemonic, true))
            return "'" + mnemonic + "' needs a comparison: " + mnemonic +
                   "_gt, _eq, _ge, _lt, _ne or _le";
    }
    if (!info)
        return "unknown instruction '" + mnemonic + "'";
    if (!(info->models & ModelBit(model)))
        return "'" + mnemonic + "' is not an instruction of " + model.Name();
    // This has to wait for the lookup, because the predicate is read before the opcode is known.
    if (out.predicated && !TakesPredicate(*info))
        return "'" + mnemonic + "' cannot be predicated";

    // substr(npos) would throw, so a line without operands passes an empty string.
    const std::vector<std::string> operands =
        SplitList(space == std::string::npos ? std::string() : rest.substr(space));
    // Catches doubled commas such as "add r0,, r1" before the operand count is judged.
    for (const std::string& operand : operands)
        if (operand.empty())
            return "an operand of '" + mnemonic + "' is missing";
    return Parser(*info, mnemonic, model, out).Parse(modifiers, operands);
}
