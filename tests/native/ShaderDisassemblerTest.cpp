/*
 * Checks the disassembler against the assembler by sending programs round: text to bytes and back
 * to the same text, and shipped bytes to text and back to the same bytes. Programs that the
 * assembler would not write are made by assembling a small source, viewing it as 32-bit tokens and
 * changing, adding or erasing some before turning it back into bytes. DisassembleShader returns a
 * reason and fills a text; an empty reason means success. The helpers record failures without
 * stopping, so a broken step shows up again in the comparison that uses its result.
 */
#include "formats/ShaderBytecode.h"
#include "formats/ShaderConstantTable.h"
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened records a failure with its path and gives an empty vector, so the
// caller goes on with no bytes.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// An assembly error fails the calling test with the first message and the source, yet the bytes
// are still returned.
std::vector<uint8_t> Assembled(const std::string& source)
{
    const AssemblyResult result = AssembleShader(source);
    EXPECT_TRUE(result.errors.empty())
        << (result.errors.empty() ? "" : result.errors[0].message) << "\n"
        << source;
    return result.bytes;
}

std::string Disassembled(const std::vector<uint8_t>& bytes)
{
    std::string text;
    const std::string reason = DisassembleShader(bytes.data(), bytes.size(), text);
    EXPECT_EQ(reason, "");
    return text;
}

// Copies the words as they lie in memory, four bytes each, so the token values in these tests read
// as the disassembler sees them only on a little-endian host.
std::vector<uint8_t> FromTokens(const std::vector<uint32_t>& tokens)
{
    std::vector<uint8_t> bytes(tokens.size() * 4);
    std::memcpy(bytes.data(), tokens.data(), bytes.size());
    return bytes;
}

// Returns the reason for the caller to judge. The text starts out filled so that a refusal which
// leaves it alone is noticed: with a reason, the text must have been emptied. Without one, the
// text is compared with itself and passes.
std::string Refusal(const std::vector<uint8_t>& bytes)
{
    std::string text = "untouched";
    const std::string reason = DisassembleShader(bytes.data(), bytes.size(), text);
    EXPECT_EQ(text, reason.empty() ? text : "") << reason;
    return reason;
}

}  // namespace

// The .asm files only supply the names here. What is disassembled is the .shd file of the same
// name under data, and its own text must assemble to the same bytes, constant table included.
TEST(ShaderDisassembler, ShippedProgramsAssembleBackToTheirBytes)
{
    const fs::path source = fs::path(MYGAME_SOURCE_DIR) / "content" / "shaders";
    size_t programs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        if (entry.path().extension() != ".asm")
            continue;
        ++programs;
        const std::string name = entry.path().stem().string();
        const std::vector<uint8_t> shipped =
            ReadBytes(fs::path(MYGAME_SOURCE_DIR) / "data" / (name + ".shd"));
        const std::string text = Disassembled(shipped);
        EXPECT_EQ(Assembled(text), shipped) << name << " disassembles as\n" << text;
    }
    // Keeps the loop from passing on a folder without sources. Adding or removing a shader means
    // changing this number.
    EXPECT_EQ(programs, 4u);
}

TEST(ShaderDisassembler, PrintsEveryFormInTheAssemblersSyntax)
{
    // Written as the disassembler prints it, so the text must come back as it
    // stands: declarations, blocks indented, every operand form.
    const std::string vertex =
        "vs_3_0\n"
        "//! float4x4 g_trimmed c0 3\n"
        "//! float2x3 g_small c4 = 0.5, -1, 3, 0, 100, 0.1\n"
        "//! float g_scale c6 = -0\n"
        "//! samplerCUBE g_sky s1\n"
        "dcl_position v0\n"
        "dcl_texcoord0 v1.xy\n"
        "dcl_blendindices2 v2\n"
        "dcl_texcoord3 o3.xy\n"
        "dcl_cube s1\n"
        "def c7, 1, 0.3, -2.5, 340282346638528859811704183484516925440\n"
        "defi i0, 3, -1, 0, 2147483647\n"
        "defb b1, true\n"
        "defb b2, false\n"
        "mova a0.xy, v2\n"
        "loop aL, i0\n"
        "  mov o3[aL].xy, v0[aL]\n"
        "  if_ge r0.x, -c2[a0.y]_abs.zw\n"
        "    break\n"
        "  else\n"
        "    setp_ne p0.xy, r0, c0[aL]\n"
        "  endif\n"
        "endloop\n"
        "rep i0\n"
        "  (!p0.y) add_sat r0.xz, r0.wzyx, -v0_abs\n"
        "  breakp !p0.x\n"
        "endrep\n"
        "if !b1\n"
        "  callnz l3, p0.w\n"
        "endif\n"
        "(p0) call l3\n"
        "texldl r1, r0, s1\n"
        "sincos r2.xy, r0.x\n"
        "nop\n"
        "ret\n"
        "label l3\n"
        "ret\n";
    EXPECT_EQ(Disassembled(Assembled(vertex)), vertex);

    // A second model, for forms the vertex text cannot hold: texture registers, _pp and _centroid,
    // colour and depth outputs, and a sincos that takes two constants where the vs_3_0 one above
    // takes none.
    const std::string pixel =
        "ps_2_0\n"
        "dcl t0.xy\n"
        "dcl_pp_centroid v1\n"
        "dcl_2d s0\n"
        "texldp_pp r0, t0, s0\n"
        "texldb_sat r1, t0, s0\n"
        "sincos r2.xy, r0.x, c0, c1\n"
        "texkill r0.xyz\n"
        "mov oC3, r0\n"
        "mov oDepth, r0.x\n";
    EXPECT_EQ(Disassembled(Assembled(pixel)), pixel);
}

