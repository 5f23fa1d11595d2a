#pragma once
// The integer rule for numbers read from Lua, shared by the settings file and
// the material files. Portable: no Lua or platform headers.
#include <cstdint>

// The value the rule gives for a Lua value that lua_tonumberx read as `number`
// (isNumber says whether it was a number or a convertible string): 0 without a
// number; otherwise the nearest integer, halves to the even neighbour; NaN and
// results outside the signed 32-bit range give -2147483648.
int32_t IntegerFromLuaNumber(double number, bool isNumber);
