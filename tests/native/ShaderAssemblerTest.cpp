/*
 * Checks the shader assembler on two levels: as a function called in the test's own process, and
 * as the shaderasm program run with a command line. The function tests feed it short sources and
 * compare error texts, instruction tokens and the constant table; small helpers turn the bytes
 * into 32-bit tokens and cut away what surrounds the instructions. The program tests write sources
 * to a scratch folder, then compare exit code, output and files, taking the function's result as
 * the reference for good input. A failed assembly must leave neither bytes nor an output file, and
 * both levels check this.
 */
#include "formats/ShaderBytecode.h"
#include "formats/ShaderConstantTable.h"
#include "tests/native/support/ScratchFolder.h"
#include "tests/native/support/ToolRun.h"
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Views the program as the 32-bit words that shader bytecode is made of. The words are in the byte
// order of the machine, so the constants in these tests hold on a little-endian one.
std::vector<uint32_t> Tokens(const std::vector<uint8_t>& bytes)
{
    // The division rounds down, so up to three trailing bytes would be dropped without a failure
    // here.
    std::vector<uint32_t> tokens(bytes.size() / 4);
    // Copying avoids reading a byte buffer through a uint32_t pointer, which the language's
    // aliasing rules forbid.
    std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
    return tokens;
}

// The first error of a source, as "line: message", or "" when it assembles.
std::string FirstError(const std::string& source)
{
    // Only the first error is returned, so a source that is meant to show one mistake should
    // contain no earlier one.
    const AssemblyResult result = AssembleShader(source);
    if (result.errors.empty())
        return "";
    // Checked here so that every failing source passed through this helper also proves that no
    // half-made program is returned.
    EXPECT_TRUE(result.bytes.empty());
    // Lines count from 1, and the version line is usually the first, which is why most expected
    // texts begin with 2.
    return std::to_string(result.errors[0].line) + ": " + result.errors[0].message;
}

// The tokens after the constant table, without the end token.
std::vector<uint32_t> Code(const std::string& source)
{
    // Returns just the instructions, so that a test can list their tokens without knowing how long
    // the constant table is.
    const AssemblyResult result = AssembleShader(source);
    if (!result.errors.empty()) {
        // ADD_FAILURE notes the error without leaving the function, as an ASSERT cannot be used
        // where a value is returned. The empty vector then fails the caller's comparison as well.
        ADD_FAILURE() << result.errors[0].message << "\n" << source;
        return {};
    }
    const std::vector<uint32_t> tokens = Tokens(result.bytes);
    // The second token opens the comment block that carries the constant table. Its upper 16 bits
    // give the number of tokens that follow it in the block.
    const size_t tableLength = tokens[1] >> 16;
    // Skips the version, the comment token and the block: with a length of 20 the code starts at
    // index 22. The last token is the end marker. This relies on a table being present even when
    // the source declares no constants.
    return std::vector<uint32_t>(tokens.begin() + 2 + tableLength, tokens.end() - 1);
}

}  // namespace

