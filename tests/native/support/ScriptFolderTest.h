#pragma once
// A test that reads script files as the program does: with a fresh sandboxed
// Lua state, in a scratch folder made the working folder (holding an empty
// data/), so that relative names, as the program's messages show them, work.
// The previous working folder comes back when the test ends. Header only: the
// tests that use it link the Lua state through the libraries they test.
#include "settings/LuaSandbox.h"
#include "tests/native/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

extern "C" {
#include <lua.h>
}

class ScriptFolderTest : public testing::Test {
protected:
    explicit ScriptFolderTest(const std::string& prefix) : folder_(prefix) {}

    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path);
        std::filesystem::create_directory("data");
        state_ = NewScriptState();
        ASSERT_NE(state_, nullptr);
    }
    void TearDown() override
    {
        CloseScriptState(state_);
        std::filesystem::current_path(previous_);
    }

    ScratchFolder folder_;
    std::filesystem::path previous_;
    lua_State* state_ = nullptr;
};
