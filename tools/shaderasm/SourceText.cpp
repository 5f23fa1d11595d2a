/*
 * Cuts assembly source into lines, words and comma-separated pieces, and turns number text into
 * values and back. The functions share no state and return copies. The parsers check the form of
 * the whole text before they call the C conversions, which on their own would skip leading blanks
 * and stop quietly at a bad character.
 */
#include "tools/shaderasm/SourceText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// An empty range is no number, hence from < to at the end: "" and a lone "-" both fail in the
// parsers.
bool AllDigits(const std::string& text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return from < to;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= a line end at the very end still gives one more, empty line: "a\n" gives "a" and "",
    // and empty text gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string StripComment(const std::string& line)
{
    const size_t slashes = line.find("//");
    const size_t semicolon = line.find(';');
    // npos is the largest size_t, so the smaller position is the comment that starts first; with
    // neither, the whole line is kept.
    return line.substr(0, slashes < semicolon ? slashes : semicolon);
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        size_t end = i;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        if (end > i)
            words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> pieces;
    if (Trim(text).empty())
        return pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // Without a comma the count runs past the end and substr stops there. Empty pieces are
        // kept: "a,,b" gives three.
        pieces.push_back(Trim(text.substr(start, comma - start)));
        if (comma == std::string::npos)
            return pieces;
        start = comma + 1;
    }
}

bool ParseUnsigned(const std::string& text, uint32_t max, uint32_t& value)
{
    // Nine digits at most, leading zeros included, so strtoul cannot overflow even where unsigned
    // long has 32 bits.
    if (!AllDigits(text, 0, text.size()) || text.size() > 9)
        return false;
    const unsigned long number = std::strtoul(text.c_str(), nullptr, 10);
    if (number > max)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool ParseInteger(const std::string& text, int32_t& value)
{
    // D3DX reads a blank between the sign and the digits too: "- 2".
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? Trim(text.substr(1)) : text;
    if (!AllDigits(digits, 0, digits.size()) || digits.size() > 10)
        return false;
    // Ten digits fit in a long long, and the sign goes on before the range test, so -2147483648
    // passes and 2147483648 fails.
    const long long number = std::strtoll(digits.c_str(), nullptr, 10) * (negative ? -1 : 1);
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

bool ParseFloat(const std::string& text, float& value)
{
    // The forms that D3DX reads too: [-] digits [. digits] [f], with digits
    // on at least one side of the point and a blank allowed after the sign.
    // No exponent, and nothing like "inf", "nan" or hexadecimal floats.
    const bool negative = !text.empty() && text[0] == '-';
    std::string number = negative ? Trim(text.substr(1)) : text;
    if (!number.empty() && number.back() == 'f')
        number.pop_back();
    size_t i = 0;
    while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])))
        ++i;
    bool digits = i > 0;
    if (i < number.size() && number[i] == '.') {
        const size_t fractionStart = ++i;
        while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])))
            ++i;
        digits = digits || i > fractionStart;
    }
    if (!digits || i != number.size())
        return false;
    value = std::strtof(number.c_str(), nullptr);
    // Negating after the conversion also gives "-0" its sign.
    if (negative)
        value = -value;
    // Too many digits before the point make strtof return infinity; value is then already
    // overwritten although the result is false.
    return std::isfinite(value);
}

std::string FormatFloat(float value)
{
    if (!std::isfinite(value))
        return std::string();
    char text[64];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string();
}
