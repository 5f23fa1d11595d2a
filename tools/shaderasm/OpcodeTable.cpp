/*
 * Keeps the instruction set in one constant table and answers what a mnemonic or an instruction
 * token means, which shader models have it and how many sources it takes. One lookup goes by name,
 * for source text, the other by opcode and controls, for tokens; both return the first row that
 * matches. Comparison suffixes live outside the rows, and a pair of functions turns them into
 * control bits and back from one list. A lookup does not check the model, so its caller has to
 * test the row's models against ModelBit.
 */
#include "tools/shaderasm/OpcodeTable.h"

namespace {

// texld, texldp and texldb share opcode 66 and are told apart by these controls alone.
constexpr uint32_t kTexldProject = 1u << 16;
constexpr uint32_t kTexldBias = 2u << 16;
constexpr uint32_t kIntegerModels = kVertexModels | kPs3;  // ps_2_0 has no i# or b#
constexpr uint32_t kFlowModels = kVertexModels | kPs3;     // ps_2_0 has no flow control
constexpr uint32_t kModel3 = kVs3 | kPs3;                  // with p0 and dynamic branches

constexpr OperandForm kArithmetic = OperandForm::Arithmetic;
constexpr OperandForm kFlow = OperandForm::Flow;
constexpr OperandForm kNone = OperandForm::None;

// Rows that share a name must differ in compares (if 40 and 41, break 44 and 45), and rows that
// share an opcode must differ in controls (66), or a lookup would never reach the later one.
// sourceCount leaves out the destination: mad has 3 for its four operands. Forms with a fixed
// shape, such as Sampling, hold 0 there.
const OpcodeInfo kOpcodes[] = {
    {"nop", 0, 0, kNone, 0, kAllModels, false},
    {"mov", 1, 0, kArithmetic, 1, kAllModels, false},
    {"add", 2, 0, kArithmetic, 2, kAllModels, false},
    {"sub", 3, 0, kArithmetic, 2, kAllModels, false},
    {"mad", 4, 0, kArithmetic, 3, kAllModels, false},
    {"mul", 5, 0, kArithmetic, 2, kAllModels, false},
    {"rcp", 6, 0, kArithmetic, 1, kAllModels, false},
    {"rsq", 7, 0, kArithmetic, 1, kAllModels, false},
    {"dp3", 8, 0, kArithmetic, 2, kAllModels, false},
    {"dp4", 9, 0, kArithmetic, 2, kAllModels, false},
    {"min", 10, 0, kArithmetic, 2, kAllModels, false},
    {"max", 11, 0, kArithmetic, 2, kAllModels, false},
    {"slt", 12, 0, kArithmetic, 2, kVertexModels, false},
    {"sge", 13, 0, kArithmetic, 2, kVertexModels, false},
    {"exp", 14, 0, kArithmetic, 1, kAllModels, false},
    {"log", 15, 0, kArithmetic, 1, kAllModels, false},
    {"lit", 16, 0, kArithmetic, 1, kVertexModels, false},
    {"dst", 17, 0, kArithmetic, 2, kVertexModels, false},
    {"lrp", 18, 0, kArithmetic, 3, kAllModels, false},
    {"frc", 19, 0, kArithmetic, 1, kAllModels, false},
    {"m4x4", 20, 0, kArithmetic, 2, kAllModels, false},
    {"m4x3", 21, 0, kArithmetic, 2, kAllModels, false},
    {"m3x4", 22, 0, kArithmetic, 2, kAllModels, false},
    {"m3x3", 23, 0, kArithmetic, 2, kAllModels, false},
    {"m3x2", 24, 0, kArithmetic, 2, kAllModels, false},
    {"call", 25, 0, kFlow, 1, kFlowModels, false},
    {"callnz", 26, 0, kFlow, 2, kFlowModels, false},
    {"loop", 27, 0, kFlow, 2, kFlowModels, false},
    {"ret", 28, 0, kNone, 0, kFlowModels, false},
    {"endloop", 29, 0, kNone, 0, kFlowModels, false},
    {"label", 30, 0, kFlow, 1, kFlowModels, false},
    {"dcl", 31, 0, OperandForm::Declaration, 0, kAllModels, false},
    {"pow", 32, 0, kArithmetic, 2, kAllModels, false},
    {"crs", 33, 0, kArithmetic, 2, kAllModels, false},
    // The two temporary registers after the source are scratch space.
    {"sgn", 34, 0, kArithmetic, 3, kVertexModels, false},
    {"abs", 35, 0, kArithmetic, 1, kAllModels, false},
    {"nrm", 36, 0, kArithmetic, 1, kAllModels, false},
    {"sincos", 37, 0, kArithmetic, 1, kAllModels, false},
    {"rep", 38, 0, kFlow, 1, kFlowModels, false},
    {"endrep", 39, 0, kNone, 0, kFlowModels, false},
    {"if", 40, 0, kFlow, 1, kFlowModels, false},
    {"if", 41, 0, kFlow, 2, kModel3, true},
    {"else", 42, 0, kNone, 0, kFlowModels, false},
    {"endif", 43, 0, kNone, 0, kFlowModels, false},
    {"break", 44, 0, kNone, 0, kModel3, false},
    {"break", 45, 0, kFlow, 2, kModel3, true},
    {"mova", 46, 0, kArithmetic, 1, kVertexModels, false},
    {"defb", 47, 0, OperandForm::BoolDefinition, 0, kIntegerModels, false},
    {"defi", 48, 0, OperandForm::IntegerDefinition, 0, kIntegerModels, false},
    {"texkill", 65, 0, OperandForm::Kill, 0, kPixelModels, false},
    {"texld", 66, 0, OperandForm::Sampling, 0, kPixelModels, false},
    {"texldp", 66, kTexldProject, OperandForm::Sampling, 0, kPixelModels, false},
    {"texldb", 66, kTexldBias, OperandForm::Sampling, 0, kPixelModels, false},
    {"expp", 78, 0, kArithmetic, 1, kAllModels, false},
    {"logp", 79, 0, kArithmetic, 1, kAllModels, false},
    // A shader model 1 instruction: known, so that it is named in the message.
    {"cnd", 80, 0, kArithmetic, 3, 0, false},
    {"def", 81, 0, OperandForm::FloatDefinition, 0, kAllModels, false},
    {"cmp", 88, 0, kArithmetic, 3, kPixelModels, false},
    {"dp2add", 90, 0, kArithmetic, 3, kPixelModels, false},
    {"dsx", 91, 0, kArithmetic, 1, kPs3, false},
    {"dsy", 92, 0, kArithmetic, 1, kPs3, false},
    {"texldd", 93, 0, OperandForm::GradientSampling, 0, kPs3, false},
    {"setp", 94, 0, kArithmetic, 2, kModel3, true},
    {"texldl", 95, 0, OperandForm::Sampling, 0, kVs3 | kPs3, false},
    {"breakp", 96, 0, kFlow, 1, kModel3, false},
};

// Must equal the opcode in the sincos row, since the source count rules below pick that row by
// number.
constexpr uint32_t kSincosOpcode = 37;
constexpr uint32_t kComparisonShift = 16;

// In controls order, from 1.
const char* const kComparisons[] = {"gt", "eq", "ge", "lt", "ne", "le"};

}  // namespace