// Each message names the text as the writer typed it, along with what would have been right where
// that can be said: a range of registers, a number of operands or the profile in which the thing
// does not exist.
TEST(ShaderAssembler, SourceMistakesAreReportedAtTheirLine)
{
    struct Case {
        std::string source;
        std::string error;
    } cases[] = {
        {"", "1: the program has no version line"},
        {"// nothing\n\n", "3: the program has no version line"},
        {"mov r0, c0\n",
         "1: the program must begin with its version, vs_2_0, vs_3_0, ps_2_0 or ps_3_0, not "
         "'mov r0, c0'"},
        {"vs_1_1\n",
         "1: the program must begin with its version, vs_2_0, vs_3_0, ps_2_0 or "
         "ps_3_0, not 'vs_1_1'"},
        {"vs_3_0\nfoo r0, c0\n", "2: unknown instruction 'foo'"},
        {"vs_3_0\nps_3_0\n", "2: the version is given twice"},
        {"vs_3_0\ncmp r0, r1, r2, r3\n", "2: 'cmp' is not an instruction of vs_3_0"},
        {"ps_3_0\nslt r0, r1, r2\n", "2: 'slt' is not an instruction of ps_3_0"},
        {"ps_2_0\ndsx r0, r1\n", "2: 'dsx' is not an instruction of ps_2_0"},
        {"ps_2_0\ndefi i0, 1, 2, 3, 4\n", "2: 'defi' is not an instruction of ps_2_0"},
        {"vs_3_0\nmov r0\n", "2: 'mov' takes 2 operands, not 1"},
        {"vs_3_0\nadd r0, r1, r2, r3\n", "2: 'add' takes 3 operands, not 4"},
        {"vs_3_0\nnop r0\n", "2: 'nop' takes 0 operands, not 1"},
        {"vs_3_0\nmov r0, \n", "2: an operand of 'mov' is missing"},
        {"vs_3_0\nmov r0,, c0\n", "2: an operand of 'mov' is missing"},
        {"vs_2_0\nsincos r0.xy, r1.x\n", "2: 'sincos' takes 4 operands, not 2"},
        // Registers.
        {"vs_3_0\nmov r32, c0\n", "2: vs_3_0 has no register r32 (it has r0 to r31)"},
        {"vs_2_0\nmov r12, c0\n", "2: vs_2_0 has no register r12 (it has r0 to r11)"},
        {"vs_3_0\nmov r0, c256\n", "2: vs_3_0 has no register c256 (it has c0 to c255)"},
        {"ps_3_0\nmov r0, c224\n", "2: ps_3_0 has no register c224 (it has c0 to c223)"},
        {"ps_2_0\nmov r0, v2\n", "2: ps_2_0 has no register v2 (it has v0 to v1)"},
        {"vs_3_0\nmov oC0, c0\n", "2: vs_3_0 has no register oC0"},
        {"vs_3_0\nmov oPos, c0\n", "2: vs_3_0 has no register oPos"},
        {"ps_3_0\nmov r0, t0\n", "2: ps_3_0 has no register t0"},
        {"vs_3_0\nmov q0, c0\n", "2: vs_3_0 has no register q0"},
        {"vs_3_0\nmov r, c0\n", "2: vs_3_0 has no register r"},
        {"vs_3_0\nmov r01, c0\n", "2: vs_3_0 has no register r01"},
        {"vs_3_0\nmov R0, c0\n", "2: vs_3_0 has no register R0"},
        {"vs_3_0\nmov r99999, c0\n", "2: vs_3_0 has no register r99999"},
        {"vs_3_0\nmov c0, r0\n", "2: 'mov' cannot write c0"},
        {"vs_3_0\nmov v0, r0\n", "2: 'mov' cannot write v0"},
        {"vs_3_0\nmov a0, r0\n", "2: 'mov' cannot write a0"},
        {"vs_3_0\nmova r0, c0\n", "2: 'mova' writes the address register a0, not r0"},
        {"vs_3_0\nmov r0, o0\n", "2: 'mov' cannot read o0"},
        {"vs_3_0\nmov r0, a0\n", "2: 'mov' cannot read a0"},
        {"vs_3_0\nmov r0, i0\n", "2: 'mov' cannot read i0"},
        {"ps_3_0\nmov r0, s0\n", "2: 'mov' cannot read s0"},
        {"ps_3_0\ntexld r0, v0, c0\n", "2: 'texld' needs a sampler register s#, not c0"},
        {"ps_3_0\ntexld r0, v0, s0.x\n", "2: the sampler s0 takes no swizzle and no modifier"},
        {"ps_3_0\ntexld r0, v0, -s0\n", "2: the sampler s0 takes no swizzle and no modifier"},
        {"ps_3_0\ntexld r0, s0, s0\n", "2: 'texld' cannot read s0"},
        {"ps_3_0\ntexkill c0\n", "2: 'texkill' cannot test c0"},
        {"ps_3_0\ntexkill t0\n", "2: ps_3_0 has no register t0"},
        // Masks and swizzles.
        {"vs_3_0\nmov r0.yx, c0\n",
         "2: the write mask .yx does not name its components once each, in order"},
        {"vs_3_0\nmov r0.xx, c0\n",
         "2: the write mask .xx does not name its components once each, in order"},
        {"vs_3_0\nmov r0.xq, c0\n",
         "2: the write mask .xq is not made of x, y, z, w or of r, g, b, a"},
        {"vs_3_0\nmov r0.xY, c0\n",
         "2: the write mask .xY is not made of x, y, z, w or of r, g, b, a"},
        {"vs_3_0\nmov r0., c0\n", "2: the write mask . needs one to four components"},
        {"vs_3_0\nmov r0, c0.xyzwx\n", "2: the swizzle .xyzwx needs one to four components"},
        {"vs_3_0\nmov r0, c0.xyzq\n",
         "2: the swizzle .xyzq is not made of x, y, z, w or of r, g, b, a"},
        // Modifiers.
        {"vs_2_0\nmov r0, c0_abs\n", "2: the _abs modifier needs shader model 3"},
        {"vs_2_0\nmov_sat r0, c0\n", "2: 'mov' cannot take the modifier _sat in vs_2_0"},
        {"vs_3_0\nmov_pp r0, c0\n", "2: 'mov' cannot take the modifier _pp in vs_3_0"},
        {"vs_3_0\nmov_x2 r0, c0\n", "2: 'mov' cannot take the modifier _x2 in vs_3_0"},
        {"vs_3_0\nmov_sat_sat r0, c0\n", "2: the modifier _sat is given twice"},
        {"vs_3_0\ndef_sat c0, 1, 1, 1, 1\n", "2: 'def' cannot take the modifier _sat in vs_3_0"},
        // Definitions.
        {"vs_3_0\ndef c0, 1, 2, 3\n", "2: 'def' takes 5 operands, not 4"},
        {"vs_3_0\ndef r0, 1, 2, 3, 4\n", "2: 'def' defines a whole c register, not r0"},
        {"vs_3_0\ndef c0.x, 1, 2, 3, 4\n", "2: 'def' defines a whole c register, not c0.x"},
        {"vs_3_0\ndef c0, 1, 2, 3, 1e3\n", "2: '1e3' is not a value for 'def'"},
        {"vs_3_0\ndef c0, 1, 2, 3, +4\n", "2: '+4' is not a value for 'def'"},
        {"vs_3_0\ndef c0, 1, 2, 3, nan\n", "2: 'nan' is not a value for 'def'"},
        {"vs_3_0\ndef c0, 1, 2, 3, 1" + std::string(39, '0') + "\n",
         "2: '1" + std::string(39, '0') + "' is not a value for 'def'"},
        {"vs_3_0\ndefi i0, 1, 2, 3, 0.5\n", "2: '0.5' is not a value for 'defi'"},
        {"vs_3_0\ndefi i0, 1, 2, 3, 2147483648\n", "2: '2147483648' is not a value for 'defi'"},
        {"vs_3_0\ndefb b0, 1\n", "2: '1' is not a value for 'defb'"},
        {"vs_3_0\ndefb c0, true\n", "2: 'defb' defines a whole b register, not c0"},
        // Declarations.
        {"vs_3_0\ndcl v0\n", "2: v0 needs a usage, such as dcl_texcoord0"},
        {"vs_3_0\ndcl o0\n", "2: o0 needs a usage, such as dcl_texcoord0"},
        {"ps_3_0\ndcl_texcoord0 r0\n", "2: 'dcl' cannot declare r0"},
        {"ps_2_0\ndcl_texcoord0 t0\n", "2: ps_2_0 declares t0 without a usage"},
        {"vs_3_0\ndcl_texcoord16 v0\n", "2: 'dcl' cannot take _texcoord16"},
        {"vs_3_0\ndcl_colour v0\n", "2: 'dcl' cannot take _colour"},
        {"vs_3_0\ndcl_color_normal v0\n", "2: 'dcl' cannot take _normal"},
        {"ps_3_0\ndcl s0\n",
         "2: the sampler s0 needs a texture type: dcl_2d, dcl_cube or "
         "dcl_volume"},
        {"ps_3_0\ndcl_2d s0.x\n", "2: the sampler s0 takes no write mask and no modifier"},
        {"ps_3_0\ndcl_2d v0\n", "2: a texture type declares a sampler, not v0"},
        {"ps_3_0\ndcl_2d_texcoord0 s0\n", "2: 'dcl' cannot take _texcoord0"},
        {"vs_3_0\ndcl_texcoord0_centroid v0\n", "2: a vertex shader cannot declare with _centroid"},
        {"vs_3_0\ndcl_position v0 v1\n", "2: vs_3_0 has no register v0 v1"},
        // Flow control and predicates.
        {"vs_2_0\nbreak\n", "2: 'break' is not an instruction of vs_2_0"},
        {"ps_2_0\nrep i0\n", "2: 'rep' is not an instruction of ps_2_0"},
        {"ps_3_0\ncnd r0, r1, r2, r3\n", "2: 'cnd' is not an instruction of ps_3_0"},
        {"vs_3_0\nsgn r0, r1\n", "2: 'sgn' takes 4 operands, not 2"},
        {"ps_2_0\nsincos r0.xy, r1.x, c0\n", "2: 'sincos' takes 2 or 4 operands, not 3"},
        {"vs_3_0\nsetp p0, r0, r1\n",
         "2: 'setp' needs a comparison: setp_gt, _eq, _ge, _lt, _ne or _le"},
        {"vs_3_0\nsetp_gt r0, r1, r2\n", "2: 'setp_gt' writes the predicate p0, not r0"},
        {"ps_3_0\nsetp_gt_pp p0, r0, r1\n", "2: 'setp_gt' cannot take the modifier _pp in ps_3_0"},
        {"vs_3_0\nmov p0, r0\n", "2: 'mov' cannot write p0; setp does"},
        {"vs_3_0\nif_gt_sat r0.x, r1.x\n", "2: 'if_gt' cannot take the modifier _sat in vs_3_0"},
        {"vs_3_0\nif_gt r0.x\n", "2: 'if_gt' takes 2 operands, not 1"},
        {"vs_3_0\nelse r0\n", "2: 'else' takes 0 operands, not 1"},
        {"vs_3_0\ncall r0\n", "2: 'call' needs a label l#, without swizzle or modifier, not r0"},
        {"vs_3_0\nlabel l0.x\n",
         "2: 'label' needs a label l#, without swizzle or modifier, not l0.x"},
        {"vs_3_0\ncall l2048\n", "2: vs_3_0 has no register l2048 (it has l0 to l2047)"},
        {"vs_3_0\nloop i0, aL\n", "2: 'loop' counts with aL, without swizzle, not i0"},
        {"vs_3_0\nrep c0\n", "2: 'rep' needs an integer constant i#, not c0"},
        {"vs_3_0\nif r0\n", "2: 'if' needs a boolean constant b# or the predicate p0, not r0"},
        {"vs_3_0\ncallnz l0, -b0\n",
         "2: 'callnz' needs a boolean constant b# or the predicate p0, not -b0"},
        {"vs_3_0\nbreakp b0\n", "2: 'breakp' needs the predicate p0, not b0"},
        {"vs_3_0\nif_lt r0.x, !p0\n", "2: 'if_lt' cannot compare !p0"},
        {"vs_3_0\nmov r0, !c0\n", "2: '!' negates p0 or b#, not c0"},
        {"vs_3_0\nmov r0, aL\n", "2: 'mov' cannot read aL"},
        {"vs_3_0\n(r0) mov r0, r1\n", "2: an instruction is predicated by p0 or !p0, not (r0)"},
        {"vs_3_0\n(-p0) mov r0, r1\n", "2: an instruction is predicated by p0 or !p0, not (-p0)"},
        {"vs_3_0\n(p0 mov r0, r1\n", "2: the predicate '(p0 mov r0, r1' has no ')'"},
        {"vs_2_0\n(p0) mov r0, r1\n", "2: vs_2_0 has no register p0"},
        {"vs_3_0\n(p0) label l0\n", "2: 'label' cannot be predicated"},
        {"vs_3_0\n(p0) def c0, 1, 1, 1, 1\n", "2: 'def' cannot be predicated"},
        // Relative addressing.
        {"vs_3_0\nmov r0, c[r0.x]\n",
         "2: 'r0.x' cannot index a register: vs_3_0 indexes by a0 or aL"},
        {"ps_3_0\nmov r0, c[aL]\n",
         "2: ps_3_0 cannot address c0 relatively (it indexes its inputs v# by aL)"},
        {"vs_2_0\nmov r0, v[aL]\n", "2: vs_2_0 cannot address v0 relatively"},
        {"vs_2_0\nmov r0[a0.x], c0\n", "2: vs_2_0 cannot address r0 relatively"},
        {"vs_3_0\nmov r0, c[aL.x]\n", "2: the loop counter aL takes no swizzle"},
        {"vs_3_0\nmov r0, c[a0.x + 256]\n",
         "2: the offset in c[a0.x + 256] goes past the last register, c255"},
        {"vs_3_0\nmov r0, c[a0.x + y]\n",
         "2: the offset in [a0.x + y] must be a number from 0 to 2047"},
        {"vs_3_0\nmov r0, c[a0.x\n", "2: the '[' in c[a0.x has no ']'"},
        {"vs_3_0\nmov r0, c0_abs[a0.x]\n", "2: _abs follows the index: c0[a0.x]_abs"},
        {"vs_3_0\nmov r0, c[a0.x]y\n", "2: 'y' cannot follow the register in c[a0.x]y"},
        {"vs_3_0\ndcl_texcoord0 o[aL]\n",
         "2: 'dcl' declares a register, not o0 addressed relatively"},
        // Modifiers of declarations and instructions.
        {"ps_3_0\ndcl_centroid_texcoord0 v0\n",
         "2: 'dcl' takes _texcoord0 before _pp and _centroid"},
        {"vs_3_0\nmov_centroid r0, r1\n", "2: 'mov' cannot take the modifier _centroid in vs_3_0"},
        {"ps_2_0\ndcl_2d_pp s0\n", "2: the sampler s0 takes no write mask and no modifier"},
        // Constant declarations.
        {"vs_3_0\n//! float4 g_a\n",
         "2: a constant declaration reads '//! type name register [count] [= defaults]'"},
        {"vs_3_0\n//! float5 g_a c0\n", "2: unknown constant type 'float5'"},
        {"vs_3_0\n//! float4x5 g_a c0\n", "2: unknown constant type 'float4x5'"},
        {"vs_3_0\n//! int4 g_a c0\n", "2: unknown constant type 'int4'"},
        {"vs_3_0\n//! float4 3a c0\n", "2: '3a' is not a constant name"},
        {"vs_3_0\n//! float4 g_a s0\n",
         "2: a float4 constant needs a register c0, c1, ..., not 's0'"},
        {"vs_3_0\n//! sampler2D g_a c0\n",
         "2: a sampler2D constant needs a register s0, s1, ..., not 'c0'"},
        {"vs_3_0\n//! float4 g_a c\n",
         "2: a float4 constant needs a register c0, c1, ..., not 'c'"},
        {"vs_3_0\n//! float4x4 g_a c0 5\n",
         "2: the register count of 'g_a' must be 1 to 4, not '5'"},
        {"vs_3_0\n//! float4 g_a c0 0\n", "2: the register count of 'g_a' must be 1 to 1, not '0'"},
        {"vs_3_0\n//! float3 g_a c0 = 1, 2\n", "2: 'g_a' takes 3 default values, not 2"},
        {"vs_3_0\n//! float3 g_a c0 =\n", "2: 'g_a' takes 3 default values, not 0"},
        {"vs_3_0\n//! float3 g_a c0 = 1, x, 2\n", "2: the default 'x' of 'g_a' is not a number"},
        {"vs_3_0\n//! sampler2D g_a s0 = 1\n", "2: the sampler 'g_a' cannot have a default"},
        {"vs_3_0\n//! float4 g_a c0\n//! float4 g_a c1\n",
         "3: the constant 'g_a' is declared twice (first on line 2)"},
        {"vs_3_0\n//! float4x4 g_a c0\n//! float4 g_b c3\n",
         "3: 'g_b' shares registers with 'g_a' (line 2)"},
        {"ps_3_0\n//! sampler2D g_a s1\n//! sampler2D g_b s1\n",
         "3: 'g_b' shares registers with 'g_a' (line 2)"},
        {"vs_3_0\n//! float4x4 g_a c253\n", "2: 'g_a' needs c256, but vs_3_0 ends at c255"},
        {"vs_3_0\n//! sampler2D g_a s4\n", "2: 'g_a' needs s4, but vs_3_0 ends at s3"},
        {"vs_2_0\n//! sampler2D g_a s0\n", "2: 'g_a' needs s0, but vs_2_0 has no s registers"},
    };
    // The loop goes on after a mismatch and prints the source, so one run shows all rows that a
    // change has affected.
    for (const Case& c : cases)
        EXPECT_EQ(FirstError(c.source), c.error) << c.source;
}

