#pragma once
// Shared by the camera, sprite, scene, device-loss and shut-down tests: the
// frames that the device of g_graphics presents (a TestDevice's, say), keys
// held through the platform's own input path, and the check of a released
// scene; and the fixture of the tests that load scenes from shipped data.
#include "testsupport/TestDevice.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

// While it lives, every Present on the device of g_graphics first reads the
// back buffer back: the discard swap effect leaves nothing to read after it.
class PresentCapture {
public:
    PresentCapture();
    ~PresentCapture();
    PresentCapture(const PresentCapture&) = delete;
    PresentCapture& operator=(const PresentCapture&) = delete;

    const BackBuffer& LastFrame() const;
    int Presents() const;

private:
    std::unique_ptr<VtableSwap> swap_;
};

// Holds the keys down through SendInput, which updates the desktop's
// asynchronous key state as a real keyboard does, and releases them at the
// end. The state is shared by every process on the desktop: tests that hold
// keys take the ctest resource lock "keyboard".
class HeldKeys {
public:
    // Letters are their own virtual-key codes: HeldKeys({'A', 'D'}).
    explicit HeldKeys(const std::vector<int>& virtualKeys);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    std::vector<int> keys_;
};

// Presses and releases the key; afterwards the key is up but the platform
// remembers that it went down since the last query.
void TapKey(int virtualKey);

// Expects every mesh, texture and material of g_sceneContent to be null, as
// ReleaseSceneContent leaves them.
void ExpectSceneContentReleased();

// A test of scenes on a 640x480 device with the start-up's sampler filters,
// in a working folder holding a copy of the shipped data/: each test starts
// with g_sceneContent and g_sceneState as the program starts them and ends
// with the scene's content released.
class ShippedSceneTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    WorkingFolder folder_;
    TestDevice device_{640, 480, SamplerFilters::StartUp};
};

// The same with the settings' reload = true, for the tests that start the
// live reload's watch (StartWatchingContent); it is stopped at the end.
class ReloadingSceneTest : public ShippedSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
