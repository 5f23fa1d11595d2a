#pragma once
// One instruction of a compiled program as the assembler's source line, the
// mirror of InstructionParser.h.
#include "tools/shaderasm/AssemblyProgram.h"

#include <cstddef>
#include <cstdint>
#include <string>

// `token` is the instruction token and `parameters` the `count` tokens that
// its length field says follow it. Returns an empty string and sets `line`
// ("(p0) add_sat r0.xy, -c2[a0.x]_abs, v1"), or what no source line can say:
// an opcode outside the model, unknown bits, modifiers or registers, too few
// parameters. Whether the line assembles back to the same tokens is the
// caller's check.
std::string PrintInstruction(uint32_t token, const uint32_t* parameters, size_t count,
                             const ShaderModel& model, std::string& line);