TEST(ShaderAssembler, EveryMistakeOfAFileIsReportedInLineOrder)
{
    const AssemblyResult result = AssembleShader(
        "vs_3_0\nmov r0, c0\nfoo r0\n// fine\nmov r0.yx, c0\n//! float4 g_a c0\n"
        "//! float4 g_a c1\n");
    // Has to stop the test on any other count, because three errors are indexed below.
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0].line, 3);
    EXPECT_EQ(result.errors[1].line, 5);
    EXPECT_EQ(result.errors[2].line, 7);
    EXPECT_TRUE(result.bytes.empty());
    // The file name is added only when the error is formatted; the error itself holds a line and a
    // text.
    EXPECT_EQ(FormatAssemblyError("a.asm", result.errors[0]),
              "a.asm(3): error: unknown instruction 'foo'");
}

// The expected tokens exclude version, table and end, which Code removes. The program tests
// further down compare whole files instead.
TEST(ShaderAssembler, EncodesInstructionsAsTheReferenceAssemblerDoes)
{
    // Token values as Wine's D3DXAssembleShader writes them for the same lines.
    struct Case {
        // In mov_sat the swizzle .yx is filled up with its last letter to y, x, x, x; with two
        // bits per component, y = 1 in the lowest pair gives the 01 in 0x9C010001. For .abgr the
        // pairs are 3, 2, 1, 0, and 3 + 8 + 16 + 0 = 27 is the 1B in 0x801B0000. An instruction's
        // length counts each token after it, so mov with c2[a0.x] has 3 and not 2: the index
        // register takes a token of its own. A predicate adds one too, placed after the
        // destination in add.
        const char* source;
        std::vector<uint32_t> code;
    } cases[] = {
        {"vs_3_0\ndcl_normal2 v2.xyz", {0x0200001F, 0x80020003, 0x90070002}},
        {"vs_3_0\ndcl_texcoord0 o1.xy", {0x0200001F, 0x80000005, 0xE0030001}},
        {"vs_3_0\nmov_sat o1.xy, -v1_abs.yx", {0x02000001, 0xE0130001, 0x9C010001}},
        {"vs_3_0\nmad r0, v0.y, c1, r0",
         {0x04000004, 0x800F0000, 0x90550000, 0xA0E40001, 0x80E40000}},
        {"vs_3_0\ndef c10, 1.0, 0.5, -2, 0",
         {0x05000051, 0xA00F000A, 0x3F800000, 0x3F000000, 0xC0000000, 0x00000000}},
        {"vs_3_0\ndefb b0, true", {0x0200002F, 0xE00F0800, 0x00000001}},
        {"vs_3_0\ndefi i0, 1, 2, 3, -4", {0x05000030, 0xF00F0000, 1, 2, 3, 0xFFFFFFFC}},
        {"vs_2_0\nmova a0.x, c0.x", {0x0200002E, 0xB0010000, 0xA0000000}},
        {"vs_2_0\nmov oPos, v0", {0x02000001, 0xC00F0000, 0x90E40000}},
        {"vs_2_0\nmov oD1.xyz, v0", {0x02000001, 0xD0070001, 0x90E40000}},
        {"vs_2_0\nmov oFog.x, r0", {0x02000001, 0xC00F0001, 0x80E40000}},
        {"vs_2_0\nmov oPts.y, r0", {0x02000001, 0xC00F0002, 0x80E40000}},
        {"ps_2_0\ndcl_pp t1", {0x0200001F, 0x80000000, 0xB02F0001}},
        {"ps_3_0\ndcl_texcoord0_centroid v0", {0x0200001F, 0x80000005, 0x904F0000}},
        {"ps_3_0\ndcl_cube s1", {0x0200001F, 0x98000000, 0xA00F0801}},
        {"ps_3_0\ntexldb_pp r2, v0, s2", {0x03020042, 0x802F0002, 0x90E40000, 0xA0E40802}},
        {"ps_3_0\ntexkill v0", {0x01000041, 0x900F0000}},
        {"ps_3_0\ndp3_sat r1.x, r1, -r2", {0x03000008, 0x80110001, 0x80E40001, 0x81E40002}},
        {"ps_3_0\nmov oDepth, r0.x", {0x02000001, 0x900F0800, 0x80000000}},
        {"ps_3_0\nmov r2.rg, r0.abgr", {0x02000001, 0x80030002, 0x801B0000}},
        {"ps_3_0\nnop", {0x00000000}},
        {"vs_2_0\nmov r0, c2[a0.x]", {0x03000001, 0x800F0000, 0xA0E42002, 0xB0000000}},
        {"vs_2_0\nmov r0, c[aL + 3]", {0x03000001, 0x800F0000, 0xA0E42003, 0xF0E40800}},
        {"vs_3_0\nmov o1[aL], v1[aL]",
         {0x04000001, 0xE00F2001, 0xF0E40800, 0x90E42001, 0xF0E40800}},
        {"vs_3_0\nmov r0, -c[a0.y]_abs.yx", {0x03000001, 0x800F0000, 0xAC012000, 0xB0550000}},
        {"vs_3_0\nloop aL, i0", {0x0200001B, 0xF0E40800, 0xF0E40000}},
        {"vs_3_0\nif_gt r0.x, c0.y", {0x02010029, 0x80000000, 0xA0550000}},
        {"vs_3_0\nbreak_lt r0.x, c0.x", {0x0204002D, 0x80000000, 0xA0000000}},
        {"vs_3_0\nif b0", {0x01000028, 0xE0E40800}},
        {"vs_3_0\nbreakp !p0.w", {0x01000060, 0xBDFF1000}},
        {"vs_3_0\nsetp_le p0, r0, r1", {0x0306005E, 0xB00F1000, 0x80E40000, 0x80E40001}},
        {"vs_3_0\n(!p0.x) add r0, r1, r2",
         {0x14000002, 0x800F0000, 0xBD001000, 0x80E40001, 0x80E40002}},
        {"vs_3_0\n(p0) call l1", {0x12000019, 0xB0E41000, 0xA0E41001}},
        {"vs_3_0\ncallnz l0, !b0", {0x0200001A, 0xA0E41000, 0xEDE40800}},
        {"vs_3_0\nsgn r0, r1, r2, r3",
         {0x04000022, 0x800F0000, 0x80E40001, 0x80E40002, 0x80E40003}},
        {"ps_3_0\nmov r0, vFace", {0x02000001, 0x800F0000, 0x90E41001}},
        {"ps_3_0\nmov r1, vPos.xy", {0x02000001, 0x800F0001, 0x90541000}},
        {"ps_3_0\ndcl_2d_centroid s0", {0x0200001F, 0x90000000, 0xA04F0800}},
        {"ps_3_0\n(p0.x) texld r0, v0, s0",
         {0x14000042, 0x800F0000, 0xB0001000, 0x90E40000, 0xA0E40800}},
        {"ps_2_0\nsincos_pp r0.xy, r1.x", {0x02000025, 0x80230000, 0x80000001}},
        {"vs_3_0\ndef c0, 1.0f, .5f, - 2, 4f",
         {0x05000051, 0xA00F0000, 0x3F800000, 0x3F000000, 0xC0000000, 0x40800000}},
        {"vs_3_0\nmov r0.xg, c0.rgb", {0x02000001, 0x80030000, 0xA0A40000}},
        // Not from Wine, which refuses these forms: the declaration of vPos
        // that the device expects, the dotted version and upper-case
        // mnemonics that D3DX on Windows reads.
        {"ps_3_0\ndcl vPos.xy", {0x0200001F, 0x80000000, 0x90031000}},
        {"ps_3_0\ndcl_texcoord0_centroid_pp v0", {0x0200001F, 0x80000005, 0x906F0000}},
        {"vs.3.0\nMOV_SAT r0, - c0", {0x02000001, 0x801F0000, 0xA1E40000}},
        {"ps_2_0\nsincos r0.xy, r1.x, c0, c1",
         {0x04000025, 0x80030000, 0x80000001, 0xA0E40000, 0xA0E40001}},
    };
    // A source that does not assemble gives an empty vector here, which differs from every row, as
    // even nop has one token.
    for (const Case& c : cases)
        EXPECT_EQ(Code(c.source), c.code) << c.source;
}

