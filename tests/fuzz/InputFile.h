#pragma once
// For the units that read files: the fuzzer's input written whole to `path`
// in the fuzzer's work folder. A failed write stops the run, as it would
// otherwise test an empty or partial file in the input's name.
#include <cstddef>
#include <cstdint>
#include <cstdio>

inline void WriteInputFile(const char* path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        __builtin_trap();
}
