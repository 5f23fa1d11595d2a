#include "tools/shaderasm/OperandParser.h"

#include "tools/shaderasm/RegisterTable.h"

namespace {

// The component letters of either naming, in component order.
const char* const kComponentSets[] = {"xyzw", "rgba"};

// The component index of each letter, all from one set, or a reason.
std::string ParseComponents(const std::string& letters, const std::string& what,
                            std::vector<uint32_t>& components)
{
    if (letters.empty() || letters.size() > 4)
        return "the " + what + " ." + letters + " needs one to four components";
    for (const char* set : kComponentSets) {
        components.clear();
        for (char letter : letters) {
            const std::string componentSet = set;
            const size_t index = componentSet.find(letter);
            if (index == std::string::npos)
                break;
            components.push_back(static_cast<uint32_t>(index));
        }
        if (components.size() == letters.size())
            return std::string();
    }
    return "the " + what + " ." + letters + " is not made of x, y, z, w or of r, g, b, a";
}

}  // namespace

std::string ParseDestination(const std::string& text, const ShaderModel& model,
                             DestinationParameter& out)
{
    out = DestinationParameter();
    const size_t dot = text.find('.');
    const std::string reason = FindRegister(text.substr(0, dot), model, out.reg);
    if (!reason.empty())
        return reason;
    if (dot == std::string::npos)
        return std::string();

    const std::string letters = text.substr(dot + 1);
    std::vector<uint32_t> components;
    const std::string bad = ParseComponents(letters, "write mask", components);
    if (!bad.empty())
        return bad;
    out.writeMask = 0;
    for (size_t i = 0; i < components.size(); ++i) {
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
    const bool negate = !rest.empty() && rest[0] == '-';
    if (negate)
        rest.erase(0, 1);

    const size_t dot = rest.find('.');
    std::string name = rest.substr(0, dot);
    bool abs = false;
    const std::string absSuffix = "_abs";
    if (name.size() > absSuffix.size() &&
        name.compare(name.size() - absSuffix.size(), absSuffix.size(), absSuffix) == 0) {
        abs = true;
        name.erase(name.size() - absSuffix.size());
        if (model.major < 3)
            return "the _abs modifier needs shader model 3";
    }
    const std::string reason = FindRegister(name, model, out.reg);
    if (!reason.empty())
        return reason;
    if (abs)
        out.modifier = negate ? SourceModifier::AbsNegate : SourceModifier::Abs;
    else if (negate)
        out.modifier = SourceModifier::Negate;
    if (dot == std::string::npos)
        return std::string();

    std::vector<uint32_t> components;
    const std::string bad = ParseComponents(rest.substr(dot + 1), "swizzle", components);
    if (!bad.empty())
        return bad;
    // A short swizzle repeats its last component.
    out.swizzle = 0;
    for (uint32_t i = 0; i < 4; ++i)
        out.swizzle |= components[i < components.size() ? i : components.size() - 1] << (2 * i);
    return std::string();
}
