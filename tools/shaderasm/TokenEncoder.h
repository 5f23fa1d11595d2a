#pragma once
// The instruction tokens of a parsed program, between its version token and
// its end token.
#include "tools/shaderasm/AssemblyProgram.h"

#include <cstdint>
#include <vector>

std::vector<uint32_t> EncodeInstructions(const AssemblyProgram& program);