TEST(ShaderAssembler, WritesTheVersionTheTableTheCodeAndTheEnd)
{
    // Apart from the constants, the source tests what surrounds them: a comment before the version
    // line, an indented declaration, a comment after a semicolon and a line that ends in a
    // carriage return and line feed.
    const AssemblyResult result = AssembleShader(
        "// leading comment\n"
        "ps_3_0\n"
        "//! float3 g_color_perMaterial c3 = 1, 0.5, 0.25\n"
        "  //! float3x2 g_narrow c5 = 1, 2, 3, 4, 5, 6\n"
        "//! float4x4 g_trimmed c8 3\n"
        "//! samplerCUBE g_sky s2\n"
        "mov oC0, c3 ; trailing comment\r\n");
    // The tokens below are indexed without further checks, so a failed assembly has to end the
    // test here.
    ASSERT_TRUE(result.errors.empty());
    const std::vector<uint32_t> tokens = Tokens(result.bytes);
    EXPECT_EQ(tokens[0], 0xFFFF0300u);
    // The comment token has its opcode in the lower 16 bits and its length in the upper ones.
    // Software that runs the shader can skip the block by that length without understanding the
    // table.
    EXPECT_EQ(tokens[1] & 0xFFFF, kShaderCommentOpcode);
    const size_t length = tokens[1] >> 16;
    // The marker that identifies the block as a constant table. It is counted in the length, which
    // matters for tableSize below.
    EXPECT_EQ(tokens[2], kConstantTableFourcc);
    // Everything after the block must be the single mov and the end token; the declarations add
    // nothing to the code.
    EXPECT_EQ(std::vector<uint32_t>(tokens.begin() + 2 + length, tokens.end()),
              (std::vector<uint32_t>{0x02000001, 0x800F0800, 0xA0E40003, kShaderEndToken}));
    // Runs the separate bytecode check on the same bytes; an empty string means that it found no
    // problem.
    EXPECT_EQ(CheckShaderBytecode(result.bytes.data(), result.bytes.size(), ShaderKind::Pixel), "");

    // Twelve bytes are three tokens: version, comment token and marker. Offsets stored in the
    // table count from here, not from the start of the program.
    const uint8_t* table = result.bytes.data() + 12;
    // One token less than the block's length, because the marker belongs to the block but not to
    // the table.
    const size_t tableSize = 4 * (length - 1);
    // Reads a name by its offset up to the terminating zero byte. The check of the offset is an
    // EXPECT, since the lambda returns a string and cannot use ASSERT.
    const auto string = [&](uint32_t offset) {
        EXPECT_LT(offset, tableSize);
        return std::string(reinterpret_cast<const char*>(table + offset));
    };
    // Copied into a local struct, because the bytes in the vector are not an object of that type.
    ShaderConstantTableHeader header;
    std::memcpy(&header, table, sizeof header);
    // Seven fields of four bytes each.
    EXPECT_EQ(header.size, 28u);
    // The table repeats the version token of the program, so this must equal tokens[0].
    EXPECT_EQ(header.version, 0xFFFF0300u);
    EXPECT_EQ(header.flags, 0u);
    EXPECT_EQ(string(header.creatorOffset), "shaderasm");
    EXPECT_EQ(string(header.targetOffset), "ps_3_0");
    // Also protects the loop below, which runs to the count in the file while it indexes the four
    // rows of expected.
    ASSERT_EQ(header.constantCount, 4u);

    // Rows follow the order of declaration, not of names or register sets: g_trimmed stands before
    // g_sky. Defaults fill whole registers of four floats, so the three values of
    // g_color_perMaterial get one 0, and the six of g_narrow become three rows of two values and
    // two zeros. g_trimmed asks for 3 registers: its count is 3 while its type stays 4 by 4.
    struct Expected {
        const char* name;
        uint16_t set, index, count;
        ShaderTypeInfo type;
        std::vector<float> defaults;  // whole registers
    } expected[] = {
        {"g_color_perMaterial",
         kRegisterSetFloat4,
         3,
         1,
         {kClassVector, kTypeFloat, 1, 3, 1, 0, 0},
         {1, 0.5f, 0.25f, 0}},
        {"g_narrow",
         kRegisterSetFloat4,
         5,
         3,
         {kClassMatrixRows, kTypeFloat, 3, 2, 1, 0, 0},
         {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}},
        {"g_trimmed", kRegisterSetFloat4, 8, 3, {kClassMatrixRows, kTypeFloat, 4, 4, 1, 0, 0}, {}},
        {"g_sky", kRegisterSetSampler, 2, 1, {kClassObject, kTypeSamplerCube, 1, 1, 1, 0, 0}, {}},
    };
    for (uint32_t i = 0; i < header.constantCount; ++i) {
        const Expected& e = expected[i];
        ShaderConstantInfo info;
        // The entries lie one after another from constantInfoOffset, so entry 2 starts two entry
        // sizes after it.
        std::memcpy(&info, table + header.constantInfoOffset + i * sizeof info, sizeof info);
        EXPECT_EQ(string(info.nameOffset), e.name);
        EXPECT_EQ(info.registerSet, e.set) << e.name;
        EXPECT_EQ(info.registerIndex, e.index) << e.name;
        EXPECT_EQ(info.registerCount, e.count) << e.name;
        // Must be zero, so that the output does not depend on whatever the memory held.
        EXPECT_EQ(info.reserved, 0) << e.name;
        // The bound is tested with ASSERT before the bytes are read, since a wrong offset would
        // make memcmp read outside the table.
        ASSERT_LE(info.typeInfoOffset + sizeof(ShaderTypeInfo), tableSize);
        // Compares class, type, rows, columns and the rest in one step. A float3 is one row of
        // three columns, and a float3x2 is three rows of two.
        EXPECT_EQ(std::memcmp(table + info.typeInfoOffset, &e.type, sizeof e.type), 0) << e.name;
        // A constant without defaults stores offset 0. That cannot be mistaken for data, as the
        // header is at offset 0.
        if (e.defaults.empty()) {
            EXPECT_EQ(info.defaultValueOffset, 0u) << e.name;
            continue;
        }
        // The size depends on the expected values: g_narrow has 12 floats, so 48 bytes must fit
        // after the offset.
        ASSERT_LE(info.defaultValueOffset + 4 * e.defaults.size(), tableSize) << e.name;
        // The defaults are floats, so they must start at a multiple of 4 even though names of odd
        // lengths are in the same table.
        EXPECT_EQ(info.defaultValueOffset % 4, 0u) << e.name;
        // Sized before the copy, as memcpy writes into existing elements and does not grow the
        // vector.
        std::vector<float> defaults(e.defaults.size());
        std::memcpy(defaults.data(), table + info.defaultValueOffset, 4 * defaults.size());
        EXPECT_EQ(defaults, e.defaults) << e.name;
    }
}

