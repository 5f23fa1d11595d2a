#pragma once
// One instruction line: the mnemonic with its modifiers ("mov_sat",
// "dcl_texcoord1", "texldp") and its comma-separated operands.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>

// Returns an empty string and fills `out` (except its line), or the reason.
// `text` holds no comment and is trimmed.
std::string ParseInstruction(const std::string& text, const ShaderModel& model, Instruction& out);
