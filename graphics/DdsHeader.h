#pragma once
// The few facts of a DDS file's header that decide whether it is safe to
// hand to the texture loader. Portable: no platform headers.
#include "graphics/DdsLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>

// D3DX under Wine sizes the file by the mip count field even when the flag is
// clear, walking it level by level (2^32 - 1 levels take it over 20
// seconds); up to this many cost it well under a millisecond.
constexpr uint32_t kDdsMaxUnflaggedMipCount = 0x10000;

// What is wrong with the start of a DDS file, or an empty string. Only files
// that begin with "DDS " are judged (other images go to the loader as they
// are); such a file must hold its whole 124-byte header, and a mip count that
// its flags mark as valid may not exceed the levels that its width and height
// allow: the loader spends seconds to minutes on a count of billions before
// it gives up. An unflagged count may be garbage that a loader ignores, and
// is refused only above kDdsMaxUnflaggedMipCount.
std::string CheckDdsHeader(const uint8_t* bytes, size_t size);
