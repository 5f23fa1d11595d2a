// The material file read without the device, against Debian's Lua 5.2: what
// each good file gives, the one message of each bad one, and the shared
// state's stack (as each file found it) and globals from one file to the next.
#include "graphics/MaterialFile.h"
#include "settings/LuaSandbox.h"
#include "tests/native/support/MaterialSource.h"
#include "tests/native/support/ScriptFolderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace {

// Each test writes Lua source to a real file and reads it back, so opening the file is exercised
// along with running it.
class MaterialFileTest : public ScriptFolderTest {
protected:
    MaterialFileTest() : ScriptFolderTest("material-file") {}

    // Path is relative and its folder must already exist, since the stream creates only the file.
    // Cases that leave the path out all reuse one file, each replacing the contents of the last.
    MaterialFileFields Read(const std::string& contents,
                            const std::string& path = "data/case.mat.lua")
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reader opens the file. Binary mode keeps bytes such as \x1b and the line ends
        // exactly as the case gives them.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
        // The same state serves each Read of a test, so globals, and whatever a read left on the
        // stack, would carry over to the next.
        return ReadMaterialFile(state_, path.c_str());
    }
};

using Rgb = std::array<int32_t, 3>;
// Stands for a field that must not be present, which is not the same as one present with an empty
// text.
const char* const kAbsent = nullptr;

// One row of the table below. The defaults are the four names that MaterialSource() writes, so a
// row spells them out only when its file gives something else.
struct GoodCase {
    const char* label;
    std::string contents;
    std::optional<Rgb> color;  // none: no colour given
    const char* vertexShaderPath = "data/MeshVertexShader.shd";
    const char* pixelShaderPath = "data/Test.ps.shd";
    const char* texturePath = "data/test.dds";
    const char* samplerName = "g_diffuse_sampler";
};

// Compares one text field with what is expected, null meaning absent. The key only labels a
// failure.
void ExpectText(const MaterialText& field, const char* expected, const char* key)
{
    EXPECT_EQ(field.present, expected != nullptr) << key;
    // An absent field must also have an empty text, so nothing stale can be read by a caller that
    // skips the present flag.
    EXPECT_EQ(field.text, expected ? expected : "") << key;
}

TEST_F(MaterialFileTest, GivesTheFieldsOfEachGoodFile)
{
    // The same four entries without the braces around them, so that a row can place them in a
    // table of its own, such as the second of two returned values.
    const std::string fourFields =
        "vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/Test.ps.shd', "
        "texture = 'data/test.dds', sampler = 'g_diffuse_sampler'";
    // Components left out are 255, so {128} gives 128, 255, 255, and those after the third are
    // ignored. Fractions round to the nearest whole number, halves to the even one: 0.5 gives 0,
    // while 1.5 and 2.5 both give 2. Text that Lua can convert counts as a number, so ' 0x20 ' is
    // 32; other values give 0. Numbers too large for 32 bits, and the NaN of 0/0, give INT32_MIN.
    // A number as a path becomes Lua's own text for it, so 1e100 is "1e+100".
    const GoodCase cases[] = {
        {"no colour", MaterialSource(), std::nullopt},
        {"nil colour", MaterialSource("  color = nil,\n"), std::nullopt},
        {"empty colour", MaterialSource("  color = {},\n"), Rgb{255, 255, 255}},
        {"one component", MaterialSource("  color = {128},\n"), Rgb{128, 255, 255}},
        {"unclamped", MaterialSource("  color = {300, -5, 2.5},\n"), Rgb{300, -5, 2}},
        {"halves to even", MaterialSource("  color = {0.5, 1.5, -0.5},\n"), Rgb{0, 2, 0}},
        {"more than three", MaterialSource("  color = {10, 20, 30, 40, 50},\n"), Rgb{10, 20, 30}},
        {"numbers as text", MaterialSource("  color = {'64', ' 0x20 ', '1e1'},\n"),
         Rgb{64, 32, 10}},
        {"not numbers give zero", MaterialSource("  color = {true, {}, 'red'},\n"), Rgb{0, 0, 0}},
        {"out of range", MaterialSource("  color = {1e10, -1e10, 0/0},\n"),
         Rgb{INT32_MIN, INT32_MIN, INT32_MIN}},
        {"paths as numbers", "return { vs_path = 12, ps_path = 2.5, texture = 1e100 }",
         std::nullopt, "12", "2.5", "1e+100", kAbsent},
        {"fields that are not text",
         "return { vs_path = {}, ps_path = true, texture = function() end, sampler = nil }",
         std::nullopt, kAbsent, kAbsent, kAbsent, kAbsent},
        {"an empty table", "return {}", std::nullopt, kAbsent, kAbsent, kAbsent, kAbsent},
        {"two values, the table last", "return 'first', {" + fourFields + ", color = {51}}",
         Rgb{51, 255, 255}},
        {"other fields and code", "local t = {" + fourFields + "}\nt.extra = 1\nreturn t",
         std::nullopt},
        {"a byte-order mark and a first line with a number sign",
         "\xEF\xBB\xBF#!/usr/bin/lua\n" + MaterialSource(), std::nullopt},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.label);
        const MaterialFileFields fields = Read(c.contents);
        EXPECT_EQ(fields.problem, "");
        ExpectText(fields.vertexShaderPath, c.vertexShaderPath, "vs_path");
        ExpectText(fields.pixelShaderPath, c.pixelShaderPath, "ps_path");
        ExpectText(fields.texturePath, c.texturePath, "texture");
        ExpectText(fields.samplerName, c.samplerName, "sampler");
        // An empty colour table counts as given, though its values are the same white that a file
        // without a colour gets; only this flag tells the two apart.
        EXPECT_EQ(fields.hasColor, c.color.has_value());
        // Gathered into one array so that a single comparison covers the three and a failure
        // prints them together.
        const Rgb color = {fields.color[0], fields.color[1], fields.color[2]};
        EXPECT_EQ(color, c.color.value_or(Rgb{255, 255, 255}));
        // Checked after each file, so a value left behind is blamed on the case that left it.
        EXPECT_EQ(lua_gettop(state_), 0) << "nothing of the file stays on the stack";
    }
}

