#pragma once
// What the operands of flow-control instructions may be: labels for call,
// callnz and label, aL and i# for loop, i# for rep, b# or p0 for the static
// and predicated branches, two readable registers for the comparisons.
#include "tools/shaderasm/AssemblyProgram.h"
#include "tools/shaderasm/OpcodeTable.h"

#include <string>
#include <vector>

// Whether the register is one that arithmetic may read in this model.
bool IsReadable(const Register& reg, const ShaderModel& model);

// An empty string when the sources suit the instruction, or the reason.
// `name` is the mnemonic and `texts` are the operands as written, for
// messages.
std::string CheckFlowOperands(const OpcodeInfo& info, const std::string& name,
                              const std::vector<SourceParameter>& sources,
                              const std::vector<std::string>& texts, const ShaderModel& model);

// Whether an instruction may carry a predicate, "(p0) add ...": not the
// declarations and definitions, nor the instructions that open or close a
// block or mark a subroutine.
bool TakesPredicate(const OpcodeInfo& info);
