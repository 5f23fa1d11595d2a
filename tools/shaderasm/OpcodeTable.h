#pragma once
// The instructions that the assembler knows: their opcodes, the shape of
// their operands and the shader models that have them.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>

enum class OperandForm {
    None,               // nop
    Arithmetic,         // destination, then sourceCount sources
    Sampling,           // texld and relatives: destination, coordinate, sampler
    GradientSampling,   // texldd: destination, coordinate, sampler, two gradients
    Kill,               // texkill: one register, encoded as a destination
    Declaration,        // dcl
    FloatDefinition,    // def c#, four floats
    IntegerDefinition,  // defi i#, four integers
    BoolDefinition,     // defb b#, true or false
};

// Shader model bits of OpcodeInfo::models.
constexpr uint32_t kVs2 = 1;
constexpr uint32_t kVs3 = 2;
constexpr uint32_t kPs2 = 4;
constexpr uint32_t kPs3 = 8;
constexpr uint32_t kVertexModels = kVs2 | kVs3;
constexpr uint32_t kPixelModels = kPs2 | kPs3;
constexpr uint32_t kAllModels = kVertexModels | kPixelModels;

struct OpcodeInfo {
    const char* name;
    uint32_t opcode;
    uint32_t controls;  // bits 16 to 23 of the instruction token
    OperandForm form;
    uint32_t sourceCount;  // for Arithmetic
    uint32_t models;
};

uint32_t ModelBit(const ShaderModel& model);

// The instruction called `name` (lower case, without modifiers), or null.
const OpcodeInfo* FindOpcode(const std::string& name);

// The number of sources of an Arithmetic instruction in this model: sincos
// takes two extra constants before shader model 3.
uint32_t SourceCount(const OpcodeInfo& info, const ShaderModel& model);
