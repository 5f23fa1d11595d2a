#pragma once
// The declarations of the constants that a program exposes through its
// constant table. Each is a comment line of its own, so that other
// assemblers read past it:
//
//   //! <type> <name> <first register> [<register count>] [= <default>, ...]
//
//   //! float4x4 g_transform c0
//   //! float3 g_color_perMaterial c3 = 1, 1, 1
//   //! sampler2D g_color_sampler s0
//
// Types: float, float2 to float4, floatRxC (R rows of C columns, one register
// a row), sampler, sampler1D, sampler2D, sampler3D, samplerCUBE. Float
// constants live in c registers, samplers in s registers. The register count
// defaults to what the type needs and may be smaller. Defaults, for float
// types only, give every component, row by row.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>
#include <vector>

// The marker that starts a constant line.
constexpr const char* kConstantLineMarker = "//!";

// Whether a declaration can give the name: letters, digits and underscores,
// not starting with a digit.
bool IsConstantName(const std::string& text);

// Parses the text after the marker. Returns an empty string and fills `out`
// (except its line), or the reason.
std::string ParseConstantDeclaration(const std::string& text, ConstantDeclaration& out);

// Checks the declarations against each other and the model: names declared
// once, registers inside the model's files and used by one constant each.
void CheckConstantDeclarations(const AssemblyProgram& program, std::vector<AssemblyError>& errors);
