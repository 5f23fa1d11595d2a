// The shader assembler, compiled for Windows, against D3DX: the reference
// assembler must make the same instructions from the same source, and D3DX
// must read the constant tables as they are declared.
#include "testsupport/WorkingFolder.h"
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using TokenRun = std::vector<uint32_t>;  // an instruction token and its parameters

// Each name stands for two files: content/shaders holds its source with the ending .asm, and data
// holds its assembled bytes with the ending .shd. A name added here needs both, or the first test
// fails on the missing file. The constant table test below names its programs itself, so it does
// not pick up a new entry from this list.
const char* const kShippedPrograms[] = {
    "SpriteVertexShader",
    "SpriteFragmentShader",
    "MeshVertexShader",
    "MeshFragmentShader",
};

// A file that cannot be opened is recorded as a failure, but the caller still gets whatever was
// read and carries on. EXPECT is used because the ASSERT macros return without a value and so do
// not compile in a function that returns one.
std::string ReadExpectedFile(const std::string& relative)
{
    bool opened = false;
    std::string bytes = ReadRepositoryFile(relative, &opened);
    EXPECT_TRUE(opened) << relative;
    return bytes;
}

// Copies the bytes instead of casting the pointer, so the source needs no alignment and may be
// freed afterwards. The size is in bytes and is rounded down to whole tokens: 10 bytes give 2
// tokens, and the last 2 bytes are dropped.
std::vector<uint32_t> ToTokens(const void* bytes, size_t size)
{
    std::vector<uint32_t> tokens(size / 4);
    // The length comes from the token count and not from the size argument, so a ragged tail
    // cannot be written past the end of the vector.
    std::memcpy(tokens.data(), bytes, tokens.size() * 4);
    return tokens;
}

// The instructions between the version and the end token, without comments.
std::vector<TokenRun> Instructions(const std::vector<uint32_t>& tokens)
{
    std::vector<TokenRun> runs;
    // Index 0 is the version token, which callers compare on their own. An empty stream fails the
    // size test at once and gives no runs. The step is left out of the loop header because
    // comments and instructions advance by different amounts.
    for (size_t i = 1; i < tokens.size() && tokens[i] != kShaderEndToken;) {
        // Comments must be recognised before the length is read below, because they keep their
        // length in other bits. A comment whose upper word is 0x001E would show a length of 0 in
        // bits 24 to 27, and the walk would then take its contents for instructions.
        if ((tokens[i] & 0xFFFF) == kShaderCommentOpcode) {
            // The 15 bits above the opcode count the tokens that follow, without the comment token
            // itself. An upper word of 0x001E means 30 tokens, so the walk moves on by 31.
            i += 1 + (tokens[i] >> 16 & 0x7FFF);
            continue;
        }
        // Bits 24 to 27 hold the number of parameter tokens, without the instruction token. A mov
        // with a destination and one source starts with 0x02000001, so its length is 2 and its run
        // has three tokens.
        const size_t length = tokens[i] >> 24 & 0xF;
        // The end is capped at the stream's size, so a length that points past the end gives a
        // shortened run and not an invalid iterator. The index then moves beyond the size and the
        // loop stops. A run holds at least its instruction token, which the sorting below relies
        // on when it reads the first element.
        runs.emplace_back(tokens.begin() + i,
                          tokens.begin() + std::min(tokens.size(), i + 1 + length));
        i += 1 + length;
    }
    return runs;
}

// D3DX's assembler moves declarations and constant definitions ahead of the
// code, grouped by kind and in an order that differs between models; the
// device does not care where they stand. Both streams are put in one order
// here, each group keeping its own order: input and output declarations,
// def, defb, defi, sampler declarations, then the code.
std::vector<TokenRun> InCanonicalOrder(std::vector<TokenRun> runs)
{
    // Gives a run its place in the common order, from 0 for input and output declarations to 5 for
    // code. Only the low 16 bits are compared, since the upper half of the token carries the
    // length and flags that differ between uses of one opcode.
    const auto group = [](const TokenRun& run) {
        switch (run[0] & 0xFFFF) {
        case 31: {  // dcl: the register type of its destination token
            // The register type is split in two: bits 28 to 30 hold its low three bits, and bits
            // 11 and 12 hold the next two. For a sampler the destination token may be 0xA00F0800:
            // the first part gives 2, the second gives 8, and together they make 10. A run too
            // short to have a destination counts as type 0 and lands with the inputs and outputs.
            const uint32_t type = run.size() > 2 ? ((run[2] >> 28 & 7) | (run[2] >> 8 & 0x18)) : 0;
            // Type 10 is the sampler register. Sampler declarations go after the constants, and
            // all other declarations go first.
            return type == 10 ? 4 : 0;
        }
        // The opcodes 81, 47 and 48 are def, defb and defi. Their ranks 1, 2 and 3 are fixed here
        // by choice, and only need to be the same for both streams.
        case 81:
            return 1;
        case 47:
            return 2;
        case 48:
            return 3;
        default:
            return 5;
        }
    };
    // The sort has to be stable. All code instructions share rank 5, and an ordinary sort could
    // shuffle them, which would hide a real difference in instruction order or invent one.
    std::stable_sort(runs.begin(), runs.end(),
                     [&](const TokenRun& a, const TokenRun& b) { return group(a) < group(b); });
    return runs;
}

