// Focus and keyboard: dialog-style navigation through the message loop's
// IsDialogMessageW, as a person uses the panel without a mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"

namespace dalvenix::win32::testing {
namespace {

using panel::ControlId;
using panel::Group;

using Keyboard = PanelTest;

// The focus before any key is btnFind(0); every Tab count in this file is counted from it.
TEST_F(Keyboard, TheFocusStartsOnBtnFind) { EXPECT_EQ(describe(focused()), "btnFind(0)"); }

// Sixteen presses visit all fifteen tab stops once and come back to the start: device 0's controls
// first, then device 1's in the reverse order, fields 3 before 2 and its bar before its buttons,
// with txtNo last.
TEST_F(Keyboard, TabVisitsTabOrder1To15AndReturnsToBtnFind) {
  std::vector<std::string> visited;
  for (int step = 0; step < 16; ++step) {
    press(VK_TAB);
    visited.push_back(describe(focused()));
  }
  EXPECT_EQ(visited,
            (std::vector<std::string>{
                "btnInp(0)", "BtnOut(0)", "hsbVol(0)", "txtOutDat(0)", "txtInpDat(0)",
                "txtOutDat(1)", "txtInpDat(1)", "txtInpDat(3)", "txtOutDat(3)", "txtInpDat(2)",
                "txtOutDat(2)", "hsbVol(1)", "BtnOut(1)", "btnInp(1)", "txtNo(0)", "btnFind(0)"}));
}

// Shift+Tab walks the list backwards from btnFind(0): txtNo(0) is the last stop, so it comes
// first.
TEST_F(Keyboard, ShiftTabGoesBackwards) {
  std::vector<std::string> visited;
  for (int step = 0; step < 3; ++step) {
    press(VK_TAB, /*shift=*/true);
    visited.push_back(describe(focused()));
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"txtNo(0)", "btnInp(1)", "BtnOut(1)"}));
}

TEST_F(Keyboard, TabbingDoesNothingButMoveTheFocus) {
  // Sixteen presses make a whole round past every bar and button, and none of them calls the
  // library.
  for (int step = 0; step < 16; ++step) press(VK_TAB);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Keyboard, SpaceOnTheFocusedButtonClicksIt) {
  // Space works without any Tab because the focus starts on btnFind(0); it makes the same two
  // calls as a click.
  press(VK_SPACE);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2"}));
  EXPECT_EQ(text({Group::txtNo, 0}), L"2");
}

TEST_F(Keyboard, ArrowKeysOnAFocusedBarMoveItAndWriteTheLevel) {
  // Three Tabs reach hsbVol(0), the third stop in the order above.
  for (int step = 0; step < 3; ++step) press(VK_TAB);
  ASSERT_EQ(describe(focused()), "hsbVol(0)");

  // Each arrow moves the bar one level and writes at once: level 1 gives 1 on port 0, and level 2
  // gives 3.
  press(VK_RIGHT);
  EXPECT_EQ(bar_position(0), 1);
  press(VK_RIGHT);
  EXPECT_EQ(bar_position(0), 2);
  press(VK_LEFT);
  EXPECT_EQ(bar_position(0), 1);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 1, 0, 0) = 0",
                                      "dvn_out(1, 0, 0, 0) = 0",  // level 1
                                      "dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 3, 0, 0) = 0",
                                      "dvn_out(1, 0, 0, 0) = 0",  // level 2
                                      "dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 1, 0, 0) = 0",
                                      "dvn_out(1, 0, 0, 0) = 0"}));  // level 1
  EXPECT_EQ(describe(focused()), "hsbVol(0)") << "an arrow must not move the focus";
}

