/*
 * Checks how a reported problem travels: to the registered observer, whose return value decides
 * whether a message box shows, or straight to a box when none is registered. The fixture registers
 * Observe with its own Observer as context, and each test compares what that observer stored with
 * what MessageBoxRecorder caught. The observer is global state, so it is set before each test and
 * cleared after it. The last test puts ReportHold in between, which collects reports in a vector
 * until ShowReports passes them on.
 */
#include "report/HeldReports.h"
#include "report/ReportProblem.h"
#include "settings/SettingsStore.h"
#include "testsupport/MessageBoxRecorder.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Caption and text are strings of its own, so a record can be read after the report it was made
// from has gone.
struct SeenReport {
    std::string caption;
    std::string text;
    HWND owner;
    UINT icon;
};

struct Observer {
    std::vector<SeenReport> seen;
    bool showBoxes = true;
};

// The context is the pointer given to SetReportObserver and must be an Observer, since the cast
// checks nothing. Returning false keeps the box from showing, but the report is recorded either
// way.
bool Observe(const ProblemReport& report, void* context)
{
    Observer& observer = *static_cast<Observer*>(context);
    observer.seen.push_back({report.caption, report.text, report.owner, report.icon});
    return observer.showBoxes;
}

// The observer for one test; none before or after it.
class ReportProblemTest : public testing::Test {
protected:
    void SetUp() override { SetReportObserver(Observe, &observer_); }
    // The registered pointer leads to a member of the fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { SetReportObserver(nullptr); }
    Observer observer_;
};

TEST_F(ReportProblemTest, TheObserverSeesEachReportAndDecidesWhetherItsBoxShows)
{
    TestWindow window;
    MessageBoxRecorder recorder;
    observer_.showBoxes = false;
    ReportProblem("Declined", "not shown", window.Handle(), MB_ICONWARNING);
    observer_.showBoxes = true;
    ReportProblem("Shown", "shown as given", window.Handle());
    // Taken away in mid-test: the third report must then show its box without adding to
    // observer_.seen. TearDown clears the observer again, which changes nothing.
    SetReportObserver(nullptr);
    ReportProblem("Unobserved", "shown without an observer", nullptr, MB_ICONWARNING);

    ASSERT_EQ(observer_.seen.size(), 2u);
    EXPECT_EQ(observer_.seen[0].caption, "Declined");
    EXPECT_EQ(observer_.seen[0].text, "not shown");
    EXPECT_EQ(observer_.seen[0].owner, window.Handle());
    EXPECT_EQ(observer_.seen[0].icon, UINT(MB_ICONWARNING));
    // The second report named no icon, so this is the default.
    EXPECT_EQ(observer_.seen[1].icon, UINT(MB_ICONERROR));

    const std::vector<RecordedMessageBox>& boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Shown");
    EXPECT_EQ(boxes[0].text, "shown as given");
    EXPECT_EQ(boxes[0].owner, window.Handle());
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(boxes[1].caption, "Unobserved");
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_TRUE(boxes[1].warningIcon);
}

TEST_F(ReportProblemTest, ABoxShowsUtf8TextAsWritten)
{
    MessageBoxRecorder recorder;
    // A hex escape takes in every hex digit that follows it. Text starting with 0-9 or a-f right
    // after an escape would need a new literal.
    const std::string text =
        "The mesh file data/\xE7\x8C\xAB/\xD0\xBA\xD0\xBE\xD1\x82/\xC3\xA9t\xC3\xA9.mesh"
        " cannot be opened \xE2\x80\xA6";
    ReportProblem("No Mesh File \xE2\x80\x94 \xC3\xA9", text.c_str(), nullptr);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].caption, "No Mesh File \xE2\x80\x94 \xC3\xA9");
    EXPECT_EQ(recorder.Boxes()[0].text, text);
}

TEST_F(ReportProblemTest, TheProgramsOwnMessagesComeThroughIt)
{
    // A settings file at fault, whose message no window owns.
    WorkingFolder folder;
    folder.Write("settings.ini", "width = = 800");
    // A fresh store makes EnsureLoaded read the file just written, whatever an earlier test
    // loaded. The second reset keeps the failed load from later tests.
    g_settingsStore = SettingsStore{};
    MessageBoxRecorder recorder;
    observer_.showBoxes = false;
    SettingsStore::EnsureLoaded();
    g_settingsStore = SettingsStore{};

    ASSERT_EQ(observer_.seen.size(), 1u);
    EXPECT_EQ(observer_.seen[0].caption, "No User Settings");
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the parser's own wording open.
    EXPECT_EQ(observer_.seen[0].text.rfind("Syntax error in settings.ini: settings.ini(1): ", 0),
              0u)
        << observer_.seen[0].text;
    EXPECT_EQ(observer_.seen[0].owner, nullptr);
    EXPECT_EQ(observer_.seen[0].icon, UINT(MB_ICONERROR));
    EXPECT_TRUE(recorder.Boxes().empty());
}

// A hold keeps the reports from the observer (and from any box) until they
// are shown, then hands them on as they were made; the observer in place
// before it is in place again after it, a hold inside it included.
TEST_F(ReportProblemTest, AHoldKeepsReportsUntilTheyAreShownAndPutsTheObserverBack)
{
    TestWindow window;
    MessageBoxRecorder recorder;
    observer_.showBoxes = false;
    // Both vectors are declared outside the block because the holds fill them by reference and the
    // checks read them after the holds have ended.
    std::vector<HeldReport> outer;
    std::vector<HeldReport> inner;
    {
        ReportHold holdOuter(outer);
        ReportProblem("First", "held", window.Handle(), MB_ICONWARNING);
        {
            ReportHold holdInner(inner);
            ReportProblem("Inner", "held inside", nullptr);
        }
        // The inner hold has ended, so this must land in the outer vector again, behind "First".
        ReportProblem("Second", "held too", nullptr);
    }
    // The end of a hold shows nothing by itself; only ShowReports does. The inner vector is never
    // shown, so "Inner" must not appear among the seen reports below.
    EXPECT_TRUE(observer_.seen.empty());
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].caption, "Inner");

    ShowReports(outer);
    ASSERT_EQ(observer_.seen.size(), 2u);
    EXPECT_EQ(observer_.seen[0].caption, "First");
    EXPECT_EQ(observer_.seen[0].text, "held");
    EXPECT_EQ(observer_.seen[0].owner, window.Handle());
    EXPECT_EQ(observer_.seen[0].icon, UINT(MB_ICONWARNING));
    EXPECT_EQ(observer_.seen[1].caption, "Second");
    EXPECT_EQ(observer_.seen[1].icon, UINT(MB_ICONERROR));
    EXPECT_TRUE(recorder.Boxes().empty());
}

}  // namespace