// Removes the lines that start with //!, after blanks or tabs, and keeps the rest, empty lines
// included. The lines are dropped and not blanked, so line numbers in D3DX's messages count from
// the shortened text. A last line without a newline gains one.
std::string WithoutDeclarations(const std::string& source)
{
    std::istringstream in(source);
    std::string result;
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t");
        // The check for a blank line must come first, because compare throws when it is given npos
        // as its start. A line with fewer than three characters left is compared as it is and
        // simply does not match. A //! further along a line does not count.
        if (start == std::string::npos || line.compare(start, 3, "//!") != 0)
            result += line + "\n";
    }
    return result;
}

// Assembles with D3DX and returns the tokens, or an empty vector after recording a failure with
// the source and D3DX's own messages. ExpectSameInstructions takes the empty result as the sign to
// stop. The source must have no //! lines left, which is the caller's job.
std::vector<uint32_t> ReferenceTokens(const std::string& source)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT result = D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()),
                                              nullptr, nullptr, 0, &code, &messages);
    std::vector<uint32_t> tokens;
    // The code buffer is tested along with the result because it is read in the other branch. The
    // messages are tested separately, since a failure may come without any.
    if (FAILED(result) || !code)
        ADD_FAILURE() << "D3DX refuses:\n"
                      << source << "\n"
                      << (messages ? static_cast<const char*>(messages->GetBufferPointer()) : "");
    else
        tokens = ToTokens(code->GetBufferPointer(), code->GetBufferSize());
    if (code)
        code->Release();
    if (messages)
        messages->Release();
    return tokens;
}

// Reports each assembly error as a failure of its own, with the source, so one bad snippet shows
// all its mistakes together. The bytes are returned even then, and callers that index into them
// check for an empty result first.
std::vector<uint8_t> OwnProgram(const std::string& source)
{
    const AssemblyResult result = AssembleShader(source);
    for (const AssemblyError& error : result.errors)
        ADD_FAILURE() << FormatAssemblyError("snippet", error) << "\n" << source;
    return result.bytes;
}

// Writes one instruction per line, so that a failed string comparison shows which instructions
// differ and not just that two vectors do. Leading zeros are not printed: 0x02000001 appears as
// 2000001. The space after each token keeps neighbours apart, so different runs cannot give the
// same text.
std::string Hex(const std::vector<TokenRun>& runs)
{
    std::ostringstream out;
    for (const TokenRun& run : runs) {
        for (uint32_t token : run)
            out << std::hex << token << ' ';
        out << '\n';
    }
    return out.str();
}

// Runs one source through both assemblers and then through the disassembler in both directions.
// Each check is non-fatal, so a single call can report a wrong encoding and a wrong disassembly
// together.
void ExpectSameInstructions(const std::string& source)
{
    const std::vector<uint8_t> own = OwnProgram(source);
    // The //! lines go only to our assembler, which makes the constant table from them. The table
    // is stored as a comment, and Instructions skips comments, so the two streams stay comparable.
    const std::vector<uint32_t> reference = ReferenceTokens(WithoutDeclarations(source));
    // Both helpers have already reported why they returned nothing. Leaving here also protects the
    // reads of element 0 below.
    if (own.empty() || reference.empty())
        return;
    const std::vector<uint32_t> ownTokens = ToTokens(own.data(), own.size());
    // The version token needs its own check, because Instructions starts after it and the
    // comparison below would not notice a wrong shader model.
    EXPECT_EQ(ownTokens[0], reference[0]) << "version of\n" << source;
    const std::string ownCode = Hex(InCanonicalOrder(Instructions(ownTokens)));
    const std::string referenceCode = Hex(InCanonicalOrder(Instructions(reference)));
    EXPECT_EQ(ownCode, referenceCode) << source;

    // The disassembly assembles to the same bytes, and D3DX's program, which
    // has no constant table, to the same instructions in D3DX's order.
    std::string text;
    // DisassembleShader returns its error as text, so an empty string means success. The
    // disassembly itself arrives in the last argument.
    EXPECT_EQ(DisassembleShader(own.data(), own.size(), text), "") << source;
    // This comparison is of whole bytes, so it also covers what the instruction lists leave out:
    // the version, the end token and the constant table with its layout.
    EXPECT_EQ(AssembleShader(text).bytes, own) << source << "disassembled as\n" << text;
    std::string referenceText;
    // The size is passed in bytes, hence four times the token count.
    EXPECT_EQ(DisassembleShader(reinterpret_cast<const uint8_t*>(reference.data()),
                                4 * reference.size(), referenceText),
              "")
        << source;
    // Only the bytes are kept, so an error in reassembling shows up as an empty instruction list
    // in the comparison below, next to the text that caused it.
    const std::vector<uint8_t> again = AssembleShader(referenceText).bytes;
    // The runs are not sorted here, unlike above. Both sides come from D3DX's program, so the
    // disassembler and our assembler must keep its order exactly.
    EXPECT_EQ(Hex(Instructions(ToTokens(again.data(), again.size()))), Hex(Instructions(reference)))
        << source << "D3DX's program disassembled as\n"
        << referenceText;
}

