// The script states against Debian's Lua 5.2, the same release as the
// Windows build's: scripts that never end, grow without end or come
// precompiled, each stopped with its message, in bounded memory.
#include "settings/LuaMessage.h"
#include "settings/LuaSandbox.h"
#include "tests/native/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

namespace fs = std::filesystem;

// Far above what a refused script may take (the budget and Lua's own
// overhead): a budget that does not hold fails the test here, without
// taking the machine's memory with it.
constexpr rlim_t kAddressSpaceCap = rlim_t(2) << 30;
constexpr long kMaxResidentKilobytes = 256 * 1024;

class LuaSandbox : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        rlimit cap = {kAddressSpaceCap, kAddressSpaceCap};
        setrlimit(RLIMIT_AS, &cap);
    }

    void SetUp() override
    {
        // Relative names, as the program's: Lua shortens long chunk names.
        previous_ = fs::current_path();
        fs::current_path(folder_.path);
        state_ = NewScriptState();
        ASSERT_NE(state_, nullptr);
    }

    void TearDown() override
    {
        CloseScriptState(state_);
        fs::current_path(previous_);
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
        return name;
    }

    // Loads and runs the file; the status of the step that failed, or LUA_OK,
    // and its message.
    int Run(const std::string& path, std::string& message)
    {
        int status = LoadScriptFile(state_, path.c_str());
        if (status == LUA_OK)
            status = RunScript(state_, 0);
        message = status == LUA_OK ? "" : PopScriptError(state_, status);
        return status;
    }

    ScratchFolder folder_{"lua-sandbox"};
    fs::path previous_;
    lua_State* state_ = nullptr;
};

long MaxResidentKilobytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(MYGAME_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "width = 1280 height = 720" as luac5.2 writes it, with its first two
// instruction words replaced: code that Lua would run without checking it.
std::string CraftedChunk()
{
    std::string chunk = ReadFixture("settings-precompiled.luac");
    const uint32_t words[] = {0xC3500001, 0x80000008};
    std::memcpy(&chunk[33], &words[0], 4);
    std::memcpy(&chunk[37], &words[1], 4);
    return chunk;
}

int WriteChunk(lua_State*, const void* bytes, size_t size, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// A chunk precompiled here, by lua_dump.
std::string DumpedChunk(const std::string& source)
{
    lua_State* state = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(state, source.c_str()) == LUA_OK)
        lua_dump(state, WriteChunk, &chunk);
    lua_close(state);
    return chunk;
}

// A table constructor of `count` ones: four bytes of code for each.
std::string HugeTable(int count)
{
    std::string file = "t = {";
    file.reserve(2 * size_t(count) + 8);
    for (int i = 0; i < count; ++i)
        file += "1,";
    return file + "}";
}

TEST_F(LuaSandbox, StopsEachFaultyScriptWithItsMessage)
{
    const std::string timeUp = "(1): error: the script ran for more than 1 second";
    const std::string memoryOut = ": the script needs more than 32 MB of memory";
    const std::string binary = "(1): error: attempt to load a binary chunk (mode is 't')";
    struct Case {
        const char* name;
        std::string file;
        int status;
        std::string message;  // after the file's path
    } cases[] = {
        {"endless-loop", "while true do end", LUA_ERRRUN, timeUp},
        {"endless-tail-call", "local function f() return f() end return f()", LUA_ERRRUN, timeUp},
        {"endless-recursion-by-loop", "local function f() while true do end end f()", LUA_ERRRUN,
         timeUp},
        {"table-growth", "local t = {} while true do t[#t + 1] = {} end", LUA_ERRMEM, memoryOut},
        {"string-doubling", "local s = 'x' while true do s = s .. s end", LUA_ERRMEM, memoryOut},
        // Each call holds far more memory than its stack slots: the budget
        // ends it before Lua's limit of a million slots, and says why.
        {"deep-recursion", "local function f() return 1 + f() end return f()", LUA_ERRMEM,
         ": the script called itself too deeply (more than 10000 calls within each other)"},
        // The parser's own recursion is bounded by Lua's limit on C levels.
        {"deep-nesting", "x = " + std::string(100000, '(') + "1", LUA_ERRSYNTAX,
         "(1): error: too many C levels (limit is 200)"},
        {"precompiled", DumpedChunk("width = 1"), LUA_ERRSYNTAX, binary},
        {"crafted", CraftedChunk(), LUA_ERRSYNTAX, binary},
        {"damaged", ReadFixture("settings-precompiled.luac").substr(0, 40), LUA_ERRSYNTAX, binary},
        // Code of 40 MB: the budget holds while the file loads, too.
        {"huge-code", HugeTable(10000000), LUA_ERRMEM, memoryOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.file);
        std::string message;
        EXPECT_EQ(Run(path, message), c.status);
        EXPECT_EQ(message.substr(0, path.size()), path) << message;
        EXPECT_EQ(message.substr(path.size(), c.message.size()), c.message) << message;
        EXPECT_LE(MaxResidentKilobytes(), kMaxResidentKilobytes);
        EXPECT_EQ(lua_gettop(state_), 0);
    }
}

// Scripts whose single instructions take milliseconds each, so that no count
// of instructions keeps time; all on line 1.
std::vector<std::pair<const char*, std::string>> SlowScripts()
{
    // 8 MB of zero bytes: Lua compares strings piece by piece between zeros.
    const std::string zeros = "local s = '\\0' for i = 1, 23 do s = s .. s end ";
    const std::string fourMegabytes = "local s = 'x' for i = 1, 22 do s = s .. s end ";
    std::string constructor = "while true do local t = {";
    for (int i = 0; i < 100000; ++i)
        constructor += "0,";
    constructor += "} end";
    return {
        {"long-comparisons", fourMegabytes + "local t = s .. '' while true do local b = s < t end"},
        {"zero-comparisons", zeros + "while true do local b = s <= s end"},
        {"long-concatenations", fourMegabytes + "while true do local t = s .. s end"},
        {"big-constructors", constructor},
    };
}

TEST_F(LuaSandbox, StopsSlowInstructionsSoonAfterTheSecond)
{
    // Far above the budget and its margin, far below what these scripts took
    // when the budget counted instructions (ten seconds and more). A machine
    // loaded far beyond its cores can still stretch one run that long, so a
    // case that misses the bound is run once more before it fails.
    constexpr double kGenerousSeconds = 5.0;
    for (const auto& script : SlowScripts()) {
        SCOPED_TRACE(script.first);
        const std::string path = Write(script.first, script.second);
        double seconds = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string message;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(Run(path, message), LUA_ERRRUN);
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(message, path + "(1): error: the script ran for more than 1 second");
            if (seconds < kGenerousSeconds)
                break;
        }
        EXPECT_LT(seconds, kGenerousSeconds);
    }
}

TEST_F(LuaSandbox, ReadsOnlyDiskFilesAndNeverWaitsOnOthers)
{
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_TRUE(fs::create_directory("folder"));
    fs::create_symlink("/dev/zero", "endless");
    const std::string big = Write("big", "--" + std::string(kScriptMemoryBytes, ' '));
    // A reader of the pipe or of the endless device would wait or grow for ever.
    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"pipe", "it is a device or a pipe, not a file on disk"},
        {"folder", "it is a folder, not a file"},
        {"endless", "it is a device or a pipe, not a file on disk"},
        {"missing", "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(Run(c.path, message), LUA_ERRFILE) << c.path;
        EXPECT_EQ(message, std::string("cannot open ") + c.path + ": " + c.why);
    }
    // Parsing keeps no clock: the memory budget bounds the text instead.
    std::string message;
    EXPECT_EQ(Run(big, message), LUA_ERRFILE);
    EXPECT_EQ(message, "big is too long to read: 33554434 bytes, over the 32 MB of a script");
    EXPECT_EQ(Run(Write("small", "--" + std::string(kScriptMemoryBytes - 3, ' ')), message), LUA_OK)
        << message;
}

