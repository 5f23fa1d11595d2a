/*
 * Counts a value's characters and, past the limit, keeps only its start and adds the full count.
 * Both public functions share Cut and differ in the quotes, which enclose the kept part and leave
 * the length outside.
 */
#include "report/ShownValue.h"

namespace {

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

size_t CountCharacters(const std::string& text)
{
    size_t count = 0;
    for (char byte : text)
        count += !IsContinuation(byte);
    return count;
}

// Where the first `characters` characters of `text` end, in bytes.
size_t EndOfCharacters(const std::string& text, size_t characters)
{
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        // Stops at the first byte of the character after the last one kept, so continuation bytes
        // stay with their character: one character of "éa" ends at byte 2.
        if (!IsContinuation(text[at]) && seen++ == characters)
            break;
    }
    return at;
}

// The kept start and the length, or the whole value and nothing.
void Cut(const std::string& value, std::string& kept, std::string& length)
{
    const size_t characters = CountCharacters(value);
    if (characters <= kMaxShownValueCharacters) {
        kept = value;
        return;
    }
    kept = value.substr(0, EndOfCharacters(value, kMaxShownValueCharacters)) + "\xE2\x80\xA6";
    length = " (" + std::to_string(characters) + " characters)";
}

}  // namespace

std::string ShownValue(const std::string& value)
{
    std::string kept, length;
    Cut(value, kept, length);
    return kept + length;
}

std::string QuotedValue(const std::string& value)
{
    std::string kept, length;
    Cut(value, kept, length);
    return "\"" + kept + "\"" + length;
}
