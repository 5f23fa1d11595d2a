#pragma once
// The user's display settings, read lazily from "settings.ini" in the working
// directory: a Lua source chunk run in a state of its own with an empty
// environment, within the time and memory budgets of settings/LuaSandbox.h.
#include <cstdint>

struct lua_State;

struct SettingsStore {
    uint32_t width = 640;
    uint32_t height = 480;
    float aspectRatio = 640.0f / 480.0f;
    bool fullscreen = false;
    bool reload = false;  // content files are watched and loaded again when they change
    bool loaded = false;  // a load succeeded or found no file: never read again

    // Each accessor first makes sure a load has been attempted; a failed load
    // has shown its message and is attempted again at the next read.
    static uint32_t Width();
    static uint32_t Height();
    static bool Fullscreen();
    static float AspectRatio();
    // What the settings read so far say, without a load of its own: it is
    // read once graphics have started, and start-up has read the settings
    // (and shown a failure's message) several times by then. False while no
    // load has succeeded.
    static bool LiveReloadEnabled();

    // Returns `loaded` after the call.
    static bool EnsureLoaded();
    // Runs the file with the environment table on top of the stack; leaves the
    // table on top again. True when the chunk ran or no file exists.
    static bool RunSettingsFile(lua_State* state, bool& fileFound);
    // Reads height, width, fullscreen and reload from the table on top of the
    // stack. A size that is missing or not a positive integer takes its default.
    static bool ReadValues(lua_State* state);
};

extern SettingsStore g_settingsStore;
