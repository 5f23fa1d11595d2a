/*
 * Runs a table of doubles through IntegerFromLuaNumber and compares each result with a fixed
 * integer, covering ties, both ends of the 32-bit range, NaN and the infinities.
 */
#include "settings/IntegerFromLuaNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(IntegerRule, RoundsHalvesToEvenAndMapsOutOfRangeToTheMinimum)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double number;
        // False must give 0 even beside a usable number, as 123.0 shows.
        bool isNumber;
        // Range applies after rounding: 2147483647.5 ties to the even 2147483648, which no longer
        // fits and becomes the minimum, while 2147483647.4 rounds down and fits.
        int32_t expected;
    } cases[] = {
        {123.0, false, 0},
        {0.0, true, 0},
        {800.5, true, 800},
        {801.5, true, 802},
        {-0.5, true, 0},
        {-1.5, true, -2},
        {-2.5, true, -2},
        {0.49999999999999994, true, 0},
        {2.5000001, true, 3},
        {-1.0, true, -1},
        {2147483647.0, true, 2147483647},
        {2147483647.4, true, 2147483647},
        {2147483647.5, true, -2147483648},
        {2147483648.0, true, -2147483648},
        {-2147483648.0, true, -2147483648},
        {-2147483648.5, true, -2147483648},
        {-2147483649.0, true, -2147483648},
        {nan, true, -2147483648},
        {inf, true, -2147483648},
        {-inf, true, -2147483648},
        {1e300, true, -2147483648},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntegerFromLuaNumber(c.number, c.isNumber), c.expected) << c.number;
}
