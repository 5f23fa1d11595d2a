#include "tools/meshbuild/DataUris.h"

#include <cstring>

namespace {

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return c == '/' ? 63 : -1;
}

// The string that starts after the quote at `open`, when it is a long
// base64 data URI without escapes: where its digits start and where the
// string ends (at its closing quote). False otherwise.
bool LongDataUriAt(const std::vector<uint8_t>& text, size_t open, size_t shortest, size_t& digits,
                   size_t& close)
{
    static const char kStart[] = "\"data:";
    if (text.size() - open < sizeof kStart - 1 ||
        std::memcmp(&text[open], kStart, sizeof kStart - 1) != 0)
        return false;
    // An escaped quote is inside a string, not the start of one.
    size_t backslashes = 0;
    while (backslashes < open && text[open - 1 - backslashes] == '\\')
        ++backslashes;
    if (backslashes % 2 != 0)
        return false;
    const void* end = std::memchr(&text[open + 1], '"', text.size() - open - 1);
    if (!end)
        return false;
    close = size_t(static_cast<const uint8_t*>(end) - text.data());
    if (close - open - 1 < shortest)
        return false;
    // Only printable ASCII and no escapes, so that the JSON is valid
    // afterwards exactly when it was before (a control character or a byte
    // that is not UTF-8 makes it invalid, and must stay in it).
    for (size_t i = open + 1; i < close; ++i)
        if (text[i] < 0x20 || text[i] > 0x7E || text[i] == '\\')
            return false;
    const void* comma = std::memchr(&text[open + 1], ',', close - open - 1);
    if (!comma)
        return false;
    digits = size_t(static_cast<const uint8_t*>(comma) - text.data()) + 1;
    // "data:" and ";base64" at least before the comma.
    return digits >= open + 14 && std::memcmp(&text[digits - 8], ";base64", 7) == 0;
}

}  // namespace

std::string EncodeBase64(const uint8_t* bytes, size_t size)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 |
                               (i + 1 < size ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < size ? uint32_t(bytes[i + 2]) : 0);
        const size_t present = size - i < 3 ? size - i : 3;
        for (size_t k = 0; k < 4; ++k)
            text += k <= present ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

bool DecodeBase64(const char* digits, size_t count, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    while (count > 0 && digits[count - 1] == '=')
        --count;
    bytes.reserve(count / 4 * 3 + 2);
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < count; ++i) {
        const int value = DigitValue(digits[i]);
        if (value < 0) {
            bytes.clear();
            return false;
        }
        group = group << 6 | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>(group >> bits));
        }
    }
    return true;
}

void TakeOutDataUris(std::vector<uint8_t>& text,
                     std::map<std::string, std::vector<unsigned char>>& served, size_t shortest)
{
    // One pass that copies the text onto itself, leaving each long data
    // URI's digits out and its name in: `write` never passes `read`.
    size_t write = 0, read = 0;
    while (read < text.size()) {
        size_t digits = 0, close = 0;
        if (text[read] == '"' && LongDataUriAt(text, read, shortest, digits, close)) {
            std::vector<unsigned char> bytes;
            if (DecodeBase64(reinterpret_cast<const char*>(&text[digits]), close - digits, bytes)) {
                const std::string name =
                    kServedPrefix + ("data-uri-" + std::to_string(served.size()));
                served[name] = std::move(bytes);
                text[write++] = '"';
                std::memcpy(&text[write], name.data(), name.size());
                write += name.size();
                read = close;  // the closing quote is copied next
                continue;
            }
        }
        text[write++] = text[read++];
    }
    text.resize(write);
    text.shrink_to_fit();
}
