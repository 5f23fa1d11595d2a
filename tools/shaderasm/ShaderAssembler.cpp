#include "tools/shaderasm/ShaderAssembler.h"

#include "formats/ShaderBytecode.h"
#include "tools/shaderasm/AssemblyParser.h"
#include "tools/shaderasm/ConstantTableWriter.h"
#include "tools/shaderasm/TokenEncoder.h"

#include <cstring>

AssemblyResult AssembleShader(const std::string& source)
{
    AssemblyResult result;
    // A compiled program or a picture given by mistake would otherwise be
    // read as one line of noise, and its bytes shown in the message.
    if (source.find('\0') != std::string::npos) {
        result.errors.push_back({0, "the file holds binary data, not shader assembly text"});
        return result;
    }
    AssemblyProgram program;
    ParseAssembly(source, program, result.errors);
    if (!result.errors.empty())
        return result;

    const std::vector<uint32_t> table = EncodeConstantTableComment(program);
    if (table.empty()) {
        result.errors.push_back({0, "the constant table is too large for a comment block"});
        return result;
    }
    const std::vector<uint32_t> code = EncodeInstructions(program);

    std::vector<uint32_t> tokens;
    tokens.push_back(
        ShaderVersionToken(program.model.kind, program.model.major, program.model.minor));
    tokens.insert(tokens.end(), table.begin(), table.end());
    tokens.insert(tokens.end(), code.begin(), code.end());
    tokens.push_back(kShaderEndToken);

    result.bytes.resize(tokens.size() * 4);
    std::memcpy(result.bytes.data(), tokens.data(), result.bytes.size());

    // The loaders refuse what this refuses, so the assembler must never make it.
    const std::string reason =
        CheckShaderBytecode(result.bytes.data(), result.bytes.size(), program.model.kind);
    if (!reason.empty()) {
        result.bytes.clear();
        result.errors.push_back({0, "internal error: the assembled program " + reason});
    }
    return result;
}

std::string FormatAssemblyError(const std::string& fileName, const AssemblyError& error)
{
    return fileName + "(" + std::to_string(error.line) + "): error: " + error.message;
}