// Returns complete programs that both assemblers must accept: a fixed table first, then two
// generated ones for masks and swizzles. A new snippet needs its own version line, since each is
// assembled alone.
std::vector<std::string> Snippets()
{
    // Neighbouring string literals join into one program, and the comma ends it. A comma left out
    // between two entries would glue a second version line into the middle of the first program.
    std::vector<std::string> snippets = {
        // Every usage, as input and output, with and without an index.
        "vs_3_0\ndcl_position v0\ndcl_blendweight v1\ndcl_blendindices v2\ndcl_normal v3\n"
        "dcl_psize v4\ndcl_texcoord v5\ndcl_tangent v6\ndcl_binormal v7\ndcl_tessfactor v8\n"
        "dcl_positiont v9\ndcl_color v10\ndcl_fog v11\ndcl_depth v12\ndcl_sample v13\n"
        "dcl_texcoord15 v14\ndcl_normal2 v15.xyz\n"
        "dcl_position o0\ndcl_psize o1.x\ndcl_fog o2.x\ndcl_color1 o3\ndcl_texcoord7 o11.xy\n"
        "mov o0, v0\n",
        // Every instruction of vs_3_0, with the largest register numbers.
        "vs_3_0\ndcl_2d s3\ndef c255, 1, 0.5, -2, 0\ndefi i15, 255, -128, 3, 0\n"
        "defb b15, true\ndefb b0, false\n"
        "mov r0, c0\nadd r1, r0, c1\nsub r2, r1, v0\nmad r3, r0, r1, r2\nmul r4, r0, c255\n"
        "rcp r5.x, r0.x\nrsq r5.y, r0.y\ndp3 r6.x, r0, r1\ndp4 r6.y, r0, r1\nmin r7, r0, r1\n"
        "max r7, r0, r1\nslt r8, r0, r1\nsge r8, r0, r1\nexp r9.x, r0.x\nlog r9.y, r0.y\n"
        "lit r10, r0\ndst r10, r0, r1\nlrp r11, r0, r1, r2\nfrc r12, r0\nm4x4 r13, v0, c0\n"
        "m4x3 r13.xyz, v0, c4\nm3x4 r14, v0, c8\nm3x3 r14.xyz, v0, c12\nm3x2 r15.xy, v0, c16\n"
        "pow r16.x, r0.x, r1.y\ncrs r17.xyz, r0, r1\nabs r18, r0\nnrm r19.xyz, r0\n"
        "sincos r20.xy, r0.x\nmova a0.x, c0.x\nexpp r21, r0.x\nlogp r21, r0.x\nnop\n"
        "texldl r22, r0, s3\nmov r31, v15\n",
        // vs_2_0: the outputs of its own, sincos with its two constants.
        "vs_2_0\ndcl_position v0\ndcl_texcoord3 v1\ndef c1, 1, 2, 3, 4\ndefi i2, 0, 0, 0, 0\n"
        "defb b1, false\nmov oPos, v0\nmov oFog, v0.x\nmov oPts, v0.x\nmov oD0, v0\n"
        "mov oD1.xyz, v0\nmov oT0, v0\nmov oT7.xy, v1\nsincos r0.xy, r1.x, c2, c3\n"
        "mova a0.x, c0.x\nmov r11, c255\nlrp r0, r1, r2, r3\n",
        // ps_2_0: t and v inputs without usage, samplers, texld variants, outputs.
        "ps_2_0\ndcl t0.xy\ndcl t7\ndcl v0\ndcl v1.xyz\ndcl_pp t1\ndcl_centroid t2\n"
        "dcl_2d s0\ndcl_cube s1\ndcl_volume s15\ndef c31, 1, 0, 0, 1\n"
        "texld r0, t0, s0\ntexldp r1, t1, s1\ntexldb r2, t2, s15\ntexkill t0\ntexkill r0\n"
        "cmp r3, r0, r1, -r2\ndp2add r4.x, r0, r1, r2.x\nmov_pp r5, v0\nmov_sat r6, v1\n"
        "mul_sat_pp r7, r0, c31\nmov oC0, r0\nmov oC3, r1\nmov oDepth, r0.x\nmov r11, c0\n",
        // ps_3_0: usages, centroid, the sampling and derivative instructions.
        "ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord1_centroid v1.xy\ndcl_color1 v9\n"
        "dcl_2d s0\ndcl_cube s1\ndcl_volume s15\ndefi i0, 1, 2, 3, -4\ndefb b0, true\n"
        "def c223, 0, 0, 0, 0\ntexld r0, v0, s0\ntexldp r1, v0, s1\ntexldb_pp r2, v0, s15\n"
        "texldl r3, v0, s0\ntexldd r4, v0, s0, r1, r2\ntexkill r0\ntexkill v0\n"
        "dsx r5, r0\ndsy r6, r0\ncmp r7, r0, r1, r2\ndp2add r8.x, r0, r1, r2.x\n"
        "sincos r9.xy, r0.x\nabs_sat r10, -r0\nmov oC0, r0\nmov oC3, r1\nmov oDepth, r0.x\n"
        "mov r31, c223\n",
        // Source modifiers and swizzles in both namings.
        "ps_3_0\ndcl_texcoord0 v0\nmov r0, -v0\nmov r1, v0_abs\nmov r2, -v0_abs\n"
        "mov r3, -v0_abs.yx\nmov r4, v0.rgba\nmov r5, v0.abgr\nmov r6, v0.b\nmov r7, v0.ar\n"
        "mov_sat_pp r8, v0\nmov_pp_sat r9, v0\nadd_sat r10.rg, r0.wzyx, -c0_abs.zw\n",
        // Float forms that def accepts.
        "vs_3_0\ndef c0, 0.5, -2.5, .25, 7.\n"
        "def c1, 340282346638528859811704183484516925440, -0, 150, 0.1\n"
        "def c2, 0.3, 123456789, 16777217, -0.000001\n"
        "def c3, 1.0f, 4f, .5f, - 2\ndefi i0, - 2, -2147483648, 0, 7\n",
        // Static flow control in vs_2_0: branches on b#, loops, subroutines,
        // and the constants indexed by a0 and aL.
        "vs_2_0\ndefb b0, true\ndefi i0, 3, 0, 1, 0\nif b0\nmov r0, c0\nelse\nmov r0, c1\n"
        "endif\nrep i0\nadd r0, r0, c2\nendrep\nloop aL, i0\nmov r1, c[aL]\n"
        "mov r1, c[aL + 2]\nmov r2, c3[aL]\nendloop\nmova a0.x, r0.x\nmov r3, c[a0.x]\n"
        "mov r3, c2[a0.x]\nmov r3, -c[ 2 + a0.x ].yx\nmov r4, c[a0.x+255]\n"
        "callnz l1, b0\ncall l2047\nmov oFog.x, r0\nmov oPts.y, r0\nret\nlabel l1\n"
        "mov r5, c0\nret\nlabel l2047\nret\n",
        // Dynamic flow control and predicates in vs_3_0.
        "vs_3_0\ndefi i0, 2, 0, 1, 0\ndcl_texcoord0 v0\ndcl_texcoord1 v1\ndcl_texcoord0 o0\n"
        "dcl_texcoord1 o1\nif_gt r0.x, c0.y\nif_eq r0, r1\nif_ge r0.x, -r1_abs.x\n"
        "if_lt r0.x, r1.x\nif_ne r0.x, v0.z\nif_le r0.x, r1.x\nendif\nendif\nendif\nendif\n"
        "endif\nendif\nrep i0\nbreak\nbreak_gt r0.x, c0.x\nbreak_eq r0.x, c0.x\n"
        "break_ge r0.x, c0.x\nbreak_lt r0.x, c0.x\nbreak_ne r0.x, c0.x\nbreak_le r0.x, c0.x\n"
        "breakp p0.x\nbreakp !p0.w\nendrep\nloop aL, i0\nloop aL, i0\nmov o[aL], v[aL]\n"
        "mov o1[aL], v1[aL]\nmov r0, c[aL].x\nmov r0, -c[a0.y]_abs.yx\nmov o0[a0.x], v[a0.w]\n"
        "endloop\nendloop\nsetp_gt p0, r0, c0\nsetp_eq p0.xy, r0, c0\n"
        "setp_ge p0.x, r0.x, r1_abs.x\n"
        "setp_lt p0, r0, c0\nsetp_ne p0, r0, c0\nsetp_le p0, r0, c0\n(p0) add r0, r1, r2\n"
        "(!p0.x) add r0, r1, r2\n(p0.y) mov r0, c0\n( p0 ) mov r0, c0\n(!p0.xyzw) mov r0, r1\n"
        "(p0) setp_gt p0, r0, r1\n(p0) mova a0.x, r0.x\nif p0.x\nelse\nendif\nif !p0.y\nendif\n"
        "if b3\nendif\nif !b0\nendif\ncallnz l1, p0.x\ncallnz l1, !p0.x\ncallnz l1, b15\n"
        "callnz l1, !b0\n(p0) callnz l1, b0\n(p0) call l1\n(!p0) break\n(p0) ret\nret\n"
        "label l1\nmova a0.xy, r0\nmova a0, c0\nret\n",
        // Every instruction of vs_2_0.
        "vs_2_0\nmov r0, c0\nadd r0, r0, c1\nsub r0, r0, v0\nmad r0, r0, r1, r2\n"
        "mul r0, r0, c1\nrcp r0.x, r0.x\nrsq r0.y, r0.y\ndp3 r0.x, r0, r1\ndp4 r0.y, r0, r1\n"
        "min r0, r0, r1\nmax r0, r0, r1\nslt r0, r0, r1\nsge r0, r0, r1\nexp r0.x, r0.x\n"
        "log r0.y, r0.y\nlit r0, r0\ndst r0, r0, r1\nlrp r0, r0, r1, r2\nfrc r0.xy, r1\n"
        "frc r0, r1\nm4x4 r0, v0, c0\nm4x3 r0.xyz, v0, c4\nm3x4 r0, v0, c8\n"
        "m3x3 r0.xyz, v0, c12\nm3x2 r0.xy, v0, c16\npow r0.x, r0.x, r1.y\n"
        "crs r0.xyz, r0, r1\nsgn r0, r1, r2, r3\nabs r0, r1\nnrm r0.xyz, r1\nexpp r0, r1.x\n"
        "logp r0, r1.x\nnop\n",
        // vs_3_0 instructions not in the table above.
        "vs_3_0\nsgn r0, r1, r2, r3\nsincos r0.z, r1.x\nsincos r0, r1.w\ncrs r0, r1, r2\n"
        "nrm r0, r1\nm4x4 r0.xy, v0, c0\nlog r0, r1\n",
        // ps_3_0: vPos and vFace, inputs indexed by aL, flow control,
        // predicated sampling, centroid and partial precision everywhere.
        "ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord0_pp v1\ndcl_color0 v2.xy\ndcl_texcoord v3.xy\n"
        "dcl_depth v4\ndcl_2d_centroid s0\ndcl_2d_pp s1\ndefi i0, 2, 0, 1, 0\ndefb b0, true\n"
        "mov r0, vPos\nmov r1, vPos.xy\nmov r2, vFace\nadd r3, vFace.x, -vPos_abs.y\n"
        "loop aL, i0\nmov r0, v[aL]\nmov r0, v1[aL]\nmov r0, v[aL + 1].x\nendloop\n"
        "if b0\nelse\nendif\nif_gt r0.x, c0.y\nendif\nrep i0\nbreak_ne r0.x, c0.x\n"
        "breakp p0.x\nbreak\nendrep\nsetp_ne p0.xy, r0, r1\n(p0.x) texld r0, v0, s0\n"
        "(p0) texkill r0\n(p0) texldl r0, r1, s0\n(!p0.z) mul_sat_pp r0, r1, c0\n"
        "call l5\ncallnz l5, b0\ncallnz l5, !p0.x\nmov_centroid r0, v0\n"
        "texld_centroid r0, v0, s0\ntexld_sat r0, v0, s0\ntexldl_pp r0, v0, s0\n"
        "texldd_sat r0, v0, s0, r1, r2\ndsx_pp r0, r1\ndsy_sat r0, r1\nnrm_pp r0.xyz, r1\n"
        "sincos_pp r0.xy, r1.x\nsincos r0.y, r1.w\nexpp r0, r1.x\nlogp r0, r1.x\n"
        "crs r0.xyz, r1, r2\nlrp_sat r0, r1, r2, r3\nm3x2 r0, r1, c0\npow_pp r0, r1.x, r2.y\n"
        "mov oC1, r0\nmov oC2.xy, r0\nmov oC0, r0.rbga\nret\nlabel l5\nret\n",
        // ps_2_0: every instruction, the four colour outputs, and modifiers.
        "ps_2_0\ndcl t0\ndcl_centroid_pp t1\ndcl_pp_centroid t2\ndcl v0\ndcl_2d s0\n"
        "mov r0, c0\nadd r0, r0, c1\nsub r0, r0, v0\nmad r0, r0, r1, r2\nmul r0, r0, c1\n"
        "rcp r0.x, r0.x\nrsq r0.y, r0.y\ndp3 r0.x, r0, r1\ndp4 r0.y, r0, r1\n"
        "min r0, r0, r1\nmax r0, r0, r1\nexp r0.x, r0.x\nlog r0.y, r0.y\nlrp r0, r0, r1, r2\n"
        "frc r0, r1\nm4x4 r0, t0, c0\nm4x3 r0.xyz, t0, c4\nm3x4 r0, t0, c8\n"
        "m3x3 r0.xyz, t0, c12\nm3x2 r0.xy, t0, c16\npow r0.x, r0.x, r1.y\ncrs r0.xyz, r0, r1\n"
        "abs r0, r1\nnrm r0.xyz, r1\nsincos r0.xy, r1.x\nsincos_pp r0.x, r1.y\n"
        "expp r0, r1.x\nlogp r0, r1.x\ncmp_sat r0, r1, r2, r3\ndp2add_pp r0.x, r1, r2, r3.x\n"
        "texkill r0.xyz\ntexkill t0\nmov_centroid r0, t0\ntexld_centroid r0, t0, s0\n"
        "mov oC1, r0\nmov oC2, r0\nmov oC3.x, r0\nnop\n",
        // A space after a minus sign, blanks and tabs between operands, and
        // the dotted versions.
        "vs.3.0\nmov r0, - c0\nmov r0, -  c0.x\nmov r0,c0\nmov r0 , c0\nmov\tr0,\tc0\n",
        "ps.2.0\nmov r0, - c0\n",
        // Masks and swizzles mixing both namings, as D3DX reads them.
        "vs_3_0\nmov r0.xg, c0\nmov r0, c0.xg\nmov r0.b, c0.rgb\nmov r0.rgba, c0.bgra\n",
    };

    // Every write mask.
    std::string masks = "vs_3_0\n";
    // Bit or index 0 is x and 3 is w. The mask loop and the swizzle loop both take their letters
    // from here.
    const char* const components = "xyzw";
    // Mask 0 would give a dot without letters, so the count starts at 1. The inner loop goes
    // through the bits upwards and so writes the letters in xyzw order, which a mask requires: the
    // refused list has .yx as a mask. Mask 5 has bits 0 and 2 set and gives "mov r0.xz, c0".
    for (uint32_t mask = 1; mask <= 15; ++mask) {
        std::string letters;
        for (uint32_t i = 0; i < 4; ++i)
            if (mask & 1u << i)
                letters += components[i];
        masks += "mov r0." + letters + ", c0\n";
    }
    snippets.push_back(masks);

    // Swizzles of one to four components, every letter in every place.
    std::string swizzles = "ps_3_0\n";
    // The six bits of i are read as three letters of two bits each, and the fourth letter is taken
    // from i + 1. The two lowest bits also choose the register and the length of the swizzle.
    for (uint32_t i = 0; i < 64; ++i) {
        const std::string full = {components[i & 3], components[i >> 2 & 3], components[i >> 4 & 3],
                                  components[(i + 1) & 3]};
        // For i = 6 the four letters are zyxw. The remainder 2 picks register c2 and a length of
        // 3, so the line reads "mov r0, c2.zyx".
        swizzles += "mov r0, c" + std::to_string(i % 4) + "." + full.substr(0, 1 + i % 4) + "\n";
    }
    snippets.push_back(swizzles);
    return snippets;
}

