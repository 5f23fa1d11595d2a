// CheckShaderBytecode on any bytes, as both kinds. A program that it accepts
// is then read the way the device and D3DX read it, each in its own way: the
// device instruction by instruction up to the end token, D3DX token by token
// in search of its constant table, and then that table with its names, types
// and default values, and the registers that each entry fills in register
// files of the model's sizes. An acceptance it should not have given shows
// up as a read or a write outside a buffer.
#include "formats/ShaderBytecode.h"
#include "formats/ShaderConstantTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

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
        std::fprintf(stderr,
                     "accepted a constant table whose types expand to more than %llu "
                     "entries\n",
                     static_cast<unsigned long long>(kMaxTypeVisits));
        __builtin_trap();
    }
}

// The bytes of a default value of the type, read element by element and
// member by member; `registers` gets the registers that a value fills: a
// row or a column of a matrix each, by its class, one for anything else, the
// members' sum for a struct, for each element.
uint64_t ReadType(const uint8_t* table, uint32_t offset, int depth, uint64_t& visits,
                  uint64_t& registers)
{
    if (depth > 64)
        __builtin_trap();  // accepted a type that contains itself
    const ShaderTypeInfo type = Read<ShaderTypeInfo>(table + offset);
    const uint32_t elements = type.elements > 1 ? type.elements : 1;
    CountVisits(visits, 1 + (elements > 1 ? elements : 0));
    uint64_t elementBytes = 0;
    uint64_t elementRegisters = type.parameterClass == kClassMatrixRows      ? type.rows
                                : type.parameterClass == kClassMatrixColumns ? type.columns
                                                                             : 1;
    for (uint32_t e = 0; e < elements && type.structMemberCount; ++e) {
        uint64_t bytes = 0;
        elementRegisters = 0;
        for (uint32_t m = 0; m < type.structMemberCount; ++m) {
            const ShaderStructMemberInfo member = Read<ShaderStructMemberInfo>(
                table + type.structMemberInfoOffset + m * sizeof(ShaderStructMemberInfo));
            ReadString(table, member.nameOffset);
            uint64_t memberRegisters = 0;
            bytes += ReadType(table, member.typeInfoOffset, depth + 1, visits, memberRegisters);
            if (bytes > (uint64_t(1) << 40))
                bytes = uint64_t(1) << 40;
            elementRegisters += memberRegisters;
        }
        elementBytes = bytes;
    }
    if (type.parameterClass != kClassStruct)
        elementBytes = uint64_t(type.rows) * type.columns * 4;
    registers = elementRegisters * elements;
    return elementBytes * type.elements;
}

// The device's register file of the entry's set, as large as the program's
// model has it, filled as D3DX fills it for the entry: its count of
// registers from its first, or as many as its type fills when that is more.
// A register past the file is a write past the buffer.
void SetRegisters(const ShaderConstantInfo& info, uint64_t typeRegisters,
                  const ShaderRegisterLimits& limits)
{
    std::vector<uint32_t> file(limits.Of(info.registerSet));
    const uint64_t count = info.registerCount > typeRegisters ? info.registerCount : typeRegisters;
    for (uint64_t r = 0; r < count; ++r)
        file.data()[info.registerIndex + r] = 1;
    g_sink = file.size();
}

void ReadConstantTable(const uint8_t* table, size_t size, const ShaderRegisterLimits& limits)
{
    const ShaderConstantTableHeader header = Read<ShaderConstantTableHeader>(table);
    ReadString(table, header.creatorOffset);
    ReadString(table, header.targetOffset);
    for (uint32_t i = 0; i < header.constantCount; ++i) {
        const ShaderConstantInfo info = Read<ShaderConstantInfo>(table + header.constantInfoOffset +
                                                                 i * sizeof(ShaderConstantInfo));
        ReadString(table, info.nameOffset);
        uint64_t visits = 0;
        uint64_t registers = 0;
        const uint64_t valueBytes = ReadType(table, info.typeInfoOffset, 0, visits, registers);
        SetRegisters(info, registers, limits);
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

// The device's walk: instruction by instruction by their lengths, comment
// blocks by theirs, to the end token.
void WalkAsTheDevice(const uint8_t* bytes, size_t size)
{
    const size_t tokenCount = size / 4;
    for (size_t i = 1;;) {
        if (i >= tokenCount)
            __builtin_trap();  // accepted a program without an end token
        const uint32_t token = Read<uint32_t>(bytes + 4 * i);
        if (token == kShaderEndToken)
            return;
        if ((token & 0xFFFF) == kShaderCommentOpcode)
            i += 1 + ((token >> kShaderCommentLengthShift) & kShaderCommentLengthMask);
        else
            i += 1 + ((token >> kShaderInstructionLengthShift) & kShaderInstructionLengthMask);
    }
}

// D3DX's search for the constant table, and its read of the table found:
// every token in turn, each one whose low 16 bits are the comment opcode a
// block whose next token is its fourcc and whose length it jumps over. The
// table's size is the block's length less the fourcc, in unsigned 32-bit
// arithmetic as D3DX computes it, and a table smaller than its header or
// whose header gives another size is not read.
void SearchTableAsD3DX(const uint8_t* bytes, size_t size, bool vertex)
{
    const uint32_t version = Read<uint32_t>(bytes);
    const ShaderRegisterLimits limits =
        ShaderRegisterLimitsOf(vertex, (version >> 8) & 0xFF, version & 0xFF);
    const size_t tokenCount = size / 4;
    for (size_t i = 1;; ++i) {
        if (i >= tokenCount) {
            std::fprintf(stderr, "accepted a program that sends D3DX's search past its end\n");
            __builtin_trap();
        }
        const uint32_t token = Read<uint32_t>(bytes + 4 * i);
        if (token == kShaderEndToken)
            return;
        if ((token & 0xFFFF) != kShaderCommentOpcode)
            continue;
        if (i + 1 >= tokenCount)
            __builtin_trap();  // the fourcc lies past the end
        const uint32_t length = (token >> kShaderCommentLengthShift) & kShaderCommentLengthMask;
        if (Read<uint32_t>(bytes + 4 * (i + 1)) == kConstantTableFourcc) {
            const uint32_t tableSize = (length - 1) * 4;
            if (tableSize < sizeof(ShaderConstantTableHeader))
                return;
            // The check takes only tables of blocks that lie inside the bytes.
            if (i + 2 > tokenCount || tableSize > size - 4 * (i + 2))
                __builtin_trap();
            const uint8_t* table = bytes + 4 * (i + 2);
            if (Read<uint32_t>(table) != sizeof(ShaderConstantTableHeader))
                return;
            ReadConstantTable(table, tableSize, limits);
            return;
        }
        i += length;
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
    WalkAsTheDevice(data, size);
    SearchTableAsD3DX(data, size, vertex);
    return 0;
}
