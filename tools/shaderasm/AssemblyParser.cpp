/*
 * Reads shader assembly line by line into a program, collecting mistakes instead of stopping at
 * the first. Each line is taken as a constant declaration, the version or an instruction, in that
 * order. The version has to come before any instruction, since its model is handed to
 * ParseInstruction, and the constants are checked together once all lines are read.
 */
#include "tools/shaderasm/AssemblyParser.h"

#include "tools/shaderasm/ConstantLineParser.h"
#include "tools/shaderasm/InstructionParser.h"
#include "tools/shaderasm/SourceText.h"

#include <cstring>

namespace {

bool ParseVersion(const std::string& text, ShaderModel& model)
{
    const ShaderModel models[] = {
        {ShaderKind::Vertex, 2, 0},
        {ShaderKind::Vertex, 3, 0},
        {ShaderKind::Pixel, 2, 0},
        {ShaderKind::Pixel, 3, 0},
    };
    // "vs.3.0" is the dotted spelling of "vs_3_0".
    std::string dotted = text;
    // Both dots are needed: a mixed "vs_3.0" stays as it is and matches no model.
    if (dotted.size() == 6 && dotted[2] == '.' && dotted[4] == '.')
        dotted[2] = dotted[4] = '_';
    for (const ShaderModel& candidate : models) {
        if (dotted == candidate.Name()) {
            model = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ShaderModel::Name() const
{
    return std::string(IsVertex() ? "vs_" : "ps_") + std::to_string(major) + "_" +
           std::to_string(minor);
}

void ParseAssembly(const std::string& source, AssemblyProgram& program,
                   std::vector<AssemblyError>& errors)
{
    // Only the program starts afresh; `errors` is added to, so earlier entries stay.
    program = AssemblyProgram();
    bool versioned = false;
    const std::vector<std::string> lines = SplitLines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const std::string text = Trim(lines[i]);
        const size_t markerLength = std::strlen(kConstantLineMarker);
        // Tested before comments are stripped, because the marker itself begins like a comment.
        // Such lines may therefore stand before the version too.
        if (text.compare(0, markerLength, kConstantLineMarker) == 0) {
            ConstantDeclaration constant;
            const std::string reason =
                ParseConstantDeclaration(text.substr(markerLength), constant);
            if (!reason.empty()) {
                errors.push_back({line, reason});
                continue;
            }
            constant.line = line;
            program.constants.push_back(constant);
            continue;
        }

        const std::string code = Trim(StripComment(text));
        if (code.empty())
            continue;
        if (!versioned) {
            if (!ParseVersion(code, program.model)) {
                errors.push_back({line,
                                  "the program must begin with its version, vs_2_0, "
                                  "vs_3_0, ps_2_0 or ps_3_0, not '" +
                                      code + "'"});
                // Without a model no later line can be parsed, so this mistake ends the reading.
                return;
            }
            versioned = true;
            continue;
        }
        // A throwaway, so a repeated version cannot replace the model in use.
        ShaderModel again;
        if (ParseVersion(code, again)) {
            errors.push_back({line, "the version is given twice"});
            continue;
        }
        Instruction instruction;
        const std::string reason = ParseInstruction(code, program.model, instruction);
        if (!reason.empty()) {
            errors.push_back({line, reason});
            continue;
        }
        instruction.line = line;
        program.instructions.push_back(instruction);
    }
    // Reached when the source holds nothing but blanks, comments and constants.
    if (!versioned) {
        errors.push_back({static_cast<int>(lines.size()), "the program has no version line"});
        return;
    }
    CheckConstantDeclarations(program, errors);
}
