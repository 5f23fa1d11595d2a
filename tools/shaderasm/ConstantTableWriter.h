#pragma once
// The constant table of a program, as the comment block that carries it.
#include "tools/shaderasm/AssemblyProgram.h"

#include <cstdint>
#include <string>
#include <vector>

// The string that the table names as its creator.
constexpr const char* kConstantTableCreator = "shaderasm";

// The comment token, the fourcc and the table, in the constants' declaration
// order. Empty when the table would not fit in a comment block.
std::vector<uint32_t> EncodeConstantTableComment(const AssemblyProgram& program);
