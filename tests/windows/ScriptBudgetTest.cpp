// Settings and material files that would hang the program, take all its
// memory or crash Lua, through the real loaders in this process and through
// the built program: each is stopped with its message, the defaults hold or
// the material stays empty, and the program runs on and ends with exit 0.
#include "graphics/Material.h"
#include "settings/LuaMessage.h"
#include "settings/LuaSandbox.h"
#include "settings/SettingsStore.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestDevice.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Where the file fails, which picks the settings message's first words.
enum class Failure {
    None,    // an honest file: it loads
    Load,    // the loader refuses it (LUA_ERRSYNTAX)
    Run,     // a run-time error (LUA_ERRRUN)
    Memory,  // the memory budget (LUA_ERRMEM while running)
};

struct Script {
    std::string name;
    std::string bytes;
    Failure failure;
    std::string luaTail;  // the Lua message after the chunk's name (a prefix of it)
};

// "width = 1280 height = 720" as luac5.2 writes it, with its first two
// instruction words replaced: Lua would run them unchecked, and crash.
std::string CraftedChunk()
{
    std::string chunk = ReadRepositoryFile("tests/fixtures/settings-precompiled.luac");
    const uint32_t words[] = {0xC3500001, 0x80000008};
    std::memcpy(&chunk[33], &words[0], 4);
    std::memcpy(&chunk[37], &words[1], 4);
    return chunk;
}

std::vector<Script> Scripts(const std::string& honestEnd)
{
    const std::string timeUp = "(1): error: the script ran for more than 1 second";
    const std::string memoryOut = ": the script needs more than 32 MB of memory";
    const std::string binary = "(1): error: attempt to load a binary chunk (mode is 't')";
    const std::string precompiled = ReadRepositoryFile("tests/fixtures/settings-precompiled.luac");
    // Single instructions of milliseconds each, which a count of
    // instructions cannot time: strings of megabytes compared (between zero
    // bytes piece by piece) and joined.
    const std::string fourMegabytes = "local s = 'x' for i = 1, 22 do s = s .. s end ";
    const std::string zeros = "local s = '\\0' for i = 1, 23 do s = s .. s end ";
    return {
        {"EndlessLoop", "while true do end\n", Failure::Run, timeUp},
        {"LongComparisons", fourMegabytes + "local t = s .. '' while true do local b = s < t end\n",
         Failure::Run, timeUp},
        {"ZeroComparisons", zeros + "while true do local b = s <= s end\n", Failure::Run, timeUp},
        {"LongConcatenations", fourMegabytes + "while true do local t = s .. s end\n", Failure::Run,
         timeUp},
        {"EndlessTailCall", "local function f() return f() end\nreturn f()\n", Failure::Run,
         timeUp},
        {"TableGrowth", "local t = {}\nwhile true do t[#t + 1] = {} end\n", Failure::Memory,
         memoryOut},
        {"StringDoubling", "local s = 'x'\nwhile true do s = s .. s end\n", Failure::Memory,
         memoryOut},
        {"DeepRecursion", "local function f() return 1 + f() end\nreturn f()\n", Failure::Memory,
         ": the script called itself too deeply (more than 10000 calls within each other)"},
        {"Precompiled", precompiled, Failure::Load, binary},
        {"CraftedChunk", CraftedChunk(), Failure::Load, binary},
        {"DamagedChunk", precompiled.substr(0, 30), Failure::Load, binary},
        {"HugeUnterminatedString", "width = '" + std::string(1 << 20, 'x') + "\n", Failure::Load,
         "(1): error: unfinished string near ''xxxxxxxx"},
        {"HonestWork", "local sum = 0\nfor i = 1, 100000 do sum = sum + 1 end\n" + honestEnd,
         Failure::None, ""},
    };
}

const char* const kSettingsEnd = "width = sum / 125\nheight = 600\n";
const char* const kMaterialEnd =
    "return { vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/MeshFragmentShader.shd',"
    " texture = 'data/wood.dds', sampler = 'g_diffuse_sampler' }\n";

