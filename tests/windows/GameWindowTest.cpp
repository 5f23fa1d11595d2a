/*
 * Runs the program's window from registration to its end through GameWindow::Run and checks what
 * it shows, returns and leaves behind, once on the successful path and once for each of three
 * failures. A successful Run stays in its message loop, so a timer firing inside that loop copies
 * the window's properties into a global and asks the window to close. The assertions read that
 * copy after Run has returned, when the window no longer exists. Settings and window class are
 * shared by the tests, so the fixture resets the one before and unregisters the other after each.
 */
#include "settings/SettingsStore.h"
#include "shell/GameWindow.h"
#include "testsupport/MessageBoxRecorder.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// outer is in screen coordinates; client starts at 0, 0, so its right and bottom are the client
// area's width and height.
struct SeenWindow {
    bool found = false;
    std::string className;
    std::string title;
    LONG style = 0;
    LONG exStyle = 0;
    RECT outer = {};
    RECT client = {};
};

// Global because a timer callback has no parameter for the test's own data. found stays false if
// the callback met no window.
SeenWindow g_seen;

// This thread's main window; other tests may run the program at the same
// time, so a search by class and title could find theirs.
HWND FindOwnGameWindow()
{
    HWND found = nullptr;
    // The lambda captures nothing, as a callback must, and hands its result back through the
    // LPARAM. Returning FALSE stops the search at the first match; with no match found stays null.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM parameter) -> BOOL {
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) != "Window Class")
                return TRUE;
            *reinterpret_cast<HWND*>(parameter) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs inside the frame loop: looks at the window, then closes it.
void CALLBACK InspectAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The timer would otherwise fire again every 300 ms. Without a window it is known only by the
    // id passed in.
    KillTimer(nullptr, timer);
    HWND window = FindOwnGameWindow();
    if (window) {
        g_seen.found = true;
        char text[256] = {};
        GetClassNameA(window, text, sizeof text);
        g_seen.className = text;
        GetWindowTextA(window, text, sizeof text);
        g_seen.title = text;
        g_seen.style = GetWindowLongA(window, GWL_STYLE);
        g_seen.exStyle = GetWindowLongA(window, GWL_EXSTYLE);
        GetWindowRect(window, &g_seen.outer);
        GetClientRect(window, &g_seen.client);
    }
    // Posted rather than sent, so the close travels through the loop under test.
    if (window)
        PostMessageA(window, WM_CLOSE, 0, 0);
    else
        PostQuitMessage(1);  // ends the loop all the same, and the test fails
}

// The size is read from the settings here, so a test has to write its settings.ini before calling
// this.
GameWindow MakeWindow()
{
    GameWindow window;
    window.instance = GetModuleHandleA(nullptr);
    window.showCommand = SW_SHOWNORMAL;
    window.width = SettingsStore::Width();
    window.height = SettingsStore::Height();
    return window;
}

class GameWindowTest : public testing::Test {
protected:
    void SetUp() override { g_settingsStore = SettingsStore{}; }
    // A class left registered would make the registration in the next test's Run fail.
    void TearDown() override { UnregisterClassA("Window Class", GetModuleHandleA(nullptr)); }
    WorkingFolder folder_;
};

}  // namespace

TEST_F(GameWindowTest, OpensTheFixedSizeWindowAtTheConfiguredOuterSizeAndEndsWithZero)
{
    folder_.CopyShippedData();
    folder_.Write("settings.ini", "width = 800\nheight = 600\n");
    GameWindow window = MakeWindow();
    ReportRecorder boxes;
    // Set before Run, which does not return until its loop ends. A timer without a window belongs
    // to this thread, and the loop's own dispatching calls the function.
    SetTimer(nullptr, 0, 300, InspectAndClose);

    EXPECT_EQ(window.Run(), 0);

    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(g_seen.found);
    EXPECT_EQ(g_seen.className, "Window Class");
    EXPECT_EQ(g_seen.title, "My Game Window");
    // Showing the window adds WS_VISIBLE, and the platform WS_CLIPSIBLINGS.
    EXPECT_EQ(g_seen.style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), 0x00CA0000);
    EXPECT_EQ(g_seen.exStyle, 0x00000300);
    EXPECT_EQ(g_seen.outer.left, 0);
    EXPECT_EQ(g_seen.outer.top, 0);
    EXPECT_EQ(g_seen.outer.right - g_seen.outer.left, 800);
    EXPECT_EQ(g_seen.outer.bottom - g_seen.outer.top, 600);
    // The configured size includes the frame, so the client area must be smaller. How much the
    // frame takes is left open: 701 to 799 wide and 501 to 599 high will pass.
    EXPECT_LT(g_seen.client.right, 800);
    EXPECT_LT(g_seen.client.bottom, 600);
    EXPECT_GT(g_seen.client.right, 700);
    EXPECT_GT(g_seen.client.bottom, 500);
    EXPECT_EQ(IsWindow(window.windowHandle), FALSE) << "closing destroys the window";
}

TEST_F(GameWindowTest, FailedClassRegistrationShowsItsMessageAndReturnsZero)
{
    WNDCLASSEXA taken = {};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "Window Class";
    // A module can register a class name only once, so taking it here makes the registration in
    // Run fail.
    ASSERT_NE(RegisterClassExA(&taken), 0);

    GameWindow window = MakeWindow();
    ReportRecorder boxes;
    EXPECT_EQ(window.Run(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Register window class Failed!");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    EXPECT_TRUE(boxes.Boxes()[0].errorIcon);
    // Run stopped before it tried to create a window.
    EXPECT_EQ(window.windowHandle, nullptr);
}

TEST_F(GameWindowTest, FailedWindowCreationShowsAWarningAndReturnsZero)
{
    GameWindow window = MakeWindow();
    ReportRecorder boxes;
    MessageBoxRecorder refusal;
    // Registration still succeeds; only the creation of the window is refused.
    refusal.RefuseWindowsOfClass("Window Class");
    EXPECT_EQ(window.Run(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed Created Window !");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error!");
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    EXPECT_TRUE(boxes.Boxes()[0].warningIcon);
    EXPECT_FALSE(boxes.Boxes()[0].errorIcon);
}

TEST_F(GameWindowTest, FailedGraphicsStartUpShowsOnlyTheDeviceMessageAndSkipsTheLoop)
{
    // A back buffer of 100000 by 100000 pixels, which the device refuses.
    folder_.Write("settings.ini", "width = 100000\nheight = 100000\n");
    GameWindow window = MakeWindow();
    ReportRecorder boxes;
    // No timer is set here, so a Run that entered its loop would not come back.
    EXPECT_EQ(window.Run(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "DirectX failed to create a Direct3D9 device");
    EXPECT_EQ(boxes.Boxes()[0].caption, "No D3D9 Device");
    EXPECT_EQ(boxes.Boxes()[0].owner, window.windowHandle);
    EXPECT_TRUE(IsWindow(window.windowHandle))
        << "a failed start-up leaves the window to the process end";
    // The class cannot be unregistered while a window of it exists, so this has to happen before
    // TearDown.
    DestroyWindow(window.windowHandle);
}
