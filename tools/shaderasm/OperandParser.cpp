/*
 * Turns the text of one operand into a register, its modifiers and its components, or into a
 * reason for a message. Both public functions reset their output and hand the text to
 * ParseReference, which splits off the index, _abs and the letters and looks the register up; they
 * then read the letters as a write mask or a swizzle. An empty string means success at each level,
 * and the first failure ends the parse. The output may be half filled by then, so callers must go
 * by the returned reason.
 */
#include "tools/shaderasm/OperandParser.h"

#include "tools/shaderasm/RegisterTable.h"
#include "tools/shaderasm/SourceText.h"

#include <cctype>

namespace {

// The component index of a letter of either naming; D3DX reads the two
// namings mixed too ("xg" is x and y).
bool ComponentOf(char letter, uint32_t& index)
{
    // The position in either string is the index: y and g both give 1. A letter found in neither
    // leaves index alone.
    const std::string xyzw = "xyzw";
    const std::string rgba = "rgba";
    size_t found = xyzw.find(letter);
    if (found == std::string::npos)
        found = rgba.find(letter);
    if (found == std::string::npos)
        return false;
    index = static_cast<uint32_t>(found);
    return true;
}

std::string ParseComponents(const std::string& letters, const std::string& what,
                            std::vector<uint32_t>& components)
{
    // No letters at all means a dot with nothing after it, as in "r0.".
    if (letters.empty() || letters.size() > 4)
        return "the " + what + " ." + letters + " needs one to four components";
    components.clear();
    for (char letter : letters) {
        uint32_t index = 0;
        if (!ComponentOf(letter, index))
            return "the " + what + " ." + letters + " is not made of x, y, z, w or of r, g, b, a";
        components.push_back(index);
    }
    return std::string();
}

// A short swizzle repeats its last component.
std::string ParseSwizzle(const std::string& letters, uint32_t& swizzle)
{
    std::vector<uint32_t> components;
    const std::string bad = ParseComponents(letters, "swizzle", components);
    if (!bad.empty())
        return bad;
    // Cleared because the bits are or-ed in, and ParseRelative passes a swizzle already set to the
    // identity.
    swizzle = 0;
    // Two bits per component, the first one lowest: "xy" is read as x, y, y, y and gives 0 + 4 +
    // 16 + 64 = 0x54. ParseComponents guarantees at least one entry, so size() - 1 cannot wrap.
    for (uint32_t i = 0; i < 4; ++i)
        swizzle |= components[i < components.size() ? i : components.size() - 1] << (2 * i);
    return std::string();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test must come first, as the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Which registers each model addresses relatively, and by what: a0 only
// exists in vertex shaders, and ps_3_0 indexes only its inputs, by aL.
std::string CheckRelativeUse(const Register& indexed, const Register& index, bool destination,
                             const ShaderModel& model)
{
    // Stays false for ps_2_0. For vertex shaders the index register is not looked at, since
    // ParseRelative has let through only a0 and aL.
    bool allowed = false;
    if (model.IsVertex() && model.major >= 3)
        allowed = destination
                      ? indexed.type == RegisterType::Output
                      : indexed.type == RegisterType::Const || indexed.type == RegisterType::Input;
    else if (model.IsVertex())
        allowed = !destination && indexed.type == RegisterType::Const;
    else if (model.major >= 3)
        allowed =
            !destination && indexed.type == RegisterType::Input && index.type == RegisterType::Loop;
    if (allowed)
        return std::string();
    return model.Name() + " cannot address " + RegisterName(indexed, model) + " relatively" +
           (model.IsVertex() || model.major < 3 ? "" : " (it indexes its inputs v# by aL)");
}

// "a0.x", "aL", with an optional "+ offset" before or after.
std::string ParseRelative(const std::string& inside, const ShaderModel& model,
                          RelativeAddress& relative, uint32_t& offset)
{
    const size_t plus = inside.find('+');
    std::string index = Trim(inside.substr(0, plus));
    std::string number = plus == std::string::npos ? std::string() : Trim(inside.substr(plus + 1));
    // Accepts "2 + a0.x" by swapping the parts when the first starts with a digit. A bare number,
    // as in "c[2]", leaves no index name after the swap and is refused below.
    if (!index.empty() && std::isdigit(static_cast<unsigned char>(index[0])))
        std::swap(index, number);
    offset = 0;
    // 2047 is the largest number that fits a token's 11-bit register field. The limit also keeps
    // the later sum with the register's own number from overflowing.
    if (plus != std::string::npos && !ParseUnsigned(number, 2047, offset))
        return "the offset in [" + inside + "] must be a number from 0 to 2047";

    const size_t dot = index.find('.');
    const std::string name = index.substr(0, dot);
    Register reg;
    const bool known = FindRegister(name, model, reg).empty();
    // The vertex test matters because ps_2_0 gives its t# registers the type Address too.
    // FindRegister fills reg only on success, so known is tested first.
    const bool address = known && model.IsVertex() && reg.type == RegisterType::Address;
    if (!address && !(known && reg.type == RegisterType::Loop))
        return "'" + index + "' cannot index a register: " + model.Name() + " indexes by " +
               (model.IsVertex() ? "a0 or aL" : "aL");
    relative.used = true;
    relative.reg = reg;
    relative.swizzle = kIdentitySwizzle;
    if (dot == std::string::npos)
        return std::string();
    if (reg.type == RegisterType::Loop)
        return "the loop counter aL takes no swizzle";
    return ParseSwizzle(index.substr(dot + 1), relative.swizzle);
}

struct Reference {
    Register reg;
    RelativeAddress relative;
    bool abs = false;
    // Tells "r0." from "r0": both leave components empty, but the first is an error.
    bool hasComponents = false;
    std::string components;
};

// A register, relatively addressed or not, with _abs and the letters after
// its dot.
std::string ParseReference(const std::string& text, const ShaderModel& model, bool destination,
                           Reference& out)
{
    const std::string absSuffix = "_abs";
    const size_t open = text.find('[');
    std::string name;
    std::string after;
    std::string inside;
    // The two forms are split apart because an index can have a dot of its own: in "c2[a0.x].w"
    // the first dot belongs to a0.
    if (open == std::string::npos) {
        const size_t dot = text.find('.');
        name = text.substr(0, dot);
        after = dot == std::string::npos ? std::string() : text.substr(dot);
        // A bare "_abs" is not stripped, so the message for the unknown register still shows it.
        if (EndsWith(name, absSuffix) && name.size() > absSuffix.size()) {
            out.abs = true;
            name.erase(name.size() - absSuffix.size());
        }
    } else {
        const size_t close = text.find(']', open);
        if (close == std::string::npos)
            return "the '[' in " + text + " has no ']'";
        name = Trim(text.substr(0, open));
        inside = text.substr(open + 1, close - open - 1);
        after = text.substr(close + 1);
        if (after.compare(0, absSuffix.size(), absSuffix) == 0) {
            out.abs = true;
            after.erase(0, absSuffix.size());
        }
        // As D3DX has it: "c2[a0.x]_abs", not "c2_abs[a0.x]".
        if (EndsWith(name, absSuffix))
            return "_abs follows the index: " + name.substr(0, name.size() - absSuffix.size()) +
                   "[" + inside + "]_abs";
    }
    if (out.abs && (destination || model.major < 3))
        return destination ? "a destination takes no _abs"
                           : "the _abs modifier needs shader model 3";
    if (!after.empty()) {
        if (after[0] != '.')
            return "'" + after + "' cannot follow the register in " + text;
        out.hasComponents = true;
        out.components = after.substr(1);
    }

    // "c[a0.x]" is "c0[a0.x]".
    if (open != std::string::npos && !name.empty() &&
        !std::isdigit(static_cast<unsigned char>(name.back())))
        name += "0";
    // A name without a number has gained its 0 by now. This also keeps single registers from being
    // indexed: "oPos[a0.x]" asks for "oPos0", which no table has.
    std::string reason = FindRegister(name, model, out.reg);
    if (!reason.empty() || open == std::string::npos)
        return reason;

    uint32_t offset = 0;
    reason = ParseRelative(inside, model, out.relative, offset);
    if (reason.empty())
        reason = CheckRelativeUse(out.reg, out.relative.reg, destination, model);
    if (!reason.empty())
        return reason;
    // CheckRelativeUse passes only constants, inputs and outputs, which are numbered files, so
    // count is not 0 here.
    const uint32_t count = RegisterCount(out.reg.type, model);
    // Only the fixed part can be checked, as the index gets its value when the shader runs: in
    // vs_3_0 "c250[a0.x + 10]" makes 260, past c255.
    if (out.reg.number + offset >= count)
        return "the offset in " + text + " goes past the last register, " +
               RegisterName({out.reg.type, count - 1}, model);
    // The offset is folded into the register number: "c2[a0.x + 3]" is stored as c5 indexed by
    // a0.x.
    out.reg.number += offset;
    return std::string();
}

}  // namespace

std::string ParseDestination(const std::string& text, const ShaderModel& model,
                             DestinationParameter& out)
{
    out = DestinationParameter();
    Reference reference;
    const std::string reason = ParseReference(text, model, true, reference);
    if (!reason.empty())
        return reason;
    out.reg = reference.reg;
    out.relative = reference.relative;
    // Without letters the mask keeps the default of DestinationParameter.
    if (!reference.hasComponents)
        return std::string();

    const std::string& letters = reference.components;
    std::vector<uint32_t> components;
    const std::string bad = ParseComponents(letters, "write mask", components);
    if (!bad.empty())
        return bad;
    // Cleared first, since each component only adds its bit: "xz" gives 1 + 4 = 5.
    out.writeMask = 0;
    for (size_t i = 0; i < components.size(); ++i) {
        // Strictly rising indices rule out both repeats ("xx") and a wrong order ("yx").
        if (i > 0 && components[i] <= components[i - 1])
            return "the write mask ." + letters + " does not name its components once each, " +
                   "in order";
        out.writeMask |= 1u << components[i];
    }
    return std::string();
}

std::string ParseSource(const std::string& text, const ShaderModel& model, SourceParameter& out)
{
    out = SourceParameter();
    std::string rest = text;
    // One sign at most is taken off: "--c2" goes on as "-c2", which is no register name.
    const bool negate = !rest.empty() && rest[0] == '-';
    const bool logicalNot = !rest.empty() && rest[0] == '!';
    if (negate || logicalNot)
        rest = Trim(rest.substr(1));

    Reference reference;
    const std::string reason = ParseReference(rest, model, false, reference);
    if (!reason.empty())
        return reason;
    out.reg = reference.reg;
    out.relative = reference.relative;
    if (logicalNot && reference.abs)
        return "'!' and _abs do not go together";
    // A source holds a single modifier value, so "-c2_abs" needs the combined AbsNegate.
    if (reference.abs)
        out.modifier = negate ? SourceModifier::AbsNegate : SourceModifier::Abs;
    else if (negate)
        out.modifier = SourceModifier::Negate;
    else if (logicalNot)
        out.modifier = SourceModifier::Not;
    if (!reference.hasComponents)
        return std::string();
    return ParseSwizzle(reference.components, out.swizzle);
}
