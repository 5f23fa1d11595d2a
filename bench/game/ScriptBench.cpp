// What the script budgets cost: a file run in a budgeted state (its own
// allocator, text-only load in a protected call, the count hook) against the
// same file run as plain Lua would (luaL_newstate, luaL_loadfile, lua_pcall),
// taken in pairs. The files: the folder's settings.ini, the shipped cat
// material, and a loop of a million steps that shows the hook's cost per
// instruction.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "settings/LuaSandbox.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Seconds for `rounds` runs of the file, each in a new state.
double PlainSeconds(const char* path, int rounds)
{
    const double start = Now();
    for (int i = 0; i < rounds; ++i) {
        lua_State* state = luaL_newstate();
        if (luaL_loadfile(state, path) == LUA_OK)
            lua_pcall(state, 0, 0, 0);
        lua_close(state);
    }
    return Now() - start;
}

double BudgetedSeconds(const char* path, int rounds)
{
    const double start = Now();
    for (int i = 0; i < rounds; ++i) {
        lua_State* state = NewScriptState();
        if (LoadScriptFile(state, path) == LUA_OK)
            RunScript(state, 0);
        lua_settop(state, 0);
        CloseScriptState(state);
    }
    return Now() - start;
}

bool Runs(const char* path)
{
    lua_State* state = NewScriptState();
    int status = LoadScriptFile(state, path);
    if (status == LUA_OK)
        status = RunScript(state, 0);
    CloseScriptState(state);
    return status == LUA_OK;
}

void Measure(const std::string& key, const char* path, int rounds, const std::string& label)
{
    if (!Runs(path)) {
        PrintNote("scripts: " + std::string(path) + " does not run; no figure");
        return;
    }
    std::vector<double> plain;
    std::vector<double> budgeted;
    for (int sample = 0; sample < 15; ++sample) {
        // Alternated, so that a slow moment of the machine falls on both.
        if (sample % 2) {
            plain.push_back(PlainSeconds(path, rounds));
            budgeted.push_back(BudgetedSeconds(path, rounds));
        } else {
            budgeted.push_back(BudgetedSeconds(path, rounds));
            plain.push_back(PlainSeconds(path, rounds));
        }
    }
    PrintFigure("scripts." + key + ".budgeted_over_plain",
                Summarize(PairwiseRatios(budgeted, plain)), "x", label);
}

}  // namespace

int RunScriptBench(int, char**)
{
    const char* loop = "bench-loop.lua";
    FILE* file = std::fopen(loop, "w");
    if (!file)
        return 1;
    std::fputs("local sum = 0\nfor i = 1, 1000000 do sum = sum + i % 7 end\nwidth = sum\n", file);
    std::fclose(file);

    Measure("settings", "settings.ini", 200,
            "settings.ini run in a budgeted state (time of plain Lua = 1)");
    Measure("material", "data/cat.mat.lua", 200,
            "data/cat.mat.lua run in a budgeted state (time of plain Lua = 1)");
    Measure("loop", loop, 1,
            "a million-step loop run under the count hook (time of plain Lua = 1)");
    std::remove(loop);
    return 0;
}