std::string SettingsMessage(const Script& script)
{
    const std::string lua = "settings.ini" + script.luaTail;
    switch (script.failure) {
    case Failure::Load:
        return "Syntax error in settings.ini: " + lua;
    case Failure::Run:
        return "Error in settings.ini: " + lua;
    case Failure::Memory:
        return "Error processing user settings file: " + lua;
    case Failure::None:
        break;
    }
    return "";
}

std::string MaterialMessage(const Script& script, const std::string& path)
{
    return "Error in material file " + path + ": " + path + script.luaTail;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The Lua message of a box, after the program's own words, is cut to what a
// box can show. `expected` is the box's expected start, ending in the start
// of the Lua message, `luaStart`.
void ExpectBounded(const std::string& text, const std::string& expected,
                   const std::string& luaStart)
{
    const size_t programWords = expected.size() - luaStart.size();
    EXPECT_LE(text.size(), programWords + kMaxShownLuaMessage) << text;
}

void PrintTo(const Script& script, std::ostream* out)
{
    *out << script.name;
}

// Far above the budget and its margin, far below what the slow scripts took
// when the budget counted instructions (ten seconds and more a run). A
// machine loaded far beyond its cores could still stretch a run that long,
// which the bound does not tell from a fault.
constexpr ULONGLONG kGenerousMsPerRun = 5000;

class SettingsScript : public testing::TestWithParam<Script> {};

TEST_P(SettingsScript, IsStoppedWithItsMessageAndTheDefaultsHold)
{
    const Script& script = GetParam();
    g_settingsStore = SettingsStore{};
    WorkingFolder folder;
    folder.Write("settings.ini", script.bytes);
    ReportRecorder boxes;
    const ULONGLONG start = GetTickCount64();
    if (script.failure == Failure::None) {
        EXPECT_EQ(SettingsStore::Width(), 800u);
        EXPECT_EQ(SettingsStore::Height(), 600u);
        EXPECT_TRUE(boxes.Boxes().empty());
        return;
    }
    EXPECT_EQ(SettingsStore::Width(), 640u);
    EXPECT_EQ(SettingsStore::Height(), 480u);
    EXPECT_LT(GetTickCount64() - start, 2 * kGenerousMsPerRun);
    EXPECT_FALSE(g_settingsStore.loaded);
    // Each read tries again, within the budgets again.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const RecordedMessageBox& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "No User Settings");
        EXPECT_TRUE(StartsWith(box.text, SettingsMessage(script))) << box.text;
        ExpectBounded(box.text, SettingsMessage(script), "settings.ini" + script.luaTail);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsScript, testing::ValuesIn(Scripts(kSettingsEnd)),
                         [](const testing::TestParamInfo<Script>& s) { return s.param.name; });

class MaterialScript : public testing::TestWithParam<Script> {
protected:
    void TearDown() override
    {
        for (Material* material : materials_)
            material->Release();
    }
    Material& Load(const std::string& path, std::vector<RecordedMessageBox>& shown)
    {
        Material* material = new Material();
        materials_.push_back(material);
        ReportRecorder boxes;
        material->Load(path.c_str());
        shown = boxes.Boxes();
        return *material;
    }
    TestDevice device_;
    std::vector<Material*> materials_;
};

TEST_P(MaterialScript, IsStoppedWithItsMessageAndTheNextFileStillLoads)
{
    const Script& script = GetParam();
    ASSERT_TRUE(device_.Created());
    WorkingFolder folder;
    folder.CopyShippedData();
    folder.Write("data/case.mat.lua", script.bytes);

    std::vector<RecordedMessageBox> shown;
    const ULONGLONG start = GetTickCount64();
    const Material& material = Load("data/case.mat.lua", shown);
    EXPECT_LT(GetTickCount64() - start, kGenerousMsPerRun);
    if (script.failure == Failure::None) {
        EXPECT_TRUE(shown.empty());
        EXPECT_NE(material.pixelShader, nullptr);
        EXPECT_NE(material.vertexShader, nullptr);
        EXPECT_NE(material.texture, nullptr);
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "No Material");
    EXPECT_TRUE(StartsWith(shown[0].text, MaterialMessage(script, "data/case.mat.lua")))
        << shown[0].text;
    ExpectBounded(shown[0].text, MaterialMessage(script, "data/case.mat.lua"),
                  "data/case.mat.lua" + script.luaTail);
    EXPECT_EQ(material.pixelShader, nullptr);
    EXPECT_EQ(material.vertexShader, nullptr);
    EXPECT_EQ(material.texture, nullptr);

    // The shared state has its whole budgets again for the next file.
    const Material& next = Load("data/wood.mat.lua", shown);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(next.pixelShader, nullptr);
    EXPECT_LT(ScriptMemoryInUse(MaterialLuaState()), size_t(1) << 20);
}

INSTANTIATE_TEST_SUITE_P(Files, MaterialScript, testing::ValuesIn(Scripts(kMaterialEnd)),
                         [](const testing::TestParamInfo<Script>& s) { return s.param.name; });

// The built program with the file in place. Generous times: the first start
// of a Wine program on a loaded machine is slow, and a settings file that
// runs out its time does so at each of the program's reads.
constexpr DWORD kStartMs = 60000;
constexpr DWORD kStartUpMs = 60000;
// The whole program's peak working set: the program with the shipped
// content, plus a little more than one script's memory budget.
constexpr size_t kMaxProgramBytes = size_t(400) << 20;

struct ProgramCase {
    Script script;
    bool settings;  // else the first material, data/wood.mat.lua
};

void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << (c.settings ? "Settings" : "Material") << c.script.name;
}

