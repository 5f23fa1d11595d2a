/*
 * Turns the bytes of a constant table into declarations, and a declaration back into its source
 * line. ReadConstantTable checks that an offset lies inside the table before following it, and
 * refuses an entry whose type, register set or default has no source spelling. TypeName decides
 * which types have one and serves both directions: its empty result makes the reader refuse the
 * entry, so a declaration that the reader accepted has a type name to print.
 */
#include "tools/shaderasm/ConstantTableReader.h"

#include "formats/ShaderConstantTable.h"
#include "tools/shaderasm/ConstantLineParser.h"
#include "tools/shaderasm/SourceText.h"

#include <cstring>

namespace {

struct SamplerName {
    ShaderParameterType type;
    const char* name;
};

const SamplerName kSamplerNames[] = {
    {kTypeSampler, "sampler"},     {kTypeSampler1D, "sampler1D"},     {kTypeSampler2D, "sampler2D"},
    {kTypeSampler3D, "sampler3D"}, {kTypeSamplerCube, "samplerCUBE"},
};

// Comparing with size - offset, once offset <= size is known, keeps the unsigned arithmetic from
// wrapping, as offset + bytes could. With size 100, 4 bytes at offset 96 fit and at 97 do not.
bool Holds(size_t size, uint32_t offset, size_t bytes)
{
    return offset <= size && bytes <= size - offset;
}

// Gives the source spelling of a type, or an empty string when there is none. Rows and columns
// must agree with the class: a vector of one column has no spelling, nor has a matrix of any class
// but kClassMatrixRows.
std::string TypeName(const ShaderTypeInfo& type)
{
    if (type.parameterClass == kClassObject) {
        for (const SamplerName& sampler : kSamplerNames)
            if (type.parameterType == sampler.type && type.rows == 1 && type.columns == 1)
                return sampler.name;
        return std::string();
    }
    if (type.parameterType != kTypeFloat || type.columns < 1 || type.columns > 4 || type.rows < 1 ||
        type.rows > 4)
        return std::string();
    if (type.parameterClass == kClassScalar && type.rows == 1 && type.columns == 1)
        return "float";
    if (type.parameterClass == kClassVector && type.rows == 1 && type.columns > 1)
        return "float" + std::to_string(type.columns);
    if (type.parameterClass == kClassMatrixRows)
        return "float" + std::to_string(type.rows) + "x" + std::to_string(type.columns);
    return std::string();
}

// The zero-terminated string at `offset`, or false.
bool ReadString(const uint8_t* table, size_t size, uint32_t offset, std::string& text)
{
    if (offset >= size)
        return false;
    // The search stops at the table's end, so a string without a terminator fails instead of
    // running on.
    const void* end = std::memchr(table + offset, 0, size - offset);
    if (!end)
        return false;
    text.assign(reinterpret_cast<const char*>(table + offset),
                static_cast<const uint8_t*>(end) - (table + offset));
    return true;
}

}  // namespace

std::string ReadConstantTable(const uint8_t* table, size_t size,
                              std::vector<ConstantDeclaration>& constants, std::string& creator)
{
    constants.clear();
    ShaderConstantTableHeader header;
    if (!Holds(size, 0, sizeof header))
        return "the constant table is shorter than its header";
    std::memcpy(&header, table, sizeof header);
    if (!ReadString(table, size, header.creatorOffset, creator))
        return "the constant table's creator lies outside it";
    // Bounding the count first keeps the product below from overflowing where size_t has 32 bits.
    if (header.constantCount > size / sizeof(ShaderConstantInfo) ||
        !Holds(size, header.constantInfoOffset,
               size_t(header.constantCount) * sizeof(ShaderConstantInfo)))
        return "the constant table's entries lie outside it";

    for (uint32_t i = 0; i < header.constantCount; ++i) {
        ShaderConstantInfo info;
        // Copied out rather than cast in place, since the table's offset may be misaligned for the
        // struct.
        std::memcpy(&info, table + header.constantInfoOffset + i * sizeof info, sizeof info);
        ConstantDeclaration constant;
        if (!ReadString(table, size, info.nameOffset, constant.name))
            return "the name of constant " + std::to_string(i) + " lies outside the table";
        // The name ends up in a source line, where a space or line break in it would parse as
        // something else.
        if (!IsConstantName(constant.name))
            return "the name of constant " + std::to_string(i) +
                   " is not one that a declaration "
                   "can give";
        if (!Holds(size, info.typeInfoOffset, sizeof constant.type))
            return "the type of '" + constant.name + "' lies outside the table";
        std::memcpy(&constant.type, table + info.typeInfoOffset, sizeof constant.type);
        const std::string type = TypeName(constant.type);
        const bool sampler = constant.type.parameterClass == kClassObject;
        const ShaderRegisterSet set = sampler ? kRegisterSetSampler : kRegisterSetFloat4;
        if (type.empty() || constant.type.elements != 1 || constant.type.structMemberCount != 0 ||
            constant.type.structMemberInfoOffset != 0 || info.registerSet != set ||
            info.reserved != 0)
            return "the type of '" + constant.name + "' is not one that a declaration can give";
        constant.registerSet = set;
        constant.registerIndex = info.registerIndex;
        constant.registerCount = info.registerCount;

        // Offset 0 means no default. A default takes 16 bytes a row, so a float3 reads four floats
        // and keeps the first three. For a sampler the register count is 0, which makes any
        // default an error.
        if (info.defaultValueOffset != 0) {
            const size_t registers = sampler ? 0 : constant.type.rows;
            if (registers == 0 || !Holds(size, info.defaultValueOffset, registers * 16))
                return "the default of '" + constant.name + "' does not fit in the table";
            std::vector<float> values(registers * 4);
            std::memcpy(values.data(), table + info.defaultValueOffset, registers * 16);
            for (size_t row = 0; row < constant.type.rows; ++row)
                for (size_t column = 0; column < constant.type.columns; ++column)
                    constant.defaults.push_back(values[4 * row + column]);
        }
        constants.push_back(constant);
    }
    return std::string();
}

std::string ConstantDeclarationLine(const ConstantDeclaration& constant)
{
    const bool sampler = constant.registerSet == kRegisterSetSampler;
    std::string line = std::string(kConstantLineMarker) + " " + TypeName(constant.type) + " " +
                       constant.name + " " + (sampler ? "s" : "c") +
                       std::to_string(constant.registerIndex);
    // The count is printed only when it differs from what the type needs: a float4x4 in 4
    // registers prints none, in 3 registers it prints 3.
    const uint32_t needed =
        constant.type.parameterClass == kClassMatrixRows ? constant.type.rows : 1;
    if (constant.registerCount != needed)
        line += " " + std::to_string(constant.registerCount);
    for (size_t i = 0; i < constant.defaults.size(); ++i)
        line += (i == 0 ? " = " : ", ") + FormatFloat(constant.defaults[i]);
    return line;
}
