// The built program with one faulty file in an otherwise complete working
// folder, a row of the table per fault. Every row ends the same way: the
// messages the fault calls for and no others, then either a running program
// that answers its window's messages, or a start-up that ends by itself; the
// exit code is 0 either way. A crash, an abort (a Lua panic among them) or a
// hang fails the row.
#include "formats/DdsLayout.h"
#include "formats/MeshFormat.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Generous: under a loaded machine the first start of a Wine program is slow.
constexpr DWORD kStartMs = 60000;
// A start-up with the shipped content takes a second or two, but D3DX spends
// several seconds of CPU on a texture that claims billions of mip levels, and
// a loaded two-core machine stretches that; one that has not answered its
// window after this is taken to hang.
constexpr DWORD kStartUpMs = 60000;
constexpr DWORD kWatchMs = 1000;

enum class Outcome {
    Runs,         // the window answers, the loop runs until the window is closed
    EndsStartUp,  // start-up fails after its message and the run ends by itself
};

struct ExpectedBox {
    std::string caption;
    std::string textPrefix;
    bool ownedByTheWindow = true;  // the settings messages have no owner
    size_t count = 0;              // exactly this many, or 0 for one or more
};

struct Row {
    std::string name;
    std::function<void(const WorkingFolder&)> damage;
    std::vector<ExpectedBox> boxes;
    Outcome outcome;
};

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string InFolder(const WorkingFolder& folder, const std::string& path)
{
    return (fs::path(folder.Path()) / path).string();
}

// Damage done to a file of the working folder's copy of data/.
using Damage = std::function<void(const WorkingFolder&)>;

Damage Removed(const std::string& path)
{
    return [path](const WorkingFolder& folder) {
        fs::remove(InFolder(folder, path));
    };
}

Damage MadeADirectory(const std::string& path)
{
    return [path](const WorkingFolder& folder) {
        fs::remove(InFolder(folder, path));
        folder.MakeFolder(path);
    };
}

Damage Replaced(const std::string& path, const std::string& contents)
{
    return [path, contents](const WorkingFolder& folder) {
        folder.Write(path, contents);
    };
}

Damage CopiedOver(const std::string& source, const std::string& path)
{
    return [source, path](const WorkingFolder& folder) {
        Write(InFolder(folder, path), ReadFileBytes(InFolder(folder, source)));
    };
}

// The file cut to `size` bytes; a negative size counts from the end.
Damage Truncated(const std::string& path, long long size)
{
    return [path, size](const WorkingFolder& folder) {
        std::string bytes = ReadFileBytes(InFolder(folder, path));
        bytes.resize(size >= 0 ? size_t(size) : bytes.size() - size_t(-size));
        Write(InFolder(folder, path), bytes);
    };
}

// A 32-bit field set; `offset` may depend on the file's own counts.
Damage Poked(const std::string& path, std::function<size_t(const std::string&)> offset,
             std::function<int32_t(const std::string&)> value)
{
    return [path, offset, value](const WorkingFolder& folder) {
        std::string bytes = ReadFileBytes(InFolder(folder, path));
        const int32_t v = value(bytes);
        std::memcpy(&bytes[offset(bytes)], &v, sizeof v);
        Write(InFolder(folder, path), bytes);
    };
}

Damage Poked(const std::string& path, size_t offset, int32_t value)
{
    return Poked(
        path, [offset](const std::string&) { return offset; },
        [value](const std::string&) { return value; });
}

int32_t VertexCount(const std::string& mesh)
{
    int32_t count;
    std::memcpy(&count, mesh.data(), sizeof count);
    return count;
}

std::string RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

const ExpectedBox SettingsBox(const std::string& textPrefix)
{
    return {"No User Settings", textPrefix, false, 0};
}

