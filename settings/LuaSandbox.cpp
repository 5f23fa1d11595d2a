#include "settings/LuaSandbox.h"

#include "files/DiskFile.h"
#include "files/Utf8Files.h"
#include "report/ShownValue.h"
#include "settings/LuaMessage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

static_assert(kScriptTableRoom == LUA_MINSTACK, "the room that Lua gives a C function");

namespace {

using Clock = std::chrono::steady_clock;

// The allocator's user data: what the state holds, and the budgets of the
// script that loads or runs at the moment.
struct ScriptBudget {
    size_t used = 0;
    // Only the script's own work is limited. The program's reads of the
    // results come afterwards, outside any protected call, where a refusal
    // would be a panic.
    bool enforced = false;
    Clock::time_point deadline;
    std::string name;
    lua_State* state = nullptr;
    // A refusal came while the script was this deep in its own calls: it
    // recursed without end, and that is what its message says.
    bool refusedDeep = false;
};

// Far more calls within each other than any honest content file makes.
constexpr int kDeepCalls = 10000;

ScriptBudget& BudgetOf(lua_State* state)
{
    void* budget = nullptr;
    lua_getallocf(state, &budget);
    return *static_cast<ScriptBudget*>(budget);
}

void* Allocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    ScriptBudget& budget = *static_cast<ScriptBudget*>(userData);
    // Without a block, oldSize tells the kind of object, not a size.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        budget.used -= held;
        return nullptr;
    }
    // Shrinking must never fail; only growth is refused.
    if (budget.enforced && newSize > held &&
        (newSize > kScriptMemoryBytes || budget.used - held > kScriptMemoryBytes - newSize)) {
        // Only the list of calls is read, which no allocation changes.
        lua_Debug call;
        budget.refusedDeep = budget.state && lua_getstack(budget.state, kDeepCalls, &call) != 0;
        return nullptr;
    }
    void* resized = std::realloc(block, newSize);
    if (resized)
        budget.used = budget.used - held + newSize;
    return resized;
}

int ReportPanic(lua_State* state)
{
    // Only a fault of the program's own use of Lua ends here: every script
    // runs inside a protected call.
    const char* text = lua_tostring(state, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                 text ? text : "no message");
    return 0;  // Lua then aborts
}

void StopLongScript(lua_State* state, lua_Debug*)
{
    ScriptBudget& budget = BudgetOf(state);
    if (Clock::now() < budget.deadline)
        return;
    // The message itself must not be refused, or it would read as a memory error.
    budget.enforced = false;
    luaL_where(state, 0);  // the running function's "name:line: "
    lua_pushfstring(state, "the script ran for more than %d second%s", kScriptSeconds,
                    kScriptSeconds == 1 ? "" : "s");
    lua_concat(state, 2);
    lua_error(state);
}

// The clock of every run in progress, on a thread of its own: an instruction
// can take milliseconds (a comparison or concatenation of strings of
// megabytes), so counting instructions cannot keep time. When a run's second
// is up, its hook is armed to fire at the very next instruction, which
// lua_sethook allows from another thread; until then a run has no hook and
// pays nothing per instruction.
class Watchdog {
public:
    static Watchdog& Instance()
    {
        // Never destroyed: the thread sleeps until the process ends, and no
        // exit handler has to stop it.
        static Watchdog* watchdog = new Watchdog;
        return *watchdog;
    }

    void Arm(lua_State* state, Clock::time_point deadline)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runs_.push_back({state, deadline});
        // A thread that wakes before this deadline looks again then: waking it
        // now, a thread switch for every honest file, is needed only when it
        // sleeps for longer.
        if (deadline < wakeAt_)
            changed_.notify_one();
    }

    // Once this returns, the thread no longer touches the state.
    void Disarm(lua_State* state)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runs_.erase(std::remove_if(runs_.begin(), runs_.end(),
                                   [state](const Run& run) { return run.state == state; }),
                    runs_.end());
    }

private:
    struct Run {
        lua_State* state;
        Clock::time_point deadline;
    };

    Watchdog() : thread_([this] { Watch(); }) { thread_.detach(); }

    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (Run& run : runs_) {
                if (run.deadline <= now) {
                    // Armed under the lock, so the run cannot end meanwhile;
                    // once is enough, the hook then stops the script.
                    lua_sethook(run.state, StopLongScript, LUA_MASKCOUNT, 1);
                    run.deadline = Clock::time_point::max();
                }
                next = std::min(next, run.deadline);
            }
            wakeAt_ = next;
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Run> runs_;
    Clock::time_point wakeAt_ = Clock::time_point::min();  // until the thread first sleeps
    std::thread thread_;
};

