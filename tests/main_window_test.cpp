/*
 * Drives MainWindow's handlers against a RecordingLibrary and a FakeView that both append to one
 * EventLog, so each test checks the exact order of library calls, field reads and writes,
 * announcements and message boxes. Handlers are called directly or through the on_click and
 * on_bar_change routing, and the tests cover device counting, port input and output, the bar
 * pattern, unload and close requests, and events that arrive while a message box is up. Death
 * tests check that a missing library entry ends the process with kFatalExitStatus, and that a box
 * is shown only when the close is not the session's.
 */
#include "panel/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/library_error.h"
#include "fakes/event_log.h"
#include "fakes/fake_view.h"
#include "fakes/recording_library.h"
#include "panel/fatal_error.h"

namespace dalvenix::panel {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::EventLog;
using testing::FakeView;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::RecordingLibrary;

// One window on a recording library; every test reads the shared log.
class Handlers : public ::testing::Test {
 protected:
  // Declared first because the library and view members are built with a reference to it, and
  // members are constructed in declaration order.
  EventLog log;
  RecordingLibrary library{log};
  FakeView view{log};
  // Declared last because it is built from the view and library above.
  MainWindow window{view, library};
};

// --- btnFind ---------------------------------------------------------------

struct FindCase {
  // Status that dvn_find reports: 0 leads on to dvn_getdevs, and any other value shows the
  // not-connected message.
  std::int32_t find_result;
  // Count that dvn_getdevs reports; it is shown exactly as given, even when it is zero or
  // negative.
  std::int32_t devices;
  std::vector<std::string> expected;
};

// Lets gtest name a failing case by its two numbers instead of dumping its bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
  *os << "find " << c.find_result << ", devices " << c.devices;
}

class FindClick : public Handlers, public ::testing::WithParamInterface<FindCase> {};

// Both results are set before the click; the argument 0 is btnFind's member index.
TEST_P(FindClick, CallsFindThenShowsTheCountOrTheMessage) {
  library.find_result = GetParam().find_result;
  library.getdevs_result = GetParam().devices;
  window.on_btnFind_click(0);
  EXPECT_THAT(log, ElementsAreArray(GetParam().expected));
}

// The count is written in plain decimal with no padding or range check: 1234 becomes "1234" and -1
// becomes "-1".
INSTANTIATE_TEST_SUITE_P(
    Results, FindClick,
    ::testing::Values(FindCase{0,
                               2,
                               {"dvn_find(0, 0, 0, 0)", "dvn_getdevs(0, 0, 0, 0)",
                                "set txtNo(0) = 2", "announce Number of devices: 2"}},
                      FindCase{0,
                               0,
                               {"dvn_find(0, 0, 0, 0)", "dvn_getdevs(0, 0, 0, 0)",
                                "set txtNo(0) = 0", "announce Number of devices: 0"}},
                      FindCase{0,
                               -1,
                               {"dvn_find(0, 0, 0, 0)", "dvn_getdevs(0, 0, 0, 0)",
                                "set txtNo(0) = -1", "announce Number of devices: -1"}},
                      FindCase{0,
                               1234,
                               {"dvn_find(0, 0, 0, 0)", "dvn_getdevs(0, 0, 0, 0)",
                                "set txtNo(0) = 1234", "announce Number of devices: 1234"}},
                      // Any non-zero status is "not connected"; the count is not asked for.
                      FindCase{1, 2, {"dvn_find(0, 0, 0, 0)", "message USB未接続"}},
                      FindCase{-1, 2, {"dvn_find(0, 0, 0, 0)", "message USB未接続"}},
                      FindCase{2, 2, {"dvn_find(0, 0, 0, 0)", "message USB未接続"}}));

// The field still reads "00", so a failed find writes nothing to txtNo.
TEST_F(Handlers, NotConnectedLeavesTheCountAsItWas) {
  library.find_result = 1;
  window.on_btnFind_click(0);
  EXPECT_EQ(view.text({Group::txtNo, 0}), "00");
}