std::vector<ProgramCase> ProgramCases()
{
    std::vector<ProgramCase> cases;
    for (const Script& script : Scripts(kSettingsEnd))
        cases.push_back({script, true});
    for (const Script& script : Scripts(kMaterialEnd))
        cases.push_back({script, false});
    return cases;
}

class ProgramWithScript : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramWithScript, ShowsItsMessageRunsOnAndEndsWithExitZero)
{
    const ProgramCase& c = GetParam();
    WorkingFolder folder;
    folder.CopyShippedData();
    const std::string materialPath = "data/wood.mat.lua";
    folder.Write(c.settings ? "settings.ini" : materialPath, c.script.bytes);
    const std::string expected =
        c.settings ? SettingsMessage(c.script) : MaterialMessage(c.script, materialPath);

    ProgramRun program(folder.Path());
    ASSERT_TRUE(program.Started());
    HWND window = program.WaitForWindow(kStartMs);
    ASSERT_NE(window, nullptr) << "no window; the program ended or never showed it";
    // Start-up is over once the window answers while no box is open; a
    // box's own loop answers for the window too.
    const ULONGLONG end = GetTickCount64() + kStartUpMs;
    DWORD_PTR result = 0;
    bool answers = false;
    while (!answers && GetTickCount64() < end && program.Watch(500)) {
        const size_t before = program.Boxes().size();
        answers = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) &&
                  program.Watch(500) && program.Boxes().size() == before &&
                  (c.script.failure == Failure::None || before > 0);
    }
    EXPECT_TRUE(answers) << "start-up does not end";
    program.Close();
    EXPECT_EQ(program.WaitForExit(30000), 0);

    if (c.script.failure == Failure::None) {
        EXPECT_TRUE(program.Boxes().empty()) << program.Boxes()[0].text;
    } else {
        EXPECT_FALSE(program.Boxes().empty());
        // The settings are read several times at start-up, each read a new try.
        if (!c.settings) {
            EXPECT_EQ(program.Boxes().size(), 1u);
        }
    }
    for (const RecordedMessageBox& box : program.Boxes()) {
        EXPECT_EQ(box.caption, c.settings ? "No User Settings" : "No Material");
        EXPECT_TRUE(StartsWith(box.text, expected)) << box.text;
        ExpectBounded(box.text, expected,
                      (c.settings ? "settings.ini" : materialPath) + c.script.luaTail);
    }
    std::printf("peak working set %zu MB\n", program.PeakMemoryBytes() >> 20);
    EXPECT_GT(program.PeakMemoryBytes(), 0u);
    EXPECT_LE(program.PeakMemoryBytes(), kMaxProgramBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramWithScript, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& c) {
                             return std::string(c.param.settings ? "Settings" : "Material") +
                                    c.param.script.name;
                         });

}  // namespace
