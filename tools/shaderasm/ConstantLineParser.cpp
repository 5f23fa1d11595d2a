/*
 * Turns the text of a constant line into a ConstantDeclaration and then judges the finished list
 * as a whole. ParseConstantDeclaration cuts the text at the first equals sign: the words on the
 * left give type, name, register and count, the list on the right the defaults.
 * CheckConstantDeclarations needs the whole program, because register limits and collisions cannot
 * be seen from one line. Parsing stops at the first problem and returns its text, while the later
 * check appends to the error list and carries on.
 */
#include "tools/shaderasm/ConstantLineParser.h"

#include "tools/shaderasm/RegisterTable.h"
#include "tools/shaderasm/SourceText.h"

#include <cctype>

namespace {

struct TypeName {
    const char* name;
    ShaderParameterType type;
};

const TypeName kSamplerTypes[] = {
    {"sampler", kTypeSampler},     {"sampler1D", kTypeSampler1D},     {"sampler2D", kTypeSampler2D},
    {"sampler3D", kTypeSampler3D}, {"samplerCUBE", kTypeSamplerCube},
};

bool IsDigit(char c, char low, char high)
{
    return c >= low && c <= high;
}

// Fills the type entry from a type name; false when it names no type.
bool ParseType(const std::string& name, ShaderTypeInfo& type, ShaderRegisterSet& set)
{
    // Every type starts as one 1x1 element, so the branches below set just the dimensions that
    // differ; samplers and plain float keep 1x1.
    type = ShaderTypeInfo();
    type.elements = 1;
    type.rows = 1;
    type.columns = 1;
    for (const TypeName& sampler : kSamplerTypes) {
        if (name == sampler.name) {
            type.parameterClass = kClassObject;
            type.parameterType = sampler.type;
            set = kRegisterSetSampler;
            return true;
        }
    }
    set = kRegisterSetFloat4;
    type.parameterType = kTypeFloat;
    const std::string prefix = "float";
    // compare clamps the length to the text, so a name shorter than the prefix fails to match, and
    // substr below cannot start past its end.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string shape = name.substr(prefix.size());
    if (shape.empty()) {
        type.parameterClass = kClassScalar;
        return true;
    }
    if (shape.size() == 1 && IsDigit(shape[0], '2', '4')) {
        type.parameterClass = kClassVector;
        type.columns = static_cast<uint16_t>(shape[0] - '0');
        return true;
    }
    // Rows come first: float3x4 has 3 rows and 4 columns. A 1 is allowed here, so float1x4 is a
    // matrix, distinct from the vector float4.
    if (shape.size() == 3 && IsDigit(shape[0], '1', '4') && shape[1] == 'x' &&
        IsDigit(shape[2], '1', '4')) {
        type.parameterClass = kClassMatrixRows;
        type.rows = static_cast<uint16_t>(shape[0] - '0');
        type.columns = static_cast<uint16_t>(shape[2] - '0');
        return true;
    }
    return false;
}

}  // namespace

