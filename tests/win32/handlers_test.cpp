// Each event of the real window reaching its handler: the calls recorded in
// the stand-in library's trace, and what the window shows afterwards.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "dialog_catcher.h"
#include "panel_fixture.h"
#include "platform/windows_text.h"

namespace dalvenix::win32::testing {
namespace {

using panel::ControlId;
using panel::Group;
using Calls = std::vector<std::string>;

using Find = PanelTest;
using Input = PanelTest;
using Output = PanelTest;
using Bar = PanelTest;
using Unhandled = PanelTest;

// --- btnFind ---------------------------------------------------------------

TEST_F(Find, FindShowsTheNumberOfBoardsInTxtNo) {
  click({Group::btnFind, 0});
  EXPECT_EQ(calls(), (Calls{"dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2"}));
  EXPECT_EQ(text({Group::txtNo, 0}), L"2");
}

TEST_F(Find, ASecondFindAsksAgain) {
  click({Group::btnFind, 0});
  click({Group::btnFind, 0});
  EXPECT_EQ(calls(), (Calls{"dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2",
                            "dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2"}));
  EXPECT_EQ(text({Group::txtNo, 0}), L"2");
}

class NoBoardAttached : public PanelTest {
 protected:
  NoBoardAttached() : PanelTest(L"0") {}
};

TEST_F(NoBoardAttached, FindShowsTheNotConnectedMessageOwnedByTheWindow) {
  // Created before the click so that it is already watching this process's windows when the
  // handler opens its box.
  DialogCatcher catcher(GetCurrentProcessId());
  click({Group::btnFind, 0});  // returns once the box is dismissed
  const auto box = catcher.result();
  ASSERT_TRUE(box.has_value()) << "no message box appeared";
  EXPECT_EQ(box->text, L"USB\u672A\u63A5\u7D9A");
  EXPECT_EQ(box->title, L"DALVENIX");
  EXPECT_EQ(box->buttons, (std::vector<std::wstring>{L"OK"}));
  EXPECT_EQ(box->button_ids, (std::vector<int>{IDOK}));
  EXPECT_FALSE(box->shows_icon);
  // The box must be owned by the panel window, so it belongs to that window and stays above it
  // rather than standing alone on the desktop.
  EXPECT_EQ(box->owner, panel().hwnd());
  // Characters, not boxes, and all of them.
  EXPECT_EQ(box->text_has_glyphs, std::optional<bool>(true));
  EXPECT_EQ(box->text_fits, std::optional<bool>(true));

  // dvn_getdevs is not asked and the count keeps its text.
  EXPECT_EQ(calls(), (Calls{"dvn_find(0, 0, 0, 0) = 1"}));
  // "00" is txtNo's text when the window opens; a failed find must leave it as it was rather than
  // clear it or write 0.
  EXPECT_EQ(text({Group::txtNo, 0}), L"00");
  EXPECT_TRUE(IsWindowEnabled(panel().hwnd())) << "the window stays usable after the box";
}

TEST_F(NoBoardAttached, EachFindShowsTheMessageOnce) {
  for (int round = 0; round < 2; ++round) {
    // A new catcher each round, so the second press must open a box of its own; two rounds give
    // two dvn_find calls and no dvn_getdevs.
    DialogCatcher catcher(GetCurrentProcessId());
    click({Group::btnFind, 0});
    ASSERT_TRUE(catcher.result().has_value()) << "round " << round;
  }
  EXPECT_EQ(calls(), (Calls{"dvn_find(0, 0, 0, 0) = 1", "dvn_find(0, 0, 0, 0) = 1"}));
}

// --- btnInp ----------------------------------------------------------------

TEST_F(Input, InputReadsPort0ThenPort1IntoItsColumnsPair) {
  // The stand-in reads back what was last driven: 0A on port 0, 5 on port 1.
  type_into({Group::txtOutDat, 0}, L"0A");
  type_into({Group::txtOutDat, 1}, L"5");
  // Output of device 0 drives ports 0 and 1 from the typed text; clear_calls then drops those
  // calls so the trace below holds only what Input makes.
  click({Group::BtnOut, 0});
  clear_calls();

  click({Group::btnInp, 0});
  // The first argument of dvn_inp is written as * in the trace and not compared; the hex after ->
  // is the byte read back, in the two upper-case digits the field will show.
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(0, 0, 0, 0) = 0", "dvn_inp(*, 0, 0, 0) = 0 -> 0A",
                            "dvn_inp(*, 1, 0, 0) = 0 -> 05"}));
  // Port 0 in the right-hand field of the left pair, port 1 in the left-hand one.
  EXPECT_EQ(text({Group::txtInpDat, 0}), L"0A");
  EXPECT_EQ(text({Group::txtInpDat, 1}), L"05");
  // Device 1's pair, fields 2 and 3, is not touched by device 0's Input and keeps its starting
  // "00".
  EXPECT_EQ(text({Group::txtInpDat, 2}), L"00");
  EXPECT_EQ(text({Group::txtInpDat, 3}), L"00");
}