std::vector<Row> SettingsRows()
{
    const std::string precompiled = ReadRepositoryFile("tests/fixtures/settings-precompiled.luac");
    const std::string deviceRefused = "DirectX failed to create a Direct3D9 device";
    return {
        {"SettingsSyntaxError",
         Replaced("settings.ini", "width = 800\nheight = = 600\n"),
         {SettingsBox("Syntax error in settings.ini: settings.ini(2): error: ")},
         Outcome::Runs},
        {"SettingsRunTimeError",
         Replaced("settings.ini", "width = 800\nprint('hello')\n"),
         {SettingsBox("Error in settings.ini: settings.ini(2): error: attempt to call global "
                      "'print' (a nil value)")},
         Outcome::Runs},
        {"SettingsIsADirectory",
         [](const WorkingFolder& folder) { folder.MakeFolder("settings.ini"); },
         {SettingsBox("User settings file settings.ini exists but couldn't be opened or read: "
                      "cannot open settings.ini")},
         Outcome::Runs},
        {"SettingsPrecompiled",
         Replaced("settings.ini", precompiled),
         {SettingsBox("Syntax error in settings.ini: settings.ini(1): error: attempt to load a "
                      "binary chunk (mode is 't')")},
         Outcome::Runs},
        // Out of the 32-bit range (the integer rule gives -2147483648) or
        // negative: the width takes its default, as a missing one does.
        {"SettingsWidthTwoToTheForty",
         Replaced("settings.ini", "width = 2^40\nheight = 480\n"),
         {},
         Outcome::Runs},
        {"SettingsWidthMinusFive",
         Replaced("settings.ini", "width = -5\nheight = 480\n"),
         {},
         Outcome::Runs},
        {"SettingsWidthHundredThousand",
         Replaced("settings.ini", "width = 100000\nheight = 100000\n"),
         {{"No D3D9 Device", deviceRefused, true, 1}},
         Outcome::EndsStartUp},
        {"SettingsHeightZero",
         Replaced("settings.ini", "width = 640\nheight = 0\n"),
         {},
         Outcome::Runs},
    };
}

std::vector<Row> MeshRows()
{
    std::vector<Row> rows;
    for (const std::string name : {"cube", "plane", "cat"}) {
        const std::string path = "data/" + name + ".mesh";
        std::string title = name;
        title[0] = static_cast<char>(std::toupper(title[0]));
        title += "Mesh";
        // One message naming the file, and start-up ends there.
        const std::vector<ExpectedBox> refused = {
            {"No Mesh File", "The mesh file " + path + " ", true, 1}};
        const auto firstIndex = [](const std::string& mesh) {
            return kMeshHeaderBytes + sizeof(MeshFileVertex) * size_t(VertexCount(mesh));
        };
        const auto allVertices = [](const std::string& mesh) {
            return VertexCount(mesh);
        };
        const std::vector<std::pair<std::string, Damage>> faults = {
            {"Missing", Removed(path)},
            {"IsADirectory", MadeADirectory(path)},
            {"Empty", Replaced(path, "")},
            {"TruncatedInItsHeader", Truncated(path, 6)},
            {"TruncatedAfterItsHeader", Truncated(path, 8)},
            {"TruncatedInItsVertices", Truncated(path, 8 + 48 + 20)},
            {"TruncatedByOneByte", Truncated(path, -1)},
            {"WithANegativeVertexCount", Poked(path, 0, -1)},
            {"WithANegativeTriangleCount", Poked(path, 4, std::numeric_limits<int32_t>::min())},
            {"WithNoVertices", Poked(path, 0, 0)},
            {"WithNoTriangles", Poked(path, 4, 0)},
            {"WithAHugeVertexCount", Poked(path, 0, std::numeric_limits<int32_t>::max())},
            {"WithAHugeTriangleCount", Poked(path, 4, std::numeric_limits<int32_t>::max())},
            {"WithAnIndexOutOfRange", Poked(path, firstIndex, allVertices)},
        };
        // Every fault for the first mesh; the others share its code and get
        // a few, to show that each file is checked.
        const std::set<std::string> others = {"Missing", "TruncatedInItsVertices",
                                              "WithAnIndexOutOfRange"};
        for (const auto& [fault, damage] : faults)
            if (name == "cube" || others.count(fault))
                rows.push_back({title + fault, damage, refused, Outcome::EndsStartUp});
    }
    return rows;
}

