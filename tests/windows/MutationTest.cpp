// Damaged copies of the shipped content through the program's own loaders on
// a real device, in this process. Whatever the bytes, a load ends with a
// result and the messages that go with it, never with a crash or a hang.
//
// The copies come from a fixed seed, so a run can be repeated. Each one is
// written to the same file before it is loaded: after a crash the working
// folder (under test-folders/ in the build folder) is left behind with the
// copy that did it, and last-mutation.txt says which one it was. Setting
// MYGAME_MUTATION_COPY to its number loads that copy alone.
//
// A real message box costs from tens of milliseconds to two seconds under
// Wine on a display without a window manager, far too much for thousands of
// loads, so here every report is only recorded, through the report observer.
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/SafeRelease.h"
#include "graphics/ShaderLoaders.h"
#include "graphics/TextureFile.h"
#include "settings/LuaSandbox.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <d3dx9tex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

constexpr uint32_t kSeed = 0x5EED2026;
constexpr int kCopiesPerKind = 2000;

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The shipped files whose names end in `suffix`, read whole.
std::vector<Bytes> Shipped(const std::string& suffix)
{
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(RepositoryPath("data"))) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());  // directory order differs between runs
    std::vector<Bytes> files;
    for (const fs::path& path : paths)
        files.push_back(ReadFileBytes(path.string()));
    return files;
}

// Lua pieces that a damaged material or settings file is likely to hold.
const char* const kLuaPieces[] = {
    "{",
    "}",
    "(",
    ")",
    "[",
    "]",
    "=",
    "==",
    ",",
    ";",
    ".",
    "..",
    "...",
    "#",
    "\"",
    "'",
    "\n",
    "[[",
    "]]",
    "--",
    "--[[",
    "nil",
    "true",
    "false",
    "0",
    "-5",
    "2^40",
    "1e308",
    "-1e308",
    "0/0",
    "100000",
    "2147483648",
    "0x7fffffff",
    "-2^63",
    "'text'",
    "''",
    "{}",
    "{{}}",
    "{1, 2, 3, 4}",
    "function() end",
    "return",
    "local",
    "end",
    "x",
    "x.y",
    "x()",
    "color",
    "width",
    "height",
    "fullscreen",
    "vs_path",
    "ps_path",
    "texture",
    "sampler",
    "data/",
    "error('e')",
    "error({})",
    "error()",
    "return 1,",
    "{color = 1}",
    "\xEF\xBB\xBF",
    "#!",
    // For the time and memory budgets: a script that never ends or never stops growing.
    " while true do end ",
    " local s = 'x' while true do s = s .. s end ",
    " local function f() return 1 + f() end f() ",
    " local t = {} while 1 do t[#t + 1] = {} end ",
};

// Makes damaged copies: flipped bits, truncations, 32-bit fields set to
// extremes (counts and lengths in particular), splices from other shipped
// files of the kind, and for Lua files pieces of Lua put in at random.
class Mutator {
public:
    Mutator(uint32_t seed, std::vector<Bytes> originals, bool lua)
        : random_(seed), originals_(std::move(originals)), lua_(lua)
    {
    }

    // Offsets of 32-bit fields in each original that are worth setting to
    // extremes (counts, lengths, indices); other fields are picked at random.
    void SetFields(const std::function<std::vector<size_t>(const Bytes&)>& fieldsOf)
    {
        fields_.clear();
        for (const Bytes& original : originals_)
            fields_.push_back(fieldsOf(original));
    }

