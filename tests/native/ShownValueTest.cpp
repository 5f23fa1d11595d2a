/*
 * Checks how a value is shortened for display, bare and in quotes: up to 200 characters it stays
 * whole, from 201 on it keeps the first 200, then an ellipsis and the full count. In the quoted
 * form the closing quote follows the ellipsis and the count stands outside it.
 */
#include "report/ShownValue.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShownValue, ALongValueIsCutToItsFirstCharactersWithItsLength)
{
    const std::string cat = "\xE7\x8C\xAB";  // three bytes, one character
    const struct {
        std::string value;
        std::string shown;
        std::string quoted;
    } cases[] = {
        {"", "", "\"\""},
        {"data/cat.mesh", "data/cat.mesh", "\"data/cat.mesh\""},
        {std::string(200, 'a'), std::string(200, 'a'), "\"" + std::string(200, 'a') + "\""},
        {std::string(201, 'a'), std::string(200, 'a') + "\xE2\x80\xA6 (201 characters)",
         "\"" + std::string(200, 'a') + "\xE2\x80\xA6\" (201 characters)"},
        {std::string(10485760, 'k'), std::string(200, 'k') + "\xE2\x80\xA6 (10485760 characters)",
         "\"" + std::string(200, 'k') + "\xE2\x80\xA6\" (10485760 characters)"},
        // Counted and cut by characters, never inside one.
        {std::string(199, 'a') + cat + cat,
         std::string(199, 'a') + cat + "\xE2\x80\xA6 (201 characters)",
         "\"" + std::string(199, 'a') + cat + "\xE2\x80\xA6\" (201 characters)"},
    };
    // A failure prints the value's size in bytes, which tells the cases apart without adding ten
    // million characters to the message.
    for (const auto& c : cases) {
        EXPECT_EQ(ShownValue(c.value), c.shown) << c.value.size();
        EXPECT_EQ(QuotedValue(c.value), c.quoted) << c.value.size();
    }
    std::string cats;
    for (int i = 0; i < 200; ++i)
        cats += cat;
    EXPECT_EQ(ShownValue(cats), cats) << "200 characters of 600 bytes are whole";
}
