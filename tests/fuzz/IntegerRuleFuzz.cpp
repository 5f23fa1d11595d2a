// IntegerFromLuaNumber on any double, against the rounding the platform does
// in its default mode (to nearest, ties to even), which is what the rule asks for.
#include "settings/IntegerFromLuaNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(double) + 1)
        return 0;
    double number;
    std::memcpy(&number, data, sizeof number);
    const bool isNumber = data[sizeof number] & 1;

    const int32_t result = IntegerFromLuaNumber(number, isNumber);

    constexpr int32_t kOutOfRange = std::numeric_limits<int32_t>::min();
    int32_t expected;
    if (!isNumber) {
        expected = 0;
    } else if (std::isnan(number)) {
        expected = kOutOfRange;
    } else {
        const double rounded = std::nearbyint(number);
        expected = rounded >= -2147483648.0 && rounded <= 2147483647.0
                       ? static_cast<int32_t>(rounded)
                       : kOutOfRange;
    }
    if (result != expected)
        __builtin_trap();
    return 0;
}
