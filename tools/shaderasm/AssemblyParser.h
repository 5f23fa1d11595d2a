#pragma once
// A whole assembly source: the version line first, then instructions one a
// line, with "//" and ";" comments and constant declarations ("//!" lines,
// see ConstantLineParser.h) anywhere.
#include "tools/shaderasm/AssemblyProgram.h"

#include <string>
#include <vector>

// Parses the source into `program`. Every mistake found goes to `errors`, in
// line order; the program is whole only when none was added.
void ParseAssembly(const std::string& source, AssemblyProgram& program,
                   std::vector<AssemblyError>& errors);
