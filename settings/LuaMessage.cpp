#include "settings/LuaMessage.h"

#include <cctype>

std::string PositionedLuaMessage(const std::string& luaMessage)
{
    // The first ":digits: " ends the chunk name; chunk names are relative
    // paths here, so the name itself holds no such run.
    for (size_t colon = luaMessage.find(':'); colon != std::string::npos;
         colon = luaMessage.find(':', colon + 1)) {
        size_t end = colon + 1;
        while (end < luaMessage.size() && std::isdigit(static_cast<unsigned char>(luaMessage[end])))
            ++end;
        if (end == colon + 1)
            continue;
        if (luaMessage.compare(end, 2, ": ") != 0)
            continue;
        return luaMessage.substr(0, colon) + "(" + luaMessage.substr(colon + 1, end - colon - 1) +
               "): error: " + luaMessage.substr(end + 2);
    }
    return luaMessage;
}

std::string BoundedLuaMessage(const std::string& message, size_t maxLength)
{
    if (message.size() <= maxLength)
        return message;
    const std::string ellipsis = "...";
    size_t kept = maxLength > ellipsis.size() ? maxLength - ellipsis.size() : 0;
    // A continuation byte (10xxxxxx) at the cut means a character is cut
    // short: cut before its lead byte instead.
    while (kept > 0 && (static_cast<unsigned char>(message[kept]) & 0xC0) == 0x80)
        --kept;
    return message.substr(0, kept) + ellipsis;
}
