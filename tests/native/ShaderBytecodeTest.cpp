/*
 * Checks that CheckShaderBytecode answers well-formed Direct3D 9 programs with an empty string and
 * broken ones with a reason, often compared word for word. Programs come from the assembler or
 * from hand-written token lists, which FromTokens turns into bytes. Tests of the constant table
 * cut an assembled program apart with SplitProgram, edit the table's raw bytes and join the parts
 * again, so the comment block around the table stays well formed and only the edit is judged. The
 * tests share no mutable state and can run in any order.
 */
#include "formats/ShaderBytecode.h"
#include "formats/ShaderConstantTable.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Yields a table with two entries: constant 0 is g_color, a float3 with a default value, and
// constant 1 is g_sampler. The table tests address them by these numbers and edit g_color's type
// and default in place, so a change to these declarations must keep the numbering and the default.
const char kPixelSource[] =
    "ps_3_0\n"
    "//! float3 g_color c3 = 1, 1, 1\n"
    "//! sampler2D g_sampler s0\n"
    "dcl_texcoord0 v0.xy\n"
    "dcl_2d s0\n"
    "def c4, 1, 0, 0, 0\n"
    "texld r0, v0, s0\n"
    "mul oC0, r0, c3\n";

std::vector<uint8_t> Assembled(const char* source)
{
    const AssemblyResult result = AssembleShader(source);
    // The streamed message is evaluated only when the expectation fails, so errors[0] is read just
    // when there is an entry. ASSERT_TRUE would not compile here, since it returns without a
    // value.
    EXPECT_TRUE(result.errors.empty()) << result.errors[0].message;
    return result.bytes;
}

// Copies the tokens in the host's byte order, so the result is proper bytecode, which is
// little-endian, only on a little-endian host.
std::vector<uint8_t> FromTokens(const std::vector<uint32_t>& tokens)
{
    std::vector<uint8_t> bytes(tokens.size() * 4);
    std::memcpy(bytes.data(), tokens.data(), bytes.size());
    return bytes;
}

std::vector<uint32_t> ToTokens(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> tokens(bytes.size() / 4);
    // The division drops an incomplete last token, so the copy is sized by the tokens: 10 bytes
    // give two tokens and 8 bytes copied. Copying bytes.size() would write past the vector.
    std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
    return tokens;
}

// "def c31, ..." with the four values given as bits.
std::vector<uint32_t> Def(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    // The low 16 bits, 0x0051, are the opcode, and the 5 in the top byte counts the tokens that
    // follow: the destination and four values. A walk by instruction lengths therefore steps over
    // the values whatever their bits look like.
    return {0x05000051, 0xA00F001F, x, y, z, w};
}

// The tokens with `more` put in right after the version token.
std::vector<uint32_t> AfterVersion(std::vector<uint32_t> tokens, const std::vector<uint32_t>& more)
{
    // Needs at least the version token, or begin() + 1 is out of range. The list is taken by
    // value, so the caller's tokens can be used again for the next case.
    tokens.insert(tokens.begin() + 1, more.begin(), more.end());
    return tokens;
}

// An empty result means the program was accepted; otherwise it is the reason for refusal. The kind
// is what the caller expects, to be compared with the version token.
std::string Check(const std::vector<uint8_t>& bytes, ShaderKind kind = ShaderKind::Pixel)
{
    return CheckShaderBytecode(bytes.data(), bytes.size(), kind);
}

// A program taken apart around its constant table, which the assembler puts
// right after the version token, so that a test can change the table and
// put the program back together with the comment's length to match.
struct SplitProgram {
    uint32_t version = 0;
    // Starts after the comment's FOURCC, so the offsets stored in the table are also indexes into
    // this vector.
    std::vector<uint8_t> table;
    std::vector<uint8_t> rest;

    // Takes the second token to be the table's comment without checking it, so the program must
    // have a table in that place.
    explicit SplitProgram(const std::vector<uint8_t>& program)
    {
        uint32_t comment = 0;
        std::memcpy(&version, program.data(), 4);
        std::memcpy(&comment, program.data() + 4, 4);
        // The length counts the FOURCC but not the comment token itself. With a length of 8 the
        // table is bytes 12 to 39, 28 bytes, and the rest begins at byte 40.
        const size_t length = comment >> 16;
        table.assign(program.begin() + 12, program.begin() + 8 + 4 * length);
        rest.assign(program.begin() + 8 + 4 * length, program.end());
    }

