/*
 * Turns command-line text into numbers and named options, refusing text it does not wholly
 * understand instead of reading a prefix of it. ParseNumberList splits its text at commas and
 * hands the fields to ParseNumber; ParseOptions only pairs names with values and leaves the values
 * as text for the caller to convert. Nothing is printed here: problems go back as false or as a
 * message.
 */
#include "tools/common/OptionValues.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

bool ParseNumber(const std::string& text, float& value)
{
    // strtof would skip leading spaces and read "inf", "nan" and hex floats.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' &&
            c != 'e' && c != 'E')
            return false;
    if (text.empty())
        return false;
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    // The character filter still lets "1-2" and "e5" through; strtof stops early on both, so *end
    // is not the terminator. "1e99" is read whole but overflows a float to infinity, which
    // isfinite refuses.
    if (*end != 0 || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

bool ParseWholeNumber(const std::string& text, uint64_t& value)
{
    if (text.empty())
        return false;
    uint64_t number = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        const unsigned digit = unsigned(c - '0');
        // Tested before multiplying, so the sum cannot wrap: with digit 5, number may be up to
        // 1844674407370955161, with digit 6 only up to 1844674407370955160.
        if (number > (UINT64_MAX - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    value = number;
    return true;
}

std::string ParseNumberList(const std::string& text, float* values, size_t count)
{
    // Starting with one field makes n commas give n + 1 fields. Empty text is one empty field, and
    // "1,,2" has an empty second one, which ParseNumber refuses.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (fields.size() != count)
        return "'" + text + "' has " + std::to_string(fields.size()) +
               (fields.size() == 1 ? " number" : " numbers");
    static const char* const kPlaces[] = {"first", "second", "third", "fourth"};
    for (size_t i = 0; i < count; ++i) {
        // Numbers ahead of a bad field are already stored in `values` when the error returns.
        if (ParseNumber(fields[i], values[i]))
            continue;
        const std::string place =
            i < 4 ? std::string(kPlaces[i]) : "number " + std::to_string(i + 1);
        return "the " + place + ", '" + fields[i] + "', is not a number";
    }
    return std::string();
}

CommandOptions ParseOptions(const std::vector<std::string>& args, size_t first,
                            const std::vector<ValueOption>& valued,
                            const std::vector<std::string>& flags)
{
    CommandOptions options;
    for (size_t i = first; i < args.size(); ++i) {
        bool flag = false;
        for (const std::string& name : flags)
            flag = flag || args[i] == name;
        if (flag) {
            options.named.push_back({args[i], ""});
            continue;
        }
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : valued)
            if (args[i] == candidate.name)
                option = &candidate;
        if (!option) {
            options.error = "unknown option " + args[i];
            break;
        }
        if (i + 1 >= args.size()) {
            options.error = option->withoutValue.empty() ? "option " + args[i] + " needs a value"
                                                         : option->withoutValue;
            break;
        }
        // The next argument is the value whatever it looks like, even another option's name. A
        // repeated option is added again, not replaced.
        options.named.push_back({args[i], args[i + 1]});
        ++i;
    }
    return options;
}
