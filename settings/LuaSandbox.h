#pragma once
// The Lua states that run the files anyone can edit (settings.ini, the
// material files and the scene file), with no library, limited in time and
// memory, and loading source text only: Lua does not verify precompiled
// code, and a crafted chunk can crash the interpreter. Portable: Lua only, no
// platform headers.
#include <cstddef>
#include <functional>
#include <string>

struct lua_State;

// A script that runs longer than this, in wall time, is stopped with a
// run-time error at its next instruction. An honest settings, material or
// scene file runs in well under a millisecond.
constexpr int kScriptSeconds = 1;
// A state refuses to grow past this while a script loads or runs: Lua's
// ordinary memory error. An honest file needs some tens of kilobytes. A file
// longer than this is refused the same way before it is parsed.
constexpr size_t kScriptMemoryBytes = size_t(32) << 20;

// A new state with no library opened, whose memory is counted by an
// allocator of its own; null when none can be made. Close it with
// CloseScriptState.
lua_State* NewScriptState();
void CloseScriptState(lua_State* state);

// Loads the file at `path` (in UTF-8) as source text, as luaL_loadfilex
// with mode "t" loads it,
// within the memory budget, and returns Lua's status; a path that names no
// disk file (a device, a pipe, a directory) is not opened and fails as Lua
// cannot open it, saying what it is (LUA_ERRFILE, "cannot open PATH: it is a
// folder, not a file"), and a file longer than kScriptMemoryBytes is refused
// with its length (LUA_ERRFILE, "PATH is too long to read: N bytes, ..."); on LUA_OK the chunk is
// on top of the stack, otherwise the error value (see PopScriptError). The
// path names the script in the budgets' messages. Needs three free slots on
// the stack.
int LoadScriptFile(lua_State* state, const char* path);

// lua_pcall of the function on top with no arguments and `results` results
// (LUA_MULTRET allowed), no message handler, within the time and memory
// budgets; returns Lua's status. A script stopped by the clock fails with
// LUA_ERRRUN, one refused memory with LUA_ERRMEM.
int RunScript(lua_State* state, int results);

// The error value on top of the stack, for a message box, and pops it: a
// leading position rewritten as "name(line): error: ", the whole bounded by
// kMaxShownLuaMessage. A memory error names the budget, as Lua's own value
// says only "not enough memory"; a precompiled chunk refused by the loader
// gets the position of line 1, like any other error that the loader finds.
std::string PopScriptError(lua_State* state, int status);

// Free slots on the stack above a content script's table while its reader
// runs: as many as Lua gives a C function (LUA_MINSTACK), more than any
// reader's nesting needs.
constexpr int kScriptTableRoom = 20;

// Reads the content script of `kind` ("material", "scene") at `path` (null is
// taken as the empty path) in `state`: loads and runs it within the budgets,
// and calls `read` with the table that it returns last on top of the stack
// and kScriptTableRoom free slots above it. `read` gives what is wrong with
// the table, empty when nothing. Returns empty when the file gives a table
// that `read` takes; otherwise the whole text of its box, "Error in KIND file
// PATH: " and the problem: no Lua state can be created (null `state`), the
// Lua stack is full, Lua's own message, it returns nothing, not a table, it
// returns a T last, not a table, or `read`'s. The stack is left as it was in
// every case, values returned before the table included, and what the run
// left as garbage is collected, so that a state shared by many files, or one
// file read again and again, starts each run as the first. Scripts see no
// library, so no value has a metatable: `read` reads with plain lua_getfield
// and lua_rawgeti, which raise no error, and runs outside any protected call.
std::string ReadScriptTable(lua_State* state, const char* path, const char* kind,
                            const std::function<std::string(lua_State* state)>& read);
// What the box of a content script's problem starts with: "Error in KIND
// file PATH: ", the path cut as every quoted value is (report/ShownValue.h).
std::string ScriptProblemPrefix(const char* path, const char* kind);

// Bytes that the state's allocator holds at the moment.
size_t ScriptMemoryInUse(lua_State* state);
