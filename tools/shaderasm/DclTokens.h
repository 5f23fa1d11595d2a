#pragma once
// The declaration token of dcl: the usage and usage index of an input or
// output register, or the texture type of a sampler.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>
#include <vector>

struct DclSuffixes {
    bool hasUsage = false;
    uint32_t usage = 0;
    uint32_t usageIndex = 0;
    uint32_t textureType = 0;  // 0 when none is given
    uint32_t resultModifiers = 0;
};

// Reads the parts after "dcl" ("texcoord1", "2d", "centroid", ...). Returns an
// empty string, or the reason.
std::string ParseDclSuffixes(const std::vector<std::string>& parts, const ShaderModel& model,
                             DclSuffixes& out);

// Checks the suffixes against the declared register and makes the token.
std::string MakeDclToken(const DclSuffixes& suffixes, const DestinationParameter& declared,
                         const ShaderModel& model, uint32_t& token);

// ps_2_0 declares its colour (v#) and texture coordinate (t#) inputs
// without a usage, as ps_3_0 does vPos and vFace; every other input and
// output has one.
bool DeclaresWithoutUsage(const Register& reg, const ShaderModel& model);

// The texts of the token's parts, for the disassembler: the usage
// ("texcoord") and the texture type ("2d") by number; null for none.
const char* UsageName(uint32_t usage);
const char* TextureTypeName(uint32_t textureType);

// The fields of a declaration token.
constexpr uint32_t kDclUsageMask = 0x1F;
constexpr uint32_t kDclUsageIndexShift = 16;
constexpr uint32_t kDclUsageIndexMask = 0xF;
constexpr uint32_t kDclTextureTypeShift = 27;
constexpr uint32_t kDclTextureTypeMask = 0xF;