// Programs that D3DX refuses, each for one reason. (D3DX crashes on a
// predicated dcl or def, so those are left out.)
const char* const kRefusedSnippets[] = {
    // Instructions outside their models.
    "ps_2_0\ncnd r0, r1, r2, r3\n",
    "ps_3_0\ncnd r0, r1, r2, r3\n",
    "ps_2_0\ntexldd r0, t0, s0, r1, r2\n",
    "ps_2_0\ntexldl r0, t0, s0\n",
    "ps_2_0\ndsx r0, r1\n",
    "ps_3_0\nlit r0, r1\n",
    "ps_3_0\ndst r0, r1, r2\n",
    "vs_3_0\ncmp r0, r1, r2, r3\n",
    "vs_3_0\ndp2add r0, r1, r2, r3\n",
    "ps_3_0\nsgn r0, r1, r2, r3\n",
    "ps_3_0\nmova a0.x, c0.x\n",
    "vs_2_0\nbreak\n",
    "vs_2_0\nif_gt r0.x, r1.x\nendif\n",
    "vs_2_0\nsetp_gt p0, r0, r1\n",
    "vs_2_0\nrep i0\nbreak_gt r0.x, r1.x\nendrep\n",
    "ps_2_0\nif b0\nendif\n",
    "ps_2_0\nrep i0\nendrep\n",
    // Operand counts.
    "vs_3_0\nsgn r0, r1\n",
    "vs_2_0\nsincos r0.xy, r1.x\n",
    "vs_3_0\ndef c0, 1, 2, 3\n",
    // Registers and relative addressing.
    "vs_3_0\ncall l2048\n",
    "ps_3_0\ndcl_texcoord0 v10\n",
    "vs_3_0\ntexldl r0, r1, s4\n",
    "vs_2_0\nmov r0, v[aL]\n",
    "vs_3_0\nmov r0, r1[aL]\n",
    "vs_3_0\nmov r0, c[aL.x]\n",
    "vs_3_0\nloop aL.x, i0\nendloop\n",
    "vs_3_0\nmov r0, c[r0.x]\n",
    "vs_3_0\nmov r0, c[a0.x - 2]\n",
    "vs_3_0\nmov r0, c2_abs[a0.x]\n",
    "vs_2_0\nmov r0[a0.x], c0\n",
    "ps_3_0\nmov r0, c[aL]\n",
    "ps_3_0\nmov oC0[aL], r0\n",
    // Modifiers.
    "vs_2_0\nmov r0, r1_abs\n",
    "vs_3_0\nmov_centroid r0, r1\n",
    "ps_2_0\nmov_x2 r0, c0\n",
    "ps_3_0\nsetp_gt_pp p0, r0, r1\n",
    "ps_3_0\nif_gt_pp r0.x, r1.x\nendif\n",
    "ps_3_0\ndcl_centroid_texcoord0 v0\n",
    "ps_2_0\ndcl_2d_centroid s0\n",
    "ps_2_0\ndcl_2d_pp s0\n",
    "vs_3_0\ndcl_position_pp v0\n",
    "vs_3_0\ndcl_position0_centroid o0\n",
    "ps_3_0\n(-p0) mov r0, r1\n",
    "ps_3_0\n(p0_abs) mov r0, r1\n",
    "ps_3_0\n(r0) mov r0, r1\n",
    // Spellings.
    "VS_2_0\nmov r0, c0\n",
    "vs.3_0\nmov r0, c0\n",
    "vs_3_0\nmov r0, c0.xyzwx\n",
    "vs_3_0\nmov r0.yx, c0\n",
    "vs_3_0\nmov_sat r0, c0.XYZW\n",
    "vs_3_0\ndef c0, 2.0F, 1, 1, 1\n",
    "vs_3_0\ndef c0, 1.5e2, 1, 1, 1\n",
    "vs_3_0\ndef c0, 0x10, 1, 1, 1\n",
    "vs_3_0\ndef c0, 1.0ff, 1, 1, 1\n",
    "vs_3_0\ndef c0, +4, 1, 1, 1\n",
    "vs_3_0\ndefi i0, 1.0, 1, 1, 1\n",
    "vs_3_0\ndefi i0, 1f, 1, 1, 1\n",
    "vs_3_0\ndefi i0, +2, 1, 1, 1\n",
    "vs_3_0\ndefb b0, 1\n",
    "vs_3_0\ndefb b0, TRUE\n",
};

