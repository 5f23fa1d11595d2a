#pragma once
// The syntax of one operand: a register with an optional write mask for a
// destination; an optional "-" (or "!" for p0 and b#), the register, an
// optional _abs and an optional swizzle for a source. Either may address its
// register relatively, "c[a0.x + 2]", "c2[a0.x]", "o[aL]", where the model
// allows it. Which registers an instruction may use is the instruction
// parser's business, not this file's.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>

// Each returns an empty string and fills `out`, or the reason.
std::string ParseDestination(const std::string& text, const ShaderModel& model,
                             DestinationParameter& out);
std::string ParseSource(const std::string& text, const ShaderModel& model, SourceParameter& out);
