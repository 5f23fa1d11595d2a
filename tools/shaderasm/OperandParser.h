#pragma once
// The syntax of one operand: a register with an optional write mask for a
// destination; an optional minus sign, the register, an optional _abs and an
// optional swizzle for a source. Which registers an instruction may use is
// the parser's business, not this file's.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>

// Each returns an empty string and fills `out`, or the reason.
std::string ParseDestination(const std::string& text, const ShaderModel& model,
                             DestinationParameter& out);
std::string ParseSource(const std::string& text, const ShaderModel& model, SourceParameter& out);
