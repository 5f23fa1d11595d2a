#include "settings/IntegerFromLuaNumber.h"

#include <cmath>
#include <limits>

int32_t IntegerFromLuaNumber(double number, bool isNumber)
{
    if (!isNumber)
        return 0;
    constexpr int32_t kOutOfRange = std::numeric_limits<int32_t>::min();
    if (std::isnan(number))
        return kOutOfRange;

    // Rounded by hand rather than through the floating-point environment, so
    // that a caller's rounding mode cannot change the rule.
    double rounded = std::floor(number);
    const double fraction = number - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;

    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return kOutOfRange;
    return static_cast<int32_t>(rounded);
}
