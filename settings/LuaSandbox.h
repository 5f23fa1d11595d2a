#pragma once
// The Lua states that run the files anyone can edit (settings.ini and the
// material files), with no library, limited in time and memory, and loading
// source text only: Lua does not verify precompiled code, and a crafted
// chunk can crash the interpreter. Portable: Lua only, no platform headers.
#include <cstddef>
#include <string>

struct lua_State;

// A script that runs longer than this, in wall time, is stopped with a
// run-time error at its next instruction. An honest settings or material
// file runs in well under a millisecond.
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
// fails on a directory (LUA_ERRFILE, "cannot open PATH: Permission denied"),
// and a file longer than kScriptMemoryBytes as a memory error; on LUA_OK the chunk is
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

// Loads and runs the script at `path` for the table that it returns last, as
// the content scripts do: empty on success, with the script's results on the
// stack above `base` (lua_gettop before the call) and the table on top, and
// `room` free slots above it; otherwise the problem for the script's message
// ("the Lua stack is full", Lua's own message, "it returns nothing, not a
// table", "it returns a T last, not a table"), with the stack back at `base`.
std::string RunScriptForTable(lua_State* state, const char* path, int base, int room);

// Bytes that the state's allocator holds at the moment.
size_t ScriptMemoryInUse(lua_State* state);
