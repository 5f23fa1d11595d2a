#pragma once
// The register files of each shader model: their names in the source, their
// encoded types and how many registers each has.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>

// Looks up a register name such as "r3", "oPos" or "oC0" in the model. Returns
// an empty string and fills `reg` when it names a register of the model,
// otherwise the reason ("vs_3_0 has no register oC0").
std::string FindRegister(const std::string& name, const ShaderModel& model, Register& reg);

// How many registers of the type the model has (0 when it has none).
uint32_t RegisterCount(RegisterType type, const ShaderModel& model);

// The name of a register as the source writes it, for messages.
std::string RegisterName(const Register& reg, const ShaderModel& model);