    std::vector<uint8_t> Join() const
    {
        std::vector<uint8_t> padded = table;
        // Comments are measured in whole tokens, so an odd-sized table is filled up with zeros: 25
        // bytes become 28, and the length becomes 1 + 7 = 8. The padding goes into a copy and
        // leaves the table as the test set it.
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        const uint32_t header[3] = {version,
                                    kShaderCommentOpcode | uint32_t(1 + padded.size() / 4) << 16,
                                    kConstantTableFourcc};
        std::vector<uint8_t> bytes(sizeof header + padded.size() + rest.size());
        std::memcpy(bytes.data(), header, sizeof header);
        std::copy(padded.begin(), padded.end(), bytes.begin() + sizeof header);
        std::copy(rest.begin(), rest.end(), bytes.begin() + sizeof header + padded.size());
        return bytes;
    }

    // Copies the value out because a byte offset promises no alignment for T. The offset is not
    // checked, so the whole value must lie inside the table.
    template <typename T>
    T Get(size_t offset) const
    {
        T value;
        std::memcpy(&value, table.data() + offset, sizeof value);
        return value;
    }

    // Writing past the end grows the table, with zeros in the gap. Tests use this to append new
    // type entries at the old size, where they overwrite nothing.
    template <typename T>
    void Set(size_t offset, const T& value)
    {
        if (table.size() < offset + sizeof value)
            table.resize(offset + sizeof value, 0);
        std::memcpy(table.data() + offset, &value, sizeof value);
    }

    ShaderConstantTableHeader Header() const { return Get<ShaderConstantTableHeader>(0); }
    size_t InfoOffset(size_t constant) const
    {
        // Reads the header anew on each call, so an edit to constantInfoOffset also moves where
        // later Info and SetInfo calls look.
        return Header().constantInfoOffset + constant * sizeof(ShaderConstantInfo);
    }
    ShaderConstantInfo Info(size_t constant) const
    {
        return Get<ShaderConstantInfo>(InfoOffset(constant));
    }
    // Info returns a copy, so a changed entry takes effect only once it is written back here.
    void SetInfo(size_t constant, const ShaderConstantInfo& info)
    {
        Set(InfoOffset(constant), info);
    }
};

}  // namespace

