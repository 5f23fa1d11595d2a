#include "tools/shaderasm/OpcodeTable.h"


namespace {

constexpr uint32_t kTexldProject = 1u << 16;
constexpr uint32_t kTexldBias = 2u << 16;
constexpr uint32_t kIntegerModels = kVertexModels | kPs3;  // ps_2_0 has no i# or b#

const OpcodeInfo kOpcodes[] = {
    {"nop", 0, 0, OperandForm::None, 0, kAllModels},
    {"mov", 1, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"add", 2, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"sub", 3, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"mad", 4, 0, OperandForm::Arithmetic, 3, kAllModels},
    {"mul", 5, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"rcp", 6, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"rsq", 7, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"dp3", 8, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"dp4", 9, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"min", 10, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"max", 11, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"slt", 12, 0, OperandForm::Arithmetic, 2, kVertexModels},
    {"sge", 13, 0, OperandForm::Arithmetic, 2, kVertexModels},
    {"exp", 14, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"log", 15, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"lit", 16, 0, OperandForm::Arithmetic, 1, kVertexModels},
    {"dst", 17, 0, OperandForm::Arithmetic, 2, kVertexModels},
    {"lrp", 18, 0, OperandForm::Arithmetic, 3, kAllModels},
    {"frc", 19, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"m4x4", 20, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"m4x3", 21, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"m3x4", 22, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"m3x3", 23, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"m3x2", 24, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"dcl", 31, 0, OperandForm::Declaration, 0, kAllModels},
    {"pow", 32, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"crs", 33, 0, OperandForm::Arithmetic, 2, kAllModels},
    {"abs", 35, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"nrm", 36, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"sincos", 37, 0, OperandForm::Arithmetic, 1, kAllModels},
    {"mova", 46, 0, OperandForm::Arithmetic, 1, kVertexModels},
    {"defb", 47, 0, OperandForm::BoolDefinition, 0, kIntegerModels},
    {"defi", 48, 0, OperandForm::IntegerDefinition, 0, kIntegerModels},
    {"texkill", 65, 0, OperandForm::Kill, 0, kPixelModels},
    {"texld", 66, 0, OperandForm::Sampling, 0, kPixelModels},
    {"texldp", 66, kTexldProject, OperandForm::Sampling, 0, kPixelModels},
    {"texldb", 66, kTexldBias, OperandForm::Sampling, 0, kPixelModels},
    {"expp", 78, 0, OperandForm::Arithmetic, 1, kVertexModels},
    {"logp", 79, 0, OperandForm::Arithmetic, 1, kVertexModels},
    {"def", 81, 0, OperandForm::FloatDefinition, 0, kAllModels},
    {"cmp", 88, 0, OperandForm::Arithmetic, 3, kPixelModels},
    {"dp2add", 90, 0, OperandForm::Arithmetic, 3, kPixelModels},
    {"dsx", 91, 0, OperandForm::Arithmetic, 1, kPs3},
    {"dsy", 92, 0, OperandForm::Arithmetic, 1, kPs3},
    {"texldd", 93, 0, OperandForm::GradientSampling, 0, kPs3},
    {"texldl", 95, 0, OperandForm::Sampling, 0, kVs3 | kPs3},
};

constexpr uint32_t kSincosOpcode = 37;

}  // namespace

uint32_t ModelBit(const ShaderModel& model)
{
    if (model.IsVertex())
        return model.major >= 3 ? kVs3 : kVs2;
    return model.major >= 3 ? kPs3 : kPs2;
}

const OpcodeInfo* FindOpcode(const std::string& name)
{
    for (const OpcodeInfo& info : kOpcodes)
        if (name == info.name)
            return &info;
    return nullptr;
}

uint32_t SourceCount(const OpcodeInfo& info, const ShaderModel& model)
{
    if (info.opcode == kSincosOpcode && model.major < 3)
        return 3;
    return info.sourceCount;
}
