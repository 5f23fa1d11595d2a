#pragma once
// The fields of instruction and parameter tokens, shared by the encoder and
// the disassembler.
#include "formats/ShaderBytecode.h"
#include "tools/shaderasm/AssemblyProgram.h"

#include <cstdint>

constexpr uint32_t kOpcodeMask = 0xFFFF;
constexpr uint32_t kControlsMask = 0xFF0000;
constexpr uint32_t kPredicatedBit = 0x10000000;

constexpr uint32_t kParameterBit = 0x80000000;
constexpr uint32_t kRegisterNumberMask = 0x7FF;
constexpr uint32_t kRelativeAddressingBit = 0x2000;
constexpr uint32_t kWriteMaskShift = 16;
constexpr uint32_t kResultModifierShift = 20;
constexpr uint32_t kSwizzleShift = 16;
constexpr uint32_t kSourceModifierShift = 24;

// The register type is split over two fields: its low three bits at 28 to
// 30, its next two at 11 and 12.
constexpr uint32_t RegisterBits(const Register& reg)
{
    const uint32_t type = static_cast<uint32_t>(reg.type);
    return kParameterBit | (type & 7) << 28 | (type & 0x18) << 8 |
           (reg.number & kRegisterNumberMask);
}

constexpr Register RegisterOf(uint32_t token)
{
    return {static_cast<RegisterType>((token >> 28 & 7) | (token >> 8 & 0x18)),
            token & kRegisterNumberMask};
}