TEST_F(Input, InputOfDevice1WritesOnlyItsOwnFieldsOverWhatWasTyped) {
  type_into({Group::txtInpDat, 2}, L"zz");
  // Field 0 belongs to device 0 and gets "yy" as a control: device 1's Input must leave it alone
  // while overwriting the "zz" typed into its own field 2.
  type_into({Group::txtInpDat, 0}, L"yy");
  click({Group::btnInp, 1});
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(1, 0, 0, 0) = 0", "dvn_inp(*, 0, 0, 0) = 0 -> 00",
                            "dvn_inp(*, 1, 0, 0) = 0 -> 00"}));
  // Nothing has been driven on device 1, so both reads return 00 and replace what was typed.
  EXPECT_EQ(text({Group::txtInpDat, 2}), L"00");
  EXPECT_EQ(text({Group::txtInpDat, 3}), L"00");
  EXPECT_EQ(text({Group::txtInpDat, 0}), L"yy");
}

TEST_F(Input, ManyReadsEachLandTheirBytesInTheirOwnFields) {
  // Every call leaves the stack as it found it: the 32-bit library's entries
  // are __stdcall and remove their own arguments. A call made the wrong way
  // would shift the stack by 16 bytes each time, and after a few hundred
  // calls the bytes would land elsewhere, or the program would end.
  for (int round = 0; round < 100; ++round) {
    // Rounds alternate between device 0 and device 1, so each device's fields and its dvn_seldev
    // argument are checked fifty times.
    const auto device = static_cast<std::int16_t>(round % 2);
    // A device's pair of fields is 2*device for port 0 and 2*device+1 for port 1: device 1 uses
    // fields 2 and 3.
    const auto port0 = static_cast<std::int16_t>(2 * device);
    const auto port1 = static_cast<std::int16_t>(2 * device + 1);
    // A spread of byte values: round 3 gives (3*37+11)%256 = 122, shown as "7A".
    const int value0 = (round * 37 + 11) % 256;
    const int value1 = round % 16;  // port 1 has 4 lines
    // Formats a byte as the field shows it, two upper-case digits, so 5 becomes "05"; the
    // three-character buffer holds both digits and the terminator for any value below 256.
    const auto hex = [](int value) {
      wchar_t digits[3];
      swprintf(digits, 3, L"%02X", value);
      return std::wstring(digits);
    };
    // Builds one trace entry from a format and a number and narrows it to the std::string the
    // trace holds.
    const auto line = [](const wchar_t* format, int value) {
      wchar_t text[64];
      swprintf(text, 64, format, value);
      return narrow(text);
    };
    // Only this device's output fields are set, and its Output button then writes them so the
    // Input that follows reads them back.
    SetWindowTextW(control({Group::txtOutDat, port0}), hex(value0).c_str());
    SetWindowTextW(control({Group::txtOutDat, port1}), hex(value1).c_str());
    click({Group::BtnOut, device});
    // "--" fills the input fields first, so a read that failed to write a field leaves "--" and
    // fails the check instead of passing on an earlier round's value.
    SetWindowTextW(control({Group::txtInpDat, port0}), L"--");
    SetWindowTextW(control({Group::txtInpDat, port1}), L"--");
    // Clearing here leaves only the Input press's three calls to compare.
    clear_calls();
    click({Group::btnInp, device});
    // ASSERT stops the loop at the first round that goes wrong, and the round in the message shows
    // how many calls it took to get there.
    ASSERT_EQ(text({Group::txtInpDat, port0}), hex(value0)) << "round " << round;
    ASSERT_EQ(text({Group::txtInpDat, port1}), hex(value1)) << "round " << round;
    ASSERT_EQ(calls(), (Calls{line(L"dvn_seldev(%d, 0, 0, 0) = 0", device),
                              line(L"dvn_inp(*, 0, 0, 0) = 0 -> %02X", value0),
                              line(L"dvn_inp(*, 1, 0, 0) = 0 -> %02X", value1)}))
        << "round " << round;
  }
}

