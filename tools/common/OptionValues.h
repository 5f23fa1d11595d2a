#pragma once
// The values of the tools' options, read strictly: the whole text, in
// decimal, without spaces, so that "2x" or "1,2" is never taken for 2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A finite number such as 2, -0.5 or 1e3. Returns false for anything else.
bool ParseNumber(const std::string& text, float& value);

// A whole number written in decimal digits only. Returns false for anything
// else, a sign included, and for one too large for 64 bits.
bool ParseWholeNumber(const std::string& text, uint64_t& value);

// `count` numbers separated by commas (1,2,3 for three). Returns an empty
// string, or what is wrong, to follow the option's own message: "'1,2' has
// 2 numbers" or "the second, 'x', is not a number".
std::string ParseNumberList(const std::string& text, float* values, size_t count);

// An option that takes a value, and the error when it comes last with none:
// by default "option NAME needs a value".
struct ValueOption {
    ValueOption(const char* optionName, const char* error = "")
        : name(optionName), withoutValue(error)
    {
    }
    std::string name;
    std::string withoutValue;
};

// The options after a command's positional arguments: `--name value` for the
// names in `valued`, `--name` alone for the names in `flags` (given with an
// empty value), in the order they come.
struct CommandOptions {
    std::vector<std::pair<std::string, std::string>> named;
    std::string error;  // the first option that is unknown or lacks its value
};

CommandOptions ParseOptions(const std::vector<std::string>& args, size_t first,
                            const std::vector<ValueOption>& valued,
                            const std::vector<std::string>& flags = {});
