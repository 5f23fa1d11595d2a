#pragma once
// The parsed form of a shader assembly file, between the parser and the
// encoder: instructions with their operands resolved to register types and
// numbers, and the constants that the program declares for its table.
#include "formats/ShaderBytecode.h"
#include "formats/ShaderConstantTable.h"

#include <cstdint>
#include <string>
#include <vector>

struct ShaderModel {
    ShaderKind kind = ShaderKind::Vertex;
    uint32_t major = 0;
    uint32_t minor = 0;

    bool IsVertex() const { return kind == ShaderKind::Vertex; }
    // "vs_3_0", the name that both the source and the table's target use.
    std::string Name() const;
};

// Register types as parameter tokens encode them. Some numbers mean different
// registers in the two kinds of shader.
enum class RegisterType : uint32_t {
    Temp = 0,          // r#
    Input = 1,         // v#
    Const = 2,         // c#
    Address = 3,       // a0 in vertex shaders, t# (texture coordinates) in ps_2_0
    RasterOut = 4,     // oPos, oFog, oPts
    AttributeOut = 5,  // oD#
    Output = 6,        // o# in vs_3_0, oT# before it
    ConstInt = 7,      // i#
    ColorOut = 8,      // oC#
    DepthOut = 9,      // oDepth
    Sampler = 10,      // s#
    ConstBool = 14,    // b#
    Loop = 15,         // aL, the loop counter
    Misc = 17,         // vPos (0) and vFace (1) in ps_3_0
    Label = 18,        // l#, the target of call and callnz
    Predicate = 19,    // p0
};

struct Register {
    RegisterType type = RegisterType::Temp;
    uint32_t number = 0;
};

// Result modifier bits of a destination parameter.
constexpr uint32_t kResultSaturate = 1;
constexpr uint32_t kResultPartialPrecision = 2;
constexpr uint32_t kResultCentroid = 4;

constexpr uint32_t kIdentitySwizzle = 0xE4;  // two bits a component: x y z w

// The register that indexes a relatively addressed one, "c[a0.x + 2]": a0
// with a swizzle, or aL. Its token is written right after the indexed one's.
struct RelativeAddress {
    bool used = false;
    Register reg;
    uint32_t swizzle = kIdentitySwizzle;
};

struct DestinationParameter {
    Register reg;
    uint32_t writeMask = 0xF;  // x in bit 0 to w in bit 3
    uint32_t resultModifiers = 0;
    RelativeAddress relative;
};

// Not is the "!" of a predicate or boolean operand.
enum class SourceModifier : uint32_t { None = 0, Negate = 1, Abs = 11, AbsNegate = 12, Not = 13 };

struct SourceParameter {
    Register reg;
    uint32_t swizzle = kIdentitySwizzle;
    SourceModifier modifier = SourceModifier::None;
    RelativeAddress relative;
};

struct Instruction {
    int line = 0;
    uint32_t opcode = 0;
    uint32_t controls = 0;  // bits 16 to 23 of the instruction token
    // "(p0) add ...": the predicate's token follows the destination, or leads
    // when there is none.
    bool predicated = false;
    SourceParameter predicate;
    bool isDeclaration = false;
    uint32_t declarationToken = 0;  // dcl: usage, usage index or texture type
    bool hasDestination = false;
    DestinationParameter destination;
    std::vector<SourceParameter> sources;
    std::vector<uint32_t> literals;  // def, defi, defb: the values' bits
};

// One entry of the constant table.
struct ConstantDeclaration {
    int line = 0;
    std::string name;
    ShaderRegisterSet registerSet = kRegisterSetFloat4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    ShaderTypeInfo type = {};
    std::vector<float> defaults;  // rows * columns values, row by row; empty for none
};

struct AssemblyProgram {
    ShaderModel model;
    std::vector<Instruction> instructions;
    std::vector<ConstantDeclaration> constants;
};

// A mistake in the source, at a line counted from 1 (0 for the whole file).
struct AssemblyError {
    int line = 0;
    std::string message;
};
