#include "formats/ShaderBytecode.h"

#include "formats/ShaderConstantTable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Sizes computed from untrusted counts saturate here, far above any table.
constexpr uint64_t kHugeSize = uint64_t(1) << 40;
// Deeper nesting than this is refused before it can exhaust a reader's stack.
constexpr int kMaxTypeDepth = 16;
// D3DX makes an entry for every element of an array and every member of
// every struct, shared types included, so a small table can stand for
// billions of entries; a constant's type may expand to at most this many.
constexpr uint64_t kMaxExpandedTypes = uint64_t(1) << 16;

uint32_t ReadToken(const uint8_t* bytes, size_t index)
{
    uint32_t token;
    std::memcpy(&token, bytes + 4 * index, sizeof token);
    return token;
}

uint64_t SaturatedProduct(uint64_t a, uint64_t b)
{
    if (a != 0 && b > kHugeSize / a)
        return kHugeSize;
    return a * b;
}

uint64_t RegisterBytes(uint16_t registerSet)
{
    switch (registerSet) {
    case kRegisterSetBool:
        return 4;
    case kRegisterSetInt4:
    case kRegisterSetFloat4:
        return 16;
    default:
        return 0;
    }
}

bool IsKnownOpcode(uint32_t opcode)
{
    // nop to defi, then texcoord to breakp; the rest belong to no shader model.
    return opcode <= 48 || (opcode >= 64 && opcode <= 96);
}

class ConstantTableChecker {
public:
    ConstantTableChecker(const uint8_t* table, size_t size, const ShaderRegisterLimits& limits,
                         const std::string& model)
        : table_(table), size_(size), limits_(limits), model_(model)
    {
        // A string is terminated inside the table when a zero byte follows
        // its start, so one scan answers that for every offset at once.
        for (size_t i = size; i > 0; --i) {
            if (table[i - 1] == 0) {
                endOfStrings_ = i;
                break;
            }
        }
    }

    std::string Check()
    {
        if (size_ < sizeof(ShaderConstantTableHeader))
            return "has a constant table too short for its header";
        ShaderConstantTableHeader header;
        std::memcpy(&header, table_, sizeof header);
        // D3DX refuses a table whose header is not its own size without reading
        // further, and the program then loads without a table.
        if (header.size != sizeof header)
            return std::string();
        if (!IsString(header.creatorOffset))
            return "has a constant table whose creator string lies outside it";
        if (!IsString(header.targetOffset))
            return "has a constant table whose target string lies outside it";
        if (!Holds(header.constantInfoOffset,
                   SaturatedProduct(header.constantCount, sizeof(ShaderConstantInfo))))
            return "has a constant table whose constant entries lie outside it";

        for (uint32_t i = 0; i < header.constantCount; ++i) {
            ShaderConstantInfo info;
            std::memcpy(&info, table_ + header.constantInfoOffset + i * sizeof info, sizeof info);
            const std::string which = "constant " + std::to_string(i);
            if (!IsString(info.nameOffset))
                return "has a constant table whose name of " + which + " lies outside it";
            if (info.registerSet > kRegisterSetSampler)
                return "has a constant table whose " + which + " has the unknown register set " +
                       std::to_string(info.registerSet);
            uint64_t valueBytes = 0;
            const std::string reason = CheckType(info.typeInfoOffset, 0, which, valueBytes);
            if (!reason.empty())
                return reason;
            if (expanded_[info.typeInfoOffset] > kMaxExpandedTypes)
                return "has a constant table whose type of " + which +
                       " expands to too many members";
            // D3DX copies whole registers from a default value; a reader of the
            // value by its type reads rows * columns values of each element.
            const uint64_t registerBytes =
                uint64_t(info.registerCount) * RegisterBytes(info.registerSet);
            if (info.defaultValueOffset != 0 &&
                !Holds(info.defaultValueOffset, std::max(valueBytes, registerBytes)))
                return "has a constant table whose default value of " + which + " lies outside it";
            // D3DX sets as many registers as the entry or its type takes,
            // whichever is more, and the device has only the model's.
            const uint64_t registers =
                std::max<uint64_t>(info.registerCount, TypeRegisters(info.typeInfoOffset));
            const uint32_t limit = limits_.Of(info.registerSet);
            if (info.registerIndex >= limit || registers > limit - info.registerIndex)
                return "has a constant table whose " + which + " takes " +
                       std::to_string(registers) + " " + kSetNames[info.registerSet] +
                       " registers from register " + std::to_string(info.registerIndex) +
                       ", past the " + std::to_string(limit) + " that a " + model_ + " program has";
        }
        return std::string();
    }

private:
    static constexpr const char* kSetNames[] = {"boolean", "integer", "float", "sampler"};