// A script's text as lua_load reads it, in blocks, from the file; a first
// line that starts with '#' is read as an empty line, as Lua's own file
// loader reads it, and so is a UTF-8 byte order mark before it.
struct ScriptReader {
    std::FILE* file = nullptr;
    char block[4096];
    size_t pending = 0;  // bytes of `block` not yet handed to Lua
};

const char* ReadScriptBlock(lua_State*, void* data, size_t* size)
{
    auto& reader = *static_cast<ScriptReader*>(data);
    if (reader.pending == 0 && !std::feof(reader.file))
        reader.pending = std::fread(reader.block, 1, sizeof reader.block, reader.file);
    *size = reader.pending;
    reader.pending = 0;
    return *size ? reader.block : nullptr;
}

// luaL_loadfilex for a path in UTF-8, which Lua's own loader would open in
// the ANSI code page on Windows: the same chunk name ("@PATH"), the same
// messages ("cannot open PATH: REASON") and statuses.
int LoadUtf8File(lua_State* state, const char* path, const char* mode)
{
    ScriptReader reader;
    reader.file = OpenUtf8(path, "r");
    if (!reader.file) {
        lua_pushfstring(state, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    int c = std::getc(reader.file);
    static const char bom[] = "\xEF\xBB\xBF";
    for (const char* mark = bom; *mark && c == static_cast<unsigned char>(*mark); ++mark) {
        reader.block[reader.pending++] = char(c);
        c = std::getc(reader.file);
    }
    if (reader.pending == 3)
        reader.pending = 0;  // a whole mark is dropped, a part of one is text
    if (c == '#') {
        while (c != EOF && c != '\n')
            c = std::getc(reader.file);
        reader.block[reader.pending++] = '\n';
        if (c != EOF)
            c = std::getc(reader.file);
    }
    if (c != EOF)
        reader.block[reader.pending++] = char(c);
    lua_pushfstring(state, "@%s", path);
    int status = lua_load(state, ReadScriptBlock, &reader, lua_tostring(state, -1), mode);
    const bool readFailed = std::ferror(reader.file) != 0;
    const int readErrno = errno;
    std::fclose(reader.file);
    if (readFailed) {
        lua_pop(state, 2);
        lua_pushfstring(state, "cannot read %s: %s", path, std::strerror(readErrno));
        return LUA_ERRFILE;
    }
    lua_remove(state, -2);  // the name
    return status;
}

int LoadProtected(lua_State* state)
{
    const char* path = static_cast<const char*>(lua_touserdata(state, 1));
    // Refused before Lua opens it, in Lua's words with what it is instead;
    // a missing file is left to Lua's own message.
    uint64_t fileBytes = 0;
    const DiskFileKind kind = CheckDiskFile(path, &fileBytes);
    if (kind == DiskFileKind::Folder || kind == DiskFileKind::Other) {
        lua_pushfstring(state, "cannot open %s: %s", ShownValue(path).c_str(),
                        DiskFileRefusal(kind));
        lua_pushinteger(state, LUA_ERRFILE);
        return 2;
    }
    // The parser keeps no clock: a chunk's text is held to the memory budget
    // instead, which bounds its parsing time (comments and blanks take no memory).
    if (fileBytes > kScriptMemoryBytes) {
        const std::string text =
            ShownValue(path) + " is too long to read: " + std::to_string(fileBytes) +
            " bytes, over the " + std::to_string(kScriptMemoryBytes >> 20) + " MB of a script";
        lua_pushstring(state, text.c_str());
        lua_pushinteger(state, LUA_ERRFILE);
        return 2;
    }
    const int status = LoadUtf8File(state, path, "t");
    lua_pushinteger(state, status);
    return 2;
}

}  // namespace

lua_State* NewScriptState()
{
    auto* budget = new (std::nothrow) ScriptBudget;
    if (!budget)
        return nullptr;
    lua_State* state = lua_newstate(Allocate, budget);
    if (!state) {
        delete budget;
        return nullptr;
    }
    lua_atpanic(state, ReportPanic);
    budget->state = state;
    return state;
}

void CloseScriptState(lua_State* state)
{
    if (!state)
        return;
    ScriptBudget* budget = &BudgetOf(state);
    lua_close(state);
    delete budget;
}

int LoadScriptFile(lua_State* state, const char* path)
{
    ScriptBudget& budget = BudgetOf(state);
    budget.name = path;
    // The loader pushes the chunk's name and its file messages outside
    // the parser's protection: the whole load runs in a protected call, so
    // that a refusal there is an error status rather than a panic.
    lua_pushcfunction(state, LoadProtected);
    lua_pushlightuserdata(state, const_cast<char*>(path));
    budget.enforced = true;
    int status = lua_pcall(state, 1, 2, 0);
    budget.enforced = false;
    if (status != LUA_OK)
        return status;  // the error value is on top
    status = static_cast<int>(lua_tointeger(state, -1));
    lua_pop(state, 1);
    return status;
}

int RunScript(lua_State* state, int results)
{
    ScriptBudget& budget = BudgetOf(state);
    budget.deadline = Clock::now() + std::chrono::seconds(kScriptSeconds);
    budget.refusedDeep = false;
    budget.enforced = true;
    Watchdog& watchdog = Watchdog::Instance();
    watchdog.Arm(state, budget.deadline);
    const int status = lua_pcall(state, 0, results, 0);
    watchdog.Disarm(state);
    lua_sethook(state, nullptr, 0, 0);
    budget.enforced = false;
    // What a failed script built is garbage now; give it back at once.
    if (status != LUA_OK)
        lua_gc(state, LUA_GCCOLLECT, 0);
    return status;
}

std::string PopScriptError(lua_State* state, int status)
{
    const ScriptBudget& budget = BudgetOf(state);
    std::string message;
    if (status == LUA_ERRMEM && budget.refusedDeep) {
        message = ShownValue(budget.name) + ": the script called itself too deeply (more than " +
                  std::to_string(kDeepCalls) + " calls within each other)";
    } else if (status == LUA_ERRMEM) {
        message = budget.name + ": the script needs more than " +
                  std::to_string(kScriptMemoryBytes >> 20) + " MB of memory";
    } else if (lua_type(state, -1) == LUA_TSTRING || lua_type(state, -1) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        // A position and a little more than is shown are enough: the rest of
        // a huge message is never copied.
        message.assign(text, std::min(length, 4 * kMaxShownLuaMessage));
        if (status == LUA_ERRSYNTAX && message.rfind("attempt to load a binary chunk", 0) == 0)
            message = budget.name + ":1: " + message;
        // Lua's words for a script that recursed until its stack was full.
        const std::string overflow = "stack overflow";
        if (status == LUA_ERRRUN && message.size() >= overflow.size() &&
            message.compare(message.size() - overflow.size(), overflow.size(), overflow) == 0)
            message.replace(message.size() - overflow.size(), overflow.size(),
                            "the script called itself too deeply (stack overflow)");
        message = BoundedLuaMessage(PositionedLuaMessage(message));
    } else {
        message = "(error object is not a string)";
    }
    lua_pop(state, 1);
    return message;
}

std::string ScriptProblemPrefix(const char* path, const char* kind)
{
    return std::string("Error in ") + kind + " file " + ShownValue(path ? path : "") + ": ";
}

std::string ReadScriptTable(lua_State* state, const char* path, const char* kind,
                            const std::function<std::string(lua_State* state)>& read)
{
    if (!path)
        path = "";
    const std::string prefix = ScriptProblemPrefix(path, kind);
    if (!state)
        return prefix + "no Lua state can be created";
    const int base = lua_gettop(state);
    // Room for the loader, above whatever the caller keeps on the stack.
    if (!lua_checkstack(state, kScriptTableRoom))
        return prefix + "the Lua stack is full";
    int status = LoadScriptFile(state, path);
    if (status == LUA_OK)
        status = RunScript(state, LUA_MULTRET);
    std::string problem;
    if (status != LUA_OK)
        problem = PopScriptError(state, status);
    else if (lua_gettop(state) == base)
        problem = "it returns nothing, not a table";
    else if (!lua_istable(state, -1))
        problem = std::string("it returns a ") + luaL_typename(state, -1) + " last, not a table";
    else if (!lua_checkstack(state, kScriptTableRoom))
        problem = "the Lua stack is full";
    else
        problem = read(state);
    lua_settop(state, base);
    lua_gc(state, LUA_GCCOLLECT, 0);
    return problem.empty() ? problem : prefix + problem;
}

size_t ScriptMemoryInUse(lua_State* state)
{
    return BudgetOf(state).used;
}