std::vector<Row> MaterialRows()
{
    std::vector<Row> rows;
    for (const std::string name : {"wood", "stone", "cat"}) {
        const std::string path = "data/" + name + ".mat.lua";
        std::string title = name;
        title[0] = static_cast<char>(std::toupper(title[0]));
        title += "Material";
        const std::string prefix = "Error in material file " + path + ": ";
        const auto refused = [&](const std::string& rest) {
            return std::vector<ExpectedBox>{{"No Material", prefix + rest, true, 1}};
        };
        const std::string fields =
            "vs_path = 'data/MeshVertexShader.shd', "
            "ps_path = 'data/MeshFragmentShader.shd', "
            "texture = 'data/" +
            name +
            ".dds', "
            "sampler = 'g_diffuse_sampler'";
        const auto withColor = [&](const std::string& color) {
            return Replaced(path, "return { " + fields + ", color = " + color + " }\n");
        };
        // A material's failure is its own: the scene goes on and draws.
        const std::vector<Row> faults = {
            {"Missing", Removed(path), refused("cannot open " + path), Outcome::Runs},
            {"IsADirectory", MadeADirectory(path), refused("cannot "), Outcome::Runs},
            {"Empty", Replaced(path, ""), refused(""), Outcome::Runs},
            {"WithASyntaxError", Replaced(path, "return {\n  vs_path = = 'x'\n}\n"),
             refused(path + "(2): error: "), Outcome::Runs},
            {"WithARunTimeError", Replaced(path, "local t = nil\nreturn t.x\n"),
             refused(path + "(2): error: "), Outcome::Runs},
            {"ReturningANumber", Replaced(path, "return 42\n"), refused(""), Outcome::Runs},
            {"WithTheColorAString", withColor("'red'"), refused(""), Outcome::Runs},
            {"WithTheColorANumber", withColor("255"), refused(""), Outcome::Runs},
            {"WithTheColorAFunction", withColor("function() return 1 end"), refused(""),
             Outcome::Runs},
            // Entries that are no numbers read as 0, as the integer rule says.
            {"WithTheColorNested", withColor("{{255, 0, 0}, {}, 7}"), {}, Outcome::Runs},
            {"WithAPathThatIsATable",
             Replaced(path, "return { " + fields + ", vs_path = {'data/MeshVertexShader.shd'} }\n"),
             refused("it names no vertex program: \"vs_path\" is missing or not text"),
             Outcome::Runs},
            // Device names, which a reader would open and wait on for ever:
            // each is refused as a file that cannot be opened.
            {"WithItsTextureTheDeviceAUX",
             Replaced(path, "return { " + fields + ", texture = 'AUX' }\n"),
             {{"No Texture", "DirectX failed to load the texture from the file AUX", true, 1}},
             Outcome::Runs},
            {"WithItsVertexShaderTheDeviceCOM1",
             Replaced(path, "return { " + fields + ", vs_path = 'data/com1.shd' }\n"),
             {{"No Vertex Shader",
               "DirectX failed to compiled the vertex shader from the file data/com1.shd", true,
               1}},
             Outcome::Runs},
            {"WithItsPixelShaderTheConsole",
             Replaced(path, "return { " + fields + ", ps_path = 'CONIN$' }\n"),
             {{"No Fragment Shader",
               "DirectX failed to compiled the fragment shader from the file CONIN$", true, 1}},
             Outcome::Runs},
        };
        // Every fault for the first material, a few for the later ones.
        const std::set<std::string> others = {
            "Missing", "WithASyntaxError", "WithTheColorAFunction", "WithItsTextureTheDeviceAUX"};
        for (Row row : faults) {
            if (name != "wood" && !others.count(row.name))
                continue;
            row.name = title + row.name;
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<Row> ShaderRows()
{
    struct Program {
        std::string name;
        bool pixel;
        size_t loads;  // the mesh programs serve all three materials
    };
    const Program programs[] = {
        {"MeshVertexShader", false, 3},
        {"MeshFragmentShader", true, 3},
        {"SpriteVertexShader", false, 1},
        {"SpriteFragmentShader", true, 1},
    };
    std::vector<Row> rows;
    uint32_t seed = 1;
    for (const Program& program : programs) {
        const std::string path = "data/" + program.name + ".shd";
        const std::string caption = program.pixel ? "No Fragment Shader" : "No Vertex Shader";
        const std::string kind = program.pixel ? "fragment shader" : "vertex shader";
        const auto boxes = [&](const std::string& text) {
            return std::vector<ExpectedBox>{{caption, text, true, program.loads}};
        };
        const std::string refused = "The " + kind + " file " + path + " ";
        const std::string other =
            "data/" + std::string(program.name.rfind("Mesh", 0) == 0 ? "Mesh" : "Sprite") +
            (program.pixel ? "VertexShader.shd" : "FragmentShader.shd");
        // A program that does not load leaves its material or the sprites
        // without it; the program runs on.
        const std::vector<Row> faults = {
            {"Missing", Removed(path),
             boxes("DirectX failed to compiled the " + kind + " from the file " + path),
             Outcome::Runs},
            {"IsADirectory", MadeADirectory(path),
             boxes("DirectX failed to compiled the " + kind + " from the file " + path),
             Outcome::Runs},
            {"Empty", Replaced(path, ""), boxes(refused), Outcome::Runs},
            {"TruncatedToItsVersion", Truncated(path, 4), boxes(refused), Outcome::Runs},
            {"TruncatedByOneToken", Truncated(path, -4), boxes(refused), Outcome::Runs},
            {"TruncatedInTheMiddle", Truncated(path, 123), boxes(refused), Outcome::Runs},
            {"RandomBytes", Replaced(path, RandomBytes(600, seed++)), boxes(refused),
             Outcome::Runs},
            {program.pixel ? "AVertexProgram" : "APixelProgram", CopiedOver(other, path),
             boxes(refused), Outcome::Runs},
        };
        // Every fault for the mesh pixel program, a few for the others: a
        // mesh program's message is shown once per material, and
        // each box takes Wine two seconds to take down.
        const std::set<std::string> others = {"Missing", "TruncatedByOneToken", "RandomBytes",
                                              "AVertexProgram", "APixelProgram"};
        for (Row row : faults) {
            if (program.name != "MeshFragmentShader" && !others.count(row.name))
                continue;
            row.name = program.name + row.name;
            rows.push_back(row);
        }
    }
    // A kilobyte of constant table whose struct types share their members:
    // D3DX expands every member of every type, 8^16 of them.
    rows.push_back(
        {"MeshFragmentShaderWithAConstantTableThatExpandsWithoutEnd",
         [](const WorkingFolder& folder) {
             folder.CopyFromRepository("tests/fixtures/bad-input/shared-struct-members.shd",
                                       "data/MeshFragmentShader.shd");
         },
         {{"No Fragment Shader", "The fragment shader file data/MeshFragmentShader.shd ", true, 3}},
         Outcome::Runs});
    // A def before the table whose value D3DX's search for the table takes
    // for a comment block 0x3F80 tokens long, far past the file's end.
    rows.push_back({"MeshFragmentShaderWithADefThatD3DXReadsAsAComment",
                    [](const WorkingFolder& folder) {
                        const std::string path = InFolder(folder, "data/MeshFragmentShader.shd");
                        const std::string program = ReadFileBytes(path);
                        const uint32_t def[] = {0x05000051, 0xA00F001F, 0x3F80FFFE, 0, 0, 0};
                        Write(path,
                              program.substr(0, 4) +
                                  std::string(reinterpret_cast<const char*>(def), sizeof def) +
                                  program.substr(4));
                    },
                    {{"No Fragment Shader",
                      "The fragment shader file data/MeshFragmentShader.shd sends D3DX's search "
                      "for its constant table past its end",
                      true, 3}},
                    Outcome::Runs});
    // Constant tables that name registers past the model's: the numbers drew
    // from the wrong part of their texture, the meshes vanished.
    const struct {
        const char* name;
        const char* fixture;
        const char* program;
        const char* caption;
        const char* kind;
        size_t loads;
    } pastTheRegisters[] = {
        {"SpriteFragmentShaderWithARectPastItsRegisters", "sprite-pixel-rect-at-register-0xfff0",
         "SpriteFragmentShader", "No Fragment Shader", "fragment shader", 1},
        {"MeshVertexShaderWithAMatrixPastItsRegisters", "mesh-vertex-matrix-at-register-250",
         "MeshVertexShader", "No Vertex Shader", "vertex shader", 3},
    };
    for (const auto& c : pastTheRegisters) {
        const std::string path = std::string("data/") + c.program + ".shd";
        const std::string fixture = std::string("tests/fixtures/bad-input/") + c.fixture + ".shd";
        rows.push_back({c.name,
                        [path, fixture](const WorkingFolder& folder) {
                            folder.CopyFromRepository(fixture, path);
                        },
                        {{c.caption,
                          std::string("The ") + c.kind + " file " + path +
                              " has a constant table whose constant ",
                          true, c.loads}},
                        Outcome::Runs});
    }
    return rows;
}

std::vector<Row> TextureRows()
{
    std::vector<Row> rows;
    // An overlay texture that does not load is silent: its sprite draws
    // without. A material's gives its box, and its mesh draws without.
    for (const std::string name : {"logo", "numbers", "fur", "stone", "wood"}) {
        const std::string path = "data/" + name + ".dds";
        std::string title = name;
        title[0] = static_cast<char>(std::toupper(title[0]));
        title += "Texture";
        std::vector<ExpectedBox> boxes;
        if (name != "logo" && name != "numbers")
            boxes = {{"No Texture", "DirectX failed to load the texture from the file " + path,
                      true, 1}};
        rows.push_back({title + "Missing", Removed(path), boxes, Outcome::Runs});
        // One overlay texture and one material texture get the other faults.
        if (name != "logo" && name != "fur")
            continue;
        rows.push_back({title + "NotADds", Replaced(path, "-- not a texture\nreturn {}\n"), boxes,
                        Outcome::Runs});
        rows.push_back(
            {title + "TruncatedInItsPixels", Truncated(path, 4096), boxes, Outcome::Runs});
        rows.push_back({title + "IsADirectory", MadeADirectory(path), boxes, Outcome::Runs});
    }
    // The header's mipmap count, 2^32 - 1: D3DX walks that many levels
    // before it looks at the file's size, and start-up stalls for minutes.
    rows.push_back(
        {"LogoTextureWithAHugeMipmapCount", Poked("data/logo.dds", 28, -1), {}, Outcome::Runs});
    // 65536 by 65536 texels of four bytes, 16 GiB that 32 bits wrap to 0, in
    // a file of 4 KB: D3DX read past it and the program crashed.
    for (const std::string name : {"logo", "wood"}) {
        const std::string path = "data/" + name + ".dds";
        const Damage widened = [path](const WorkingFolder& folder) {
            std::string bytes = ReadFileBytes(InFolder(folder, path)).substr(0, 128);
            const uint32_t fields[] = {65536, 65536};  // height, width
            std::memcpy(&bytes[12], fields, sizeof fields);
            std::memcpy(&bytes[76], &kDdsA8R8G8B8, sizeof kDdsA8R8G8B8);
            std::memset(&bytes[28], 0, 4);  // one level
            Write(InFolder(folder, path), bytes + std::string(4096, '\0'));
        };
        std::string title = name;
        title[0] = static_cast<char>(std::toupper(title[0]));
        std::vector<ExpectedBox> boxes;
        if (name == "wood")
            boxes = {{"No Texture", "DirectX failed to load the texture from the file " + path,
                      true, 1}};
        rows.push_back({title + "TextureOf16GiBIn4KB", widened, boxes, Outcome::Runs});
    }
    return rows;
}

// A scene file that the program cannot use: its message, then the built-in
// scene.
std::vector<Row> SceneRows()
{
    const std::string prefix = "Error in scene file data/scene.lua: ";
    const std::string cat = "mesh = 'data/cat.mesh', material = 'data/cat.mat.lua'";
    return {
        {"SceneSyntaxError",
         Replaced("data/scene.lua", "return { objects = {"),
         {{"No Scene", prefix + "data/scene.lua(1): error: ", true, 1}},
         Outcome::Runs},
        {"SceneRunsForever",
         Replaced("data/scene.lua", "while true do end"),
         {{"No Scene", prefix + "data/scene.lua(1): error: the script ran for more than 1 second",
           true, 1}},
         Outcome::Runs},
        {"SceneIsADirectory",
         MadeADirectory("data/scene.lua"),
         {{"No Scene", prefix + "cannot open data/scene.lua: it is a folder, not a file", true, 1}},
         Outcome::Runs},
        {"SceneRandomBytes",
         Replaced("data/scene.lua", RandomBytes(4096, 28)),
         {{"No Scene", prefix, true, 1}},
         Outcome::Runs},
        {"SceneScaleNotANumber",
         Replaced("data/scene.lua", "return { objects = { { " + cat + ", scale = 0/0 } } }"),
         {{"No Scene",
           prefix + "object 1: \"scale\" is not a finite number or three finite numbers", true, 1}},
         Outcome::Runs},
        {"SceneMeshMissing",
         Replaced("data/scene.lua",
                  "return { objects = { { mesh = 'data/none.mesh', material = 'data/cat.mat.lua' "
                  "} } }"),
         {{"No Mesh File", "The mesh file data/none.mesh cannot be opened", true, 1}},
         Outcome::Runs},
        {"SceneMaterialMissing",
         Replaced("data/scene.lua",
                  "return { objects = { { mesh = 'data/cat.mesh', material = 'data/none.mat.lua' "
                  "} } }"),
         {{"No Material", "Error in material file data/none.mat.lua: ", true, 1}},
         Outcome::Runs},
    };
}

std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    for (auto part : {SettingsRows, MeshRows, MaterialRows, ShaderRows, TextureRows, SceneRows}) {
        std::vector<Row> more = part();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

bool Matches(const RecordedMessageBox& box, const ExpectedBox& expected)
{
    return box.caption == expected.caption &&
           box.text.compare(0, expected.textPrefix.size(), expected.textPrefix) == 0;
}

std::string Describe(const RecordedMessageBox& box)
{
    return "\"" + box.caption + "\": " + box.text;
}

// Whether every expected message has been shown as often as it is expected.
bool AllShown(const std::vector<RecordedMessageBox>& shown, const std::vector<ExpectedBox>& boxes)
{
    for (const ExpectedBox& expected : boxes) {
        size_t seen = 0;
        for (const RecordedMessageBox& box : shown)
            seen += Matches(box, expected);
        if (seen < std::max<size_t>(expected.count, 1))
            return false;
    }
    return true;
}

// Answers a message sent to its window within the time: the loop runs.
bool Answers(HWND window, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    DWORD_PTR result = 0;
    while (GetTickCount64() < end) {
        if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result))
            return true;
        Sleep(100);
    }
    return false;
}

class BadInput : public testing::TestWithParam<Row> {};

TEST_P(BadInput, GivesItsMessagesAndEndsCleanly)
{
    const Row& row = GetParam();
    WorkingFolder folder;
    folder.CopyShippedData();
    row.damage(folder);

    ProgramRun program(folder.Path());
    ASSERT_TRUE(program.Started());
    if (row.outcome == Outcome::Runs) {
        HWND window = program.WaitForWindow(kStartMs);
        ASSERT_NE(window, nullptr) << "no window; the program ended or never showed it";
        // The window shows before graphics start. A message box's own loop
        // answers for the window too, so start-up is over only once its
        // messages are all there and then the window answers.
        const ULONGLONG end = GetTickCount64() + kStartUpMs;
        while (GetTickCount64() < end && !AllShown(program.Boxes(), row.boxes) &&
               program.Watch(50)) {
        }
        const ULONGLONG now = GetTickCount64();
        const bool answers = Answers(window, DWORD(end > now ? end - now : 1000));
        EXPECT_TRUE(answers) << "start-up does not end";
        EXPECT_TRUE(program.Watch(kWatchMs)) << "the program ended by itself";
        program.Close();
        if (!answers) {
            // A program stuck in its start-up is not waited for any longer.
            for (const RecordedMessageBox& box : program.Boxes())
                std::printf("shown: %s\n", Describe(box).c_str());
            return;
        }
    }
    const long exitCode = program.WaitForExit(row.outcome == Outcome::Runs ? 30000 : kStartMs);
    EXPECT_EQ(exitCode, 0) << (exitCode == -1 ? "the program did not end" : "");

    for (const RecordedMessageBox& box : program.Boxes()) {
        const ExpectedBox* match = nullptr;
        for (const ExpectedBox& expected : row.boxes)
            if (Matches(box, expected))
                match = &expected;
        if (!match) {
            ADD_FAILURE() << "unexpected message box " << Describe(box);
            continue;
        }
        if (match->ownedByTheWindow) {
            EXPECT_NE(box.owner, nullptr) << Describe(box);
            EXPECT_EQ(box.owner, program.Window()) << Describe(box);
        } else {
            EXPECT_EQ(box.owner, nullptr) << Describe(box);
        }
    }
    for (const ExpectedBox& expected : row.boxes) {
        size_t seen = 0;
        for (const RecordedMessageBox& box : program.Boxes())
            seen += Matches(box, expected);
        if (expected.count)
            EXPECT_EQ(seen, expected.count)
                << "\"" << expected.caption << "\": " << expected.textPrefix << "...";
        else
            EXPECT_GE(seen, 1u) << "\"" << expected.caption << "\": " << expected.textPrefix
                                << "...";
    }
    if (HasFailure())
        for (const RecordedMessageBox& box : program.Boxes())
            std::printf("shown: %s\n", Describe(box).c_str());
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
