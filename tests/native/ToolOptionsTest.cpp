// The tools' option values: what is taken for a number and what is refused.
#include "tools/common/OptionValues.h"

#include <gtest/gtest.h>

// Checks the option parsers from single values up to a whole command line: ParseNumber and
// ParseWholeNumber, then ParseNumberList, then ParseOptions. Each test runs a table of inputs
// through its parser and streams the input, or the argument count, into the failure message to
// identify the row. Problem and error strings are compared in full, so rewording a message fails
// here.
TEST(OptionValues, NumbersAreTheWholeTextInDecimal)
{
    // 1e39 is refused because it exceeds a float's largest value, about 3.4e38.
    // 18446744073709551616 is 2^64, one past uint64_t: still a number, but no whole one.
    const struct {
        const char* text;
        bool number;
        bool whole;
    } cases[] = {
        {"2", true, true},
        {"0", true, true},
        {"-0.5", true, false},
        {"+3", true, false},
        {"1e3", true, false},
        {".5", true, false},
        {"", false, false},
        {" 2", false, false},
        {"2 ", false, false},
        {"2x", false, false},
        {"1,2", false, false},
        {"inf", false, false},
        {"nan", false, false},
        {"0x10", false, false},
        {"1e", false, false},
        {"-", false, false},
        {"1e39", false, false},
        {"18446744073709551615", true, true},
        {"18446744073709551616", true, false},
    };
    for (const auto& c : cases) {
        // No row parses to 7, so a refused text that wrote to the value would show.
        float number = 7;
        EXPECT_EQ(ParseNumber(c.text, number), c.number) << c.text;
        if (!c.number) {
            EXPECT_EQ(number, 7) << c.text << ": a refused text leaves the value alone";
        }
        uint64_t whole = 7;
        EXPECT_EQ(ParseWholeNumber(c.text, whole), c.whole) << c.text;
    }
    uint64_t largest = 0;
    ASSERT_TRUE(ParseWholeNumber("18446744073709551615", largest));
    EXPECT_EQ(largest, UINT64_MAX);
}

TEST(OptionValues, ANumberListNamesTheNumberAtFault)
{
    // The count is judged before the entries: '' is reported for having one number, although that
    // entry is no number either.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"1,-2.5,3e1", ""},
        {"1,2", "'1,2' has 2 numbers"},
        {"1,2,3,4", "'1,2,3,4' has 4 numbers"},
        {"", "'' has 1 number"},
        {"x,2,3", "the first, 'x', is not a number"},
        {"1,,3", "the second, '', is not a number"},
        {"1,2,3x", "the third, '3x', is not a number"},
    };
    for (const auto& c : cases) {
        float values[3] = {};
        EXPECT_EQ(ParseNumberList(c.text, values, 3), c.problem) << c.text;
    }
    float values[3] = {};
    ASSERT_EQ(ParseNumberList("1,-2.5,3e1", values, 3), "");
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], -2.5f);
    EXPECT_EQ(values[2], 30.0f);
}

TEST(OptionValues, OptionsAfterThePositionalArguments)
{
    // A valued option takes the next argument whatever it looks like, so "--size --fit" gives
    // --size the value "--fit".
    const std::vector<ValueOption> valued = {{"--size"}, {"--format", "--format needs a name"}};
    const struct {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> named;
        std::string error;
    } cases[] = {
        {{"out", "--size", "4", "--fit", "--size", "8"},
         {{"--size", "4"}, {"--fit", ""}, {"--size", "8"}},
         ""},
        {{"out"}, {}, ""},
        {{"out", "--size"}, {}, "option --size needs a value"},
        {{"out", "--format"}, {}, "--format needs a name"},
        {{"out", "--fit", "2"}, {{"--fit", ""}}, "unknown option 2"},
        {{"out", "--size", "--fit"}, {{"--size", "--fit"}}, ""},
    };
    for (const auto& c : cases) {
        // Parsing starts at index 1, past "out". Options read before an error stay in named.
        const CommandOptions options = ParseOptions(c.args, 1, valued, {"--fit"});
        EXPECT_EQ(options.error, c.error) << c.args.size();
        EXPECT_EQ(options.named, c.named) << c.args.size();
    }
}