TEST_F(MaterialFileTest, GivesOneMessageForEachBadFileAndLeavesTheStackAsItWas)
{
    // Messages that come from Lua name the file a second time, with the line, so a load error
    // shows the path both here and after the prefix.
    const std::string prefix = "Error in material file data/bad.mat.lua: ";
    const std::string notASequence = ", not a sequence of numbers";
    // "return nil" and a chunk that returns nothing are told apart by the number of values, not by
    // their type. A colour of false or '' is refused, whereas nil counts as not given. The doubled
    // backslashes leave the escapes to Lua, which makes the raw bytes: \xe9 followed by t is not
    // valid UTF-8, nor is ED A0 80, an encoded surrogate. The endless loop is cut off by the time
    // limit, so that row takes about a second.
    struct BadCase {
        const char* label;
        std::string contents;
        std::string message;  // after the prefix
    } cases[] = {
        {"syntax error", "return {\n  vs_path = = 1 }\n",
         "data/bad.mat.lua(2): error: unexpected symbol near '='"},
        {"run-time error", "local x\n\nreturn x.field\n",
         "data/bad.mat.lua(3): error: attempt to index local 'x' (a nil value)"},
        {"no libraries", "print('hello')\nreturn {}\n",
         "data/bad.mat.lua(1): error: attempt to call global 'print' (a nil value)"},
        {"a precompiled chunk", "\x1bLua\x52",
         "data/bad.mat.lua(1): error: attempt to load a binary chunk (mode is 't')"},
        {"returns a number", "return 42\n", "it returns a number last, not a table"},
        {"returns a table then a string", "return {}, 'x'\n",
         "it returns a string last, not a table"},
        {"returns nothing", "local unused = {}\n", "it returns nothing, not a table"},
        {"returns nil", "return nil", "it returns a nil last, not a table"},
        {"colour as a string", MaterialSource("  color = 'red',\n"),
         "its \"color\" is a string" + notASequence},
        {"colour as an empty string", MaterialSource("  color = '',\n"),
         "its \"color\" is a string" + notASequence},
        {"colour as a number", MaterialSource("  color = 255,\n"),
         "its \"color\" is a number" + notASequence},
        {"colour as a function", MaterialSource("  color = function() end,\n"),
         "its \"color\" is a function" + notASequence},
        {"colour as a boolean", MaterialSource("  color = false,\n"),
         "its \"color\" is a boolean" + notASequence},
        {"a texture named in Latin-1", MaterialSource("  texture = 'data/\\xe9t\\xe9.dds',\n"),
         "its \"texture\" is not UTF-8 text, as a file's name must be"},
        {"a program named with a surrogate",
         "return { vs_path = 'data/\\xed\\xa0\\x80.shd', ps_path = 'data/p.shd' }",
         "its \"vs_path\" is not UTF-8 text, as a file's name must be"},
        {"endless", "while true do end",
         "data/bad.mat.lua(1): error: the script ran for more than 1 second"},
    };
    // A value below the file's, which must be left alone.
    lua_pushliteral(state_, "kept");
    // Taken after the push, so a reader that empties the whole stack fails just as one that leaves
    // values on it does.
    const int stackBefore = lua_gettop(state_);
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const MaterialFileFields fields = Read(c.contents, "data/bad.mat.lua");
        EXPECT_EQ(fields.problem, prefix + c.message);
        // The colour rows hold four good names, yet none may come through: a file with a problem
        // gives no fields at all, not the ones read before the error.
        EXPECT_FALSE(fields.vertexShaderPath.present || fields.pixelShaderPath.present ||
                     fields.texturePath.present || fields.samplerName.present || fields.hasColor);
        EXPECT_EQ(lua_gettop(state_), stackBefore);
    }
    // The height alone would not show that the value had been replaced by another.
    EXPECT_STREQ(lua_tolstring(state_, -1, nullptr), "kept");

    // Called directly, because Read would create the file first.
    EXPECT_EQ(ReadMaterialFile(state_, "data/missing.mat.lua").problem,
              "Error in material file data/missing.mat.lua: cannot open data/missing.mat.lua: "
              "No such file or directory");
    // Nothing here writes this file either, yet the message is about the state, so the state is
    // looked at before the file.
    EXPECT_EQ(ReadMaterialFile(nullptr, "data/any.mat.lua").problem,
              "Error in material file data/any.mat.lua: no Lua state can be created");
    // A null path is treated as an empty one, which leaves both places for the name blank.
    EXPECT_EQ(ReadMaterialFile(state_, nullptr).problem,
              "Error in material file : cannot open : No such file or directory");
    EXPECT_EQ(lua_gettop(state_), stackBefore);
    // The same state has just been through syntax errors, run-time errors and a script stopped
    // midway.
    EXPECT_EQ(Read(MaterialSource()).problem, "") << "a bad file does not spoil the state";
    EXPECT_EQ(lua_gettop(state_), stackBefore);
    EXPECT_STREQ(lua_tolstring(state_, -1, nullptr), "kept");
}