// Asks only whether D3DX fails and records nothing itself, because here a failure is what the
// caller hopes for. Both buffers are released whichever way it went, since a refusal can still
// hand back messages.
bool ReferenceRefuses(const std::string& source)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT result = D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()),
                                              nullptr, nullptr, 0, &code, &messages);
    if (code)
        code->Release();
    if (messages)
        messages->Release();
    return FAILED(result);
}

// What D3DX should report for one constant, in registers and in shape. The two are separate: a
// float3x2 at c5 has index 5 and count 3, with 3 rows and 2 columns.
struct ExpectedConstant {
    const char* name;
    D3DXREGISTER_SET set;
    UINT index;
    // Counts registers and not rows. A declaration may reserve fewer than the type has rows, as
    // g_trimmed does below with 3 registers for 4 rows.
    UINT count;
    D3DXPARAMETER_CLASS parameterClass;
    D3DXPARAMETER_TYPE type;
    UINT rows;
    UINT columns;
};

// Has D3DX parse the table stored in the program. The caller owns the result and must release it.
// On failure a test failure is recorded, and callers check for null before use.
ID3DXConstantTable* TableOf(const std::vector<uint8_t>& program)
{
    ID3DXConstantTable* table = nullptr;
    const HRESULT result =
        D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(program.data()), &table);
    EXPECT_TRUE(SUCCEEDED(result) && table);
    return table;
}