// --- BtnOut ----------------------------------------------------------------

struct OutputCase {
  const char* name;
  std::int16_t device;
  std::wstring port0_text;
  std::wstring port1_text;
  Calls expected;
};

// GoogleTest prints a parameter through this, so a failing case is named by its description rather
// than by its raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputFields : public PanelTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputFields, WritesTheTypedHexOfItsColumnToPort0ThenPort1) {
  const OutputCase& c = GetParam();
  // The fields of c.device's pair, as in the Input tests: 0 and 1 for device 0, 2 and 3 for device
  // 1.
  const auto port0 = static_cast<std::int16_t>(2 * c.device);
  const auto port1 = static_cast<std::int16_t>(2 * c.device + 1);
  type_into({Group::txtOutDat, port0}, c.port0_text);
  type_into({Group::txtOutDat, port1}, c.port1_text);
  click({Group::BtnOut, c.device});
  // Each case expects dvn_seldev with the device, then dvn_out for port 0 and then port 1, each
  // with its field read as hex.
  EXPECT_EQ(calls(), c.expected);
  // Nothing is reformatted.
  EXPECT_EQ(text({Group::txtOutDat, port0}), c.port0_text);
  EXPECT_EQ(text({Group::txtOutDat, port1}), c.port1_text);
}

// Fields are read as hex with no masking: "100" passes 256, "FFFF" arrives as -1, a leading blank
// is skipped, lower case is accepted so " 1f" is 31, reading stops at the first non-hex letter so
// "1G" is 1, and an empty field is 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, OutputFields,
    ::testing::Values(OutputCase{"FF and 0F on device 0",
                                 0,
                                 L"FF",
                                 L"0F",
                                 {"dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 255, 0, 0) = 0",
                                  "dvn_out(1, 15, 0, 0) = 0"}},
                      OutputCase{"empty fields write 0",
                                 0,
                                 L"",
                                 L"",
                                 {"dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 0, 0, 0) = 0",
                                  "dvn_out(1, 0, 0, 0) = 0"}},
                      OutputCase{"100 and FFFF pass 256 and -1 on device 1",
                                 1,
                                 L"100",
                                 L"FFFF",
                                 {"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 256, 0, 0) = 0",
                                  "dvn_out(1, -1, 0, 0) = 0"}},
                      OutputCase{"lower case, blanks and a stray letter",
                                 1,
                                 L" 1f",
                                 L"1G",
                                 {"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 31, 0, 0) = 0",
                                  "dvn_out(1, 1, 0, 0) = 0"}}));

TEST_F(Output, OutputOfDevice1ReadsOnlyItsOwnFields) {
  type_into({Group::txtOutDat, 0}, L"11");
  type_into({Group::txtOutDat, 1}, L"22");
  // Device 1's Output reads fields 2 and 3, still "00", so both ports get 0 and the 11 and 22
  // typed into device 0's fields are ignored.
  click({Group::BtnOut, 1});
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 0, 0, 0) = 0",
                            "dvn_out(1, 0, 0, 0) = 0"}));
}

