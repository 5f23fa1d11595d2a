#include "settings/LuaMessage.h"

#include <gtest/gtest.h>

TEST(LuaMessage, RewritesTheLeadingPositionOnly)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"settings.ini:2: unexpected symbol near '='",
         "settings.ini(2): error: unexpected symbol near '='"},
        {"data/cat.mat.lua:13: attempt to call global 'print' (a nil value)",
         "data/cat.mat.lua(13): error: attempt to call global 'print' (a nil value)"},
        {"x.lua:1: a: 2: b", "x.lua(1): error: a: 2: b"},
        {"cannot open nonexist.ini: No such file or directory",
         "cannot open nonexist.ini: No such file or directory"},
        {"not enough memory", "not enough memory"},
        {"name:12", "name:12"},
        {"name:: x", "name:: x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionedLuaMessage(c.in), c.out);
}