    Bytes Next(std::string& description)
    {
        current_ = Below(originals_.size());
        Bytes copy = originals_[current_];
        const int steps = 1 + static_cast<int>(Below(3));
        description.clear();
        for (int step = 0; step < steps; ++step)
            description += Apply(copy) + " ";
        return copy;
    }

private:
    size_t Below(size_t n)
    {
        return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random_) : 0;
    }

    std::string Apply(Bytes& copy)
    {
        const size_t kinds = lua_ ? 7 : 6;
        switch (Below(kinds)) {
        case 0: {
            const size_t flips = 1 + Below(8);
            for (size_t i = 0; i < flips && !copy.empty(); ++i)
                copy[Below(copy.size())] ^= static_cast<char>(1 << Below(8));
            return "flip" + std::to_string(flips);
        }
        case 1: {
            const size_t size = Below(copy.size() + 1);
            copy.resize(size);
            return "truncate" + std::to_string(size);
        }
        case 2: {
            if (copy.size() < 4)
                return "none";
            size_t offset = 4 * Below(copy.size() / 4);
            const std::vector<size_t>& fields =
                current_ < fields_.size() ? fields_[current_] : std::vector<size_t>();
            if (!fields.empty() && Below(4) != 0)
                offset = fields[Below(fields.size())];
            if (offset + 4 > copy.size())
                return "none";
            uint32_t value;
            std::memcpy(&value, copy.data() + offset, 4);
            const uint32_t extremes[] = {0,
                                         1,
                                         0xFFFFFFFF,
                                         0x80000000,
                                         0x7FFFFFFF,
                                         0x7FFF,
                                         0xFFFF,
                                         0x10000,
                                         value + 1,
                                         value - 1,
                                         value * 2,
                                         static_cast<uint32_t>(copy.size() / 4),
                                         value ^ (1u << Below(32)),
                                         0x80000000 | static_cast<uint32_t>(random_() >> 1)};
            value = extremes[Below(std::size(extremes))];
            std::memcpy(&copy[offset], &value, 4);
            return "set@" + std::to_string(offset);
        }
        case 3: {
            const Bytes& donor = originals_[Below(originals_.size())];
            const size_t from = Below(donor.size() + 1);
            const size_t length = Below(donor.size() - from + 1);
            const size_t at = Below(copy.size() + 1);
            const size_t replaced = Below(copy.size() - at + 1);
            copy.replace(at, replaced, donor, from, length);
            return "splice@" + std::to_string(at);
        }
        case 4: {
            const size_t at = Below(copy.size() + 1);
            const size_t length = Below(std::min<size_t>(copy.size() - at, 64) + 1);
            if (Below(2) == 0) {
                copy.erase(at, length);
                return "erase@" + std::to_string(at);
            }
            copy.insert(at, copy.substr(at, length));
            return "repeat@" + std::to_string(at);
        }
        case 5: {
            const size_t at = Below(copy.size() + 1);
            const size_t length = 1 + Below(16);
            Bytes noise(length, '\0');
            for (char& c : noise)
                c = static_cast<char>(Below(256));
            copy.replace(at, std::min(length, copy.size() - at), noise);
            return "noise@" + std::to_string(at);
        }
        default: {
            size_t at = Below(copy.size() + 1);
            size_t replaced = Below(std::min<size_t>(copy.size() - at, 8) + 1);
            // Half of the pieces go in at the start of a line, where a
            // statement among them still parses and runs.
            if (Below(2) == 0) {
                const size_t newline = at ? copy.rfind('\n', at - 1) : Bytes::npos;
                at = newline == Bytes::npos ? 0 : newline + 1;
                replaced = 0;
            }
            const char* piece = kLuaPieces[Below(std::size(kLuaPieces))];
            copy.replace(at, replaced, piece);
            return "lua@" + std::to_string(at);
        }
        }
    }

    std::mt19937 random_;
    std::vector<Bytes> originals_;
    std::vector<std::vector<size_t>> fields_;
    size_t current_ = 0;
    bool lua_;
};

// The one copy to load when a run replays a failure, or -1 for all.
int OnlyCopy()
{
    const char* only = std::getenv("MYGAME_MUTATION_COPY");
    return only ? std::atoi(only) : -1;
}

bool Skipped(int index)
{
    static const int only = OnlyCopy();
    return only >= 0 && index != only;
}

