// Which names are UTF-8 text: what a content file's name must be before the
// program opens it.
#include "files/Utf8Files.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, TellsWellFormedTextFromEveryOtherByteSequence)
{
    // The first bad four-byte row follows directly on the last good one: F4 8F BF BF is U+10FFFF,
    // while F4 90 80 80 would be U+110000. C0 AF and E0 80 AF both spell 0x2F, '/', in more bytes
    // than it needs. One literal is split before "a" because a hex escape takes every hex digit
    // after it.
    const struct {
        const char* label;
        std::string text;
        bool utf8;
    } cases[] = {
        {"nothing", "", true},
        {"ASCII", "data/cat.mesh", true},
        {"Latin with accents", "data/\xC3\xA9t\xC3\xA9.dds", true},
        {"Cyrillic", "data/\xD0\xBA\xD0\xBE\xD1\x82.mesh", true},
        {"CJK", "data/\xE7\x8C\xAB.mesh", true},
        {"four bytes, the last code point", "\xF4\x8F\xBF\xBF", true},
        {"Latin-1", "data/\xE9t\xE9.dds", false},
        {"a lone continuation byte", "a\x80", false},
        {"cut short at the end", "data/\xE7\x8C", false},
        {"cut short by ASCII",
         "\xE7\x8C"
         "a",
         false},
        {"overlong '/'", "\xC0\xAF", false},
        {"overlong in three bytes", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a byte that starts nothing", "\xF8\x88\x80\x80\x80", false},
        {"0xFF", "\xFF", false},
    };
    // A failed row does not stop the rest, and its label says which it was.
    for (const auto& c : cases)
        EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.label;
}