TEST(ShaderAssembler, AProgramWithoutDeclarationsStillCarriesAnEmptyTable)
{
    // Code depends on this: it skips a table without asking whether there is one, so leaving out
    // an empty table would make it cut into the instructions.
    const AssemblyResult result = AssembleShader("vs_2_0\nmov oPos, c0\n");
    ASSERT_TRUE(result.errors.empty());
    ShaderConstantTableHeader header;
    // The table starts at the same 12 bytes as in a program with constants, since only its content
    // is shorter.
    std::memcpy(&header, result.bytes.data() + 12, sizeof header);
    EXPECT_EQ(header.constantCount, 0u);
    EXPECT_EQ(header.version, 0xFFFE0200u);
}

TEST(ShaderAssembler, TheSameSourceGivesTheSameBytes)
{
    // Has a matrix, a constant with defaults and declarations, so each part of the output is
    // covered. 0.1 and 0.3 have no exact float form, which makes the conversion of numbers part of
    // the comparison.
    const std::string source =
        "vs_3_0\n//! float4x4 g_m c0\n//! float2 g_p c4 = 0.1, 0.3\ndcl_position v0\n"
        "dcl_position o0\nm4x4 o0, v0, c0\n";
    const AssemblyResult first = AssembleShader(source);
    const AssemblyResult second = AssembleShader(source);
    // Two failed runs would both give empty bytes and compare as equal, so success is checked
    // first.
    ASSERT_TRUE(first.errors.empty());
    // Equal bytes also mean that nothing from the time or place of the run, and no uninitialised
    // memory, gets into the program.
    EXPECT_EQ(first.bytes, second.bytes);
    // Line ends, blanks and comments change nothing.
    const std::string decorated =
        "\r\n  vs_3_0 // model\r\n\t//! float4x4 g_m c0  \r\n//! float2 g_p c4 = 0.1 ,0.3\r\n"
        "dcl_position   v0 ; input\r\n dcl_position o0\r\n; between\r\nm4x4 o0,v0 ,  c0";
    // The changed source starts with an empty line, mixes tabs and blanks, moves the space around
    // commas and has no line end after m4x4. The bytes must still match, which also shows that
    // line numbers are not written into the program.
    EXPECT_EQ(AssembleShader(decorated).bytes, first.bytes);
}

