#pragma once
// Lua writes the position of an error as "name:line: text"; the program shows
// it as "name(line): error: text". Portable: no Lua or platform headers.
#include <cstddef>
#include <string>

// Rewrites a leading "name:line: " of a Lua message into "name(line): error: ".
// A message without such a position is returned unchanged.
std::string PositionedLuaMessage(const std::string& luaMessage);

// The most characters of a Lua message that a message box shows: Lua quotes
// whole tokens, and one unterminated string can be megabytes long.
constexpr size_t kMaxShownLuaMessage = 300;

// The message itself when it is at most `maxLength` bytes long; otherwise its
// start and "...", `maxLength` bytes in all (at least the three dots), cut
// before a UTF-8 sequence rather than inside one.
std::string BoundedLuaMessage(const std::string& message, size_t maxLength = kMaxShownLuaMessage);