// Checks the header of the table first and then looks up each expected constant by name, so the
// order of the list does not matter. The function returns void because it uses ASSERT, which
// leaves it at the first result that later lines could not do without.
void ExpectConstants(const std::vector<uint8_t>& program,
                     const std::vector<ExpectedConstant>& expected, const std::string& what)
{
    ID3DXConstantTable* table = TableOf(program);
    if (!table)
        return;
    D3DXCONSTANTTABLE_DESC description = {};
    ASSERT_TRUE(SUCCEEDED(table->GetDesc(&description))) << what;
    // Lookups by name cannot notice a constant nobody asked for, so the total is compared as well.
    EXPECT_EQ(description.Constants, expected.size()) << what;
    EXPECT_STREQ(description.Creator, "shaderasm") << what;
    // The table repeats the version token of the program it belongs to. Four bytes are exactly one
    // token, the first.
    EXPECT_EQ(description.Version, ToTokens(program.data(), 4)[0]) << what;

    for (const ExpectedConstant& constant : expected) {
        // A null parent means a search among the top-level constants.
        const D3DXHANDLE handle = table->GetConstantByName(nullptr, constant.name);
        ASSERT_NE(handle, nullptr) << what << ": " << constant.name;
        D3DXCONSTANT_DESC desc = {};
        // This goes in as the room available, one description, and comes back as the number found.
        UINT count = 1;
        ASSERT_TRUE(SUCCEEDED(table->GetConstantDesc(handle, &desc, &count))) << constant.name;
        EXPECT_STREQ(desc.Name, constant.name);
        EXPECT_EQ(desc.RegisterSet, constant.set) << constant.name;
        EXPECT_EQ(desc.RegisterIndex, constant.index) << constant.name;
        EXPECT_EQ(desc.RegisterCount, constant.count) << constant.name;
        EXPECT_EQ(desc.Class, constant.parameterClass) << constant.name;
        EXPECT_EQ(desc.Type, constant.type) << constant.name;
        EXPECT_EQ(desc.Rows, constant.rows) << constant.name;
        EXPECT_EQ(desc.Columns, constant.columns) << constant.name;
        EXPECT_EQ(desc.Elements, 1u) << constant.name;
        // D3DX gives a sampler index only for sampler constants, so the call is left out for the
        // float registers. ShaderDrawTest binds its textures through this same index.
        if (constant.set == D3DXRS_SAMPLER) {
            EXPECT_EQ(table->GetSamplerIndex(handle), constant.index) << constant.name;
        }
    }
    table->Release();
}