namespace {

// shaderasm of this build with these arguments.
ToolRun Shaderasm(const std::string& arguments)
{
    // The path of the program is put in quotes in case it contains a space. The arguments are
    // passed on as they are, so a caller whose path contains a space has to quote it.
    return RunTool(std::string("\"") + SHADERASM_PATH + "\" " + arguments);
}

// The folder is a member, and GoogleTest makes a new fixture object for each test, so files such
// as good.asm and out.shd do not carry over from one object's folder handling to the next. Within
// a test, writing the same name again replaces the file.
class ShaderAssemblerTool : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // Stays in binary mode so that the tool reads the same bytes that AssembleShader gets as a
    // string.
    void Write(const std::string& name, const std::string& text) const
    {
        // The temporary stream closes the file at the end of the statement, before a test can
        // start the tool on it.
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    // A file that cannot be opened gives an empty vector rather than a failure, so it should be
    // compared with bytes that are known not to be empty.
    std::vector<uint8_t> Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
    }

    // Has to live as long as the test, since Path, Write and Read refer to it.
    ScratchFolder folder_{"shaderasm-test"};
};

}  // namespace

TEST_F(ShaderAssemblerTool, WritesWhatTheAssemblerMakes)
{
    // Contains a constant with defaults, so the table is compared as well as the code.
    const std::string source = "ps_3_0\n//! float4 g_c c0 = 1, 2, 3, 4\nmov oC0, c0\n";
    Write("good.asm", source);
    // The tool's own form, and the same as the shell's command.
    for (const char* command : {"", "assemble "}) {
        // Otherwise the file of the first form would still be there and could make the second form
        // pass without writing anything.
        fs::remove(Path("good.shd"));
        // The command carries its own trailing space, so the empty one leaves just the two paths.
        const ToolRun run = Shaderasm(command + Path("good.asm") + " -o " + Path("good.shd"));
        EXPECT_EQ(run.exitCode, 0) << command << run.output;
        // Success is silent; any notice printed by the tool would fail here.
        EXPECT_EQ(run.output, "") << command;
        // Compares with the function's result and not with stored bytes, so a deliberate change of
        // the encoding needs no change here.
        EXPECT_EQ(Read("good.shd"), AssembleShader(source).bytes) << command;
    }
}

