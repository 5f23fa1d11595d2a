#include "settings/SettingsStore.h"
#include "tests/native/support/FloatBits.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    uint32_t width;
    uint32_t height;
    bool fullscreen;
    uint32_t aspectBits;
    const char* messagePrefix;  // nullptr: no message box
};

struct SettingsCase {
    const char* name;
    const char* file;  // nullptr: no settings.ini at all
    Expected expected;
};

// A width or height that is missing or that the integer rule does not make
// positive takes its default, key by key; a positive one is kept as it is.
const SettingsCase kCases[] = {
    {"NoFile", nullptr, {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"EmptyFile", "", {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"OnlyReload", "reload = true", {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"OnlyWidth", "width = 800", {800, 480, false, Bits(800.0f / 480.0f), nullptr}},
    {"OnlyHeight", "height = 600", {640, 600, false, Bits(640.0f / 600.0f), nullptr}},
    {"FullExample",
     "width = 1280\nheight = 720\nfullscreen = true",
     {1280, 720, true, 0x3FE38E39, nullptr}},
    {"HalvesToEven",
     "width = 800.5 height = 801.5",
     {800, 802, false, Bits(800.0f / 802.0f), nullptr}},
    {"HalfRoundsToZero", "width = 0.5 height = 1.5", {640, 2, false, Bits(640.0f / 2.0f), nullptr}},
    {"NegativeHalf", "width = -0.5 height = 1", {640, 1, false, Bits(640.0f), nullptr}},
    {"Zero", "width = 0 height = 0", {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"OnePixel", "width = 1 height = 1", {1, 1, false, 0x3F800000, nullptr}},
    {"NumericStrings",
     "width = '1024' height = ' 0x400 '",
     {1024, 1024, false, 0x3F800000, nullptr}},
    {"NonNumbers", "width = 'wide' height = true", {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"OneNonNumber", "width = 800 height = {}", {800, 480, false, Bits(800.0f / 480.0f), nullptr}},
    {"MinusOne", "width = -1 height = 1", {640, 1, false, Bits(640.0f), nullptr}},
    {"LargestInteger",
     "width = 2^31 - 1 height = 1",
     {0x7FFFFFFFu, 1, false, Bits(2147483647.0f), nullptr}},
    {"TwoToThe31", "width = 2^31 height = 0/0", {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"FullscreenZero", "fullscreen = 0", {640, 480, true, 0x3FAAAAAB, nullptr}},
    {"FullscreenNo", "fullscreen = 'no'", {640, 480, true, 0x3FAAAAAB, nullptr}},
    {"FullscreenEmptyString", "fullscreen = ''", {640, 480, true, 0x3FAAAAAB, nullptr}},
    {"FullscreenFalse", "fullscreen = false", {640, 480, false, 0x3FAAAAAB, nullptr}},
    {"OtherGlobalsAndCode",
     "local w = 400\nfunction double(x) return x * 2 end\nwidth = double(w)\nheight = #'abc' * "
     "100\n"
     "unrelated = {1, 2}",
     {800, 300, false, Bits(800.0f / 300.0f), nullptr}},
    {"SyntaxError",
     "width = 800\nheight = = 600",
     {640, 480, false, 0x3FAAAAAB, "Syntax error in settings.ini: settings.ini(2): error: "}},
    {"RunTimeError",
     "width = 1000\nheight = 500\nprint('hi')",
     {640, 480, false, 0x3FAAAAAB,
      "Error in settings.ini: settings.ini(3): error: attempt to call global 'print' (a nil "
      "value)"}},
    {"NoLibraries",
     "width = math.floor(2.5)",
     {640, 480, false, 0x3FAAAAAB,
      "Error in settings.ini: settings.ini(1): error: attempt to index global 'math'"}},
};

void ExpectValues(const Expected& expected)
{
    EXPECT_EQ(g_settingsStore.width, expected.width);
    EXPECT_EQ(g_settingsStore.height, expected.height);
    EXPECT_EQ(g_settingsStore.fullscreen, expected.fullscreen);
    EXPECT_EQ(Bits(g_settingsStore.aspectRatio), expected.aspectBits);
}

void CheckCase(const SettingsCase& c)
{
    g_settingsStore = SettingsStore{};
    WorkingFolder folder;
    if (c.file)
        folder.Write("settings.ini", c.file);

    ReportRecorder boxes;
    const uint32_t width = SettingsStore::Width();
    ExpectValues(c.expected);
    EXPECT_EQ(width, c.expected.width);

    if (!c.expected.messagePrefix) {
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_TRUE(g_settingsStore.loaded);
        // Loaded means never read again, even when the file changes.
        folder.Write("settings.ini", "width = 1");
        EXPECT_EQ(SettingsStore::Width(), c.expected.width);
        EXPECT_TRUE(boxes.Boxes().empty());
        return;
    }

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // A copy: later reads add boxes, which may move the recorded ones.
    const RecordedMessageBox box = boxes.Boxes()[0];
    EXPECT_EQ(box.caption, "No User Settings");
    EXPECT_EQ(box.text.rfind(c.expected.messagePrefix, 0), 0u) << box.text;
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(box.errorIcon);
    EXPECT_FALSE(g_settingsStore.loaded);

    // The next read tries again and shows the same message.
    EXPECT_EQ(SettingsStore::Height(), c.expected.height);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, box.text);

    // A mended file is picked up by the next read, and then kept.
    folder.Write("settings.ini", "width = 1024 height = 768");
    EXPECT_EQ(SettingsStore::Fullscreen(), false);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(g_settingsStore.loaded);
    EXPECT_EQ(SettingsStore::Width(), 1024u);
    EXPECT_EQ(SettingsStore::AspectRatio(), 1024.0f / 768.0f);
}

}  // namespace

// Each file is read once when it loads; a failed load reports, keeps the
// defaults, is tried again at the next read and picks up a mended file.
TEST(SettingsStore, ReadsEachFileOnceOrReportsAndRetries)
{
    for (const SettingsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CheckCase(c);
    }
}

TEST(SettingsStore, SyntaxErrorNamesTheFileAndLine)
{
    g_settingsStore = SettingsStore{};
    WorkingFolder folder;
    folder.Write("settings.ini", "width = 800\nheight = = 600\n");
    ReportRecorder boxes;
    SettingsStore::Width();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Syntax error in settings.ini: settings.ini(2): error: unexpected symbol near '='");
}

TEST(SettingsStore, DirectoryInPlaceOfTheFileIsReported)
{
    g_settingsStore = SettingsStore{};
    WorkingFolder folder;
    folder.MakeFolder("settings.ini");
    ReportRecorder boxes;
    EXPECT_EQ(SettingsStore::Width(), 640u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "No User Settings");
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("User settings file settings.ini exists but couldn't be "
                                          "opened or read: cannot open settings.ini",
                                          0),
              0u)
        << boxes.Boxes()[0].text;
    EXPECT_FALSE(g_settingsStore.loaded);
}

TEST(SettingsStore, PrecompiledChunksAreRefusedAsTheLoaderFindsThem)
{
    // "width = 1280 height = 720" as luac5.2 writes it, and an empty chunk
    // whose upvalue list was cut to nothing (which used to load, with no
    // _ENV to replace): Lua does not check precompiled code, so only source
    // text is loaded.
    for (const char* fixture :
         {"tests/fixtures/settings-precompiled.luac", "tests/fixtures/settings-no-upvalue.luac"}) {
        SCOPED_TRACE(fixture);
        g_settingsStore = SettingsStore{};
        WorkingFolder folder;
        folder.CopyFromRepository(fixture, "settings.ini");
        ReportRecorder boxes;
        EXPECT_EQ(SettingsStore::Width(), 640u);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "No User Settings");
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "Syntax error in settings.ini: settings.ini(1): error: attempt to load a binary "
                  "chunk (mode is 't')");
        EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
        EXPECT_FALSE(g_settingsStore.loaded);
    }
}

// Live reload is off unless the file turns it on, by the truth rule; the
// accessor reads what the loads so far gave and never reads the file itself.
TEST(SettingsStore, ReloadIsOffUnlessTheFileTurnsItOn)
{
    const struct {
        const char* file;  // nullptr: no settings.ini
        bool reload;
    } cases[] = {
        {nullptr, false},           {"width = 640", false}, {"reload = true", true},
        {"reload = false", false},  {"reload = 0", true},   {"reload = nil", false},
        {"reload = = true", false},  // a syntax error: the defaults hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        g_settingsStore = SettingsStore{};
        WorkingFolder folder;
        if (c.file)
            folder.Write("settings.ini", c.file);
        ReportRecorder boxes;
        EXPECT_FALSE(SettingsStore::LiveReloadEnabled()) << "before any load";
        // The faulty file would have shown its box had Reload loaded it.
        EXPECT_TRUE(boxes.Boxes().empty());
        SettingsStore::Width();
        EXPECT_EQ(SettingsStore::LiveReloadEnabled(), c.reload);
    }
}
