/*
 * Translates between the suffixes of a dcl instruction and the fields of its token. Assembling
 * takes two steps: ParseDclSuffixes checks the parts against each other and the shader model, then
 * MakeDclToken checks them against the declared register and packs the bits. UsageName and
 * TextureTypeName go from numbers back to text and share the parser's tables, so both directions
 * agree.
 */
#include "tools/shaderasm/DclTokens.h"

#include "tools/shaderasm/RegisterTable.h"
#include "tools/shaderasm/SourceText.h"

#include <cctype>

namespace {

// In usage-number order.
const char* const kUsages[] = {
    "position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
    "binormal", "tessfactor",  "positiont",    "color",  "fog",   "depth",    "sample",
};

struct TextureType {
    const char* name;
    uint32_t value;
};

const TextureType kTextureTypes[] = {{"2d", 2}, {"cube", 3}, {"volume", 4}};

constexpr uint32_t kUsageIndexShift = kDclUsageIndexShift;
constexpr uint32_t kMaxUsageIndex = kDclUsageIndexMask;
constexpr uint32_t kTextureTypeShift = kDclTextureTypeShift;

bool ParseUsage(const std::string& part, uint32_t& usage, uint32_t& index)
{
    // Trailing digits form the index: texcoord12 splits into texcoord and 12, while plain texcoord
    // gets index 0. The highest index is 15.
    size_t digits = part.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(part[digits - 1])))
        --digits;
    const std::string name = part.substr(0, digits);
    index = 0;
    if (digits < part.size() && !ParseUnsigned(part.substr(digits), kMaxUsageIndex, index))
        return false;
    // The position in the table is the usage number, so reordering kUsages would change the
    // tokens: texcoord is 5.
    for (uint32_t i = 0; i < sizeof kUsages / sizeof kUsages[0]; ++i) {
        if (name == kUsages[i]) {
            usage = i;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ParseDclSuffixes(const std::vector<std::string>& parts, const ShaderModel& model,
                             DclSuffixes& out)
{
    out = DclSuffixes();
    for (const std::string& part : parts) {
        uint32_t modifier = 0;
        if (part == "pp")
            modifier = kResultPartialPrecision;
        else if (part == "centroid")
            modifier = kResultCentroid;
        if (modifier != 0) {
            if (model.IsVertex())
                return "a vertex shader cannot declare with _" + part;
            out.resultModifiers |= modifier;
            continue;
        }
        // Modifiers come last: once one is stored, a part that is not a modifier is refused.
        if (out.resultModifiers != 0)
            return "'dcl' takes _" + part + " before _pp and _centroid";
        bool texture = false;
        for (const TextureType& type : kTextureTypes) {
            if (part == type.name) {
                texture = true;
                out.textureType = type.value;
            }
        }
        if (texture)
            continue;
        if (out.hasUsage || out.textureType != 0 || !ParseUsage(part, out.usage, out.usageIndex))
            return "'dcl' cannot take _" + part;
        out.hasUsage = true;
    }
    // The loop already refuses a usage after a texture type; this catches the reverse order, such
    // as texcoord and then 2d.
    if (out.hasUsage && out.textureType != 0)
        return "'dcl' takes a usage or a texture type, not both";
    return std::string();
}

std::string MakeDclToken(const DclSuffixes& suffixes, const DestinationParameter& declared,
                         const ShaderModel& model, uint32_t& token)
{
    const std::string name = RegisterName(declared.reg, model);
    // Direct3D 9 parameter tokens have bit 31 set; the fields are combined with it below.
    token = 0x80000000;
    if (declared.relative.used)
        return "'dcl' declares a register, not " + name + " addressed relatively";
    if (declared.reg.type == RegisterType::Sampler) {
        if (suffixes.textureType == 0)
            return "the sampler " + name + " needs a texture type: dcl_2d, dcl_cube or dcl_volume";
        // ps_3_0 samples at the centroid or in partial precision on request.
        if (declared.writeMask != 0xF || (suffixes.resultModifiers != 0 && model.major < 3))
            return "the sampler " + name + " takes no write mask and no modifier";
        // For dcl_2d the value 2 shifted by 27 makes the token 0x90000000.
        token |= suffixes.textureType << kTextureTypeShift;
        return std::string();
    }
    if (suffixes.textureType != 0)
        return "a texture type declares a sampler, not " + name;

    const RegisterType type = declared.reg.type;
    const bool plain = DeclaresWithoutUsage(declared.reg, model);
    // Outputs qualify just in vertex shaders from version 3 on; elsewhere dcl on an output ends in
    // the refusal below.
    const bool used = type == RegisterType::Input ||
                      (type == RegisterType::Output && model.IsVertex() && model.major >= 3);
    if (plain) {
        if (suffixes.hasUsage)
            return model.Name() + " declares " + name + " without a usage";
    } else if (used) {
        if (!suffixes.hasUsage)
            return name + " needs a usage, such as dcl_texcoord0";
    } else {
        return "'dcl' cannot declare " + name;
    }
    // The usage sits in the low bits and the index starts at bit 16, so texcoord1 gives
    // 0x80010005. Without a usage both fields are 0 and add nothing.
    token |= suffixes.usage | suffixes.usageIndex << kUsageIndexShift;
    return std::string();
}

bool DeclaresWithoutUsage(const Register& reg, const ShaderModel& model)
{
    // In a pixel shader the Address type means the t# registers, which share their type number
    // with the vertex shader's address register.
    return reg.type == RegisterType::Misc ||
           (!model.IsVertex() && model.major < 3 &&
            (reg.type == RegisterType::Input || reg.type == RegisterType::Address));
}

const char* UsageName(uint32_t usage)
{
    // A five-bit usage field can hold up to 31, but the table ends at 13, so higher numbers give
    // null.
    return usage < sizeof kUsages / sizeof kUsages[0] ? kUsages[usage] : nullptr;
}

const char* TextureTypeName(uint32_t textureType)
{
    for (const TextureType& type : kTextureTypes)
        if (type.value == textureType)
            return type.name;
    return nullptr;
}