// Each successful click logs four events, so two clicks make 8, and the second count of 1 replaces
// the earlier 2.
TEST_F(Handlers, ASecondFindAsksAgainAndOverwritesTheCount) {
  library.getdevs_result = 2;
  window.on_btnFind_click(0);
  library.getdevs_result = 1;
  window.on_btnFind_click(0);
  EXPECT_EQ(view.text({Group::txtNo, 0}), "1");
  EXPECT_EQ(log.size(), 8U);
  EXPECT_EQ(log.back(), "announce Number of devices: 1");
}

// --- btnInp ----------------------------------------------------------------

class InputClick : public Handlers, public ::testing::WithParamInterface<std::int16_t> {};

// Device d owns fields 2d and 2d+1; for d = 1, port 0's 0x0A goes to txtInpDat(2) as "0A" and port
// 1's 0xF0 to txtInpDat(3) as "F0".
TEST_P(InputClick, ReadsPortZeroThenOneThenFillsTheColumnsPair) {
  const std::int16_t d = GetParam();
  library.set_port(d, 0, 0x0A);
  library.set_port(d, 1, 0xF0);
  window.on_btnInp_click(d);
  const std::string port0_field = "txtInpDat(" + std::to_string(2 * d) + ")";
  const std::string port1_field = "txtInpDat(" + std::to_string(2 * d + 1) + ")";
  EXPECT_THAT(log, ElementsAre("dvn_seldev(" + std::to_string(d) + ", 0, 0, 0)",
                               "dvn_inp(*, 0, 0, 0)", "dvn_inp(*, 1, 0, 0)",
                               "set " + port0_field + " = 0A", "set " + port1_field + " = F0",
                               "announce InpData read, device " + std::to_string(d) +
                                   ": port 0 0A, port 1 F0"));
}

// other = 1 - d, so device 0's click must leave fields 2 and 3 alone, and device 1's click fields
// 0 and 1.
TEST_P(InputClick, LeavesTheOtherColumnAlone) {
  const std::int16_t d = GetParam();
  const auto other = static_cast<std::int16_t>(1 - d);
  view.type({Group::txtInpDat, static_cast<std::int16_t>(2 * other)}, "xx");
  view.type({Group::txtInpDat, static_cast<std::int16_t>(2 * other + 1)}, "yy");
  window.on_btnInp_click(d);
  EXPECT_EQ(view.text({Group::txtInpDat, static_cast<std::int16_t>(2 * other)}), "xx");
  EXPECT_EQ(view.text({Group::txtInpDat, static_cast<std::int16_t>(2 * other + 1)}), "yy");
}

// Only 0 and 1, because the other column is found as 1 - d.
INSTANTIATE_TEST_SUITE_P(BothDevices, InputClick, ::testing::Values(0, 1));

// With stores_nothing the library leaves its out-value untouched, so the "00" shown proves the
// handler's value starts at zero rather than at the field's text.
TEST_F(Handlers, InputFromALibraryThatStoresNothingShowsZeros) {
  library.stores_nothing = true;
  view.type({Group::txtInpDat, 0}, "AB");  // typed by the user: overwritten, never read
  view.type({Group::txtInpDat, 1}, "CD");
  window.on_btnInp_click(0);
  EXPECT_EQ(view.text({Group::txtInpDat, 0}), "00");
  EXPECT_EQ(view.text({Group::txtInpDat, 1}), "00");
}

// --- BtnOut ----------------------------------------------------------------

struct OutputCase {
  // Member index of BtnOut, and so of the device selected.
  std::int16_t device;
  std::string port0_text;
  std::string port1_text;
  // Value expected in dvn_out for port 0, after the text is read as hexadecimal.
  std::int32_t port0_value;
  std::int32_t port1_value;
  std::string announced;  // after "OutData written, device d: "
};

void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << "device " << c.device << " \"" << c.port0_text << "\" \"" << c.port1_text << "\"";
}

class OutputClick : public Handlers, public ::testing::WithParamInterface<OutputCase> {};

