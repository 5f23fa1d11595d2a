#pragma once
// The instructions that the assembler knows: their opcodes, the shape of
// their operands and the shader models that have them.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>

enum class OperandForm {
    None,               // nop, else, endif, ret, ...: no operands
    Arithmetic,         // destination, then sourceCount sources
    Flow,               // if, loop, call, ...: sourceCount sources, no destination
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
    uint32_t sourceCount;  // for Arithmetic and Flow
    uint32_t models;
    // The mnemonic takes a comparison, "if_gt", which goes into the controls.
    bool compares;
};

// A comparison suffix ("gt", "eq", ...) as the controls of if_comp,
// break_comp and setp; false when the text is none.
bool ParseComparison(const std::string& suffix, uint32_t& controls);

// The suffix of the comparison in the controls, or null.
const char* ComparisonName(uint32_t controls);

uint32_t ModelBit(const ShaderModel& model);

// The instruction called `name` (lower case, without modifiers), or null.
// With `compared`, the form that takes a comparison ("if" then means if_comp).
const OpcodeInfo* FindOpcode(const std::string& name, bool compared);

// The instruction that an instruction token's opcode and controls encode, or
// null.
const OpcodeInfo* FindOpcode(uint32_t opcode, uint32_t controls);

// Whether an Arithmetic or Flow instruction takes `count` sources in this
// model: sincos takes two extra constants in vs_2_0, and ps_2_0 takes it
// with them or, as Wine's assembler writes it, without.
bool TakesSourceCount(const OpcodeInfo& info, const ShaderModel& model, uint32_t count);

// The source counts for messages: "2", or "2 or 4" operands with the destination.
std::string OperandCountText(const OpcodeInfo& info, const ShaderModel& model);