// Converts the characters to unsigned bytes. A char that reads as -2 becomes 254, so bytes above
// 127 keep their bit pattern and can be compared with the assembler's output.
std::vector<uint8_t> ShippedProgram(const std::string& name)
{
    const std::string bytes = ReadExpectedFile("data/" + name + ".shd");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ShaderAssembly, ShippedProgramsMatchTheReferenceAssemblerAndTheirSources)
{
    for (const char* name : kShippedPrograms) {
        // Adds the program's name to failures reported inside the helpers, which know only the
        // source text.
        SCOPED_TRACE(name);
        const std::string source =
            ReadExpectedFile(std::string("content/shaders/") + name + ".asm");
        ExpectSameInstructions(source);
        // The shipped bytes must match in full, constant table included, so a change to the source
        // or to the assembler's output has to come with a new .shd file. The vectors are compared
        // inside EXPECT_TRUE so that a mismatch prints this message and not a dump of both
        // programs.
        EXPECT_TRUE(OwnProgram(source) == ShippedProgram(name))
            << "the Windows build of the assembler makes other bytes than data/" << name << ".shd";
    }
}

TEST(ShaderAssembly, EveryInstructionRegisterMaskSwizzleAndModifierMatchesTheReferenceAssembler)
{
    for (const std::string& snippet : Snippets())
        ExpectSameInstructions(snippet);
}

