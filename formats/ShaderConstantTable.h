#pragma once
// The constant table that D3DX reads from a compiled shader program: a comment
// block whose first token is the fourcc 'CTAB', followed by the table itself.
// Every offset in the table counts bytes from the table's first byte (the one
// right after the fourcc), and every string it points to is zero-terminated
// inside the table:
//
//   ShaderConstantTableHeader
//   ShaderConstantInfo[constantCount]     at constantInfoOffset
//   ShaderTypeInfo                        at each constant's typeInfoOffset
//   ShaderStructMemberInfo[memberCount]   at a struct type's memberInfoOffset
//   names, creator, target                zero-terminated strings
//   default values                        at defaultValueOffset
//
// A default value fills whole registers, as D3DX copies it into them: four
// 32-bit values a register for the float and int sets, one for the bool set.
// A matrix with a register a row has a row in each register's first columns.
//
// The order of the parts after the header is free. Portable: no platform
// headers; the host and the target are both little-endian.
#include <cstdint>

constexpr uint32_t kConstantTableFourcc = 0x42415443;  // 'C' 'T' 'A' 'B' in file order

enum ShaderRegisterSet : uint16_t {
    kRegisterSetBool = 0,
    kRegisterSetInt4 = 1,
    kRegisterSetFloat4 = 2,
    kRegisterSetSampler = 3,
};

enum ShaderParameterClass : uint16_t {
    kClassScalar = 0,
    kClassVector = 1,
    kClassMatrixRows = 2,     // one register per row
    kClassMatrixColumns = 3,  // one register per column
    kClassObject = 4,
    kClassStruct = 5,
};

enum ShaderParameterType : uint16_t {
    kTypeVoid = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeFloat = 3,
    kTypeString = 4,
    kTypeTexture = 5,
    kTypeTexture1D = 6,
    kTypeTexture2D = 7,
    kTypeTexture3D = 8,
    kTypeTextureCube = 9,
    kTypeSampler = 10,
    kTypeSampler1D = 11,
    kTypeSampler2D = 12,
    kTypeSampler3D = 13,
    kTypeSamplerCube = 14,
    kTypePixelShader = 15,
    kTypeVertexShader = 16,
    kTypePixelFragment = 17,
    kTypeVertexFragment = 18,
    kTypeUnsupported = 19,
};

// The registers of each set that a program can use, by its kind and version
// (2.0, 2.x, 3.0): the register tables of Direct3D 9's shader models (vs_2_0
// and vs_2_x: 256 float constants, the minimum that the models guarantee, 16
// integer, 16 boolean, no samplers; vs_3_0 the same and 4 samplers; ps_2_0:
// 32 float, no integer or boolean, 16 samplers; ps_2_x: 32 float, 16 integer,
// 16 boolean, 16 samplers; ps_3_0: 224 float, 16 integer, 16 boolean, 16
// samplers). Wine's d3d9 takes constants up to the same float, integer and
// boolean counts for model 3 and refuses the next register.
struct ShaderRegisterLimits {
    uint32_t bools;
    uint32_t int4s;
    uint32_t float4s;
    uint32_t samplers;

    constexpr uint32_t Of(uint16_t registerSet) const
    {
        return registerSet == kRegisterSetBool      ? bools
               : registerSet == kRegisterSetInt4    ? int4s
               : registerSet == kRegisterSetFloat4  ? float4s
               : registerSet == kRegisterSetSampler ? samplers
                                                    : 0;
    }
};

constexpr ShaderRegisterLimits ShaderRegisterLimitsOf(bool vertex, uint32_t major, uint32_t minor)
{
    if (vertex)
        return {16, 16, 256, major >= 3 ? 4u : 0u};
    if (major >= 3)
        return {16, 16, 224, 16};
    return minor == 0 ? ShaderRegisterLimits{0, 0, 32, 16} : ShaderRegisterLimits{16, 16, 32, 16};
}

struct ShaderConstantTableHeader {
    uint32_t size;  // of this header: 28
    uint32_t creatorOffset;
    uint32_t version;  // the program's version token
    uint32_t constantCount;
    uint32_t constantInfoOffset;
    uint32_t flags;
    uint32_t targetOffset;  // e.g. "vs_3_0"
};
static_assert(sizeof(ShaderConstantTableHeader) == 28, "D3DX reads a 28-byte header");

struct ShaderConstantInfo {
    uint32_t nameOffset;
    uint16_t registerSet;  // ShaderRegisterSet
    uint16_t registerIndex;
    uint16_t registerCount;
    uint16_t reserved;
    uint32_t typeInfoOffset;
    uint32_t defaultValueOffset;  // 0 when the constant has no default
};
static_assert(sizeof(ShaderConstantInfo) == 20, "D3DX reads 20-byte constant entries");

struct ShaderTypeInfo {
    uint16_t parameterClass;  // ShaderParameterClass
    uint16_t parameterType;   // ShaderParameterType
    uint16_t rows;
    uint16_t columns;
    uint16_t elements;  // 1 for a single value, the length for an array
    uint16_t structMemberCount;
    uint32_t structMemberInfoOffset;
};
static_assert(sizeof(ShaderTypeInfo) == 16, "D3DX reads 16-byte type entries");

struct ShaderStructMemberInfo {
    uint32_t nameOffset;
    uint32_t typeInfoOffset;
};
static_assert(sizeof(ShaderStructMemberInfo) == 8, "D3DX reads 8-byte struct members");
