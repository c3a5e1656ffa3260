// A screen reader's view of dalvenix-test.exe from a process of its own, as
// Narrator or NVDA reads it: the program is started, and this client reads
// every control's role, name, description and value through Microsoft Active
// Accessibility by walking the window's children, by pointing at each
// control, and from the focus events while it presses Tab; and it hears the
// announcements the program makes. The expected speech comes from the spoken
// table. Built for both architectures, so that a 32-bit client reads a 64-bit
// program and the other way round.
//
//   screen_reader_client.exe PROGRAM SPOKEN_TABLE [GoogleTest options]
//
// DALVENIX_SIM_DEVICES and DALVENIX_SIM_TRACE reach the program through this
// process's environment.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "msaa.h"
#include "panel/control_table.h"
#include "platform/windows_text.h"
#include "spoken_table.h"

namespace dalvenix::win32::testing {
namespace {

using dalvenix::testing::SpokenRow;
using Microsoft::WRL::ComPtr;

std::filesystem::path g_program;
std::vector<SpokenRow> g_rows;  // the focusable controls, in tab order

// What the walk finds beside the focusable controls: the labels, named by
// their captions, in the table's order, and the live region, which has said
// nothing yet.
std::vector<std::string> other_names() {
  std::vector<std::string> names;
  for (const panel::ControlSpec& control : panel::kControls) {
    if (!panel::takes_focus(control)) names.emplace_back(control.text);
  }
  names.emplace_back();
  return names;
}

const std::wstring kCaption = widen(panel::kWindowCaption);

// COM on this thread for the whole run: every object read here is a proxy
// of the program's.
class ComOnThisThread {
 public:
  ComOnThisThread() { result_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComOnThisThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComOnThisThread(const ComOnThisThread&) = delete;
  ComOnThisThread& operator=(const ComOnThisThread&) = delete;
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// Handles this thread's messages, which carries the out-of-context events
// to their hook, for the time given.
void pump_for(DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount64() < deadline);
}

// A key pressed and released on a control of another process.
void press(HWND control, UINT key) {
  const auto scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  PostMessageW(control, WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageW(control, WM_KEYUP, key, 1 | (scan << 16) | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

// The program, started for one suite, with its window found and focused.
class RunningPanel {
 public:
  RunningPanel()
      : child_(g_program.wstring(), L"", g_program.parent_path().wstring()),
        window_(child_.wait_for_window(kCaption)) {
    if (window_ != nullptr) SetForegroundWindow(window_);
  }
  ~RunningPanel() {
    if (window_ != nullptr && IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
    static_cast<void>(child_.wait_for_exit(10000));
  }
  RunningPanel(const RunningPanel&) = delete;
  RunningPanel& operator=(const RunningPanel&) = delete;

  HWND window() const { return window_; }
  DWORD process_id() const { return child_.id(); }
  HWND focus() const { return window_ == nullptr ? nullptr : child_.focus_of(window_); }

 private:
  ChildProcess child_;
  HWND window_;
};

// One child of the window's client object, as the walk found it.
struct Found {
  HWND window = nullptr;
  bool tab_stop = false;  // a control the focus goes to; not a label
  Said said;
};

// The children of the window's client object, in their order, each read
// through its own window's client object.
std::vector<Found> walk_children(HWND window) {
  std::vector<Found> found;
  const ComPtr<IAccessible> client = client_object(window);
  if (client == nullptr) {
    ADD_FAILURE() << "AccessibleObjectFromWindow gave no object for the panel";
    return found;
  }
  LONG count = 0;
  EXPECT_EQ(client->get_accChildCount(&count), S_OK);
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  LONG obtained = 0;
  EXPECT_EQ(AccessibleChildren(client.Get(), 0, count, children.data(), &obtained), S_OK);
  for (LONG index = 0; index < obtained; ++index) {
    VARIANT& child = children[static_cast<std::size_t>(index)];
    if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
      ComPtr<IAccessible> object;
      if (SUCCEEDED(child.pdispVal->QueryInterface(
              __uuidof(IAccessible), reinterpret_cast<void**>(object.GetAddressOf())))) {
        HWND child_window = nullptr;
        if (SUCCEEDED(WindowFromAccessibleObject(object.Get(), &child_window)) &&
            child_window != nullptr) {
          const ComPtr<IAccessible> control = client_object(child_window);
          const bool tab_stop = (GetWindowLongW(child_window, GWL_STYLE) & WS_TABSTOP) != 0;
          if (control != nullptr) {
            found.push_back({child_window, tab_stop, said_by(*control.Get())});
          }
        }
      }
    }
    VariantClear(&child);
  }
  return found;
}

// What a focus or announcement event named.
struct Heard {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
};
std::vector<Heard> g_heard;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                       DWORD) {
  g_heard.push_back({event, window, object, child});
}

// Out-of-context hooks on the program's process for the events from first
// to last, while the object lives.
class EventHook {
 public:
  EventHook(DWORD first, DWORD last, DWORD process)
      : hook_(SetWinEventHook(first, last, nullptr, &on_event, process, 0, WINEVENT_OUTOFCONTEXT)) {
    g_heard.clear();
  }
  ~EventHook() {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
  }
  EventHook(const EventHook&) = delete;
  EventHook& operator=(const EventHook&) = delete;
  bool set() const { return hook_ != nullptr; }

 private:
  HWINEVENTHOOK hook_;
};

// What the object of an event says, as a screen reader asks for it.
std::optional<Said> said_for(const Heard& heard) {
  ComPtr<IAccessible> object;
  VARIANT child;
  VariantInit(&child);
  if (FAILED(AccessibleObjectFromEvent(heard.window, static_cast<DWORD>(heard.object),
                                       static_cast<DWORD>(heard.child), object.GetAddressOf(),
                                       &child)) ||
      object == nullptr) {
    return std::nullopt;
  }
  const LONG id = child.vt == VT_I4 ? child.lVal : CHILDID_SELF;
  VariantClear(&child);
  return said_by(*object.Get(), id);
}

std::string test_name(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name = g_rows[info.param].control;
  for (char& c : name) {
    if (c == '(' || c == ')') c = '_';
  }
  return name;
}

// ---------------------------------------------------------------------------
// The walk and the pointing: one program for the suite, read as it starts.

class EveryControl : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() {
    panel_.emplace();
    if (panel_->window() != nullptr) walked_ = walk_children(panel_->window());
  }
  static void TearDownTestSuite() {
    walked_.clear();
    panel_.reset();
  }

  // The focusable controls the walk found, in the order it found them.
  static std::vector<Found> focusable() {
    std::vector<Found> controls;
    for (const Found& found : walked_) {
      if (found.tab_stop) controls.push_back(found);
    }
    return controls;
  }

  static inline std::optional<RunningPanel> panel_;
  static inline std::vector<Found> walked_;
};

TEST_P(EveryControl, SaysItsRoleNameDescriptionAndValueWhereTheWalkFindsIt) {
  ASSERT_NE(panel_->window(), nullptr) << "the panel did not appear";
  const SpokenRow& row = g_rows[GetParam()];
  const std::vector<Found> controls = focusable();
  ASSERT_EQ(controls.size(), g_rows.size()) << "the walk found another number of controls";
  const Said& said = controls[GetParam()].said;
  const panel::ControlSpec* control = control_named(row.control);
  ASSERT_NE(control, nullptr) << "no control " << row.control << " in the table";
  EXPECT_EQ(said.name_result, S_OK);
  EXPECT_EQ(said.role, msaa_role(row.role));
  EXPECT_EQ(said.name, row.name);
  EXPECT_EQ(said.description, row.description);
  EXPECT_EQ(said.help, row.description) << "UI Automation's HelpText";
  EXPECT_EQ(said.value, initial_value(*control));
}

TEST_P(EveryControl, SaysItsNameWherePointedAt) {
  ASSERT_NE(panel_->window(), nullptr) << "the panel did not appear";
  const std::vector<Found> controls = focusable();
  ASSERT_EQ(controls.size(), g_rows.size());
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(controls[GetParam()].window, &rect));
  // The middle of the control; for a bar that is its trough or its thumb,
  // parts of the bar's object.
  const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ComPtr<IAccessible> object;
  VARIANT child;
  VariantInit(&child);
  ASSERT_EQ(AccessibleObjectFromPoint(middle, object.GetAddressOf(), &child), S_OK);
  ASSERT_NE(object, nullptr);
  VariantClear(&child);
  EXPECT_EQ(said_by(*object.Get()).name, g_rows[GetParam()].name);
}

INSTANTIATE_TEST_SUITE_P(InTabOrder, EveryControl, ::testing::Range<std::size_t>(0, g_rows.size()),
                         test_name);

// Printed for the log: the list a screen reader gets. Beside the focusable
// controls there are only the labels, named by their captions, and the
// live region, empty until the program says something.
TEST_F(EveryControl, BesideTheControlsTheWalkFindsOnlyTheLabelsAndTheLiveRegion) {
  ASSERT_NE(panel_->window(), nullptr) << "the panel did not appear";
  std::cout << "What the walk finds (role | name | description | value):\n";
  std::set<std::string> names;
  std::vector<std::string> others;
  for (const Found& found : walked_) {
    std::cout << "  " << found.said.role << " | " << found.said.name << " | "
              << found.said.description << " | " << found.said.value << "\n";
    if (found.tab_stop) {
      EXPECT_TRUE(names.insert(found.said.name).second) << "named twice: " << found.said.name;
    } else {
      others.push_back(found.said.name);
    }
  }
  EXPECT_EQ(names.size(), g_rows.size());
  // The labels in the table's order, then the live region.
  EXPECT_EQ(others, other_names());
}

// A reader's "read the title" takes the name of the top-level window's
// object, which the system gives from the window's client object.
TEST_F(EveryControl, TheWindowsClientIsNamedByItsTitle) {
  ASSERT_NE(panel_->window(), nullptr) << "the panel did not appear";
  const ComPtr<IAccessible> client = client_object(panel_->window());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(said_by(*client.Get()).name, panel::kWindowCaption);
}

TEST_F(EveryControl, TheWindowObjectIsAWindowNamedByItsTitle) {
  ASSERT_NE(panel_->window(), nullptr) << "the panel did not appear";
  ComPtr<IAccessible> object;
  ASSERT_EQ(AccessibleObjectFromWindow(panel_->window(), static_cast<DWORD>(OBJID_WINDOW),
                                       __uuidof(IAccessible),
                                       reinterpret_cast<void**>(object.GetAddressOf())),
            S_OK);
  ASSERT_NE(object, nullptr);
  const Said said = said_by(*object.Get());
  // Wine's window object answers neither.
  if (said.name_result == E_NOTIMPL) {
    GTEST_SKIP() << "this system's window object has no name (E_NOTIMPL)";
  }
  EXPECT_EQ(said.role, role_text(ROLE_SYSTEM_WINDOW));
  EXPECT_EQ(said.name, panel::kWindowCaption);
}

// ---------------------------------------------------------------------------
// The focus events while Tab goes round the panel.

TEST(FocusEvents, TabRoundThePanelNamesEachControlInTabOrder) {
  const RunningPanel panel;
  ASSERT_NE(panel.window(), nullptr) << "the panel did not appear";
  ASSERT_NE(panel.focus(), nullptr) << "no control has the focus";
  const EventHook hook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, panel.process_id());
  ASSERT_TRUE(hook.set()) << "SetWinEventHook";
  for (std::size_t step = 1; step <= g_rows.size(); ++step) {
    const SpokenRow& next = g_rows[step % g_rows.size()];
    g_heard.clear();
    press(panel.focus(), VK_TAB);
    std::optional<Said> said;
    for (int wait = 0; wait < 100 && !said; ++wait) {
      pump_for(20);
      for (const Heard& heard : g_heard) {
        if (heard.window != nullptr && IsChild(panel.window(), heard.window))
          said = said_for(heard);
      }
    }
    ASSERT_TRUE(said.has_value()) << "no focus event after Tab towards " << next.control;
    EXPECT_EQ(said->name, next.name) << "Tab towards " << next.control;
    EXPECT_EQ(said->role, msaa_role(next.role)) << "Tab towards " << next.control;
  }
}

// ---------------------------------------------------------------------------
// What the program says after each action, heard where the user is.

// The value a screen reader reads for a control of the running program.
std::string value_of(HWND window) {
  const ComPtr<IAccessible> object = client_object(window);
  return object == nullptr ? "(no object)" : said_by(*object.Get()).value;
}

// The child window of the control, found among the window's children by its
// accessible name.
HWND child_named(HWND panel, const std::string& control) {
  for (const SpokenRow& row : g_rows) {
    if (row.control != control) continue;
    for (HWND child = GetWindow(panel, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const ComPtr<IAccessible> object = client_object(child);
      if (object != nullptr && said_by(*object.Get()).name == row.name) return child;
    }
  }
  return nullptr;
}

struct Action {
  const char* label;
  int tabs;        // from btnFind(0), where the focus starts
  UINT key;        // pressed on the control the tabs reach
  const char* on;  // that control
  // What the program is to say, from the values the fields then show.
  std::string (*expected)(HWND panel);
  // A key pressed before, that many tabs from btnFind(0); the tabs above
  // then count from where it was pressed.
  int first_tabs = 0;
  UINT first_key = 0;
};

std::string ports(const char* what, const char* device, HWND panel, const char* port0,
                  const char* port1) {
  return std::string(what) + ", device " + device + ": port 0 " +
         value_of(child_named(panel, port0)) + ", port 1 " + value_of(child_named(panel, port1));
}

const Action kActions[] = {
    {"DvnFind", 0, VK_SPACE, "btnFind(0)",
     [](HWND panel) { return "Number of devices: " + value_of(child_named(panel, "txtNo(0)")); }},
    {"DvnInpDevice0", 1, VK_SPACE, "btnInp(0)",
     [](HWND panel) { return ports("InpData read", "0", panel, "txtInpDat(0)", "txtInpDat(1)"); }},
    {"DvnOutDevice0", 2, VK_SPACE, "BtnOut(0)",
     [](HWND panel) {
       return ports("OutData written", "0", panel, "txtOutDat(0)", "txtOutDat(1)");
     }},
    {"BarDevice0OneStepRight", 3, VK_RIGHT, "hsbVol(0)",
     [](HWND panel) {
       return ports("OutData written", "0", panel, "txtOutDat(0)", "txtOutDat(1)");
     }},
    {"DvnInpDevice1", 14, VK_SPACE, "btnInp(1)",
     [](HWND panel) { return ports("InpData read", "1", panel, "txtInpDat(2)", "txtInpDat(3)"); }},
    // The stand-in device reads back what was written: the bar at its end
    // writes FF and 0F, which dvn_inp then reads (from hsbVol(0), 14 tabs
    // round to btnInp(0)).
    {"DvnInpAfterTheBarWroteDevice0", 14, VK_SPACE, "btnInp(0)",
     [](HWND panel) { return ports("InpData read", "0", panel, "txtInpDat(0)", "txtInpDat(1)"); },
     3, VK_END},
};

// Presses Tab that many times in the program, each time until the focus moves.
void tab(const RunningPanel& panel, int times) {
  for (int step = 0; step < times; ++step) {
    const HWND before = panel.focus();
    ASSERT_NE(before, nullptr);
    press(before, VK_TAB);
    for (int wait = 0; wait < 100 && panel.focus() == before; ++wait) Sleep(20);
  }
}

class Announcements : public ::testing::TestWithParam<Action> {};

TEST_P(Announcements, AreHeardFromTheLiveRegionWithTheFieldsTextsAndTheFocusStays) {
  const Action& action = GetParam();
  const RunningPanel panel;
  ASSERT_NE(panel.window(), nullptr) << "the panel did not appear";
  if (action.first_key != 0) {
    ASSERT_NO_FATAL_FAILURE(tab(panel, action.first_tabs));
    press(panel.focus(), action.first_key);
    pump_for(500);
  }
  ASSERT_NO_FATAL_FAILURE(tab(panel, action.tabs));
  const HWND target = panel.focus();
  ASSERT_EQ(target, child_named(panel.window(), action.on))
      << "the tabs did not reach " << action.on;
  const EventHook hook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED,
                       panel.process_id());
  ASSERT_TRUE(hook.set()) << "SetWinEventHook";
  press(target, action.key);
  for (int wait = 0; wait < 250 && g_heard.empty(); ++wait) pump_for(20);
  pump_for(200);  // and nothing more after it
  ASSERT_EQ(g_heard.size(), 1U) << "live region events after " << action.label;
  const Heard heard = g_heard.front();
  EXPECT_TRUE(IsChild(panel.window(), heard.window));
  EXPECT_EQ(GetWindowLongW(heard.window, GWL_STYLE) & WS_TABSTOP, 0) << "not a control";
  const std::optional<Said> said = said_for(heard);
  ASSERT_TRUE(said.has_value()) << "AccessibleObjectFromEvent";
  std::cout << "Heard after " << action.label << ": " << said->name << "\n";
  EXPECT_EQ(said->name, action.expected(panel.window()));
  EXPECT_EQ(panel.focus(), target) << "the focus moved";
}

INSTANTIATE_TEST_SUITE_P(AfterEachAction, Announcements, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<Action>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace dalvenix::win32::testing

int wmain(int argc, wchar_t** argv) {
  using namespace dalvenix::win32::testing;
  // The table first: the parameterised suites are made from its rows.
  if (argc < 3) {
    std::cerr << "usage: screen_reader_client.exe PROGRAM SPOKEN_TABLE [GoogleTest options]\n";
    return 2;
  }
  g_program = std::filesystem::absolute(argv[1]);
  try {
    g_rows = dalvenix::testing::read_spoken_table(argv[2]);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  const ComOnThisThread com;
  if (FAILED(com.result())) {
    std::cerr << "CoInitializeEx failed\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