TEST_F(Keyboard, EndAndHomeOnAFocusedBarGoToTheEnds) {
  // Twelve Tabs reach hsbVol(1), the twelfth stop.
  for (int step = 0; step < 12; ++step) press(VK_TAB);
  ASSERT_EQ(describe(focused()), "hsbVol(1)");

  // End goes to the top level, 12, shown as FF for port 0 and 0F for port 1 in device 1's fields 2
  // and 3.
  press(VK_END);
  EXPECT_EQ(bar_position(1), 12);
  EXPECT_EQ(text({Group::txtOutDat, 2}), L"FF");
  EXPECT_EQ(text({Group::txtOutDat, 3}), L"0F");
  press(VK_HOME);
  EXPECT_EQ(bar_position(1), 0);
  EXPECT_EQ(text({Group::txtOutDat, 2}), L"00");
  EXPECT_EQ(text({Group::txtOutDat, 3}), L"00");
  // Home again changes nothing, so nothing is written.
  clear_calls();
  press(VK_HOME);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Keyboard, PageDownAndPageUpOnAFocusedBarMoveItByOne) {
  for (int step = 0; step < 3; ++step) press(VK_TAB);
  ASSERT_EQ(describe(focused()), "hsbVol(0)");

  // On this bar, PageDown and PageUp move by one level, the same as the arrows.
  press(VK_NEXT);
  EXPECT_EQ(bar_position(0), 1);
  press(VK_NEXT);
  EXPECT_EQ(bar_position(0), 2);
  press(VK_PRIOR);
  EXPECT_EQ(bar_position(0), 1);
  EXPECT_EQ(text({Group::txtOutDat, 0}), L"01");
  EXPECT_EQ(calls().size(), 9U) << "three changes, three calls each";
  EXPECT_EQ(describe(focused()), "hsbVol(0)");
}

// Enter presses the focused button, as in a dialog; the button keeps the
// focus.
struct EnterCase {
  // The number of Tab presses from btnFind(0) needed to reach the button.
  int tabs;
  const char* button;
  // The trace entry the press must begin with: dvn_find for btnFind, and dvn_seldev with the
  // button's device for the others.
  const char* first_call;
};

class EnterOnAFocusedButton : public PanelTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterOnAFocusedButton, PressesIt) {
  for (int step = 0; step < GetParam().tabs; ++step) press(VK_TAB);
  ASSERT_EQ(describe(focused()), GetParam().button);
  // Only the first call is checked, so the test holds whatever else the press goes on to call.
  press(VK_RETURN);
  const std::vector<std::string> made = calls();
  ASSERT_FALSE(made.empty()) << "Enter did not press " << GetParam().button;
  EXPECT_EQ(made.front(), GetParam().first_call);
  EXPECT_EQ(describe(focused()), GetParam().button);
}

// The counts follow the tab order checked above: 1 and 2 reach device 0's buttons, and 13 and 14
// reach device 1's.
INSTANTIATE_TEST_SUITE_P(EveryButton, EnterOnAFocusedButton,
                         ::testing::Values(EnterCase{0, "btnFind(0)", "dvn_find(0, 0, 0, 0) = 0"},
                                           EnterCase{1, "btnInp(0)", "dvn_seldev(0, 0, 0, 0) = 0"},
                                           EnterCase{2, "BtnOut(0)", "dvn_seldev(0, 0, 0, 0) = 0"},
                                           EnterCase{13, "BtnOut(1)", "dvn_seldev(1, 0, 0, 0) = 0"},
                                           EnterCase{14, "btnInp(1)",
                                                     "dvn_seldev(1, 0, 0, 0) = 0"}));

TEST_F(Keyboard, EnterInAFieldOrOnABarPressesNothing) {
  for (int step = 0; step < 16; ++step) {
    press(VK_TAB);
    const auto id = focused();
    ASSERT_TRUE(id.has_value());
    // Buttons are skipped, since Enter on them would make calls; index_of turns the focused id
    // into its row of the control table.
    if (panel::kControls[panel::index_of(*id)].kind == panel::ControlKind::Button) continue;
    // Enter is pressed once on each field, each bar and txtNo.
    press(VK_RETURN);
  }
  EXPECT_TRUE(calls().empty());
}

TEST_F(Keyboard, TheFocusComesBackToItsControlWhenTheWindowIsActivatedAgain) {
  press(VK_TAB);
  press(VK_TAB);
  ASSERT_EQ(describe(focused()), "BtnOut(0)");

  // Another window of this thread takes the activation, then gives it back.
  const HWND other =
      CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  pump();
  EXPECT_EQ(GetActiveWindow(), other);
  // While the other window is active, the focus is on none of the panel's controls.
  EXPECT_EQ(focused(), std::nullopt);
  SetActiveWindow(panel().hwnd());
  pump();
  // Once the panel is active again, the focus returns to the control that last had it, not to
  // btnFind(0).
  EXPECT_EQ(describe(focused()), "BtnOut(0)");
  DestroyWindow(other);
}

}  // namespace
}  // namespace dalvenix::win32::testing
