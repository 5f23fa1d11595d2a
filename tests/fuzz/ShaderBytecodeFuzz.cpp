// CheckShaderBytecode on any bytes, as both kinds. A program that it accepts
// is then read the way D3DX and the device read it: tokens up to the end
// token, and every constant table with its names, types and default values.
// An acceptance it should not have given shows up as a read outside the buffer.
#include "graphics/ShaderBytecode.h"
#include "graphics/ShaderConstantTable.h"

#include <cstdio>
#include <cstring>

namespace {

// What is read goes here, so that no read can be optimised away.
volatile size_t g_sink;

template <typename T>
T Read(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Reads the string as D3DX does, to its terminator.
void ReadString(const uint8_t* table, uint32_t offset)
{
    g_sink = std::strlen(reinterpret_cast<const char*>(table + offset));
}

// D3DX makes an entry for every element of an array and for every member of
// every struct, shared types included, as this walk does. An accepted table
// must not expand beyond this (D3DX takes about a third of a second per
// million entries): shared members let a kilobyte stand for 8^16 entries,
// and three nested struct arrays of a thousand elements for 10^9.
constexpr uint64_t kMaxTypeVisits = 1 << 18;

void CountVisits(uint64_t& visits, uint64_t more)
{
    visits += more;
    if (visits > kMaxTypeVisits) {
        std::fprintf(stderr, "accepted a constant table whose types expand to more than %llu "
                             "entries\n", static_cast<unsigned long long>(kMaxTypeVisits));
        __builtin_trap();
    }
}

// The bytes of a default value of the type, read element by element and
// member by member.
uint64_t ReadType(const uint8_t* table, uint32_t offset, int depth, uint64_t& visits)
{
    if (depth > 64)
        __builtin_trap();  // accepted a type that contains itself
    const ShaderTypeInfo type = Read<ShaderTypeInfo>(table + offset);
    const uint32_t elements = type.elements > 1 ? type.elements : 1;
    CountVisits(visits, 1 + (elements > 1 ? elements : 0));
    uint64_t elementBytes = 0;
    for (uint32_t e = 0; e < elements && type.structMemberCount; ++e) {
        uint64_t bytes = 0;
        for (uint32_t m = 0; m < type.structMemberCount; ++m) {
            const ShaderStructMemberInfo member = Read<ShaderStructMemberInfo>(
                table + type.structMemberInfoOffset + m * sizeof(ShaderStructMemberInfo));
            ReadString(table, member.nameOffset);
            bytes += ReadType(table, member.typeInfoOffset, depth + 1, visits);
            if (bytes > (uint64_t(1) << 40))
                bytes = uint64_t(1) << 40;
        }
        elementBytes = bytes;
    }
    if (type.parameterClass != kClassStruct)
        elementBytes = uint64_t(type.rows) * type.columns * 4;
    return elementBytes * type.elements;
}

void ReadConstantTable(const uint8_t* table, size_t size)
{
    const ShaderConstantTableHeader header = Read<ShaderConstantTableHeader>(table);
    ReadString(table, header.creatorOffset);
    ReadString(table, header.targetOffset);
    for (uint32_t i = 0; i < header.constantCount; ++i) {
        const ShaderConstantInfo info = Read<ShaderConstantInfo>(
            table + header.constantInfoOffset + i * sizeof(ShaderConstantInfo));
        ReadString(table, info.nameOffset);
        uint64_t visits = 0;
        const uint64_t valueBytes = ReadType(table, info.typeInfoOffset, 0, visits);
        if (info.defaultValueOffset != 0) {
            if (valueBytes > size)
                __builtin_trap();
            uint8_t sum = 0;
            for (uint64_t b = 0; b < valueBytes; ++b)
                sum ^= table[info.defaultValueOffset + b];
            g_sink = sum;
        }
    }
}

void ReadProgram(const uint8_t* bytes, size_t size)
{
    const size_t tokenCount = size / 4;
    for (size_t i = 1;; ) {
        if (i >= tokenCount)
            __builtin_trap();  // accepted a program without an end token
        const uint32_t token = Read<uint32_t>(bytes + 4 * i);
        if (token == kShaderEndToken)
            return;
        if ((token & 0xFFFF) == kShaderCommentOpcode) {
            const uint32_t length = (token >> kShaderCommentLengthShift) & kShaderCommentLengthMask;
            if (length >= 1 && Read<uint32_t>(bytes + 4 * (i + 1)) == kConstantTableFourcc)
                ReadConstantTable(bytes + 4 * (i + 2), 4 * size_t(length - 1));
            i += 1 + length;
        } else {
            i += 1 + ((token >> kShaderInstructionLengthShift) & kShaderInstructionLengthMask);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool vertex = CheckShaderBytecode(data, size, ShaderKind::Vertex).empty();
    const bool pixel = CheckShaderBytecode(data, size, ShaderKind::Pixel).empty();
    if (vertex && pixel)
        __builtin_trap();
    if (!vertex && !pixel)
        return 0;

    const uint32_t prefix = Read<uint32_t>(data) & 0xFFFF0000;
    if (prefix != (vertex ? kVertexShaderVersionPrefix : kPixelShaderVersionPrefix))
        __builtin_trap();
    ReadProgram(data, size);
    return 0;
}
