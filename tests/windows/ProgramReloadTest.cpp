// The built program with reload = true, a file broken while it runs and then
// mended, a ctest case per row: the message of that kind of file once, read
// from outside; nothing for the mended save; exit code 0 after WM_CLOSE.
// What the frames show meanwhile is judged in process (ContentReloadTest).
#include "testsupport/ProgramRun.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Generous: under a loaded machine the first start of a Wine program is slow.
constexpr DWORD kStartMs = 60000;
// A save is tried within a fifth of a second on an idle machine; this allows
// for a loaded one.
constexpr DWORD kTriedMs = 10000;
// Long enough for the watch to have tried a version again, had it not been
// tried for good.
constexpr DWORD kSettleMs = 1000;

struct Row {
    const char* name;
    std::function<void(const WorkingFolder&)> breakIt;
    const char* caption;
    std::function<void(const WorkingFolder&)> mendIt;
};

std::string Read(const WorkingFolder& folder, const std::string& path)
{
    return ReadFileBytes((fs::path(folder.Path()) / path).string());
}

std::string Half(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

const char* const kRedStone =
    "return { vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/MeshFragmentShader.shd',"
    " texture = 'data/stone.dds', sampler = 'g_diffuse_sampler', color = {255, 0, 0} }\n";

const Row kRows[] = {
    {"MaterialSyntaxError",
     [](const WorkingFolder& f) { f.Write("data/stone.mat.lua", "return { vs_path = = 1 }"); },
     "No Material",
     [](const WorkingFolder& f) {
         f.Write("data/stone.mat.lua", kRedStone);
     }},
    {"TruncatedShader",
     [](const WorkingFolder& f) {
         f.Write("data/MeshFragmentShader.shd", Half(Read(f, "data/MeshFragmentShader.shd")));
     },
     "No Fragment Shader",
     [](const WorkingFolder& f) {
         f.CopyFromRepository("tests/fixtures/reload/FlatGreenFragmentShader.shd",
                              "data/MeshFragmentShader.shd");
     }},
    {"TextureCutInHalf",
     [](const WorkingFolder& f) { f.Write("data/stone.dds", Half(Read(f, "data/stone.dds"))); },
     "No Texture",
     [](const WorkingFolder& f) {
         f.Write("data/stone.dds", Read(f, "data/wood.dds"));
     }},
    {"MeshWithABadHeader",
     [](const WorkingFolder& f) {
         std::string mesh = Read(f, "data/cat.mesh");
         mesh[3] = '\x80';  // a negative vertex count
         f.Write("data/cat.mesh", mesh);
     },
     "No Mesh File",
     [](const WorkingFolder& f) {
         f.Write("data/cat.mesh", Read(f, "data/cube.mesh"));
     }},
    {"DeletedFile",
     [](const WorkingFolder& f) { fs::remove(fs::path(f.Path()) / "data/stone.mat.lua"); },
     "No Material",
     [](const WorkingFolder& f) {
         f.Write("data/stone.mat.lua", kRedStone);
     }},
};

class ProgramReload : public testing::TestWithParam<Row> {};

TEST_P(ProgramReload, ShowsOneMessageForABrokenSaveAndNoneForTheMendedOne)
{
    const Row& row = GetParam();
    WorkingFolder folder;
    folder.CopyShippedData();
    folder.Write("settings.ini", "width = 640\nheight = 480\nreload = true\n");
    ProgramRun program(folder.Path());
    ASSERT_TRUE(program.Started());
    ASSERT_NE(program.WaitForWindow(kStartMs), nullptr);
    ASSERT_TRUE(program.Watch(kSettleMs));
    ASSERT_TRUE(program.Boxes().empty()) << program.Boxes()[0].caption;

    row.breakIt(folder);
    const ULONGLONG end = GetTickCount64() + kTriedMs;
    while (program.Boxes().empty() && GetTickCount64() < end && program.Watch(50)) {
    }
    EXPECT_TRUE(program.Watch(kSettleMs)) << "the program ended by itself";
    ASSERT_EQ(program.Boxes().size(), 1u) << "one message for the broken version";
    EXPECT_EQ(program.Boxes()[0].caption, row.caption) << program.Boxes()[0].text;
    EXPECT_EQ(program.Boxes()[0].owner, program.Window());

    row.mendIt(folder);
    EXPECT_TRUE(program.Watch(kSettleMs));
    EXPECT_EQ(program.Boxes().size(), 1u) << "the mended save showed a message";
    program.Close();
    EXPECT_EQ(program.WaitForExit(30000), 0);
    for (const RecordedMessageBox& box : program.Boxes())
        std::printf("shown: \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgramReload, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