    // The registers that a value of the checked type at `offset` fills: a
    // register a row or a column of a matrix (by its class), one for any
    // other value, the members' sum for a struct, times the elements.
    uint64_t TypeRegisters(uint32_t offset)
    {
        auto known = registers_.find(offset);
        if (known != registers_.end())
            return known->second;
        ShaderTypeInfo type;
        std::memcpy(&type, table_ + offset, sizeof type);
        uint64_t element = 1;
        if (type.parameterClass == kClassMatrixRows)
            element = type.rows;
        else if (type.parameterClass == kClassMatrixColumns)
            element = type.columns;
        if (type.structMemberCount > 0) {
            element = 0;
            for (uint32_t m = 0; m < type.structMemberCount; ++m) {
                ShaderStructMemberInfo member;
                std::memcpy(&member, table_ + type.structMemberInfoOffset + m * sizeof member,
                            sizeof member);
                element = std::min(element + TypeRegisters(member.typeInfoOffset), kHugeSize);
            }
        }
        const uint64_t registers = SaturatedProduct(element, std::max<uint16_t>(type.elements, 1));
        registers_[offset] = registers;
        return registers;
    }

    bool Holds(uint64_t offset, uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    bool IsString(uint32_t offset) const { return offset < endOfStrings_; }

    // Checks the type entry at `offset` and everything it refers to, and gives
    // the number of bytes that a default value of the type takes. Returns the
    // reason, naming `which` constant the type belongs to, or an empty string.
    std::string CheckType(uint32_t offset, int depth, const std::string& which,
                          uint64_t& valueBytes)
    {
        auto known = types_.find(offset);
        if (known != types_.end()) {
            if (known->second == kInProgress)
                return "has a constant table whose type of " + which + " contains itself";
            valueBytes = known->second;
            return std::string();
        }
        if (depth > kMaxTypeDepth)
            return "has a constant table whose type of " + which + " nests too deeply";
        if (!Holds(offset, sizeof(ShaderTypeInfo)))
            return "has a constant table whose type entry of " + which + " lies outside it";
        ShaderTypeInfo type;
        std::memcpy(&type, table_ + offset, sizeof type);
        types_[offset] = kInProgress;

        uint64_t elementBytes = 0;
        uint64_t memberEntries = 0;
        if (type.structMemberCount > 0) {
            if (!Holds(type.structMemberInfoOffset,
                       uint64_t(type.structMemberCount) * sizeof(ShaderStructMemberInfo)))
                return "has a constant table whose struct members of " + which + " lie outside it";
            for (uint32_t m = 0; m < type.structMemberCount; ++m) {
                ShaderStructMemberInfo member;
                std::memcpy(&member, table_ + type.structMemberInfoOffset + m * sizeof member,
                            sizeof member);
                if (!IsString(member.nameOffset))
                    return "has a constant table whose struct member name of " + which +
                           " lies outside it";
                uint64_t memberBytes = 0;
                const std::string reason =
                    CheckType(member.typeInfoOffset, depth + 1, which, memberBytes);
                if (!reason.empty())
                    return reason;
                elementBytes = std::min(elementBytes + memberBytes, kHugeSize);
                memberEntries =
                    std::min(memberEntries + expanded_[member.typeInfoOffset], kHugeSize);
            }
        }
        if (type.parameterClass != kClassStruct)
            elementBytes = SaturatedProduct(uint64_t(type.rows) * type.columns, 4);
        valueBytes = SaturatedProduct(elementBytes, type.elements);
        types_[offset] = valueBytes;
        // The type itself, an entry per element of an array, and the members
        // of each element.
        const uint64_t elements = std::max<uint64_t>(type.elements, 1);
        expanded_[offset] =
            std::min(1 + (elements > 1 ? elements : 0) + SaturatedProduct(elements, memberEntries),
                     kHugeSize);
        return std::string();
    }

    static constexpr uint64_t kInProgress = ~uint64_t(0);
    const uint8_t* table_;
    size_t size_;
    ShaderRegisterLimits limits_;
    std::string model_;                       // "vs_3_0" and the like, for the messages
    size_t endOfStrings_ = 0;                 // one past the last zero byte
    std::map<uint32_t, uint64_t> types_;      // offset -> value bytes, or kInProgress
    std::map<uint32_t, uint64_t> expanded_;   // offset -> entries when fully expanded
    std::map<uint32_t, uint64_t> registers_;  // offset -> registers that the type fills
};

// Where D3DX's search for the constant table ends: at the block it takes for
// the table, or at an end token with none found, or it would read past the
// bytes.
struct TableSearch {
    enum Outcome { Found, NotFound, RunsOutside } outcome;
    size_t blockIndex;  // the block's first token, when Found
};

// D3DX does not walk the program by its instruction lengths when it looks for
// the table: it looks at every token in turn, parameters and the values of
// def instructions included, takes any token whose low 16 bits are the
// comment opcode for a comment block, reads the token after it as the
// block's fourcc and jumps over the block by its length. So a def value can
// send it far past the end of the program, or into a comment's contents.
TableSearch SearchTableAsD3DX(const uint8_t* bytes, size_t tokenCount)
{
    for (size_t i = 1;; ++i) {
        if (i >= tokenCount)
            return {TableSearch::RunsOutside, 0};
        const uint32_t token = ReadToken(bytes, i);
        if (token == kShaderEndToken)
            return {TableSearch::NotFound, 0};
        if ((token & 0xFFFF) != kShaderCommentOpcode)
            continue;
        if (i + 1 >= tokenCount)
            return {TableSearch::RunsOutside, 0};
        if (ReadToken(bytes, i + 1) == kConstantTableFourcc)
            return {TableSearch::Found, i};
        i += (token >> kShaderCommentLengthShift) & kShaderCommentLengthMask;
    }
}

// The program as the device reads it, by instruction lengths; the block index
// of every constant table it checks goes to `tables`.
std::string WalkAsTheDevice(const uint8_t* bytes, size_t size, ShaderKind kind,
                            std::vector<size_t>& tables)
{
    const size_t tokenCount = bytes ? size / 4 : 0;
    if (tokenCount < 2)
        return "is too short to hold a shader program";

    const uint32_t version = ReadToken(bytes, 0);
    const uint32_t prefix = version & 0xFFFF0000;
    const bool vertex = kind == ShaderKind::Vertex;
    if (prefix != (vertex ? kVertexShaderVersionPrefix : kPixelShaderVersionPrefix)) {
        if (prefix == (vertex ? kPixelShaderVersionPrefix : kVertexShaderVersionPrefix))
            return vertex ? "is a pixel shader program, not a vertex shader program"
                          : "is a vertex shader program, not a pixel shader program";
        return vertex ? "is not a vertex shader program" : "is not a pixel shader program";
    }
    const uint32_t major = (version >> 8) & 0xFF;
    const uint32_t minor = version & 0xFF;
    const std::string numbers = std::to_string(major) + "." + std::to_string(minor);
    // Below shader model 2 an instruction's length follows only from its
    // opcode, so such a program cannot be walked without a table of them.
    if (major == 1)
        return "is a shader model 1 program (version " + numbers +
               "), whose instructions carry no lengths; only shader models 2 and 3 are read";
    if (!((major == 2 && minor <= 1) || (major == 3 && minor == 0)))
        return "is a version " + numbers + " program; only versions 2.0, 2.x and 3.0 are read";
    const ShaderRegisterLimits limits = ShaderRegisterLimitsOf(vertex, major, minor);
    const std::string model = std::string(vertex ? "vs_" : "ps_") + std::to_string(major) + "_" +
                              (minor == 0 ? "0" : "x");

    for (size_t i = 1;;) {
        if (i >= tokenCount)
            return "has no end token";
        const uint32_t token = ReadToken(bytes, i);
        if (token == kShaderEndToken)
            break;
        const size_t following = tokenCount - i - 1;
        const uint32_t opcode = token & 0xFFFF;
        if (opcode == kShaderCommentOpcode) {
            const uint32_t length = (token >> kShaderCommentLengthShift) & kShaderCommentLengthMask;
            if (length > following)
                return "has a comment block that runs past its end";
            if (length >= 1 && ReadToken(bytes, i + 1) == kConstantTableFourcc) {
                ConstantTableChecker table(bytes + 4 * (i + 2), 4 * size_t(length - 1), limits,
                                           model);
                const std::string reason = table.Check();
                if (!reason.empty())
                    return reason;
                tables.push_back(i);
            }
            i += 1 + length;
            continue;
        }
        if (token & 0x80000000)
            return "has a parameter token where an instruction should be";
        if (!IsKnownOpcode(opcode))
            return "has the unknown instruction code " + std::to_string(opcode);
        const uint32_t length =
            (token >> kShaderInstructionLengthShift) & kShaderInstructionLengthMask;
        if (length > following)
            return "has an instruction that runs past its end";
        i += 1 + length;
    }
    return std::string();
}

}  // namespace

std::string CheckShaderInstructions(const uint8_t* bytes, size_t size, ShaderKind kind)
{
    std::vector<size_t> tables;
    return WalkAsTheDevice(bytes, size, kind, tables);
}

std::string CheckShaderBytecode(const uint8_t* bytes, size_t size, ShaderKind kind)
{
    std::vector<size_t> tables;
    const std::string reason = WalkAsTheDevice(bytes, size, kind, tables);
    if (!reason.empty())
        return reason;
    // The device reads the program as walked above, D3DX its table where its
    // own search finds one: that must be a table checked there.
    const TableSearch search = SearchTableAsD3DX(bytes, size / 4);
    if (search.outcome == TableSearch::RunsOutside)
        return "sends D3DX's search for its constant table past its end";
    if (search.outcome == TableSearch::Found &&
        std::find(tables.begin(), tables.end(), search.blockIndex) == tables.end())
        return "leads D3DX's search for its constant table to a table that is not one of its "
               "comment blocks";
    return std::string();
}