TEST_F(Output, AFieldBeyond32BitsIsReportedAndNothingIsWritten) {
  // Nine hex digits need 36 bits, one digit more than 32 bits hold.
  type_into({Group::txtOutDat, 0}, L"123456789");
  DialogCatcher catcher(GetCurrentProcessId());
  click({Group::BtnOut, 0});
  const auto box = catcher.result();
  ASSERT_TRUE(box.has_value()) << "no message box appeared";
  EXPECT_NE(box->text.find(L"123456789"), std::wstring::npos) << box->text.c_str();
  EXPECT_EQ(box->title, L"DALVENIX");
  EXPECT_FALSE(box->shows_icon);
  // dvn_seldev is made before the fields are read, but neither port is written, not even port 1,
  // whose field still holds a valid "00".
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(0, 0, 0, 0) = 0"}));
}

// --- hsbVol ----------------------------------------------------------------

struct LevelCase {
  int level;
  const char* port0_call;
  const char* port1_call;
  const wchar_t* port0_text;
  const wchar_t* port1_text;
};

// Names each case by its level in GoogleTest's output.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

class BarLevel : public PanelTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(BarLevel, ADroppedThumbWritesTheLevelAndShowsIt) {
  const LevelCase& c = GetParam();
  // Level 0 is the start: step away from it first so that it is a change.
  if (c.level == 0) {
    scroll(0, SB_LINERIGHT);
    clear_calls();
  }
  // SB_THUMBPOSITION drops the thumb at c.level; the handler then writes that level and shows it
  // in the device's two output fields.
  scroll(0, SB_THUMBPOSITION, c.level);
  EXPECT_EQ(bar_position(0), c.level);
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(0, 0, 0, 0) = 0", c.port0_call, c.port1_call}));
  EXPECT_EQ(text({Group::txtOutDat, 0}), c.port0_text);
  EXPECT_EQ(text({Group::txtOutDat, 1}), c.port1_text);
}

// The level fills lines from the bottom up: up to 8, port 0 gets 2^level - 1, so 1 gives 1 and 8
// gives 255; from 9 to 12, port 0 stays at 255 while port 1 gets 2^(level-8) - 1, so 9 gives 1 and
// 12, the top, gives 15.
INSTANTIATE_TEST_SUITE_P(
    Levels, BarLevel,
    ::testing::Values(
        LevelCase{0, "dvn_out(0, 0, 0, 0) = 0", "dvn_out(1, 0, 0, 0) = 0", L"00", L"00"},
        LevelCase{1, "dvn_out(0, 1, 0, 0) = 0", "dvn_out(1, 0, 0, 0) = 0", L"01", L"00"},
        LevelCase{8, "dvn_out(0, 255, 0, 0) = 0", "dvn_out(1, 0, 0, 0) = 0", L"FF", L"00"},
        LevelCase{9, "dvn_out(0, 255, 0, 0) = 0", "dvn_out(1, 1, 0, 0) = 0", L"FF", L"01"},
        LevelCase{12, "dvn_out(0, 255, 0, 0) = 0", "dvn_out(1, 15, 0, 0) = 0", L"FF", L"0F"}));

TEST_F(Bar, TheBarOfColumn1DrivesDevice1AndWritesOnlyItsFields) {
  // Each page step moves the bar by one level, not several: two steps end at 2, written as 1 and
  // then 3.
  scroll(1, SB_PAGERIGHT);
  scroll(1, SB_PAGERIGHT);
  EXPECT_EQ(bar_position(1), 2);
  EXPECT_EQ(bar_position(0), 0);
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 1, 0, 0) = 0",
                            "dvn_out(1, 0, 0, 0) = 0", "dvn_seldev(1, 0, 0, 0) = 0",
                            "dvn_out(0, 3, 0, 0) = 0", "dvn_out(1, 0, 0, 0) = 0"}));
  // Level 2 on device 1 shows in fields 2 and 3, while device 0's fields 0 and 1 keep "00".
  EXPECT_EQ(text({Group::txtOutDat, 2}), L"03");
  EXPECT_EQ(text({Group::txtOutDat, 3}), L"00");
  EXPECT_EQ(text({Group::txtOutDat, 0}), L"00");
  EXPECT_EQ(text({Group::txtOutDat, 1}), L"00");
}

