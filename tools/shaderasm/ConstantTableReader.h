#pragma once
// Reads a constant table back into the declarations that the assembler
// writes it from: the mirror of ConstantTableWriter.h.
#include "tools/shaderasm/AssemblyProgram.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `table` is the table after the comment's fourcc, `size` its bytes. Returns
// an empty string and fills `constants` in entry order and `creator` with
// the tool that the table names, or what the table holds that no
// declaration can say (arrays, structs, int and bool constants, a default
// that does not fit). Safe on any bytes.
std::string ReadConstantTable(const uint8_t* table, size_t size,
                              std::vector<ConstantDeclaration>& constants, std::string& creator);

// The declaration line, "//! float3 g_color c3 = 1, 1, 1", that parses back
// to `constant`.
std::string ConstantDeclarationLine(const ConstantDeclaration& constant);
