#pragma once
// Turns a compiled vs_2_0, vs_3_0, ps_2_0 or ps_3_0 program back into the
// assembler's own source: the version, the constant table as declaration
// lines, then one instruction a line in token order.
#include <cstddef>
#include <cstdint>
#include <string>

// Returns an empty string and sets `text` to a source that assembles to
// exactly `bytes`, or the reason that there is none: not a program of these
// models, a token that no source line makes, a comment block other than a
// constant table in front of the code, a table that declarations cannot
// give. A program whose table another tool wrote, or that has none, gives a
// source with a comment that says so, which assembles to the same
// instruction tokens with this assembler's table. Safe on any bytes.
std::string DisassembleShader(const uint8_t* bytes, size_t size, std::string& text);