TEST_F(Bar, DraggingTheThumbWritesNothingUntilItIsDropped) {
  // While the thumb is tracked, the bar's position stays at 0 and nothing is written; only the
  // drop counts.
  scroll(0, SB_THUMBTRACK, 4);
  scroll(0, SB_THUMBTRACK, 7);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(bar_position(0), 0);
  EXPECT_EQ(text({Group::txtOutDat, 0}), L"00");

  // Level 7 gives 2^7 - 1 = 127 on port 0; the SB_ENDSCROLL that follows adds no calls.
  scroll(0, SB_THUMBPOSITION, 7);
  scroll(0, SB_ENDSCROLL);
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 127, 0, 0) = 0",
                            "dvn_out(1, 0, 0, 0) = 0"}));
}

TEST_F(Bar, ANotificationThatLeavesTheValueAsItWasWritesNothing) {
  scroll(0, SB_LINELEFT);          // already at 0
  scroll(0, SB_PAGELEFT);          // still 0
  scroll(0, SB_THUMBPOSITION, 0);  // dropped where it was
  // SB_LEFT on bar 1, which also starts at 0, is no change either.
  scroll(1, SB_LEFT);
  EXPECT_TRUE(calls().empty());
  // SB_RIGHT jumps to the top level, 12, and writes; those calls are cleared so that only the next
  // step is checked.
  scroll(0, SB_RIGHT);
  clear_calls();
  scroll(0, SB_LINERIGHT);  // already at 12
  EXPECT_TRUE(calls().empty());
  // The step past the top is clamped at 12.
  EXPECT_EQ(bar_position(0), 12);
}

TEST_F(Output, OutputRightAfterABarChangeWritesTheSameValuesAgain) {
  // Level 10 writes 255 and 3 and puts "FF" and "03" in fields 0 and 1; Output then reads those
  // same fields, so it repeats the bar's calls exactly.
  scroll(0, SB_THUMBPOSITION, 10);
  click({Group::BtnOut, 0});
  EXPECT_EQ(calls(), (Calls{"dvn_seldev(0, 0, 0, 0) = 0", "dvn_out(0, 255, 0, 0) = 0",
                            "dvn_out(1, 3, 0, 0) = 0", "dvn_seldev(0, 0, 0, 0) = 0",
                            "dvn_out(0, 255, 0, 0) = 0", "dvn_out(1, 3, 0, 0) = 0"}));
}

TEST_F(Unhandled, TypingIntoTheFieldsCallsNothingAndDoesNotMoveTheBar) {
  // Typing into a field, even txtOutDat(0), which Output would read, calls nothing, and the bar
  // does not follow the typed value.
  type_into({Group::txtOutDat, 0}, L"FF");
  type_into({Group::txtInpDat, 1}, L"12");
  type_into({Group::txtNo, 0}, L"9");
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(bar_position(0), 0);
}

TEST_F(Unhandled, ClicksOnLabelsCallNothing) {
  // Every control the table marks as a label gets a full press and release at point (2, 2) of its
  // client area.
  for (const auto& entry : panel::kControls) {
    if (entry.kind != panel::ControlKind::Label) continue;
    const HWND label = control(entry.id);
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  // Runs any messages the clicks posted before the trace is read.
  pump();
  EXPECT_TRUE(calls().empty());
  // Labels take no focus, so it stays on btnFind(0), where it started.
  EXPECT_EQ(describe(focused()), "btnFind(0)");
}

}  // namespace
}  // namespace dalvenix::win32::testing
