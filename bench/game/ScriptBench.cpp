// What the script budgets cost: a file run in a budgeted state (its own
// allocator, text-only load in a protected call, the watchdog's clock)
// against the same file run as plain Lua would (luaL_newstate, luaL_loadfile,
// lua_pcall), taken in pairs. The files: the folder's settings.ini, the
// shipped cat material, and a loop of a million steps that shows the cost
// per instruction. Then how soon the clock stops each kind of slow script,
// as the run's time over the budget's second, and how long the parser takes
// on the longest file that the memory budget lets it read.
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

bool WriteFile(const char* path, const std::string& text)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// Seconds from the load to the end of the run, and whether the budget's
// clock ended it.
double StoppedSeconds(const char* path, bool& stopped)
{
    const double start = Now();
    lua_State* state = NewScriptState();
    int status = LoadScriptFile(state, path);
    if (status == LUA_OK)
        status = RunScript(state, 0);
    const double seconds = Now() - start;
    stopped = status == LUA_ERRRUN;
    CloseScriptState(state);
    return seconds;
}

// Scripts whose single instructions cost milliseconds, and the plain loop.
void MeasureMargins()
{
    const std::string fourMegabytes = "local s = 'x' for i = 1, 22 do s = s .. s end ";
    std::string constructor = "while true do local t = {";
    for (int i = 0; i < 100000; ++i)
        constructor += "0,";
    constructor += "} end";
    const struct {
        const char* key;
        std::string text;
        const char* label;
    } kinds[] = {
        {"loop", "while true do end", "an endless empty loop"},
        {"comparisons", fourMegabytes + "local t = s .. '' while true do local b = s < t end",
         "comparisons of two 4 MB strings"},
        // Near the longest string that the memory budget lets a script hold
        // beside its parts: the slowest single instruction found.
        {"zero_comparisons",
         "local s = '\\0' for i = 1, 22 do s = s .. s end s = s .. s .. s "
         "while true do local b = s <= s end",
         "comparisons of 12 MB of zero bytes, piece by piece"},
        {"concatenations", fourMegabytes + "while true do local t = s .. s end",
         "concatenations of two 4 MB strings"},
        {"constructors", constructor, "constructors of 100000 entries"},
    };
    const char* path = "bench-slow.lua";
    for (const auto& kind : kinds) {
        if (!WriteFile(path, kind.text))
            return;
        std::vector<double> ratios;
        bool stopped = true;
        for (int sample = 0; sample < 5 && stopped; ++sample)
            ratios.push_back(StoppedSeconds(path, stopped) / kScriptSeconds);
        if (!stopped) {
            PrintNote(std::string("scripts: ") + kind.key + " was not stopped by the clock");
            continue;
        }
        PrintFigure(std::string("scripts.stop.") + kind.key + ".over_budget", Summarize(ratios),
                    "x",
                    std::string("run stopped by the clock / the budget's second: ") + kind.label);
    }
    // The parser keeps no clock; the memory budget bounds its text.
    std::string longest = "width = 1 --";
    longest.resize(kScriptMemoryBytes - 1, ' ');
    if (WriteFile(path, longest)) {
        std::vector<double> ratios;
        for (int sample = 0; sample < 5; ++sample) {
            lua_State* state = NewScriptState();
            const double start = Now();
            const int status = LoadScriptFile(state, path);
            ratios.push_back((Now() - start) / kScriptSeconds);
            CloseScriptState(state);
            if (status != LUA_OK)
                break;
        }
        PrintFigure("scripts.parse.longest_file.over_budget", Summarize(ratios), "x",
                    "parsing a file of 32 MB less 1 byte, a comment / the budget's second");
    }
    std::remove(path);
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
    Measure("loop", loop, 1, "a million-step loop run in a budgeted state (time of plain Lua = 1)");
    std::remove(loop);
    MeasureMargins();
    return 0;
}