// Lua's own file loader drops a byte order mark and reads a first line that
// starts with '#' as an empty one; the program's loader reads files the same.
TEST_F(LuaSandbox, ReadsAFileAsLuasOwnLoaderDoes)
{
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string file;
        std::string message;  // after the path; empty when the script runs
    } cases[] = {
        {"mark", bom + "x = 1", ""},
        {"hash-line", "#!/usr/bin/lua\nfail()",
         "(2): error: attempt to call global 'fail' (a nil value)"},
        {"mark-and-hash-line", bom + "# first\n\nfail()",
         "(3): error: attempt to call global 'fail' (a nil value)"},
        {"part-of-a-mark", "\xEF\xBBx = 1", "(1): error: unexpected symbol near char(239)"},
        // Lines past the loader's first blocks keep their numbers.
        {"long", std::string(20000, '\n') + "fail()",
         "(20001): error: attempt to call global 'fail' (a nil value)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        Run(Write(c.name, c.file), message);
        EXPECT_EQ(message, c.message.empty() ? "" : c.name + c.message);
        EXPECT_EQ(lua_gettop(state_), 0);
    }
}

TEST_F(LuaSandbox, CutsAHugeTokenInItsMessage)
{
    const std::string path = Write("unterminated", "width = '" + std::string(1 << 20, 'x') + "\n");
    std::string message;
    EXPECT_EQ(Run(path, message), LUA_ERRSYNTAX);
    EXPECT_EQ(message.size(), kMaxShownLuaMessage);
    EXPECT_EQ(message.rfind(path + "(1): error: unfinished string near ''xxx", 0), 0u) << message;
    EXPECT_EQ(message.substr(message.size() - 6), "xxx...");
}

TEST_F(LuaSandbox, RunsHonestWorkAndKeepsNoLibrary)
{
    std::string message;
    EXPECT_EQ(Run(Write("honest",
                        "local sum = 0\n"
                        "for i = 1, 100000 do sum = sum + i % 7 end\n"
                        "local t = {} for i = 1, 10000 do t[i] = {i, tostring} end\n"
                        "width = sum\n"),
                  message),
              LUA_OK)
        << message;
    for (const char* library : {"print", "math", "string", "pcall", "error", "load", "require"}) {
        const std::string path =
            Write("library", std::string("x = ") + library + ".x or " + library + "()");
        EXPECT_EQ(Run(path, message), LUA_ERRRUN) << library;
        EXPECT_NE(message.find("attempt to"), std::string::npos) << message;
    }
}

TEST_F(LuaSandbox, EachRunHasTheWholeBudgetAgain)
{
    // A shared state, as the materials have: a script stopped by either
    // budget leaves the next one the whole of both.
    std::string message;
    const std::string loop = Write("loop", "while true do end");
    const std::string growth = Write("growth", "local s = 'x' while true do s = s .. s end");
    const std::string honest =
        Write("honest", "local t = {} for i = 1, 100000 do t[i] = i end return #t");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Run(loop, message), LUA_ERRRUN);
        EXPECT_EQ(Run(growth, message), LUA_ERRMEM);
        EXPECT_LT(ScriptMemoryInUse(state_), size_t(1) << 20);
        EXPECT_EQ(Run(honest, message), LUA_OK) << message;
    }
}

TEST_F(LuaSandbox, LeavesTheProgramsOwnUseUnlimited)
{
    // A script that ends with most of the budget held: the program's reads
    // after it run outside any protected call, where a refusal would be a
    // panic that ends the process.
    std::string message;
    ASSERT_EQ(Run(Write("big", "s = 'x' for i = 1, 23 do s = s .. s end"), message), LUA_OK)
        << message;
    EXPECT_GT(ScriptMemoryInUse(state_), size_t(8) << 20);
    const std::string more(kScriptMemoryBytes, 'y');
    lua_pushlstring(state_, more.data(), more.size());
    EXPECT_GT(ScriptMemoryInUse(state_), kScriptMemoryBytes);
    lua_pop(state_, 1);
}

}  // namespace
