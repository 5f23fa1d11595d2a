#pragma once
// Lexical helpers for the line-oriented assembly source.
#include <cstdint>
#include <string>
#include <vector>

// The lines of the text, without their line ends ("\n" or "\r\n").
std::vector<std::string> SplitLines(const std::string& text);

std::string Trim(const std::string& text);

// The line without a "//" or ";" comment.
std::string StripComment(const std::string& line);

// Pieces separated by spaces or tabs.
std::vector<std::string> SplitWords(const std::string& text);

// Trimmed pieces separated by commas; none for blank text.
std::vector<std::string> SplitList(const std::string& text);

// Decimal numbers, all of the text or nothing, with an optional minus sign
// (blanks may follow it) for the signed ones, an optional "f" after a float
// and no exponent. Each returns false when the text is not one or is out of
// range.
bool ParseUnsigned(const std::string& text, uint32_t max, uint32_t& value);
bool ParseInteger(const std::string& text, int32_t& value);
bool ParseFloat(const std::string& text, float& value);

// The shortest decimal text without an exponent that ParseFloat reads back
// as exactly `value`; "" for infinities and NaNs, which have none.
std::string FormatFloat(float value);