TEST_F(ShaderAssemblerTool, SourceErrorsAreReportedAndWriteNothing)
{
    // The messages start at the parenthesis because the tool puts the source's path before it, in
    // the form of path, line in brackets and error.
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"vs_3_0\nmov r0, c0\nfrob r0, c0\n", "(3): error: unknown instruction 'frob'\n"},
        {"vs_3_0\nmov r77, c0\n", "(2): error: vs_3_0 has no register r77 (it has r0 to r31)\n"},
        {"vs_3_0\nmov r0.zy, c0\n",
         "(2): error: the write mask .zy does not name its components once each, in order\n"},
        {"vs_3_0\n//! float4 g_a c0\n//! float4 g_a c1\n",
         "(3): error: the constant 'g_a' is declared twice (first on line 2)\n"},
    };
    for (const Case& c : cases) {
        Write("bad.asm", c.source);
        // Puts an older output in place first. Without it, the check below could not tell a tool
        // that removes old output from one that merely writes nothing.
        Write("bad.shd", "stale output of an earlier run");
        const ToolRun run = Shaderasm(Path("bad.asm") + " -o " + Path("bad.shd"));
        EXPECT_EQ(run.exitCode, 1) << c.source;
        // The path is printed as it was given on the command line, and the text ends with one line
        // end.
        EXPECT_EQ(run.output, Path("bad.asm") + c.message);
        // The old file must be gone after a failure, so that a later step cannot take it for the
        // result of this source.
        EXPECT_FALSE(fs::exists(Path("bad.shd"))) << c.source;
    }
}

