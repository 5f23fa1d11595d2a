#pragma once
// Seeded noise for the procedural textures. Only integer hashing and float
// arithmetic, no platform random generator, so a seed gives the same texture
// on every machine. Every function here wraps with the given periods, so a
// texture built from it tiles when the periods divide its repeat.
#include <cstdint>

// A well-mixed 32-bit hash of three integers.
uint32_t Hash3(uint32_t x, uint32_t y, uint32_t seed);

// The hash as a float in [0, 1).
float HashUnit(uint32_t x, uint32_t y, uint32_t seed);

// Smooth value noise in [0, 1) at (x, y), on an integer lattice that repeats
// every periodX by periodY cells.
float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed);

// Octaves of value noise, each twice the frequency and half the weight of the
// one before, normalised to [0, 1). The period doubles with the frequency, so
// the sum repeats like the first octave.
float FractalNoise(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);

// Cellular noise: one jittered point per lattice cell, the lattice repeating
// every period by period cells. For (x, y): the distance to the nearest point
// and to the edge of its region (the nearest bisector with another point),
// both in cell units, and a hash of the nearest point's cell so that each
// region can be coloured on its own.
struct CellDistances {
    float nearest;
    float edge;
    uint32_t cell;
};
CellDistances CellularNoise(float x, float y, int period, uint32_t seed);