bool IsConstantName(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::string ParseConstantDeclaration(const std::string& text, ConstantDeclaration& out)
{
    const std::string usage =
        "a constant declaration reads '//! type name register [count] [= defaults]'";
    // Nothing of an earlier parse survives, but a failure further down can leave the output partly
    // filled.
    out = ConstantDeclaration();
    const size_t equals = text.find('=');
    const std::vector<std::string> words = SplitWords(text.substr(0, equals));
    if (words.size() < 3 || words.size() > 4)
        return usage;

    if (!ParseType(words[0], out.type, out.registerSet))
        return "unknown constant type '" + words[0] + "'";
    if (!IsConstantName(words[1]))
        return "'" + words[1] + "' is not a constant name";
    out.name = words[1];

    const char registerLetter = out.registerSet == kRegisterSetSampler ? 's' : 'c';
    const std::string& first = words[2];
    uint32_t index = 0;
    // The size test refuses a lone letter before its digits are read. The limit of 65535 suits the
    // table writer, which narrows the index to 16 bits.
    if (first.size() < 2 || first[0] != registerLetter ||
        !ParseUnsigned(first.substr(1), 65535, index))
        return "a " + words[0] + " constant needs a register " + registerLetter + "0, " +
               registerLetter + "1, ..., not '" + first + "'";
    out.registerIndex = index;

    // A matrix needs a register for each row, other types need one. For float4x4 a count of 3 is
    // accepted and 5 is not; the number of defaults still follows the full type.
    const uint32_t needed = out.type.parameterClass == kClassMatrixRows ? out.type.rows : 1;
    out.registerCount = needed;
    if (words.size() == 4 &&
        (!ParseUnsigned(words[3], needed, out.registerCount) || out.registerCount == 0))
        return "the register count of '" + out.name + "' must be 1 to " + std::to_string(needed) +
               ", not '" + words[3] + "'";

    if (equals == std::string::npos)
        return std::string();
    if (out.registerSet == kRegisterSetSampler)
        return "the sampler '" + out.name + "' cannot have a default";
    // Rows times columns gives 6 for float3x2 and 1 for float. A successful parse leaves defaults
    // either empty or exactly this long, and the table writer indexes it on that basis.
    const uint32_t components = uint32_t(out.type.rows) * out.type.columns;
    for (const std::string& value : SplitList(text.substr(equals + 1))) {
        float number = 0;
        if (!ParseFloat(value, number))
            return "the default '" + value + "' of '" + out.name + "' is not a number";
        out.defaults.push_back(number);
    }
    if (out.defaults.size() != components)
        return "'" + out.name + "' takes " + std::to_string(components) + " default values, not " +
               std::to_string(out.defaults.size());
    return std::string();
}

void CheckConstantDeclarations(const AssemblyProgram& program, std::vector<AssemblyError>& errors)
{
    const std::vector<ConstantDeclaration>& constants = program.constants;
    for (size_t i = 0; i < constants.size(); ++i) {
        const ConstantDeclaration& constant = constants[i];
        const bool sampler = constant.registerSet == kRegisterSetSampler;
        const RegisterType type = sampler ? RegisterType::Sampler : RegisterType::Const;
        const uint32_t available = RegisterCount(type, program.model);
        const char letter = sampler ? 's' : 'c';
        const auto name = [letter](uint32_t index) {
            return letter + std::to_string(index);
        };
        const uint32_t last = constant.registerIndex + constant.registerCount - 1;
        if (last >= available) {
            // With no registers at all, available - 1 would wrap around, so that case has its own
            // wording.
            const std::string limit = available == 0
                                          ? std::string(" has no ") + letter + " registers"
                                          : " ends at " + name(available - 1);
            errors.push_back({constant.line, "'" + constant.name + "' needs " + name(last) +
                                                 ", but " + program.model.Name() + limit});
            continue;
        }
        // Looking back at earlier declarations puts the error on the later line. The search ends
        // at the first conflict, and names are tested before registers, so a line repeated exactly
        // gives one error, not two.
        for (size_t j = 0; j < i; ++j) {
            const ConstantDeclaration& other = constants[j];
            if (other.name == constant.name) {
                errors.push_back({constant.line, "the constant '" + constant.name +
                                                     "' is declared twice (first on line " +
                                                     std::to_string(other.line) + ")"});
                break;
            }
            const uint32_t otherLast = other.registerIndex + other.registerCount - 1;
            // Two inclusive ranges overlap when each begins no later than the other ends: c0 to c3
            // and c3 alone meet at 3. The sets must match too, since c0 and s0 are different
            // registers.
            if (other.registerSet == constant.registerSet && constant.registerIndex <= otherLast &&
                other.registerIndex <= last) {
                errors.push_back({constant.line, "'" + constant.name + "' shares registers with '" +
                                                     other.name + "' (line " +
                                                     std::to_string(other.line) + ")"});
                break;
            }
        }
    }
}