// Both fields are read before any port is written, so an output click always touches both ports.
TEST_P(OutputClick, SelectsReadsBothFieldsThenWritesPortZeroThenOne) {
  const OutputCase& c = GetParam();
  const auto field0 = static_cast<std::int16_t>(2 * c.device);
  const auto field1 = static_cast<std::int16_t>(2 * c.device + 1);
  view.type({Group::txtOutDat, field0}, c.port0_text);
  view.type({Group::txtOutDat, field1}, c.port1_text);
  window.on_BtnOut_click(c.device);
  EXPECT_THAT(log, ElementsAre("dvn_seldev(" + std::to_string(c.device) + ", 0, 0, 0)",
                               "get txtOutDat(" + std::to_string(field0) + ")",
                               "get txtOutDat(" + std::to_string(field1) + ")",
                               "dvn_out(0, " + std::to_string(c.port0_value) + ", 0, 0)",
                               "dvn_out(1, " + std::to_string(c.port1_value) + ", 0, 0)",
                               "announce OutData written, device " + std::to_string(c.device) +
                                   ": " + c.announced));
  // Nothing is reformatted.
  EXPECT_EQ(view.text({Group::txtOutDat, field0}), c.port0_text);
  EXPECT_EQ(view.text({Group::txtOutDat, field1}), c.port1_text);
}

// Texts are read as hexadecimal: "FF" gives 255, " 1f" gives 31 with the lead blank skipped, "zz"
// gives 0, and "000000000FF" gives 255 because lead zeros do not count against the limit. The
// announcement quotes the trimmed text as typed; the 35-character kana text is cut after its 32nd
// character, at まみ.
INSTANTIATE_TEST_SUITE_P(
    Fields, OutputClick,
    ::testing::Values(
        OutputCase{0, "FF", "0F", 255, 15, "port 0 FF, port 1 0F"},
        OutputCase{0, "", "", 0, 0, "port 0 empty, port 1 empty"},
        OutputCase{1, "100", "FFFF", 256, -1, "port 0 100, port 1 FFFF"},
        OutputCase{1, " 1f", "zz", 31, 0, "port 0 1f, port 1 zz"},
        OutputCase{0, "FFFFFFFF", "000000000FF", -1, 255, "port 0 FFFFFFFF, port 1 000000000FF"},
        // Blanks around a text are not said; blanks alone are empty.
        OutputCase{1, "\t F F \n", " \t\n", 255, 0, "port 0 F F, port 1 empty"},
        // A long text is said by its first 32 characters.
        OutputCase{0, std::string(40, '0') + "1",
                   "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも", 1, 0,
                   "port 0 " + std::string(32, '0') + "…, port 1 " +
                       "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ…"}));

struct RefusedCase {
  std::string port0_text;
  std::string port1_text;
  std::string message;
};

// Shortens only the printed name to 40 bytes, so the million-character case does not flood the
// test output.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  const auto shown = [](const std::string& text) {
    return text.size() <= 40
               ? text
               : text.substr(0, 40) + "... (" + std::to_string(text.size()) + " bytes)";
  };
  *os << '"' << shown(c.port0_text) << "\" \"" << shown(c.port1_text) << '"';
}

// The form a refused text's message takes.
std::string refused(const std::string& quoted) {
  // The caller puts in the quotes and any cut and length, so this adds just the shared tail.
  return quoted + " is out of range: the largest value accepted is FFFFFFFF.";
}

// Builds a long text by repeated appending; the piece may be a multi-byte character.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

class OutputOutOfRange : public Handlers, public ::testing::WithParamInterface<RefusedCase> {};

// Device 1 reads fields 2 and 3; the log ends at the message with no dvn_out, so one refused text
// keeps both ports from being written.
TEST_P(OutputOutOfRange, WritesNeitherPortAndNamesTheText) {
  view.type({Group::txtOutDat, 2}, GetParam().port0_text);
  view.type({Group::txtOutDat, 3}, GetParam().port1_text);
  window.on_BtnOut_click(1);
  EXPECT_THAT(log, ElementsAre("dvn_seldev(1, 0, 0, 0)", "get txtOutDat(2)", "get txtOutDat(3)",
                               "message " + GetParam().message));
}