TEST_F(ShaderAssemblerTool, AMissingSourceIsReportedAndWritesNothing)
{
    // Only the input is absent; the folder for the output exists, so the message can be about the
    // source alone.
    const ToolRun run = Shaderasm(Path("missing.asm") + " -o " + Path("out.shd"));
    EXPECT_EQ(run.exitCode, 1);
    // A file that cannot be opened has no line to point to, so the message begins with the tool's
    // name. The reason after the path is the text of the system's error.
    EXPECT_EQ(run.output, "shaderasm: error: cannot open " + Path("missing.asm") +
                              ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(Path("out.shd")));
}

TEST_F(ShaderAssemblerTool, AnUnwritableOutputIsReported)
{
    // The source is correct, so the run can fail only when it writes. The tool does not create the
    // folders of the output path.
    Write("good.asm", "vs_3_0\nmov r0, c0\n");
    const ToolRun run = Shaderasm(Path("good.asm") + " -o " + Path("no/such/folder/out.shd"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "shaderasm: error: cannot create " + Path("no/such/folder/out.shd") +
                              ": No such file or directory\n");
}

TEST_F(ShaderAssemblerTool, DisassemblesToStandardOutputOrReportsWhyNot)
{
    // Includes a declared sampler and a predicated instruction, so more than a plain mov has to
    // survive the way to bytes and back to text.
    const std::string source = "ps_3_0\n//! sampler2D g_s s0\ndcl_2d s0\n(p0) texld r0, v0, s0\n";
    Write("good.asm", source);
    // The rest of the test reads this file, so there is no point in going on without it.
    ASSERT_EQ(Shaderasm(Path("good.asm") + " -o " + Path("good.shd")).exitCode, 0);
    const ToolRun run = Shaderasm("--disassemble " + Path("good.shd"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> bytes = Read("good.shd");
    std::string text;
    // The function returns the problem, empty on success, and puts the text into its last
    // argument.
    ASSERT_EQ(DisassembleShader(bytes.data(), bytes.size(), text), "");
    // The program must print exactly what the function gives, without a heading or a closing line
    // of its own.
    EXPECT_EQ(run.output, text);
    // The form without dashes is the same command.
    EXPECT_EQ(Shaderasm("disassemble " + Path("good.shd")).output, text);

    // Three bytes are less than one token, so not even the version can be read.
    Write("short.shd", "abc");
    const ToolRun bad = Shaderasm("--disassemble " + Path("short.shd"));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.output,
              "shaderasm: error: " + Path("short.shd") + " is too short for a shader program\n");
    // Reports a file that cannot be opened in the same words as assembling does.
    const ToolRun missing = Shaderasm("--disassemble " + Path("missing.shd"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "shaderasm: error: cannot open " + Path("missing.shd") +
                                  ": No such file or directory\n");
}

TEST_F(ShaderAssemblerTool, HelpAndUsage)
{
    // Asking for help is a success, unlike the call without arguments below.
    const ToolRun help = Shaderasm("--help");
    EXPECT_EQ(help.exitCode, 0);
    // Only a few lines of the help are looked for, so that the rest can be reworded freely. The
    // line ends in the first search make sure that the usage stands on a line of its own.
    EXPECT_NE(help.output.find("\n  shaderasm input.asm -o output.shd\n"), std::string::npos);
    EXPECT_NE(help.output.find("//! float4x4 g_transform c0"), std::string::npos);
    EXPECT_NE(help.output.find("shaderasm --disassemble input.shd"), std::string::npos);

    // The input must exist, so that the cases below fail for their arguments and not for a file
    // that cannot be opened.
    Write("good.asm", "vs_3_0\n");
    const ToolRun bare = Shaderasm("");
    EXPECT_EQ(bare.exitCode, 1);
    // The same text as for --help; only the exit code tells the two apart, so a script that
    // forgets its arguments still fails.
    EXPECT_EQ(bare.output, help.output) << "no arguments: the help, as an error";
    // Each row has one thing wrong. Some are complete commands apart from that: with --verbose at
    // the end, input and output are both given, and with -o twice even the same path is repeated,
    // yet both are refused.
    const struct {
        std::string arguments;
        std::string problem;
    } cases[] = {
        {Path("good.asm"), "no output file: -o output.shd"},
        {"-o " + Path("out.shd"), "no input file"},
        {Path("good.asm") + " " + Path("good.asm") + " -o " + Path("out.shd"),
         "one input file at a time, not also " + Path("good.asm")},
        {Path("good.asm") + " -o " + Path("out.shd") + " --verbose", "unknown option '--verbose'"},
        {Path("good.asm") + " -o", "-o needs an output file"},
        {Path("good.asm") + " -o " + Path("out.shd") + " -o " + Path("out.shd"),
         "-o is given twice"},
        {"--disassemble", "no input file"},
        {"--disassemble " + Path("good.asm") + " -o " + Path("out.shd"),
         "--disassemble writes to standard output and takes no -o"},
        {"--disassemble --disassemble " + Path("good.asm"), "--disassemble is given twice"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Shaderasm(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        EXPECT_EQ(run.output, "shaderasm: error: " + c.problem + " (see --help)\n") << c.arguments;
        // No output may appear even where the mistake comes after a usable input and output, so
        // the arguments have to be checked to the end before any file is written.
        EXPECT_FALSE(fs::exists(Path("out.shd"))) << c.arguments;
    }
}
