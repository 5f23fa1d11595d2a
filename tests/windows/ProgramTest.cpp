// The built program, run as a user runs it: its own process, its own
// working folder.
#include "testsupport/ProgramRun.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

TEST(Program, OpensItsWindowAtTheConfiguredSizeKeepsRunningAndExitsWithZeroOnClose)
{
    WorkingFolder folder;
    folder.CopyShippedData();
    // Written before the program is started, which reads it from this folder.
    folder.Write("settings.ini", "width = 800\nheight = 600\n");

    ProgramRun program(folder.Path());
    ASSERT_TRUE(program.Started());
    HWND window = program.WaitForWindow(30000);
    ASSERT_NE(window, nullptr) << "no window \"My Game Window\"";

    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "My Game Window");
    RECT outer = {};
    GetWindowRect(window, &outer);
    // GetWindowRect includes the title bar and borders, so the configured width and height are
    // those of the whole window, not of its client area.
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right - outer.left, 800);
    EXPECT_EQ(outer.bottom - outer.top, 600);

    EXPECT_TRUE(program.Watch(2000)) << "the program ended by itself";
    program.Close();
    EXPECT_EQ(program.WaitForExit(30000), 0);
    // Looked at after the exit, so that a message shown during shutdown fails the test as well.
    for (const RecordedMessageBox& box : program.Boxes())
        ADD_FAILURE() << "message box \"" << box.caption << "\": " << box.text;
}

TEST(Program, ASettingsErrorIsShownWithoutOwnerAndTheDefaultsHold)
{
    WorkingFolder folder;
    folder.CopyShippedData();
    // The doubled equals sign makes the file a syntax error, so the 800 must not take effect: the
    // window below has to be 640 by 480.
    folder.Write("settings.ini", "width = = 800\n");

    ProgramRun program(folder.Path());
    ASSERT_TRUE(program.Started());
    HWND window = program.WaitForWindow(30000);
    ASSERT_NE(window, nullptr);
    RECT outer = {};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 640);
    EXPECT_EQ(outer.bottom - outer.top, 480);
    // The result is not checked here. An early end would show in the exit code or in the boxes,
    // which are judged after the program has gone.
    program.Watch(500);
    program.Close();
    EXPECT_EQ(program.WaitForExit(30000), 0);

    // Every read of a setting retries the failed file and shows it again.
    ASSERT_GE(program.Boxes().size(), 2u);
    for (const RecordedMessageBox& box : program.Boxes()) {
        EXPECT_EQ(box.caption, "No User Settings");
        EXPECT_EQ(box.text,
                  "Syntax error in settings.ini: settings.ini(1): error: unexpected "
                  "symbol near '='");
        EXPECT_EQ(box.owner, nullptr);
    }
}