// FFFFFFFF is the largest accepted value, so the nine-digit "100000000" is one past it while the
// eleven-digit "000000000FF" above passed. When both texts are refused, their messages are joined
// by a newline in port order. A 32-character text is quoted whole; at 33 it is cut to 32 plus "…".
// In the last case 9 F plus 40 あ make 49 characters, and the 32 kept are 9 F and 23 あ.
INSTANTIATE_TEST_SUITE_P(
    Texts, OutputOutOfRange,
    ::testing::Values(
        RefusedCase{"100000000", "0F",
                    "\"100000000\" is out of range: the largest value accepted is FFFFFFFF."},
        RefusedCase{"FF", "FFFFFFFFF0",
                    "\"FFFFFFFFF0\" is out of range: the largest value accepted is FFFFFFFF."},
        RefusedCase{"123456789", "987654321",
                    "\"123456789\" is out of range: the largest value accepted is FFFFFFFF.\n"
                    "\"987654321\" is out of range: the largest value accepted is FFFFFFFF."},
        // A long text is quoted by its first 32 characters and its length.
        RefusedCase{repeated("F", 32), "0", refused("\"" + repeated("F", 32) + "\"")},
        RefusedCase{repeated("F", 33), "0",
                    refused("\"" + repeated("F", 32) + "…\" (33 characters)")},
        RefusedCase{"0", repeated("F", 1'000'000),
                    refused("\"" + repeated("F", 32) + "…\" (1000000 characters)")},
        // Characters, not bytes: a character is never cut in two.
        RefusedCase{
            repeated("F", 9) + repeated("あ", 40), "0",
            refused("\"" + repeated("F", 9) + repeated("あ", 23) + "…\" (49 characters)")}));

// --- hsbVol ----------------------------------------------------------------

