#pragma once
// Assembles Direct3D 9 shader assembly for vs_2_0, vs_3_0, ps_2_0 and ps_3_0
// into a compiled program with a D3DX constant table: the version token, the
// table's comment block, the instruction tokens in source order and the end
// token. The same source always gives the same bytes.
#include "tools/shaderasm/AssemblyProgram.h"

#include <cstdint>
#include <string>
#include <vector>

struct AssemblyResult {
    std::vector<uint8_t> bytes;  // empty when there are errors
    std::vector<AssemblyError> errors;
};

AssemblyResult AssembleShader(const std::string& source);

// "file(line): error: message".
std::string FormatAssemblyError(const std::string& fileName, const AssemblyError& error);
