/*
 * Turns each parsed instruction into a run of 32-bit tokens: the instruction token, then whichever
 * it has of declaration, destination, predicate, sources and literals, in that order. The Put
 * functions append to one vector, so the order of the calls is the order in the stream.
 */
#include "tools/shaderasm/TokenEncoder.h"

#include "tools/shaderasm/ShaderTokens.h"

namespace {

void PutRelative(const RelativeAddress& relative, std::vector<uint32_t>& tokens)
{
    if (relative.used)
        tokens.push_back(RegisterBits(relative.reg) | relative.swizzle << kSwizzleShift);
}

void PutDestination(const DestinationParameter& destination, std::vector<uint32_t>& tokens)
{
    // The relative-addressing bit announces the extra token that PutRelative appends, so both must
    // depend on the same flag.
    tokens.push_back(RegisterBits(destination.reg) | destination.writeMask << kWriteMaskShift |
                     destination.resultModifiers << kResultModifierShift |
                     (destination.relative.used ? kRelativeAddressingBit : 0));
    PutRelative(destination.relative, tokens);
}

void PutSource(const SourceParameter& source, std::vector<uint32_t>& tokens)
{
    tokens.push_back(RegisterBits(source.reg) | source.swizzle << kSwizzleShift |
                     static_cast<uint32_t>(source.modifier) << kSourceModifierShift |
                     (source.relative.used ? kRelativeAddressingBit : 0));
    PutRelative(source.relative, tokens);
}

}  // namespace

std::vector<uint32_t> EncodeInstructions(const AssemblyProgram& program)
{
    std::vector<uint32_t> tokens;
    for (const Instruction& instruction : program.instructions) {
        const size_t start = tokens.size();
        // Holds the place of the instruction token, whose length is known only once the parameters
        // are in. It is found again by index, since growth may move the vector's storage.
        tokens.push_back(0);
        if (instruction.isDeclaration)
            tokens.push_back(instruction.declarationToken);
        if (instruction.hasDestination)
            PutDestination(instruction.destination, tokens);
        if (instruction.predicated)
            PutSource(instruction.predicate, tokens);
        for (const SourceParameter& source : instruction.sources)
            PutSource(source, tokens);
        tokens.insert(tokens.end(), instruction.literals.begin(), instruction.literals.end());
        // No instruction has more than 15 parameter tokens, the field's limit:
        // texldd with a predicate and relative addressing has at most 11.
        const uint32_t length = static_cast<uint32_t>(tokens.size() - start - 1);
        // The length leaves out the instruction token itself: a destination and two sources, one
        // of them relative, count 1 + 1 + 2 = 4.
        tokens[start] = instruction.opcode | instruction.controls |
                        length << kShaderInstructionLengthShift |
                        (instruction.predicated ? kPredicatedBit : 0);
    }
    return tokens;
}
