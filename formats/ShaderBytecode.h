#pragma once
// Direct3D 9 shader bytecode: a stream of little-endian 32-bit tokens from the
// version token to the end token. Shared by the program's shader loaders and
// the shader assembler. Portable: no platform headers.
#include <cstddef>
#include <cstdint>
#include <string>

enum class ShaderKind { Vertex, Pixel };

// The high 16 bits of the version token say the kind; the low 16 bits hold
// the major and minor version, a byte each.
constexpr uint32_t kVertexShaderVersionPrefix = 0xFFFE0000;
constexpr uint32_t kPixelShaderVersionPrefix = 0xFFFF0000;
constexpr uint32_t kShaderEndToken = 0x0000FFFF;

// A comment block is one token with the opcode 0xFFFE and the number of
// tokens that follow it in bits 16 to 30.
constexpr uint32_t kShaderCommentOpcode = 0xFFFE;
constexpr uint32_t kShaderCommentLengthShift = 16;
constexpr uint32_t kShaderCommentLengthMask = 0x7FFF;

// From shader model 2 on, an instruction token holds the number of tokens
// that follow it in bits 24 to 27.
constexpr uint32_t kShaderInstructionLengthShift = 24;
constexpr uint32_t kShaderInstructionLengthMask = 0xF;

constexpr uint32_t ShaderVersionToken(ShaderKind kind, uint32_t major, uint32_t minor)
{
    return (kind == ShaderKind::Vertex ? kVertexShaderVersionPrefix : kPixelShaderVersionPrefix) |
           major << 8 | minor;
}

// What is wrong with a compiled shader program of the given kind, in words
// that follow the file name ("is not a vertex shader program"), or an empty
// string when D3DX and the device can read it: a version 2.0, 2.x or 3.0
// token of that kind, whole instructions and comment blocks up to an end
// token inside `size`, and every constant table among the comments with all
// its entries, strings and default values inside the table. D3DX's own
// search for the table, which looks at every token, must stay inside `size`
// and end at one of those tables or at an end token. A table whose header
// gives a size other than 28 is not judged further: D3DX refuses it, and the
// program loads without a table. Bytes after the end token are allowed. Safe
// on any bytes.
std::string CheckShaderBytecode(const uint8_t* bytes, size_t size, ShaderKind kind);

// The same check without D3DX's search for the table: what the device needs
// to walk and run the program, for readers that walk it the same way (the
// disassembler). Safe on any bytes.
std::string CheckShaderInstructions(const uint8_t* bytes, size_t size, ShaderKind kind);