TEST_F(MaterialFileTest, GlobalsOfOneFileAreSeenByTheNext)
{
    // Setting the global is this file's only effect, as its table is empty. The assertion stops
    // the test here if it fails, since the second file depends on it.
    ASSERT_EQ(Read("shared_program = 'data/shared.shd'\nreturn {}", "data/first.mat.lua").problem,
              "");
    // With a separate environment for each file, shared_program would be nil here and vs_path
    // would be absent.
    const MaterialFileFields second =
        Read("return { vs_path = shared_program }", "data/second.mat.lua");
    ExpectText(second.vertexShaderPath, "data/shared.shd", "vs_path");
}

// What a material's load and the live reload's watch walk: the texture only
// when it is named, the programs always, an absent one as the empty path.
TEST_F(MaterialFileTest, ForEachNamedFileWalksTheTextureWhenNamedAndBothProgramsAlways)
{
    // The files name the vertex program first, yet it is walked last: the order comes from the
    // walk, not from the file. A file that fails to load is walked like an empty table.
    const struct {
        const char* name;
        const char* file;
        std::vector<std::string> walked;  // "role path", in the order of the load
    } cases[] = {
        {"all three",
         "return { vs_path = 'v.shd', ps_path = 'p.shd', texture = 't.dds' }",
         {"texture t.dds", "pixel p.shd", "vertex v.shd"}},
        {"no texture",
         "return { vs_path = 'v.shd', ps_path = 'p.shd' }",
         {"pixel p.shd", "vertex v.shd"}},
        {"nothing named", "return {}", {"pixel ", "vertex "}},
        {"a file that cannot be run", "return {", {"pixel ", "vertex "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> walked;
        // The fields are a temporary that lives until the whole call ends, so the paths handed to
        // the lambda stay valid during the walk; each is copied into the list.
        ForEachNamedFile(Read(c.file), [&walked](NamedFileRole role, const std::string& path) {
            // Indexed by the role's value, so the words must stay in the order of NamedFileRole:
            // texture, pixel, vertex.
            const char* names[] = {"texture ", "pixel ", "vertex "};
            walked.push_back(names[static_cast<int>(role)] + path);
        });
        EXPECT_EQ(walked, c.walked);
    }
}

}  // namespace
