#pragma once
// How a value from a file (a path, a key, a string) appears in a message:
// whole when it is short, otherwise cut, so that however long it is, the
// reason around it stays on screen. Text is UTF-8. Portable: no platform
// headers.
#include <cstddef>
#include <string>

// The most characters of a value that a message shows.
constexpr size_t kMaxShownValueCharacters = 200;

// The value itself when it has at most kMaxShownValueCharacters characters;
// otherwise its first ones, "…" and its length: "kkkk… (10485760 characters)".
// Characters are UTF-8 sequences (a byte that starts none counts as one), and
// the cut never falls inside one.
std::string ShownValue(const std::string& value);
// The same in double quotes, the length after them: "\"kkkk…\" (10485760
// characters)", or "\"key\"".
std::string QuotedValue(const std::string& value);