TEST(ShaderDisassembler, AnotherToolsProgramComesBackWithTheSameCodeAndANote)
{
    const std::string source = "ps_3_0\n//! sampler2D g_s s0\ndcl_2d s0\ntexld r0, v0, s0\n";
    const std::vector<uint8_t> own = Assembled(source);
    std::vector<uint32_t> tokens(own.size() / 4);
    std::memcpy(tokens.data(), own.data(), own.size());
    // The token after the version is the comment that holds the table; its high half counts the
    // tokens that follow it.
    const size_t tableLength = tokens[1] >> 16;

    // No table at all, as D3DX's assembler writes programs.
    std::vector<uint32_t> bare = tokens;
    // Takes out the comment token and its tableLength tokens, so the version is followed directly
    // by the code.
    bare.erase(bare.begin() + 1, bare.begin() + 2 + static_cast<std::ptrdiff_t>(tableLength));
    const std::string bareText = Disassembled(FromTokens(bare));
    EXPECT_EQ(bareText,
              "ps_3_0\n// The program has no constant table; assembled, it gets an empty one.\n"
              "dcl_2d s0\ntexld r0, v0, s0\n");

    // Without a table, a def value whose low half reads as a comment opcode
    // (-2 is 0xFFFFFFFE) would send D3DX's table search astray; the
    // disassembler walks by lengths, as the device does, and still reads it.
    std::vector<uint32_t> withDefi = bare;
    // The leading 5 of 0x05000030 is the number of tokens after it: the register i0 and four
    // values. A walk by lengths steps over 0xFFFFFFFE as one of those values.
    withDefi.insert(withDefi.begin() + 1, {0x05000030, 0xF00F0000, 0xFFFFFFFE, 0, 0, 0});
    EXPECT_EQ(Disassembled(FromTokens(withDefi)),
              "ps_3_0\n// The program has no constant table; assembled, it gets an empty one.\n"
              "defi i0, -2, 0, 0, 0\ndcl_2d s0\ntexld r0, v0, s0\n");

    // A table by another tool: its constants, with a note.
    std::vector<uint8_t> foreign = own;
    ShaderConstantTableHeader header;
    // The table starts 12 bytes in, after the version, the comment token and the table's tag, and
    // the offsets stored in it count from there.
    std::memcpy(&header, foreign.data() + 12, sizeof header);
    // Nine bytes are the eight characters and the closing zero, which ends the name there. The
    // line break must come out as '?', or the note would run on into a second line that is no
    // comment.
    std::memcpy(foreign.data() + 12 + header.creatorOffset, "other\n!!", 9);
    EXPECT_EQ(Disassembled(foreign),
              "ps_3_0\n// The constant table was made by 'other?!!'; assembled, the program gets "
              "this tool's table of the same constants.\n//! sampler2D g_s s0\n"
              "dcl_2d s0\ntexld r0, v0, s0\n");
}

