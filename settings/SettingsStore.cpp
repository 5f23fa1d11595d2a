#include "settings/SettingsStore.h"

#include "report/ReportProblem.h"
#include "settings/IntegerFromLuaNumber.h"
#include "settings/LuaSandbox.h"

#include <windows.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

SettingsStore g_settingsStore;

namespace {

constexpr const char* kSettingsFile = "settings.ini";

void ReportSettingsError(const std::string& text)
{
    // No owner, even once the main window exists.
    ReportProblem("No User Settings", text.c_str(), nullptr);
}

// A size that the file leaves out, or that the integer rule does not make
// positive, would give a window without a client area, which nobody asks
// for: that key alone takes its default, so a file holding only
// "reload = true" still opens the usual window.
uint32_t ReadSize(lua_State* state, const char* key, uint32_t defaultSize)
{
    lua_getfield(state, -1, key);
    int isNumber = 0;
    const lua_Number number = lua_tonumberx(state, -1, &isNumber);
    const int32_t value = IntegerFromLuaNumber(number, isNumber != 0);
    lua_pop(state, 1);
    return value > 0 ? static_cast<uint32_t>(value) : defaultSize;
}

}  // namespace

// The load's result is ignored: after a failure this returns the field as it stands, at first the
// default.
uint32_t SettingsStore::Width()
{
    EnsureLoaded();
    return g_settingsStore.width;
}

uint32_t SettingsStore::Height()
{
    EnsureLoaded();
    return g_settingsStore.height;
}

bool SettingsStore::Fullscreen()
{
    EnsureLoaded();
    return g_settingsStore.fullscreen;
}

float SettingsStore::AspectRatio()
{
    EnsureLoaded();
    return g_settingsStore.aspectRatio;
}

bool SettingsStore::LiveReloadEnabled()
{
    return g_settingsStore.reload;
}

bool SettingsStore::EnsureLoaded()
{
    if (g_settingsStore.loaded)
        return true;

    // Each attempt has a state of its own, with its own time and memory
    // budgets, so that retrying a file that hangs or grows stays bounded.
    lua_State* state = NewScriptState();
    if (!state) {
        ReportSettingsError("Failed to create a new Lua state");
        return false;
    }

    bool failed = false;
    lua_newtable(state);  // the environment table, alone on the stack
    bool fileFound = false;
    if (!RunSettingsFile(state, fileFound))
        failed = true;
    else if (fileFound && !ReadValues(state))
        failed = true;
    lua_pop(state, 1);

    // Both helpers leave just the table behind, on failure too, so the pop above must bring the
    // count to 0.
    const int leftOver = lua_gettop(state);
    if (leftOver != 0) {
        ReportSettingsError("There are still " + std::to_string(leftOver) +
                            " items in the Lua stack when the Lua state is being closed");
        failed = true;
    }
    CloseScriptState(state);

    g_settingsStore.loaded = !failed;
    return g_settingsStore.loaded;
}

bool SettingsStore::RunSettingsFile(lua_State* state, bool& fileFound)
{
    int status = LoadScriptFile(state, kSettingsFile);
    if (status != LUA_OK) {
        fileFound = false;
        // Popped even when the file turns out to be missing, so that the table is back on top for
        // the caller.
        const std::string message = PopScriptError(state, status);
        if (status == LUA_ERRFILE) {
            if (GetFileAttributesA(kSettingsFile) == INVALID_FILE_ATTRIBUTES)
                return true;  // no file: the defaults hold
            ReportSettingsError(std::string("User settings file ") + kSettingsFile +
                                " exists but couldn't be opened or read: " + message);
        } else if (status == LUA_ERRSYNTAX) {
            ReportSettingsError(std::string("Syntax error in ") + kSettingsFile + ": " + message);
        } else {
            ReportSettingsError("Error loading user settings file: " + message);
        }
        return false;
    }
    fileFound = true;

    // The chunk's first upvalue is its _ENV: every global lands in the table.
    lua_pushvalue(state, -2);
    // Success pops the table copy and leaves the chunk on top, ready for RunScript; failure pops
    // nothing.
    if (!lua_setupvalue(state, -2, 1)) {
        ReportSettingsError(std::string("Internal error setting the Lua environment for ") +
                            kSettingsFile + "... This should never happen");
        // Drops the table copy and the chunk, leaving the original table.
        lua_pop(state, 2);
        return false;
    }

    status = RunScript(state, 0);
    if (status == LUA_OK)
        return true;
    const std::string message = PopScriptError(state, status);
    if (status == LUA_ERRRUN)
        ReportSettingsError(std::string("Error in ") + kSettingsFile + ": " + message);
    else
        ReportSettingsError("Error processing user settings file: " + message);
    return false;
}

bool SettingsStore::ReadValues(lua_State* state)
{
    const SettingsStore defaults;
    g_settingsStore.height = ReadSize(state, "height", defaults.height);
    g_settingsStore.width = ReadSize(state, "width", defaults.width);
    lua_getfield(state, -1, "fullscreen");
    g_settingsStore.fullscreen = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    lua_getfield(state, -1, "reload");
    g_settingsStore.reload = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    g_settingsStore.aspectRatio =
        static_cast<float>(g_settingsStore.width) / static_cast<float>(g_settingsStore.height);
    return true;
}
