/*
 * Checks the two steps that shape a Lua error for display: moving a leading "file:line:" into the
 * "file(line): error:" form, and cutting a long text to a byte limit without splitting a UTF-8
 * character.
 */
#include "settings/LuaMessage.h"

#include <gtest/gtest.h>

TEST(LuaMessage, RewritesTheLeadingPositionOnly)
{
    // A position needs digits with a colon after them, so "name:12" and "name:: x" stay as they
    // are.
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

TEST(LuaMessage, BoundsALongMessageWithAnEllipsis)
{
    const std::string x300(300, 'x');
    // "é" is two bytes in UTF-8, "€" three.
    struct Case {
        // Lengths are in bytes, and the dots count towards them: a limit of 10 keeps 7 bytes,
        // fewer if a character would be split. Below 3 the dots still appear whole.
        std::string in;
        size_t maxLength;
        std::string out;
    } cases[] = {
        {"", 10, ""},
        {"short", 10, "short"},
        {"exactly 10", 10, "exactly 10"},
        {"eleven long", 10, "eleven ..."},
        {x300, 300, x300},
        {x300 + "y", 300, std::string(297, 'x') + "..."},
        {"abcdef\xC3\xA9xyz", 10, "abcdef..."},         // the cut would split "é"
        {"abcde\xC3\xA9xyzw", 10, "abcde\xC3\xA9..."},  // "é" ends just before the cut
        {"abcd\xE2\x82\xAC"
         "xyzw",
         8, "abcd..."},  // inside "€"
        {"abcdefgh", 3, "..."},
        {"abcdefgh", 2, "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedLuaMessage(c.in, c.maxLength), c.out) << c.in;
    // Without a limit given, the default one applies and is filled exactly.
    EXPECT_EQ(BoundedLuaMessage(std::string(1 << 20, 'x')).size(), kMaxShownLuaMessage);
}
