#pragma once
// The few facts of a DDS file's header that decide whether it is safe to
// hand to the texture loader. Portable: no platform headers.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kDdsHeaderBytes = 4 + 124;  // "DDS " and the header

// What is wrong with the start of a DDS file, or an empty string. Only files
// that begin with "DDS " are judged (other images go to the loader as they
// are); such a file must hold its whole 124-byte header, and its mip count
// may not exceed the levels that its width and height allow: the loader
// spends seconds to minutes on a count of billions before it gives up.
std::string CheckDdsHeader(const uint8_t* bytes, size_t size);
