#pragma once
// Lua writes the position of an error as "name:line: text"; the program shows
// it as "name(line): error: text". Portable: no Lua or platform headers.
#include <string>

// Rewrites a leading "name:line: " of a Lua message into "name(line): error: ".
// A message without such a position is returned unchanged.
std::string PositionedLuaMessage(const std::string& luaMessage);