// Gives a single bit to test against OpcodeInfo::models. For ps_2_0 it is 4, and kFlowModels is 1
// + 2 + 8 = 11, so the two have no bit in common and call is not available there.
uint32_t ModelBit(const ShaderModel& model)
{
    if (model.IsVertex())
        return model.major >= 3 ? kVs3 : kVs2;
    return model.major >= 3 ? kPs3 : kPs2;
}

bool ParseComparison(const std::string& suffix, uint32_t& controls)
{
    // The code is the list position plus one, which leaves 0 for no comparison: "ge" is at
    // position 2 and gives 3 << 16, or 0x30000. Without a match, controls stays untouched.
    for (uint32_t i = 0; i < sizeof kComparisons / sizeof kComparisons[0]; ++i) {
        if (suffix == kComparisons[i]) {
            controls = (i + 1) << kComparisonShift;
            return true;
        }
    }
    return false;
}

const char* ComparisonName(uint32_t controls)
{
    const uint32_t index = controls >> kComparisonShift;
    // Index 0 must fail here, or index - 1 would wrap. The mask catches bits below the comparison,
    // which the shift drops: 0x30001 also has index 3 but is refused.
    if (index < 1 || index > sizeof kComparisons / sizeof kComparisons[0] ||
        (controls & ~(7u << kComparisonShift)) != 0)
        return nullptr;
    return kComparisons[index - 1];
}

const OpcodeInfo* FindOpcode(const std::string& name, bool compared)
{
    // setp has only a comparing row, so asking for it with compared false gives null.
    for (const OpcodeInfo& info : kOpcodes)
        if (name == info.name && info.compares == compared)
            return &info;
    return nullptr;
}

const OpcodeInfo* FindOpcode(uint32_t opcode, uint32_t controls)
{
    for (const OpcodeInfo& info : kOpcodes) {
        if (info.opcode != opcode)
            continue;
        // A comparing row accepts the six comparison codes, while other rows need their exact
        // controls. Opcode 66 with 2 << 16 passes over texld and texldp to reach texldb; opcode 41
        // with controls 0 finds nothing.
        if (info.compares ? ComparisonName(controls) != nullptr : info.controls == controls)
            return &info;
    }
    return nullptr;
}

bool TakesSourceCount(const OpcodeInfo& info, const ShaderModel& model, uint32_t count)
{
    // The row's sourceCount of 1 holds for sincos only from model 3 on; below that, this test
    // replaces it.
    if (info.opcode == kSincosOpcode && model.major < 3)
        return count == 3 || (count == 1 && !model.IsVertex());
    return count == info.sourceCount;
}

std::string OperandCountText(const OpcodeInfo& info, const ShaderModel& model)
{
    // Counts the destination, unlike TakesSourceCount, so the 3 sources of sincos there are "4"
    // here. The two functions have to change together.
    const uint32_t destination = info.form == OperandForm::Flow ? 0 : 1;
    if (info.opcode == kSincosOpcode && model.major < 3)
        return model.IsVertex() ? "4" : "2 or 4";
    return std::to_string(destination + info.sourceCount);
}
