#include "tools/shaderasm/TokenEncoder.h"

namespace {

constexpr uint32_t kParameterBit = 0x80000000;
constexpr uint32_t kWriteMaskShift = 16;
constexpr uint32_t kResultModifierShift = 20;
constexpr uint32_t kSwizzleShift = 16;
constexpr uint32_t kSourceModifierShift = 24;

// The register type is split over two fields: its low three bits at 28 to
// 30, its next two at 11 and 12.
uint32_t RegisterBits(const Register& reg)
{
    const uint32_t type = static_cast<uint32_t>(reg.type);
    return kParameterBit | (type & 7) << 28 | (type & 0x18) << 8 | (reg.number & 0x7FF);
}

uint32_t DestinationToken(const DestinationParameter& destination)
{
    return RegisterBits(destination.reg) | destination.writeMask << kWriteMaskShift |
           destination.resultModifiers << kResultModifierShift;
}

uint32_t SourceToken(const SourceParameter& source)
{
    return RegisterBits(source.reg) | source.swizzle << kSwizzleShift |
           static_cast<uint32_t>(source.modifier) << kSourceModifierShift;
}

}  // namespace

std::vector<uint32_t> EncodeInstructions(const AssemblyProgram& program)
{
    std::vector<uint32_t> tokens;
    for (const Instruction& instruction : program.instructions) {
        const size_t start = tokens.size();
        tokens.push_back(0);
        if (instruction.isDeclaration)
            tokens.push_back(instruction.declarationToken);
        if (instruction.hasDestination)
            tokens.push_back(DestinationToken(instruction.destination));
        for (const SourceParameter& source : instruction.sources)
            tokens.push_back(SourceToken(source));
        tokens.insert(tokens.end(), instruction.literals.begin(), instruction.literals.end());
        // No instruction has more than 15 parameter tokens, the field's limit.
        const uint32_t length = static_cast<uint32_t>(tokens.size() - start - 1);
        tokens[start] = instruction.opcode | instruction.controls |
                        length << kShaderInstructionLengthShift;
    }
    return tokens;
}