uint32_t Field(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The two counts and a spread of indices, the last one included.
std::vector<size_t> MeshFields(const Bytes& mesh)
{
    std::vector<size_t> fields = {0, 4};
    const uint64_t firstIndex = 8 + 48 * uint64_t(Field(mesh, 0));
    const uint64_t indexCount = 3 * uint64_t(Field(mesh, 4));
    if (firstIndex + 4 * indexCount > mesh.size())
        return fields;
    for (uint64_t i = 0; i < indexCount; i += 1 + indexCount / 64)
        fields.push_back(firstIndex + 4 * i);
    fields.push_back(firstIndex + 4 * (indexCount - 1));
    return fields;
}

// What the budgets' messages say, in settings and material messages alike.
const std::string kTimeUp = "error: the script ran for more than";
const std::string kMemoryOut = ": the script needs more than";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

class Mutation : public testing::Test {
protected:
    void SetUp() override
    {
        folder_.CopyShippedData();
        g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(g_graphics.direct3D, nullptr);
        ASSERT_TRUE(CreateGraphicsDevice(window_.Handle()));
        g_graphics.mainWindow = window_.Handle();
    }

    void TearDown() override { ShutDownGraphics(); }

    // Writes the copy where the loader will look for it, and says which one
    // it is in case the load does not come back.
    void Place(const std::string& path, const Bytes& copy, int index, const std::string& how)
    {
        WriteBytes(path, copy);
        std::ofstream("last-mutation.txt", std::ios::trunc)
            << "seed " << kSeed << ", copy " << index << ": " << how << "\n";
    }

    // Every box of the last load, each with one of the captions, and as many
    // as the load may show.
    void ExpectBoxes(const std::set<std::string>& captions, size_t atMost, int index,
                     const std::string& how)
    {
        for (const RecordedMessageBox& box : reports_.Boxes()) {
            EXPECT_TRUE(captions.count(box.caption))
                << "copy " << index << " (" << how << "): \"" << box.caption << "\": " << box.text;
            EXPECT_TRUE(box.errorIcon) << box.caption;
        }
        EXPECT_LE(reports_.Boxes().size(), atMost) << "copy " << index << " (" << how << ")";
        reports_.Clear();
    }

    ReportRecorder reports_;
    WorkingFolder folder_;
    TestWindow window_;
};

TEST_F(Mutation, Meshes)
{
    Mutator mutator(kSeed, Shipped(".mesh"), false);
    mutator.SetFields(MeshFields);
    int refused = 0;
    for (int i = 0; i < kCopiesPerKind; ++i) {
        std::string how;
        const Bytes copy = mutator.Next(how);
        if (Skipped(i))
            continue;
        Place("mutant.mesh", copy, i, how);
        Mesh* mesh = new Mesh;
        mesh->ReadFile("mutant.mesh");
        const bool made = mesh->CreateBuffers();
        mesh->Release();
        // A refusal is one message naming the file; a mesh that loads shows none.
        ASSERT_EQ(reports_.Boxes().size(), made ? 0u : 1u) << "copy " << i << " (" << how << ")";
        if (!made) {
            ++refused;
            EXPECT_NE(reports_.Boxes()[0].text.find("mutant.mesh"), std::string::npos)
                << reports_.Boxes()[0].text;
        }
        reports_.Clear();
    }
    std::printf("%d damaged meshes, %d refused\n", kCopiesPerKind, refused);
}

TEST_F(Mutation, ShaderPrograms)
{
    // Few damaged programs pass the check, and those are what reach D3DX
    // and the device; loads are cheap, so more copies are tried here.
    constexpr int kCopies = 2 * kCopiesPerKind;
    // Every token is a field: set to an extreme, a length or a register
    // token goes wrong while the program still parses, so that the damage
    // reaches D3DX and the device.
    Mutator mutator(kSeed, Shipped(".shd"), false);
    int created = 0;
    const int32_t color[3] = {300, -5, 128};
    for (int i = 0; i < kCopies; ++i) {
        std::string how;
        const Bytes copy = mutator.Next(how);
        if (Skipped(i))
            continue;
        Place("mutant.shd", copy, i, how);

        IDirect3DPixelShader9* pixelShader = nullptr;
        ID3DXConstantTable* pixelConstants = nullptr;
        const bool pixel = LoadPixelShaderFile("mutant.shd", i % 2 ? color : nullptr, &pixelShader,
                                               &pixelConstants);
        EXPECT_EQ(pixel, pixelShader != nullptr);
        ExpectBoxes({"No Fragment Shader"}, pixel ? 0 : 1, i, how);

        IDirect3DVertexShader9* vertexShader = nullptr;
        ID3DXConstantTable* vertexConstants = nullptr;
        const bool vertex = LoadVertexShaderFile("mutant.shd", &vertexShader, &vertexConstants);
        EXPECT_EQ(vertex, vertexShader != nullptr);
        ExpectBoxes({"No Vertex Shader"}, vertex ? 0 : 1, i, how);

        created += pixel + vertex;
        SafeRelease(pixelShader);
        SafeRelease(pixelConstants);
        SafeRelease(vertexShader);
        SafeRelease(vertexConstants);
    }
    std::printf("%d damaged programs, %d shader objects created\n", kCopies, created);
}

TEST_F(Mutation, MaterialFiles)
{
    std::vector<Bytes> originals = Shipped(".mat.lua");
    // Loops whose damaged bounds run long or grow far.
    // Loops whose damaged bounds run long or grow far, and a table built by
    // statements, between which a statement put in still runs.
    originals.push_back(
        "local n = 0\nfor i = 1, 1000 do n = n + 1 end\nlocal t = {}\n"
        "while #t < 100 do t[#t + 1] = 'x' .. #t end\nlocal m = {}\n"
        "m.vs_path = 'data/MeshVertexShader.shd'\n"
        "m.ps_path = 'data/MeshFragmentShader.shd'\nm.texture = 'data/wood.dds'\n"
        "m.sampler = 'g_diffuse_sampler'\nm.color = {n % 256, #t, 255}\nreturn m\n");
    Mutator mutator(kSeed, originals, true);
    int complete = 0;
    int timedOut = 0;
    int outOfMemory = 0;
    for (int i = 0; i < kCopiesPerKind; ++i) {
        std::string how;
        const Bytes copy = mutator.Next(how);
        if (Skipped(i))
            continue;
        Place("mutant.mat.lua", copy, i, how);
        Material* material = new Material;
        material->Load("mutant.mat.lua");
        complete += material->vertexShader && material->pixelShader && material->texture;
        // A material file's own fault is one message; then each of its two
        // programs and its texture may show one.
        for (const RecordedMessageBox& box : reports_.Boxes()) {
            if (box.caption == "No Material") {
                EXPECT_TRUE(StartsWith(box.text, "Error in material file mutant.mat.lua: "))
                    << box.text;
                timedOut += box.text.find(kTimeUp) != std::string::npos;
                outOfMemory += box.text.find(kMemoryOut) != std::string::npos;
            }
        }
        ExpectBoxes({"No Material", "No Fragment Shader", "No Vertex Shader", "No Texture"}, 3, i,
                    how);
        // What the program keeps until it ends would pile up over thousands.
        SafeRelease(material->texture);
        SafeRelease(material->pixelConstants);
        SafeRelease(material->vertexConstants);
        material->Release();
    }
    // One state serves every material file: after thousands of them, what
    // the files left behind is still within the budget.
    EXPECT_LT(ScriptMemoryInUse(MaterialLuaState()), kScriptMemoryBytes);
    std::printf(
        "%d damaged material files: %d gave both programs and the texture, %d stopped by "
        "the clock, %d by the memory budget\n",
        kCopiesPerKind, complete, timedOut, outOfMemory);
}

TEST_F(Mutation, Textures)
{
    Mutator mutator(kSeed, Shipped(".dds"), false);
    // Size, flags, height, width, pitch, depth and mipmap count of the header,
    // then the pixel format's size, flags and bit count.
    mutator.SetFields(
        [](const Bytes&) { return std::vector<size_t>{4, 8, 12, 16, 20, 24, 28, 76, 80, 88}; });
    // The program's own loader, header check and all: a mip count that makes
    // D3DX stall for minutes has to be refused by it, and would end the test
    // at its time limit otherwise.
    int loaded = 0;
    for (int i = 0; i < kCopiesPerKind; ++i) {
        std::string how;
        const Bytes copy = mutator.Next(how);
        if (Skipped(i))
            continue;
        Place("mutant.dds", copy, i, how);
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        const ULONGLONG start = GetTickCount64();
        const bool made = LoadTextureFile(g_graphics.device, "mutant.dds", &texture);
        if (GetTickCount64() - start > 500)
            std::printf("slow copy %d (%s): %llu ms\n", i, how.c_str(), GetTickCount64() - start);
        EXPECT_EQ(texture != nullptr, made) << "copy " << i << " (" << how << ")";
        loaded += made;
        SafeRelease(texture);
        ExpectBoxes({}, 0, i, how);
    }
    std::printf("%d damaged textures, %d loaded\n", kCopiesPerKind, loaded);
}

TEST_F(Mutation, SettingsFiles)
{
    Mutator mutator(kSeed,
                    {"width = 1280\nheight = 720\nfullscreen = false\n",
                     "-- the window\nlocal side = 400\nwidth = side * 2 height = side + 200\n"
                     "fullscreen = width > 4000 or nil\n",
                     // Loops whose damaged bounds run long or grow far.
                     "local n = 0\nfor i = 1, 1000 do n = n + 1 end\nlocal t = {}\n"
                     "while #t < 100 do t[#t + 1] = 'x' .. #t end\nwidth = n height = #t * 6\n"},
                    true);
    const char* const prefixes[] = {
        "Syntax error in settings.ini: ",
        "Error in settings.ini: ",
        "User settings file settings.ini exists but couldn't be opened or read: ",
        "Error loading user settings file: ",
        "Error processing user settings file: ",
        "Internal error setting the Lua environment for settings.ini",
    };
    int accepted = 0;
    int timedOut = 0;
    int outOfMemory = 0;
    auto load = [&](const Bytes& copy, int index, const std::string& how) -> bool {
        Place("settings.ini", copy, index, how);
        g_settingsStore = SettingsStore{};
        const bool loaded = SettingsStore::EnsureLoaded();
        accepted += loaded;
        EXPECT_EQ(reports_.Boxes().size(), loaded ? 0u : 1u)
            << "copy " << index << " (" << how << ")";
        for (const RecordedMessageBox& box : reports_.Boxes()) {
            timedOut += box.text.find(kTimeUp) != std::string::npos;
            outOfMemory += box.text.find(kMemoryOut) != std::string::npos;
            EXPECT_EQ(box.caption, "No User Settings");
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_TRUE(
                std::any_of(std::begin(prefixes), std::end(prefixes),
                            [&](const char* prefix) { return StartsWith(box.text, prefix); }))
                << box.text;
        }
        reports_.Clear();
        return loaded;
    };
    for (int i = 0; i < kCopiesPerKind; ++i) {
        std::string how;
        const Bytes copy = mutator.Next(how);
        if (!Skipped(i))
            load(copy, i, how);
    }
    std::printf(
        "%d damaged settings files: %d accepted, %d stopped by the clock, %d by the "
        "memory budget\n",
        kCopiesPerKind, accepted, timedOut, outOfMemory);

    // Lua does not check precompiled code, so the loader takes source text
    // only: every truncation of a precompiled file, and damage of any kind,
    // is refused.
    const Bytes precompiled = ReadRepositoryFile("tests/fixtures/settings-precompiled.luac");
    ASSERT_FALSE(precompiled.empty());
    for (size_t size = 1; size < precompiled.size(); ++size)
        EXPECT_FALSE(
            load(precompiled.substr(0, size), static_cast<int>(size), "precompiled, truncated"));
    Mutator chunks(kSeed, {precompiled}, false);
    for (int i = 0; i < kCopiesPerKind / 4; ++i) {
        std::string how;
        const Bytes copy = chunks.Next(how);
        // What no longer starts as a precompiled chunk is read as text.
        if (!Skipped(i) && load(copy, i, "precompiled, " + how)) {
            EXPECT_NE(copy[0], '\x1B') << "copy " << i << " (" << how << ")";
        }
    }
    g_settingsStore = SettingsStore{};
}

}  // namespace