TEST(ShaderBytecode, AssembledProgramsOfBothKindsAreGood)
{
    EXPECT_EQ(Check(Assembled(kPixelSource)), "");
    EXPECT_EQ(Check(Assembled("vs_3_0\n//! float4x4 g_m c0\ndcl_position o0\nmov o0, c0\n"),
                    ShaderKind::Vertex),
              "");
    EXPECT_EQ(Check(Assembled("vs_2_0\nmov oPos, c0\n"), ShaderKind::Vertex), "");
    // Without any comment block, and with bytes after the end token.
    std::vector<uint8_t> bare =
        FromTokens({0xFFFF0200, 0x02000001, 0x800F0800, 0xA0E40000, kShaderEndToken});
    EXPECT_EQ(Check(bare), "");
    // Five bytes make the size 25, no longer a multiple of four, so this also covers a trailing
    // part of a token.
    bare.insert(bare.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(Check(bare), "") << "bytes after the end token are allowed";
}

TEST(ShaderBytecode, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> program = Assembled(kPixelSource);
    // Goes through sizes that cut a token in half as well as whole-token ones. The comparison with
    // program.size() leaves out the full program, which is good.
    for (size_t size = 0; size < program.size(); ++size)
        EXPECT_NE(CheckShaderBytecode(program.data(), size, ShaderKind::Pixel), "") << size;
    // A null pointer is refused even with a size that claims 100 bytes, and gets the same reason
    // as a program that is too short.
    EXPECT_EQ(CheckShaderBytecode(nullptr, 100, ShaderKind::Pixel),
              "is too short to hold a shader program");
}

TEST(ShaderBytecode, TokenStreamFaultsAreRefusedWithTheReason)
{
    // The 2 in the first token's top byte says that two parameter tokens follow. Cases that leave
    // one out test what the walk does with the length.
    const uint32_t mov[] = {0x02000001, 0x800F0800, 0xA0E40000};
    // Lengths are judged against what remains. The comment 0x0004FFFE announces four tokens where
    // three are left, so it runs past the end; 0x0003FFFE fits exactly, but swallows the end
    // token, so the program has none. A mov with one parameter missing takes the end token as its
    // second in the same way.
    struct Case {
        std::vector<uint32_t> tokens;
        ShaderKind kind;
        const char* reason;
    } cases[] = {
        {{0xFFFF0300}, ShaderKind::Pixel, "is too short to hold a shader program"},
        {{0xFFFF0300, kShaderEndToken},
         ShaderKind::Vertex,
         "is a pixel shader program, not a vertex shader program"},
        {{0xFFFE0300, kShaderEndToken},
         ShaderKind::Pixel,
         "is a vertex shader program, not a pixel shader program"},
        {{0x12345678, kShaderEndToken}, ShaderKind::Pixel, "is not a pixel shader program"},
        {{0x00000000, kShaderEndToken}, ShaderKind::Vertex, "is not a vertex shader program"},
        {{0xFFFE0101, kShaderEndToken},
         ShaderKind::Vertex,
         "is a shader model 1 program (version 1.1), whose instructions carry no lengths; only "
         "shader models 2 and 3 are read"},
        {{0xFFFF0104, 0x00000001, kShaderEndToken},
         ShaderKind::Pixel,
         "is a shader model 1 program (version 1.4), whose instructions carry no lengths; only "
         "shader models 2 and 3 are read"},
        {{0xFFFF0301, kShaderEndToken},
         ShaderKind::Pixel,
         "is a version 3.1 program; only versions 2.0, 2.x and 3.0 are read"},
        {{0xFFFF0300, mov[0], mov[1], mov[2]}, ShaderKind::Pixel, "has no end token"},
        {{0xFFFF0300, mov[0], mov[1]},
         ShaderKind::Pixel,
         "has an instruction that runs past its end"},
        {{0xFFFF0300, 0x0004FFFE, 0, 0, kShaderEndToken},
         ShaderKind::Pixel,
         "has a comment block that runs past its end"},
        // An end token inside a comment or an instruction is not the end.
        {{0xFFFF0300, 0x0003FFFE, 0, 0, kShaderEndToken}, ShaderKind::Pixel, "has no end token"},
        {{0xFFFF0300, mov[0], mov[1], kShaderEndToken}, ShaderKind::Pixel, "has no end token"},
        {{0xFFFF0300, 0xFFFFFFFF, kShaderEndToken},
         ShaderKind::Pixel,
         "has a parameter token where an instruction should be"},
        {{0xFFFF0300, 0x00000031, kShaderEndToken},
         ShaderKind::Pixel,
         "has the unknown instruction code 49"},
        {{0xFFFF0300, 0x0000FFFD, kShaderEndToken},
         ShaderKind::Pixel,
         "has the unknown instruction code 65533"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(FromTokens(c.tokens), c.kind), c.reason) << c.reason;
}

TEST(ShaderBytecode, GarbageIsRefusedWithoutReadingOutside)
{
    // A fixed pseudo-random sequence behind a good version token, so that the
    // walk reaches the instruction and comment lengths.
    uint32_t state = 12345;
    for (int trial = 0; trial < 2000; ++trial) {
        // The outcome of these trials is not compared, as a random stream could happen to be well
        // formed; what counts is that the check stays inside the buffer.
        std::vector<uint32_t> tokens = {0xFFFF0300};
        // Cycles through 0 to 39 tokens after the version, so each length comes up 50 times in the
        // 2000 trials.
        const int count = trial % 40;
        for (int i = 0; i < count; ++i) {
            // Unsigned overflow wraps by definition, so each run sees the same sequence. The state
            // carries over between trials, which gives equal lengths different contents.
            state = state * 1664525u + 1013904223u;
            // Clears the top bit, which marks a parameter token. With it set, a token in an
            // instruction's place would be refused at once and its length never used.
            tokens.push_back(state & ~0x80000000u);
        }
        std::vector<uint8_t> bytes = FromTokens(tokens);
        // Heap copies of the exact size, so that a sanitizer or a guard page
        // catches a read past the end.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        (void)CheckShaderBytecode(exact.data(), exact.size(), ShaderKind::Pixel);
    }
    // Here the version token itself is bad, so each size must be refused, including those below
    // one token and those that are no multiple of four.
    for (size_t size = 0; size < 64; ++size) {
        std::vector<uint8_t> junk(size, 0xFF);
        EXPECT_NE(CheckShaderBytecode(junk.data(), junk.size(), ShaderKind::Pixel), "");
    }
}

TEST(ShaderBytecode, ConstantTableFaultsAreRefusedWithTheReason)
{
    const SplitProgram good(Assembled(kPixelSource));
    // Shows that splitting and joining alone does no harm; otherwise the refusals below could come
    // from Join rather than from the edits.
    ASSERT_EQ(Check(good.Join()), "");
    // This is the first offset outside the table, used both as the nearest bad offset and as the
    // place to append entries. It is a multiple of four because the table was cut out of whole
    // tokens.
    const uint32_t size = static_cast<uint32_t>(good.table.size());

    struct Case {
        const char* reason;
        std::function<void(SplitProgram&)> change;
    } cases[] = {
        {"has a constant table too short for its header",
         [](SplitProgram& p) {
             // The header takes 28 bytes, so this cuts off its last field, the target offset.
             p.table.resize(24);
         }},
        {"has a constant table whose creator string lies outside it",
         [&](SplitProgram& p) {
             p.Set<uint32_t>(4, size);
         }},
        {"has a constant table whose creator string lies outside it",
         [&](SplitProgram& p) {
             // A string that runs to the table's last byte without its zero.
             p.Set<uint32_t>(size - 4, 0x41414141);
             p.Set<uint32_t>(4, size - 4);
         }},
        {"has a constant table whose target string lies outside it",
         [](SplitProgram& p) {
             // The largest offset catches range checks done by 32-bit addition: 0xFFFFFFFF + 1
             // wraps to 0 and would seem to lie inside.
             p.Set<uint32_t>(24, 0xFFFFFFFF);
         }},
        {"has a constant table whose constant entries lie outside it",
         [](SplitProgram& p) {
             // Offset 12 holds the number of constants. The entries start at a good offset here,
             // and only their count takes them outside.
             p.Set<uint32_t>(12, 0x10000000);
         }},
        {"has a constant table whose constant entries lie outside it",
         [&](SplitProgram& p) {
             // Offset 16 holds the start of the entries. The last 20 bytes have room for one
             // entry, but the table lists two.
             p.Set<uint32_t>(16, size - 20);
         }},
        {"has a constant table whose name of constant 1 lies outside it",
         [&](SplitProgram& p) {
             ShaderConstantInfo info = p.Info(1);
             info.nameOffset = size;
             p.SetInfo(1, info);
         }},
        {"has a constant table whose constant 0 has the unknown register set 4",
         [](SplitProgram& p) {
             ShaderConstantInfo info = p.Info(0);
             info.registerSet = 4;
             p.SetInfo(0, info);
         }},
        {"has a constant table whose type entry of constant 1 lies outside it",
         [&](SplitProgram& p) {
             ShaderConstantInfo info = p.Info(1);
             // A type entry takes 16 bytes and only 8 are left, so it starts inside the table and
             // ends outside.
             info.typeInfoOffset = size - 8;
             p.SetInfo(1, info);
         }},
        {"has a constant table whose default value of constant 0 lies outside it",
         [&](SplitProgram& p) {
             // A float3 default fills a whole register: 16 bytes.
             ShaderConstantInfo info = p.Info(0);
             // Twelve bytes would do for the three floats alone, so a check that went by the
             // type's columns would let this pass.
             info.defaultValueOffset = size - 12;
             p.SetInfo(0, info);
         }},
        {"has a constant table whose default value of constant 0 lies outside it",
         [&](SplitProgram& p) {
             // Three registers of defaults where the table holds one.
             ShaderConstantInfo info = p.Info(0);
             info.registerCount = 3;
             info.defaultValueOffset = size - 16;
             p.SetInfo(0, info);
         }},
        {"has a constant table whose struct members of constant 0 lie outside it",
         [&](SplitProgram& p) {
             ShaderTypeInfo type = p.Get<ShaderTypeInfo>(p.Info(0).typeInfoOffset);
             type.structMemberCount = 1;
             // A member entry takes 8 bytes, a name offset and a type offset, and 4 are left. The
             // class is not changed to a struct, so the member range must be checked whatever the
             // class says.
             type.structMemberInfoOffset = size - 4;
             p.Set(p.Info(0).typeInfoOffset, type);
         }},
        {"has a constant table whose struct member name of constant 0 lies outside it",
         [&](SplitProgram& p) {
             const uint32_t typeOffset = p.Info(0).typeInfoOffset;
             ShaderTypeInfo type = p.Get<ShaderTypeInfo>(typeOffset);
             type.parameterClass = kClassStruct;
             type.structMemberCount = 1;
             type.structMemberInfoOffset = size;
             p.Set(typeOffset, type);
             // The appended member makes the table size + 8 bytes long, so a name at size + 100 is
             // still outside. Its type is a good one, which leaves the name as the only thing to
             // refuse.
             p.Set(size, ShaderStructMemberInfo{size + 100, p.Info(1).typeInfoOffset});
         }},
        {"has a constant table whose type of constant 0 contains itself",
         [&](SplitProgram& p) {
             const uint32_t typeOffset = p.Info(0).typeInfoOffset;
             ShaderTypeInfo type = p.Get<ShaderTypeInfo>(typeOffset);
             type.parameterClass = kClassStruct;
             type.structMemberCount = 1;
             type.structMemberInfoOffset = size;
             p.Set(typeOffset, type);
             // The member's type is the struct that holds it, so a walk without a check for this
             // would never finish.
             p.Set(size, ShaderStructMemberInfo{p.Info(0).nameOffset, typeOffset});
         }},
        {"has a constant table whose type of constant 0 nests too deeply",
         [&](SplitProgram& p) {
             // A chain of 20 structs, each the only member of the one before.
             ShaderConstantInfo info = p.Info(0);
             info.typeInfoOffset = size;
             // Offset 0 means no default value. Without this the default would be judged against
             // the new type, and might be refused for another reason than the one under test.
             info.defaultValueOffset = 0;
             p.SetInfo(0, info);
             for (uint32_t level = 0; level < 20; ++level) {
                 // Each level takes 24 bytes, a 16-byte type and its one 8-byte member, whose type
                 // offset is the start of the next level. The last member points at the scalar put
                 // behind the chain, so all offsets are good and only the depth is at fault.
                 const uint32_t at = size + level * 24;
                 p.Set(at, ShaderTypeInfo{kClassStruct, kTypeVoid, 1, 1, 1, 1, at + 16});
                 p.Set(at + 16, ShaderStructMemberInfo{p.Info(0).nameOffset, at + 24});
             }
             p.Set(size + 20 * 24, ShaderTypeInfo{kClassScalar, kTypeFloat, 1, 1, 1, 0, 0});
         }},
        {"has a constant table whose type of constant 0 expands to too many members",
         [&](SplitProgram& p) {
             // Six levels of structs whose eight members all share the next
             // level's type: a few hundred bytes that expand to 8^6 entries.
             ShaderConstantInfo info = p.Info(0);
             info.typeInfoOffset = size;
             info.defaultValueOffset = 0;
             p.SetInfo(0, info);
             // One type entry and eight members make 80 bytes, so six levels and the final scalar
             // add 496 bytes, yet expand to 262144 entries. A limit on nesting or on table size
             // alone would not stop this.
             constexpr uint32_t kLevelBytes = 16 + 8 * 8;
             for (uint32_t level = 0; level < 6; ++level) {
                 const uint32_t at = size + level * kLevelBytes;
                 p.Set(at, ShaderTypeInfo{kClassStruct, kTypeVoid, 1, 8, 1, 8, at + 16});
                 for (uint32_t m = 0; m < 8; ++m)
                     p.Set(at + 16 + 8 * m,
                           ShaderStructMemberInfo{p.Info(0).nameOffset, at + kLevelBytes});
             }
             p.Set(size + 6 * kLevelBytes, ShaderTypeInfo{kClassScalar, kTypeFloat, 1, 1, 1, 0, 0});
         }},
        {"has a constant table whose type of constant 0 expands to too many members",
         [&](SplitProgram& p) {
             // Three nested struct arrays of a hundred elements each.
             ShaderConstantInfo info = p.Info(0);
             info.typeInfoOffset = size;
             info.defaultValueOffset = 0;
             p.SetInfo(0, info);
             for (uint32_t level = 0; level < 3; ++level) {
                 const uint32_t at = size + level * 24;
                 // The 100 is the element count. Each struct has one member, so only multiplying
                 // by the elements shows the size: 100 * 100 * 100 is a million.
                 p.Set(at, ShaderTypeInfo{kClassStruct, kTypeVoid, 1, 1, 100, 1, at + 16});
                 p.Set(at + 16, ShaderStructMemberInfo{p.Info(0).nameOffset, at + 24});
             }
             p.Set(size + 3 * 24, ShaderTypeInfo{kClassScalar, kTypeFloat, 1, 1, 1, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so no change leaks into the next one.
        SplitProgram changed = good;
        c.change(changed);
        EXPECT_EQ(Check(changed.Join()), c.reason);
    }
}

TEST(ShaderBytecode, ConstantTablesPastTheModelsRegistersAreRefused)
{
    const SplitProgram good(Assembled(kPixelSource));
    // Direct3D 9's register counts of each model and set.
    struct Model {
        ShaderKind kind;
        // A minor version of 1 is how the 2_x profiles are encoded.
        uint32_t major, minor;
        const char* name;
        uint32_t bools, ints, floats, samplers;
    } models[] = {
        {ShaderKind::Vertex, 2, 0, "vs_2_0", 16, 16, 256, 0},
        {ShaderKind::Vertex, 2, 1, "vs_2_x", 16, 16, 256, 0},
        {ShaderKind::Vertex, 3, 0, "vs_3_0", 16, 16, 256, 4},
        {ShaderKind::Pixel, 2, 0, "ps_2_0", 0, 0, 32, 16},
        {ShaderKind::Pixel, 2, 1, "ps_2_x", 16, 16, 32, 16},
        {ShaderKind::Pixel, 3, 0, "ps_3_0", 16, 16, 224, 16},
    };
    // The entry's set, first register and count, and its type's class and rows.
    const auto with = [&](const Model& m, uint16_t set, uint32_t index, uint32_t count,
                          uint16_t typeClass = kClassVector, uint16_t rows = 1) {
        SplitProgram p = good;
        // Only the version token changes; the instructions stay those of the ps_3_0 program. The
        // accepted cases below thus rely on the check not judging whether an instruction suits the
        // model.
        p.version = ShaderVersionToken(m.kind, m.major, m.minor);
        // Constant 1, the sampler, for the sampler set; constant 0, a float3,
        // otherwise, and the sampler left out, as a vertex program may have none.
        const size_t constant = set == kRegisterSetSampler ? 1 : 0;
        if (set != kRegisterSetSampler)
            p.Set<uint32_t>(offsetof(ShaderConstantTableHeader, constantCount), 1);
        ShaderConstantInfo info = p.Info(constant);
        info.registerSet = set;
        info.registerIndex = static_cast<uint16_t>(index);
        info.registerCount = static_cast<uint16_t>(count);
        // Drops the default, as its size follows from the register count: 256 registers would need
        // 4096 bytes that the table lacks.
        info.defaultValueOffset = 0;
        p.SetInfo(constant, info);
        ShaderTypeInfo type = p.Get<ShaderTypeInfo>(info.typeInfoOffset);
        type.parameterClass = typeClass;
        type.rows = rows;
        p.Set(info.typeInfoOffset, type);
        return Check(p.Join(), m.kind);
    };
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        const std::pair<uint16_t, uint32_t> sets[] = {{kRegisterSetBool, m.bools},
                                                      {kRegisterSetInt4, m.ints},
                                                      {kRegisterSetFloat4, m.floats},
                                                      {kRegisterSetSampler, m.samplers}};
        // Tries both sides of the limit. With 224 float registers, one from 223 and 224 from 0 fit
        // exactly, while one from 224 and two from 223 each end one past. A limit of 0 has no good
        // case, so only the refusals are tried.
        for (const auto& [set, limit] : sets) {
            SCOPED_TRACE(set);
            if (limit > 0) {
                EXPECT_EQ(with(m, set, limit - 1, 1), "");
                EXPECT_EQ(with(m, set, 0, limit), "");
            }
            EXPECT_NE(with(m, set, limit, 1), "");
            EXPECT_NE(with(m, set, limit > 0 ? limit - 1 : 0, 2), "");
            // The sprite program's fault: 0xFFFF registers from 0xFFF0.
            EXPECT_NE(with(m, set, 0xFFF0, 0xFFFF), "");
        }
        // A matrix of four rows takes four registers whatever its count says:
        // the mesh program's fault, one register from 250 of a vs_3_0 program.
        EXPECT_EQ(with(m, kRegisterSetFloat4, m.floats - 4, 1, kClassMatrixRows, 4), "");
        // One register further than the case above: with 32 registers, four from 28 end at 31, but
        // four from 29 need register 32. Going by the count of 1 would accept both.
        EXPECT_NE(with(m, kRegisterSetFloat4, m.floats - 3, 1, kClassMatrixRows, 4), "");
    }
    // The larger of the count and the type's rows decides: a count of 1 with four rows took four
    // registers above, while here the count of 65535 outweighs the four rows and appears in the
    // message.
    EXPECT_EQ(with(models[2], kRegisterSetFloat4, 250, 0xFFFF, kClassMatrixRows, 4),
              "has a constant table whose constant 0 takes 65535 float registers from register "
              "250, past the 256 that a vs_3_0 program has");
}

TEST(ShaderBytecode, WellFormedStructsAndSharedTypesPass)
{
    SplitProgram p(Assembled(kPixelSource));
    const uint32_t size = static_cast<uint32_t>(p.table.size());
    // Constant 0 becomes a struct of two members that share one float type,
    // with a default of one register.
    ShaderConstantInfo info = p.Info(0);
    // The default of g_color is kept, so the struct is also checked together with a default value.
    info.typeInfoOffset = size;
    p.SetInfo(0, info);
    // The struct's 16 bytes are followed by two 8-byte members at size + 16 and size + 24, and
    // both point to the scalar at size + 32. Meeting a type twice is not a cycle, so a check that
    // refused each type it had already seen would fail here.
    p.Set(size, ShaderTypeInfo{kClassStruct, kTypeVoid, 1, 2, 1, 2, size + 16});
    p.Set(size + 16, ShaderStructMemberInfo{p.Info(0).nameOffset, size + 32});
    p.Set(size + 24, ShaderStructMemberInfo{p.Info(1).nameOffset, size + 32});
    p.Set(size + 32, ShaderTypeInfo{kClassScalar, kTypeFloat, 1, 1, 1, 0, 0});
    EXPECT_EQ(Check(p.Join()), "");
}

TEST(ShaderBytecode, D3DXsOwnSearchForTheTableMustEndAtACheckedTable)
{
    // D3DX looks at every token for the table, so a def value whose low 16
    // bits are 0xFFFE is a comment block to it: 0x3F80FFFE (about 1.0078) is
    // one of 0x3F80 tokens.
    const uint32_t kLooksLikeAComment = 0x3F80FFFE;
    const std::vector<uint32_t> withTable = ToTokens(Assembled(kPixelSource));
    const std::vector<uint32_t> withoutTable = {0xFFFF0300, 0x02000001, 0x800F0800, 0xA0E40000,
                                                kShaderEndToken};
    ASSERT_EQ(withTable[1] & 0xFFFF, kShaderCommentOpcode) << "the table comes first";
    // Counts the comment token itself as well as the tokens it announces, so that the whole block
    // can be copied.
    const uint32_t tableBlockLength = 1 + (withTable[1] >> 16);
    // The program's table block, whole, inside a comment of another kind:
    // only a search that lands inside that comment finds it.
    std::vector<uint32_t> hidden = {kShaderCommentOpcode | (tableBlockLength + 1) << 16,
                                    0x4D4D4F43};  // 'COMM'
    hidden.insert(hidden.end(), withTable.begin() + 1, withTable.begin() + 1 + tableBlockLength);
    // The def's last value reads as a comment of one token, so the search skips the next token,
    // which opens the hiding comment. It lands on 'COMM', steps on and meets the table block,
    // while a walk by instruction lengths passes over the whole comment and sees no table.
    std::vector<uint32_t> hiddenAfterADef = Def(0x3F800000, 0, 0, 0x0001FFFE);
    hiddenAfterADef.insert(hiddenAfterADef.end(), hidden.begin(), hidden.end());
    // A table block after the end token, reached by jumping over the end.
    std::vector<uint32_t> tableAfterTheEnd = withoutTable;
    // Goes in just before the end token, which the last value's one-token jump skips. The search
    // then arrives at the block appended behind it, where a walk by instructions has already
    // stopped.
    tableAfterTheEnd.insert(tableAfterTheEnd.end() - 1,
                            {0x05000051, 0xA00F001F, 0, 0, 0, 0x0001FFFE});
    tableAfterTheEnd.insert(tableAfterTheEnd.end(), withTable.begin() + 1,
                            withTable.begin() + 1 + tableBlockLength);

    const char* const kPastTheEnd = "sends D3DX's search for its constant table past its end";
    const char* const kElsewhere =
        "leads D3DX's search for its constant table to a table that is not one of its comment "
        "blocks";
    struct Case {
        const char* label;
        std::vector<uint32_t> tokens;
        const char* reason;
    } cases[] = {
        {"a def before the table", AfterVersion(withTable, Def(kLooksLikeAComment, 0, 0, 0)),
         kPastTheEnd},
        {"a def in a program without a table",
         AfterVersion(withoutTable, Def(0, 0, 0, kLooksLikeAComment)), kPastTheEnd},
        {"a def after the table",
         [&] {
             // The def goes in before the end token, well behind the table. The search stops at
             // the first table it finds, so it never reaches the misleading value, and the program
             // is good.
             std::vector<uint32_t> tokens = withTable;
             const std::vector<uint32_t> def = Def(kLooksLikeAComment, 0, 0, 0);
             tokens.insert(tokens.end() - 1, def.begin(), def.end());
             return tokens;
         }(),
         ""},
        {"a def that jumps into a comment", AfterVersion(withoutTable, hiddenAfterADef),
         kElsewhere},
        {"a def that jumps over the end token", tableAfterTheEnd, kElsewhere},
        // An end token among the def's values ends the search without a
        // table: the program loads without one.
        {"a def value that is the end token",
         AfterVersion(withTable, Def(0, kShaderEndToken, 0, 0)), ""},
        {"a def that jumps over an end token to the table",
         AfterVersion(withTable, Def(0x0001FFFE, kShaderEndToken, 0, 0)), ""},
    };
    // The label rather than the reason identifies a failing row, as several rows expect the same
    // reason.
    for (const Case& c : cases)
        EXPECT_EQ(Check(FromTokens(c.tokens)), c.reason) << c.label;
}

TEST(ShaderBytecode, ATableWhoseHeaderSizeIsNot28IsLeftToD3DXWhichRefusesIt)
{
    // Nothing after the header's size is read then, not even offsets that
    // point far outside the table.
    for (uint32_t headerSize : {0u, 24u, 32u, 0xFFFFFFFFu}) {
        SplitProgram p(Assembled(kPixelSource));
        p.Set<uint32_t>(0, headerSize);
        // With a header size of 28, this creator offset and the constant count below would each be
        // refused, so an empty result shows that neither was looked at.
        p.Set<uint32_t>(4, 0xFFFFFFFF);
        p.Set<uint32_t>(12, 0x10000000);
        EXPECT_EQ(Check(p.Join()), "") << headerSize;
    }
}