struct LevelCase {
  std::int16_t level;
  BarPattern pattern;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

class BarPatternTest : public ::testing::TestWithParam<LevelCase> {};

// Level n sets the lowest n of 12 bits, the first 8 in port 0 and the rest in port 1: level 10
// gives 255 and 3.
TEST_P(BarPatternTest, SetsTheLowestBitsOfTwelveAcrossBothPorts) {
  EXPECT_EQ(bar_pattern(GetParam().level), GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(Levels, BarPatternTest,
                         ::testing::Values(LevelCase{0, {0, 0}}, LevelCase{1, {1, 0}},
                                           LevelCase{2, {3, 0}}, LevelCase{3, {7, 0}},
                                           LevelCase{4, {15, 0}}, LevelCase{5, {31, 0}},
                                           LevelCase{6, {63, 0}}, LevelCase{7, {127, 0}},
                                           LevelCase{8, {255, 0}}, LevelCase{9, {255, 1}},
                                           LevelCase{10, {255, 3}}, LevelCase{11, {255, 7}},
                                           LevelCase{12, {255, 15}}));

// Only levels 0 to 12 have a pattern; anything outside throws std::out_of_range.
TEST(BarPatternRange, RefusesLevelsTheBarCannotHave) {
  EXPECT_THROW(bar_pattern(-1), std::out_of_range);
  EXPECT_THROW(bar_pattern(13), std::out_of_range);
}

// Level 12 gives 255 and 15, shown in device 1's fields 2 and 3 as "FF" and "0F", while device 0's
// fields keep "00".
TEST_F(Handlers, BarChangeSelectsWritesThenShowsWhatWasWritten) {
  view.move_bar(1, 12);
  window.on_hsbVol_change(1);
  EXPECT_THAT(log,
              ElementsAre("dvn_seldev(1, 0, 0, 0)", "get hsbVol(1)", "dvn_out(0, 255, 0, 0)",
                          "dvn_out(1, 15, 0, 0)", "set txtOutDat(2) = FF", "set txtOutDat(3) = 0F",
                          "announce OutData written, device 1: port 0 FF, port 1 0F"));
  EXPECT_EQ(view.text({Group::txtOutDat, 0}), "00");
  EXPECT_EQ(view.text({Group::txtOutDat, 1}), "00");
}

// Level 9 writes 255 and 1 and shows "FF" and "01", so an output click that reads those fields
// back writes the same two values.
TEST_F(Handlers, OutputRightAfterABarChangeWritesTheSameValuesAgain) {
  view.move_bar(0, 9);
  window.on_hsbVol_change(0);
  log.clear();
  window.on_BtnOut_click(0);
  EXPECT_THAT(log, ElementsAre("dvn_seldev(0, 0, 0, 0)", "get txtOutDat(0)", "get txtOutDat(1)",
                               "dvn_out(0, 255, 0, 0)", "dvn_out(1, 1, 0, 0)",
                               "announce OutData written, device 0: port 0 FF, port 1 01"));
}

// --- close and routing -----------------------------------------------------

TEST_F(Handlers, UnloadFreesTheLibraryAndDoesNothingElse) {
  // Unload frees the library and reads and writes no field.
  window.on_unload();
  EXPECT_THAT(log, ElementsAre("dvn_free(0, 0, 0, 0)"));
}

// After the first free, further unloads, the session's end and a close request log nothing more,
// though the close request still returns true.
TEST_F(Handlers, UnloadFreesTheLibraryOnceHoweverOftenTheWindowUnloads) {
  window.on_unload();
  window.on_unload();
  window.on_session_end();
  EXPECT_TRUE(window.on_close_request());
  EXPECT_THAT(log, ElementsAre("dvn_free(0, 0, 0, 0)"));
}

// True lets the window go; after that, routed clicks and bar changes are dropped.
TEST_F(Handlers, ACloseRequestWithNoHandlerRunningFreesAndLetsTheWindowGo) {
  EXPECT_TRUE(window.on_close_request());
  EXPECT_THAT(log, ElementsAre("dvn_free(0, 0, 0, 0)"));
  // A closing window handles no more events.
  window.on_click({Group::btnFind, 0});
  window.on_bar_change(0);
  EXPECT_THAT(log, ElementsAre("dvn_free(0, 0, 0, 0)"));
}

// --- events that arrive while a handler's message box is up ----------------

struct ArrivingEvent {
  const char* name;
  // Sends the event through the routing entry points, as a front-end would.
  void (*deliver)(MainWindow& window);
};

void PrintTo(const ArrivingEvent& e, std::ostream* os) { *os << e.name; }

// One event for each group that has a handler, using both member indexes between them.
const ArrivingEvent kControlEvents[] = {
    {"btnFind(0) click",
     [](MainWindow& w) {
       w.on_click({Group::btnFind, 0});
     }},
    {"btnInp(1) click",
     [](MainWindow& w) {
       w.on_click({Group::btnInp, 1});
     }},
    {"BtnOut(0) click",
     [](MainWindow& w) {
       w.on_click({Group::BtnOut, 0});
     }},
    {"hsbVol(1) change", [](MainWindow& w) { w.on_bar_change(1); }},
};

// No board attached: btnFind's handler shows "USB未接続", and the event
// arrives while that box is up.
class WhileAMessageIsUp : public Handlers, public ::testing::WithParamInterface<ArrivingEvent> {
 protected:
  // find_result 1 makes the btnFind click show its message box, and the bar is moved so a routed
  // bar change has a level to read.
  void SetUp() override {
    library.find_result = 1;
    view.move_bar(1, 3);
  }
};

TEST_P(WhileAMessageIsUp, AControlsEventIsNotHandled) {
  // Runs while the box is up, that is, inside the btnFind handler.
  view.while_message = [this] {
    EXPECT_FALSE(window.accepts_events());
    GetParam().deliver(window);
  };
  window.on_click({Group::btnFind, 0});
  // Only the find and its message are logged, so the event delivered during the box was dropped.
  EXPECT_THAT(log, ElementsAre("dvn_find(0, 0, 0, 0)", "message USB未接続"));
  // Once the box is answered, the same event is handled again.
  EXPECT_TRUE(window.accepts_events());
  view.while_message = nullptr;
  log.clear();
  // With the box gone, the same event now reaches its handler and logs something.
  GetParam().deliver(window);
  EXPECT_THAT(log, Not(IsEmpty()));
}

TEST_P(WhileAMessageIsUp, AfterACloseRequestNothingMoreIsHandledAndTheWindowCloses) {
  view.while_message = [this] {
    // A close request during the box returns false, so the window stays until the handler has
    // returned.
    EXPECT_FALSE(window.on_close_request()) << "the window went while the box was up";
    GetParam().deliver(window);
  };
  window.on_click({Group::btnFind, 0});
  // "close window" comes after the message, once the handler is done, and dvn_free is not yet
  // called.
  EXPECT_THAT(log, ElementsAre("dvn_find(0, 0, 0, 0)", "message USB未接続", "close window"));
  view.while_message = nullptr;
  GetParam().deliver(window);  // queued before the close comes back
  // The close that comes back frees the library and lets the window go; the event before it was
  // dropped.
  EXPECT_TRUE(window.on_close_request());
  EXPECT_THAT(log, ElementsAre("dvn_find(0, 0, 0, 0)", "message USB未接続", "close window",
                               "dvn_free(0, 0, 0, 0)"));
}

INSTANTIATE_TEST_SUITE_P(Events, WhileAMessageIsUp, ::testing::ValuesIn(kControlEvents));

// The second request during the box adds no second "close window".
TEST_F(Handlers, TwoCloseRequestsDuringAMessageCloseTheWindowOnce) {
  library.find_result = 1;
  view.while_message = [this] {
    EXPECT_FALSE(window.on_close_request());
    EXPECT_FALSE(window.on_close_request());
  };
  window.on_click({Group::btnFind, 0});
  EXPECT_THAT(log, ElementsAre("dvn_find(0, 0, 0, 0)", "message USB未接続", "close window"));
}

// The session's end frees inside the box without waiting; the later click is dropped, and the
// close request frees nothing more.
TEST_F(Handlers, TheEndOfTheSessionDuringAMessageFreesAtOnceAndOnlyOnce) {
  library.find_result = 1;
  view.while_message = [this] { window.on_session_end(); };
  window.on_click({Group::btnFind, 0});
  view.while_message = nullptr;
  window.on_click({Group::btnFind, 0});
  EXPECT_TRUE(window.on_close_request());
  EXPECT_THAT(log,
              ElementsAre("dvn_find(0, 0, 0, 0)", "message USB未接続", "dvn_free(0, 0, 0, 0)"));
}

// Routing passes the member index on: btnInp 1 reads into fields 2 and 3, BtnOut 0 writes from
// fields 0 and 1, and the library reports 2 devices.
TEST_F(Handlers, ClicksReachTheirGroupsHandlerWithTheMemberIndex) {
  window.on_click({Group::btnInp, 1});
  window.on_click({Group::BtnOut, 0});
  window.on_click({Group::btnFind, 0});
  EXPECT_THAT(
      log, ElementsAre(
               "dvn_seldev(1, 0, 0, 0)", "dvn_inp(*, 0, 0, 0)", "dvn_inp(*, 1, 0, 0)",
               "set txtInpDat(2) = 00", "set txtInpDat(3) = 00",
               "announce InpData read, device 1: port 0 00, port 1 00", "dvn_seldev(0, 0, 0, 0)",
               "get txtOutDat(0)", "get txtOutDat(1)", "dvn_out(0, 0, 0, 0)", "dvn_out(1, 0, 0, 0)",
               "announce OutData written, device 0: port 0 00, port 1 00", "dvn_find(0, 0, 0, 0)",
               "dvn_getdevs(0, 0, 0, 0)", "set txtNo(0) = 2", "announce Number of devices: 2"));
}

// Groups with no click handler are dropped, including a control given kNoMember as its index.
TEST_F(Handlers, ClicksOnControlsWithoutAHandlerDoNothing) {
  window.on_click({Group::txtNo, 0});
  window.on_click({Group::hsbVol, 0});
  window.on_click({Group::Label1, kNoMember});
  EXPECT_THAT(log, IsEmpty());
}

// --- failures --------------------------------------------------------------

TEST_F(Handlers, AMissingEntryEndsTheHandlerWithNothingMoreWritten) {
  // The EntryMissingError leaves the handler at once: after dvn_seldev nothing is read or written.
  library.missing_entry = device::Entry::dvn_inp;
  EXPECT_THROW(window.on_btnInp_click(0), device::EntryMissingError);
  EXPECT_THAT(log, ElementsAre("dvn_seldev(0, 0, 0, 0)"));

  log.clear();
  library.missing_entry = device::Entry::dvn_out;
  view.move_bar(0, 5);
  // The bar was read, but the failed dvn_out stops the field update, so txtOutDat(0) stays "00".
  EXPECT_THROW(window.on_hsbVol_change(0), device::EntryMissingError);
  EXPECT_THAT(log, ElementsAre("dvn_seldev(0, 0, 0, 0)", "get hsbVol(0)"));
  EXPECT_EQ(view.text({Group::txtOutDat, 0}), "00");
}

// --- failures in the events as the front-ends deliver them -----------------

struct FailingEvent {
  const char* name;
  device::Entry missing;
  void (*deliver)(MainWindow& window, FakeView& view, RecordingLibrary& library);
  // Whether the fatal report must reach the view's box before the exit.
  bool box_shown;
};

void PrintTo(const FailingEvent& e, std::ostream* os) { *os << e.name; }

class FailingEventDeathTest : public Handlers,
                              public ::testing::WithParamInterface<FailingEvent> {};

// The child process must exit with kFatalExitStatus and print the fatal text; "went on" must never
// appear, so control never comes back from the delivered event.
TEST_P(FailingEventDeathTest, EndsTheProgramWithABoxUnlessTheSessionIsGoing) {
  const FailingEvent& event = GetParam();
  library.missing_entry = event.missing;
  // Writes to stderr so the death test can see in the child's output whether the box was shown.
  view.on_fatal_report = [](std::string_view) { fprintf(stderr, "box shown\n"); };
  const auto ended = [&] {
    event.deliver(window, view, library);
    fprintf(stderr, "went on\n");
  };
  using Text = ::testing::Matcher<const std::string&>;
  // Chooses between requiring and forbidding the hook's line in the child's stderr.
  const Text box =
      event.box_shown ? Text(HasSubstr("box shown")) : Text(Not(HasSubstr("box shown")));
  EXPECT_EXIT(ended(), ::testing::ExitedWithCode(kFatalExitStatus),
              AllOf(HasSubstr("cannot reach the device library and must close"),
                    HasSubstr("has no entry"), box, Not(HasSubstr("went on"))));
}

// A click, a bar change, front-end work passed to run and a close by the window all show the box;
// a close by a session signal and the session's end exit without one.
INSTANTIATE_TEST_SUITE_P(
    Events, FailingEventDeathTest,
    ::testing::Values(
        FailingEvent{"a_click", device::Entry::dvn_inp,
                     [](MainWindow& w, FakeView&, RecordingLibrary&) {
                       w.on_click({Group::btnInp, 0});
                     },
                     true},
        FailingEvent{"a_bar_change", device::Entry::dvn_out,
                     [](MainWindow& w, FakeView&, RecordingLibrary&) { w.on_bar_change(1); }, true},
        FailingEvent{"the_front_ends_own_work", device::Entry::dvn_find,
                     [](MainWindow& w, FakeView&, RecordingLibrary&) {
                       // The work throws by itself with no library call, so run is what must turn
                       // the error into the fatal exit.
                       w.run([] { throw device::EntryMissingError("x", "y", "z"); });
                     },
                     true},
        FailingEvent{"a_close_by_the_window", device::Entry::dvn_free,
                     [](MainWindow& w, FakeView&, RecordingLibrary&) {
                       (void)w.on_close_request(CloseBy::window);
                     },
                     true},
        FailingEvent{"a_close_by_a_signal", device::Entry::dvn_free,
                     [](MainWindow& w, FakeView&, RecordingLibrary&) {
                       (void)w.on_close_request(CloseBy::session);
                     },
                     false},
        FailingEvent{"the_end_of_the_session", device::Entry::dvn_free,
                     [](MainWindow& w, FakeView&, RecordingLibrary&) { w.on_session_end(); },
                     false},
        // The signal's close waits for the box; the window asks again once
        // the handler has returned, and the close is still the session's.
        FailingEvent{"a_close_by_a_signal_while_a_message_is_up", device::Entry::dvn_free,
                     [](MainWindow& w, FakeView& view, RecordingLibrary& library) {
                       // Makes the click show "USB未接続" so the signal's close arrives during the
                       // box.
                       library.find_result = 1;  // "USB未接続"
                       view.while_message = [&w] {
                         // A true result here would mean the window closed during the box, and
                         // "went on" then fails the test.
                         if (w.on_close_request(CloseBy::session)) fprintf(stderr, "went on\n");
                       };
                       // The free fails on the plain close request that follows, and no box may
                       // appear because the close still counts as the session's.
                       w.on_click({Group::btnFind, 0});
                       (void)w.on_close_request();
                     },
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dalvenix::panel
