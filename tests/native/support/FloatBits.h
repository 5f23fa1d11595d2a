#pragma once
// A 32-bit float's bits and back, for tests that judge results to the last
// bit. Portable: the Windows tests include it too.
#include <cstdint>
#include <cstring>

inline uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