TEST(ShaderAssembly, WhatTheReferenceAssemblerRefusesIsRefusedAtItsLine)
{
    for (const char* snippet : kRefusedSnippets) {
        // Confirms with D3DX that the snippet belongs in the list at all. Without this, a mistaken
        // entry would force our assembler to refuse something valid.
        EXPECT_TRUE(ReferenceRefuses(snippet)) << "D3DX takes\n" << snippet;
        const AssemblyResult result = AssembleShader(snippet);
        // This has to be fatal because the next line reads the first error. The test therefore
        // ends at the first snippet that our assembler accepts.
        ASSERT_FALSE(result.errors.empty()) << "shaderasm takes\n" << snippet;
        // A positive number shows that the error is tied to a source line. The exact line is not
        // compared.
        EXPECT_GT(result.errors[0].line, 0) << snippet;
        // A refused program must leave no partial bytes that a caller could take for a result.
        EXPECT_TRUE(result.bytes.empty()) << snippet;
    }
}

TEST(ShaderConstantTable, D3dxReadsTheShippedProgramsConstantsAsDeclared)
{
    const auto matrix = [](const char* name, UINT index, UINT size = 4) {
        return ExpectedConstant{name,         D3DXRS_FLOAT4, index, size, D3DXPC_MATRIX_ROWS,
                                D3DXPT_FLOAT, size,          size};
    };
    const auto vector = [](const char* name, UINT index, UINT columns) {
        return ExpectedConstant{name,          D3DXRS_FLOAT4, index, 1,
                                D3DXPC_VECTOR, D3DXPT_FLOAT,  1,     columns};
    };
    const auto sampler = [](const char* name, UINT index) {
        return ExpectedConstant{name,          D3DXRS_SAMPLER,   index, 1,
                                D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1,     1};
    };
    ExpectConstants(ShippedProgram("SpriteVertexShader"), {matrix("g_transform", 0)},
                    "SpriteVertexShader");
    ExpectConstants(ShippedProgram("SpriteFragmentShader"),
                    {vector("g_textureRect", 0, 4), sampler("g_color_sampler", 0)},
                    "SpriteFragmentShader");
    ExpectConstants(
        ShippedProgram("MeshVertexShader"),
        {matrix("g_transform_modelToWorld", 0), matrix("g_transform_normalToWorld", 4, 3),
         matrix("g_transform_worldToView", 7), matrix("g_transform_viewToScreen", 11)},
        "MeshVertexShader");
    ExpectConstants(ShippedProgram("MeshFragmentShader"),
                    {vector("g_light_ambient", 0, 4), vector("g_light_direction_color", 1, 4),
                     vector("g_light_direction_dir", 2, 3), vector("g_color_perMaterial", 3, 3),
                     sampler("g_diffuse_sampler", 0)},
                    "MeshFragmentShader");
}

TEST(ShaderConstantTable, D3dxReadsEveryDeclarableType)
{
    // The number after a register limits how many are reserved: g_trimmed takes c2 to c4 although
    // it has four rows, which leaves c5 free for g_narrow. The defaults given to g_narrow are
    // accepted here but not checked; ShaderDrawTest reads such values back from a device.
    const std::string source =
        "ps_3_0\n"
        "//! float g_scalar c0\n"
        "//! float2 g_pair c1\n"
        "//! float4x4 g_trimmed c2 3\n"
        "//! float3x2 g_narrow c5 = 1, 2, 3, 4, 5, 6\n"
        "//! sampler g_any s2\n"
        "//! sampler1D g_line s3\n"
        "//! sampler3D g_volume s4\n"
        "//! samplerCUBE g_cube s15\n"
        "mov oC0, c0\n";
    // The plain sampler type must stay distinct from the 1D, 3D and cube types. Samplers count
    // their registers apart from the floats, so g_any at s2 does not clash with g_trimmed at c2.
    ExpectConstants(OwnProgram(source),
                    {
                        {"g_scalar", D3DXRS_FLOAT4, 0, 1, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1},
                        {"g_pair", D3DXRS_FLOAT4, 1, 1, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2},
                        {"g_trimmed", D3DXRS_FLOAT4, 2, 3, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4},
                        {"g_narrow", D3DXRS_FLOAT4, 5, 3, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 3, 2},
                        {"g_any", D3DXRS_SAMPLER, 2, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER, 1, 1},
                        {"g_line", D3DXRS_SAMPLER, 3, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER1D, 1, 1},
                        {"g_volume", D3DXRS_SAMPLER, 4, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER3D, 1, 1},
                        {"g_cube", D3DXRS_SAMPLER, 15, 1, D3DXPC_OBJECT, D3DXPT_SAMPLERCUBE, 1, 1},
                    },
                    "declarable types");
}
