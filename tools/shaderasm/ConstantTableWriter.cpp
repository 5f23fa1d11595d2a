/*
 * Lays out a program's constants as a table in one growing byte buffer and wraps it in a comment
 * block. Offsets are known only once the data they point to is appended, so the header and entries
 * are first appended as placeholders, filled in as local copies while types, strings and defaults
 * follow, and finally written over the placeholders.
 */
#include "tools/shaderasm/ConstantTableWriter.h"

#include "formats/ShaderBytecode.h"
#include "formats/ShaderConstantTable.h"

#include <cstring>

namespace {

class TableBuilder {
public:
    // Appends and returns the offset of what was appended.
    uint32_t Append(const void* data, size_t size)
    {
        const uint32_t offset = static_cast<uint32_t>(bytes_.size());
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
        return offset;
    }

    // The extra byte is the terminating zero, by which a reader finds the string's end.
    uint32_t AppendString(const std::string& text) { return Append(text.c_str(), text.size() + 1); }

    void Align()
    {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
    }

    // Overwrites bytes in place without growing the buffer, so the whole range must have been
    // appended before.
    template <typename T>
    void Put(uint32_t offset, const T& value)
    {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
    }

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint32_t> EncodeConstantTableComment(const AssemblyProgram& program)
{
    const std::vector<ConstantDeclaration>& constants = program.constants;
    TableBuilder table;
    ShaderConstantTableHeader header = {};
    header.size = sizeof header;
    header.version =
        ShaderVersionToken(program.model.kind, program.model.major, program.model.minor);
    header.constantCount = static_cast<uint32_t>(constants.size());
    table.Append(&header, sizeof header);

    // Entries and types first, at fixed places; the strings and default values
    // that they point to follow.
    std::vector<ShaderConstantInfo> infos(constants.size());
    // Reserves zeroed entries. A constant without defaults keeps a defaultValueOffset of 0, which
    // the reader takes as none.
    header.constantInfoOffset = table.Append(infos.data(), infos.size() * sizeof(infos[0]));
    for (size_t i = 0; i < constants.size(); ++i) {
        infos[i].registerSet = constants[i].registerSet;
        // The casts keep only the low 16 bits, so index and count must already be below 65536.
        infos[i].registerIndex = static_cast<uint16_t>(constants[i].registerIndex);
        infos[i].registerCount = static_cast<uint16_t>(constants[i].registerCount);
        infos[i].typeInfoOffset = table.Append(&constants[i].type, sizeof constants[i].type);
    }
    for (size_t i = 0; i < constants.size(); ++i)
        infos[i].nameOffset = table.AppendString(constants[i].name);
    header.creatorOffset = table.AppendString(kConstantTableCreator);
    header.targetOffset = table.AppendString(program.model.Name());
    // The strings can end at any byte; padding starts the float values at a multiple of 4.
    table.Align();
    for (size_t i = 0; i < constants.size(); ++i) {
        const ConstantDeclaration& constant = constants[i];
        if (constant.defaults.empty())
            continue;
        // D3DX copies default values straight into whole registers, so each
        // row takes a register's four components, zero beyond its columns.
        std::vector<float> registers(4 * constant.type.rows, 0.0f);
        // Needs rows * columns defaults. In a float2x3, row 1 column 2 moves from defaults[5] to
        // registers[6], and registers[3] and [7] stay zero.
        for (size_t row = 0; row < constant.type.rows; ++row)
            for (size_t column = 0; column < constant.type.columns; ++column)
                registers[4 * row + column] =
                    constant.defaults[row * constant.type.columns + column];
        infos[i].defaultValueOffset =
            table.Append(registers.data(), registers.size() * sizeof(float));
    }
    table.Align();

    table.Put(0, header);
    for (size_t i = 0; i < infos.size(); ++i)
        table.Put(header.constantInfoOffset + static_cast<uint32_t>(i * sizeof infos[i]), infos[i]);

    const size_t length = 1 + table.Size() / 4;  // the fourcc, then the table
    // A longer length would spill out of its bit field in the comment token.
    if (length > kShaderCommentLengthMask)
        return {};
    // The length leaves out the comment token itself: a table of 100 bytes gives length 26 and 27
    // tokens.
    std::vector<uint32_t> tokens(1 + length);
    tokens[0] = kShaderCommentOpcode | static_cast<uint32_t>(length) << kShaderCommentLengthShift;
    tokens[1] = kConstantTableFourcc;
    std::memcpy(tokens.data() + 2, table.Bytes().data(), table.Size());
    return tokens;
}
