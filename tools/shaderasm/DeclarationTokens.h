#pragma once
// The declaration token of dcl: the usage and usage index of an input or
// output register, or the texture type of a sampler.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>
#include <vector>

struct DeclarationSuffixes {
    bool hasUsage = false;
    uint32_t usage = 0;
    uint32_t usageIndex = 0;
    uint32_t textureType = 0;  // 0 when none is given
    uint32_t resultModifiers = 0;
};

// Reads the parts after "dcl" ("texcoord1", "2d", "centroid", ...). Returns an
// empty string, or the reason.
std::string ParseDeclarationSuffixes(const std::vector<std::string>& parts,
                                     const ShaderModel& model, DeclarationSuffixes& out);

// Checks the suffixes against the declared register and makes the token.
std::string MakeDeclarationToken(const DeclarationSuffixes& suffixes,
                                 const DestinationParameter& declared, const ShaderModel& model,
                                 uint32_t& token);