TEST(ShaderDisassembler, ProgramsThatNoSourceGivesAreRefusedWithTheReason)
{
    const std::vector<uint8_t> good = Assembled("vs_3_0\nmov r0, c0\n");
    std::vector<uint32_t> tokens(good.size() / 4);
    std::memcpy(tokens.data(), good.data(), good.size());
    // The program ends with the mov, its destination, its source and the end token, so the mov is
    // four from the end whatever the length of the table in front.
    const size_t code = tokens.size() - 4;  // the mov's token
    ASSERT_EQ(tokens[code], 0x02000001u);
    // Gives the good program with one token replaced; tokens itself stays unchanged, so the cases
    // do not affect each other.
    const auto with = [&](size_t index, uint32_t value) {
        std::vector<uint32_t> changed = tokens;
        changed[index] = value;
        return FromTokens(changed);
    };
    // Gives the good program with tokens added in front of index; index equal to tokens.size()
    // puts them behind the end token.
    const auto inserted = [&](size_t index, std::vector<uint32_t> extra) {
        std::vector<uint32_t> changed = tokens;
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(index), extra.begin(),
                       extra.end());
        return FromTokens(changed);
    };

    // Positions in the reasons count from the version token at 0 and name the instruction, even
    // where one of its parameters is at fault: a change at code + 2 is still reported at code. A
    // def inserted at code takes the mov's place, so it is reported there too.
    struct Case {
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {{}, "is too short for a shader program"},
        {{0x00, 0x03, 0xFE}, "is too short for a shader program"},
        {FromTokens({0xFFFE0201, kShaderEndToken}),
         "is a program of vs_2_1, which the assembler does not write"},
        {with(code, 0x02000050), "at token " + std::to_string(code) +
                                     ": the instruction token 0x02000050 is no instruction of "
                                     "vs_3_0"},
        {with(code, 0x42000001), "at token " + std::to_string(code) +
                                     ": the instruction token 0x42000001 has bits that these "
                                     "models lack"},
        {with(code + 1, 0x810F0000),
         "at token " + std::to_string(code) +
             ": the destination token 0x810F0000 has a shift, which these models lack"},
        {with(code + 2, 0xA2E40000),
         "at token " + std::to_string(code) +
             ": the source token 0xA2E40000 has a modifier that these models lack"},
        {with(code + 2, 0xB0E40800),  // type 11, a constant register file of shader model 1
         "at token " + std::to_string(code) +
             ": the parameter token 0xB0E40800 names a register that vs_3_0 lacks"},
        {inserted(code, {0x0000FFFE | 1u << 16, 0x12345678}),
         "holds a comment block other than a constant table in front of the code"},
        {inserted(code, {0x05000051, 0xA00F0000, 0x7FC00000, 0, 0, 0}),
         "at token " + std::to_string(code) +
             ": the value 0x7FC00000 of 'def' has no decimal form"},
        // Sources that the assembler would write otherwise.
        {with(code + 1, 0x80000000),  // a write mask of no component
         "cannot be written as assembly: line 2 would read 'the write mask . needs one to four "
         "components'"},
        {inserted(tokens.size(), {0}), "cannot be written as assembly that gives the same bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Refusal(c.bytes), c.reason);

    // A table that declarations cannot give: an int constant.
    std::vector<uint8_t> withInt = Assembled("vs_3_0\n//! float4 g_a c0\nmov r0, c0\n");
    ShaderConstantTableHeader header;
    std::memcpy(&header, withInt.data() + 12, sizeof header);
    ShaderConstantInfo info;
    std::memcpy(&info, withInt.data() + 12 + header.constantInfoOffset, sizeof info);
    const uint16_t intType = kTypeInt;
    // Overwrites the second 16-bit field of the type info, two bytes in. The rest still describes
    // a float4, so the type alone causes the refusal.
    std::memcpy(withInt.data() + 12 + info.typeInfoOffset + 2, &intType, sizeof intType);
    EXPECT_EQ(Refusal(withInt), "the type of 'g_a' is not one that a declaration can give");

    // A name that a declaration line would read otherwise: the blank at its
    // end would be lost.
    std::vector<uint8_t> blankName = Assembled("vs_3_0\n//! float4 g_ab c0\nmov r0, c0\n");
    // The header is still the one read from withInt. That works only while both programs, which
    // differ just in the constant's name, keep the constant info at the same offset.
    std::memcpy(&info, blankName.data() + 12 + header.constantInfoOffset, sizeof info);
    // Index 3 is the 'b' of g_ab, the last letter of the name.
    blankName[12 + info.nameOffset + 3] = '\v';
    EXPECT_EQ(Refusal(blankName), "the name of constant 0 is not one that a declaration can give");

    // Every truncation, and what the bytecode check refuses.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_NE(Refusal(std::vector<uint8_t>(good.begin(), good.begin() + size)), "") << size;
    // The high half of the version token tells the kind of program, 0xFFFE for a vertex shader;
    // 0x1234 is no kind at all.
    EXPECT_EQ(Refusal(with(0, 0x12340300)), "is not a vertex shader program");
}
