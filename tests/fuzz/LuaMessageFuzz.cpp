// PositionedLuaMessage on any text. A rewritten message keeps everything the
// input said: the name before the position, the line digits and the text after.
// BoundedLuaMessage on the same text: the text itself when it fits, otherwise
// a start of it and "..." within the bound, cut between UTF-8 sequences.
#include "settings/LuaMessage.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string message(reinterpret_cast<const char*>(data), size);
    const size_t bound = size ? 3 + data[0] % 64 : kMaxShownLuaMessage;
    const std::string bounded = BoundedLuaMessage(message, bound);
    if (message.size() <= bound) {
        if (bounded != message)
            __builtin_trap();
    } else {
        const size_t kept = bounded.size() - 3;
        if (bounded.size() > bound || bounded.compare(kept, 3, "...") != 0 ||
            message.compare(0, kept, bounded, 0, kept) != 0 ||
            (kept > 0 && (static_cast<unsigned char>(message[kept]) & 0xC0) == 0x80))
            __builtin_trap();
    }

    const std::string shown = PositionedLuaMessage(message);
    if (shown == message)
        return 0;

    // The name is where the two first differ: "name(" against "name:".
    size_t nameLength = 0;
    while (nameLength < shown.size() && nameLength < message.size() &&
           shown[nameLength] == message[nameLength])
        ++nameLength;
    if (nameLength >= shown.size() || shown[nameLength] != '(')
        __builtin_trap();
    const std::string marker = "): error: ";
    const size_t close = shown.find(marker, nameLength);
    if (close == std::string::npos)
        __builtin_trap();
    const std::string line = shown.substr(nameLength + 1, close - nameLength - 1);
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos)
        __builtin_trap();
    const std::string text = shown.substr(close + marker.size());
    if (shown.substr(0, nameLength) + ":" + line + ": " + text != message)
        __builtin_trap();
    return 0;
}
