/*
 * Translates between register names in source text and pairs of encoded type and number, with one
 * table of register files per shader model. Each query scans the rows of its model: FindRegister
 * goes from name to register, RegisterName goes back, and RegisterCount gives the limit of a
 * numbered file. A type alone does not settle the name, as Address is a# in vs_2_0 and t# in
 * ps_2_0, so the model goes with every query.
 */
#include "tools/shaderasm/RegisterTable.h"

#include <cctype>
#include <iterator>

namespace {

struct RegisterFile {
    const char* prefix;
    RegisterType type;
    // Valid numbers run from 0 to count - 1; the unnumbered rows hold 1.
    uint32_t count;
    bool numbered;    // false for names like oPos that stand for one register
    uint32_t number;  // of an unnumbered register
};

// The register files of each model, with the counts that every device of the
// model has.
const RegisterFile kVs2[] = {
    {"r", RegisterType::Temp, 12, true, 0},         {"v", RegisterType::Input, 16, true, 0},
    {"c", RegisterType::Const, 256, true, 0},       {"a", RegisterType::Address, 1, true, 0},
    {"i", RegisterType::ConstInt, 16, true, 0},     {"b", RegisterType::ConstBool, 16, true, 0},
    {"oPos", RegisterType::RasterOut, 1, false, 0}, {"oFog", RegisterType::RasterOut, 1, false, 1},
    {"oPts", RegisterType::RasterOut, 1, false, 2}, {"oD", RegisterType::AttributeOut, 2, true, 0},
    {"oT", RegisterType::Output, 8, true, 0},       {"aL", RegisterType::Loop, 1, false, 0},
    {"l", RegisterType::Label, 2048, true, 0},
};

// Output is the o# file here, with 12 registers, but the oT# file in vs_2_0, with 8.
const RegisterFile kVs3[] = {
    {"r", RegisterType::Temp, 32, true, 0},     {"v", RegisterType::Input, 16, true, 0},
    {"c", RegisterType::Const, 256, true, 0},   {"a", RegisterType::Address, 1, true, 0},
    {"i", RegisterType::ConstInt, 16, true, 0}, {"b", RegisterType::ConstBool, 16, true, 0},
    {"s", RegisterType::Sampler, 4, true, 0},   {"o", RegisterType::Output, 12, true, 0},
    {"aL", RegisterType::Loop, 1, false, 0},    {"p", RegisterType::Predicate, 1, true, 0},
    {"l", RegisterType::Label, 2048, true, 0},
};

// There are no rows for i, b, aL, p or l, in step with the opcode table, which gives ps_2_0 no
// flow control and no integer or bool definitions.
const RegisterFile kPs2[] = {
    {"r", RegisterType::Temp, 12, true, 0},          {"v", RegisterType::Input, 2, true, 0},
    {"t", RegisterType::Address, 8, true, 0},        {"c", RegisterType::Const, 32, true, 0},
    {"s", RegisterType::Sampler, 16, true, 0},       {"oC", RegisterType::ColorOut, 4, true, 0},
    {"oDepth", RegisterType::DepthOut, 1, false, 0},
};

// vPos and vFace share the type Misc and differ only by number, 0 and 1.
const RegisterFile kPs3[] = {
    {"r", RegisterType::Temp, 32, true, 0},      {"v", RegisterType::Input, 10, true, 0},
    {"c", RegisterType::Const, 224, true, 0},    {"i", RegisterType::ConstInt, 16, true, 0},
    {"b", RegisterType::ConstBool, 16, true, 0}, {"s", RegisterType::Sampler, 16, true, 0},
    {"oC", RegisterType::ColorOut, 4, true, 0},  {"oDepth", RegisterType::DepthOut, 1, false, 0},
    {"aL", RegisterType::Loop, 1, false, 0},     {"p", RegisterType::Predicate, 1, true, 0},
    {"vPos", RegisterType::Misc, 1, false, 0},   {"vFace", RegisterType::Misc, 1, false, 1},
    {"l", RegisterType::Label, 2048, true, 0},
};

// A half-open range over one of the tables above, which differ in length.
struct Files {
    const RegisterFile* begin;
    const RegisterFile* end;
};

Files FilesOf(const ShaderModel& model)
{
    if (model.IsVertex())
        return model.major >= 3 ? Files{std::begin(kVs3), std::end(kVs3)}
                                : Files{std::begin(kVs2), std::end(kVs2)};
    return model.major >= 3 ? Files{std::begin(kPs3), std::end(kPs3)}
                            : Files{std::begin(kPs2), std::end(kPs2)};
}

}  // namespace

std::string FindRegister(const std::string& name, const ShaderModel& model, Register& reg)
{
    // Walks back over the trailing digits: "oC0" splits into "oC" and "0", while "oPos" is all
    // prefix with an empty number.
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    const std::string prefix = name.substr(0, digits);
    const std::string number = name.substr(digits);
    const std::string unknown = model.Name() + " has no register " + name;

    for (const RegisterFile* file = FilesOf(model).begin; file != FilesOf(model).end; ++file) {
        if (!file->numbered) {
            // The whole name is compared, so "oPos0" is not taken for oPos.
            if (name != file->prefix)
                continue;
            reg = {file->type, file->number};
            return std::string();
        }
        // The prefix must match in full, so "vPos" does not fall under "v".
        if (prefix != file->prefix)
            continue;
        // At most four digits, so that the value cannot overflow.
        if (number.empty() || number.size() > 4 || (number.size() > 1 && number[0] == '0'))
            return unknown;
        // One to four digits are left at this point, so stoul cannot throw. "r01" has been refused
        // as well, which keeps one spelling per register.
        const uint32_t value = static_cast<uint32_t>(std::stoul(number));
        // For c32 in ps_2_0 the message ends in "(it has c0 to c31)".
        if (value >= file->count)
            return unknown + " (it has " + file->prefix + "0 to " + file->prefix +
                   std::to_string(file->count - 1) + ")";
        reg = {file->type, value};
        return std::string();
    }
    return unknown;
}

uint32_t RegisterCount(RegisterType type, const ShaderModel& model)
{
    // Types that exist only under unnumbered names, such as Loop or RasterOut, also give 0, so a
    // caller that subtracts 1 needs a numbered type.
    for (const RegisterFile* file = FilesOf(model).begin; file != FilesOf(model).end; ++file)
        if (file->type == type && file->numbered)
            return file->count;
    return 0;
}

std::string RegisterName(const Register& reg, const ShaderModel& model)
{
    for (const RegisterFile* file = FilesOf(model).begin; file != FilesOf(model).end; ++file) {
        if (file->type != reg.type)
            continue;
        // RasterOut stands for three names in vs_2_0, and the number picks one: 1 is oFog. A row
        // with another number is passed over.
        if (!file->numbered && file->number == reg.number)
            return file->prefix;
        // The number is not held against the file's count, so the caller answers for its range.
        if (file->numbered)
            return file->prefix + std::to_string(reg.number);
    }
    return "?";
}
