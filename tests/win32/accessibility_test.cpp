// What a screen reader gets through Microsoft Active Accessibility from the
// real window in this process: each control's client object, asked for as a
// client in another process asks, with AccessibleObjectFromWindow.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <array>
#include <cstddef>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "device/windows_text.h"
#include "msaa.h"
#include "panel_fixture.h"
#include "win32/accessibility.h"

namespace dalvenix::win32::testing {
namespace {

using Microsoft::WRL::ComPtr;
using panel::ControlId;
using panel::Group;

ComPtr<IAccessible> accessible_of(HWND window) {
  ComPtr<IAccessible> object;
  const HRESULT result =
      AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(object.GetAddressOf()));
  EXPECT_EQ(result, S_OK);
  return object;
}

// What a screen reader is to say for each focusable control, in tab order.
struct Expected {
  ControlId id;
  const char* role;
  const char* name;
  const char* description;
  const char* value;
};

constexpr const char* kButton = "push button";
constexpr const char* kBar = "scroll bar";
constexpr const char* kField = "editable text";

const std::array<Expected, 16> kExpected{{
    {{Group::btnFind, 0},
     kButton,
     "dvn_find, all devices",
     "Finds the attached devices and shows how many there are in the count field",
     ""},
    {{Group::btnInp, 0},
     kButton,
     "dvn_inp, device 0",
     "Reads ports 0 and 1 of device 0 into InpData",
     ""},
    {{Group::BtnOut, 0},
     kButton,
     "dvn_out, device 0",
     "Writes OutData to ports 0 and 1 of device 0",
     ""},
    {{Group::hsbVol, 0},
     kBar,
     "Bar level, device 0",
     "Sets how many of the 12 lines of device 0 are on, from the lowest, and shows what was "
     "written in OutData",
     "0"},
    {{Group::txtOutDat, 0},
     kField,
     "OutData, device 0, port 0",
     "Two hex digits that dvn_out writes to port 0 of device 0",
     "00"},
    {{Group::txtInpDat, 0},
     kField,
     "InpData, device 0, port 0",
     "What dvn_inp last read from port 0 of device 0, in hex",
     "00"},
    {{Group::txtOutDat, 1},
     kField,
     "OutData, device 0, port 1",
     "Two hex digits that dvn_out writes to port 1 of device 0",
     "00"},
    {{Group::txtInpDat, 1},
     kField,
     "InpData, device 0, port 1",
     "What dvn_inp last read from port 1 of device 0, in hex",
     "00"},
    {{Group::txtInpDat, 3},
     kField,
     "InpData, device 1, port 1",
     "What dvn_inp last read from port 1 of device 1, in hex",
     "00"},
    {{Group::txtOutDat, 3},
     kField,
     "OutData, device 1, port 1",
     "Two hex digits that dvn_out writes to port 1 of device 1",
     "00"},
    {{Group::txtInpDat, 2},
     kField,
     "InpData, device 1, port 0",
     "What dvn_inp last read from port 0 of device 1, in hex",
     "00"},
    {{Group::txtOutDat, 2},
     kField,
     "OutData, device 1, port 0",
     "Two hex digits that dvn_out writes to port 0 of device 1",
     "00"},
    {{Group::hsbVol, 1},
     kBar,
     "Bar level, device 1",
     "Sets how many of the 12 lines of device 1 are on, from the lowest, and shows what was "
     "written in OutData",
     "0"},
    {{Group::BtnOut, 1},
     kButton,
     "dvn_out, device 1",
     "Writes OutData to ports 0 and 1 of device 1",
     ""},
    {{Group::btnInp, 1},
     kButton,
     "dvn_inp, device 1",
     "Reads ports 0 and 1 of device 1 into InpData",
     ""},
    {{Group::txtNo, 0},
     kField,
     "-(\xE5\x80\x8B\xE6\x95\xB0\xEF\xBC\x89, number of devices",
     "How many devices dvn_find found",
     "00"},
}};

// COM on the test's thread, as on the program's, for the window's lifetime.
class Accessibility : public PanelTest {
 private:
  ComApartment com_;
};

class AccessibilityOfEach : public Accessibility,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(AccessibilityOfEach, ControlSaysItsRoleNameDescriptionAndValue) {
  const Expected& expected = kExpected[GetParam()];
  const ComPtr<IAccessible> object = accessible_of(control(expected.id));
  ASSERT_NE(object, nullptr);
  const Said said = said_by(*object.Get());
  EXPECT_EQ(said.name_result, S_OK);
  EXPECT_EQ(said.role, expected.role);
  EXPECT_EQ(said.name, expected.name);
  EXPECT_EQ(said.description, expected.description);
  EXPECT_EQ(said.help, expected.description) << "UI Automation's HelpText";
  EXPECT_EQ(said.value, expected.value);
  // The object stands for the control's own window.
  HWND window = nullptr;
  EXPECT_EQ(WindowFromAccessibleObject(object.Get(), &window), S_OK);
  EXPECT_EQ(window, control(expected.id));
}

INSTANTIATE_TEST_SUITE_P(InTabOrder, AccessibilityOfEach, ::testing::Range<std::size_t>(0, 16),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = panel::control_name(kExpected[info.param].id);
                           for (char& c : name) {
                             if (c == '(' || c == ')') c = '_';
                           }
                           return name;
                         });

// The list a screen reader gets, printed; no control without a name, no two
// that say the same, every focusable control in it.
TEST_F(Accessibility, ListsWhatAScreenReaderGetsWithNoControlUnnamedOrNamedTwice) {
  std::set<std::string> names;
  std::size_t listed = 0;
  std::cout << "What a screen reader gets, in tab order (role | name | description | value):\n";
  for (const panel::ControlSpec& entry : panel::kControls) {
    if (!panel::takes_focus(entry)) continue;
    const ComPtr<IAccessible> object = accessible_of(control(entry.id));
    ASSERT_NE(object, nullptr) << panel::control_name(entry.id);
    const Said said = said_by(*object.Get());
    std::cout << "  " << said.role << " | " << said.name << " | " << said.description << " | "
              << said.value << "\n";
    EXPECT_FALSE(said.name.empty()) << panel::control_name(entry.id) << " has no name";
    EXPECT_TRUE(names.insert(said.name).second) << "two controls are named " << said.name;
    ++listed;
  }
  EXPECT_EQ(listed, 16U);
}

TEST_F(Accessibility, LabelsKeepTheSystemsObjectNamedByTheirCaption) {
  for (const panel::ControlSpec& entry : panel::kControls) {
    if (entry.kind != panel::ControlKind::Label) continue;
    const ComPtr<IAccessible> object = accessible_of(control(entry.id));
    ASSERT_NE(object, nullptr);
    const Said said = said_by(*object.Get());
    EXPECT_EQ(said.name, entry.text) << panel::control_name(entry.id);
    EXPECT_TRUE(said.description.empty()) << panel::control_name(entry.id);
  }
}

TEST_F(Accessibility, TheValuesFollowWhatTheControlsShow) {
  const ComPtr<IAccessible> bar = accessible_of(control({Group::hsbVol, 1}));
  const ComPtr<IAccessible> port0 = accessible_of(control({Group::txtOutDat, 2}));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(port0, nullptr);
  SetFocus(control({Group::hsbVol, 1}));
  press(VK_END);
  EXPECT_EQ(said_by(*bar.Get()).value, "12");
  EXPECT_EQ(said_by(*port0.Get()).value, "FF");
  press(VK_PRIOR);
  EXPECT_EQ(said_by(*bar.Get()).value, "11");
  EXPECT_EQ(said_by(*port0.Get()).value, "FF");
}

// A client may keep an object after the window has gone: it still answers,
// says the window has gone where it needs it, and goes with the client's
// last reference (a client in another process holds it through COM's stub,
// which lets go when the client does or ends).
TEST_F(Accessibility, AnObjectKeptPastTheWindowNeitherDanglesNorLeaks) {
  std::vector<ComPtr<IAccessible>> kept;
  for (const Expected& expected : kExpected) kept.push_back(accessible_of(control(expected.id)));
  DestroyWindow(panel().hwnd());
  pump();
  ASSERT_EQ(panel().hwnd(), nullptr);
  for (std::size_t index = 0; index < kept.size(); ++index) {
    const std::string control = panel::control_name(kExpected[index].id);
    ASSERT_NE(kept[index], nullptr) << control;
    IAccessible& object = *kept[index].Get();
    Bstr name;
    EXPECT_EQ(object.get_accName(self(), name.out()), S_OK) << control;
    EXPECT_EQ(name.utf8(), kExpected[index].name);
    Bstr value;
    const HRESULT value_result = object.get_accValue(self(), value.out());
    if (kExpected[index].role != kButton) {
      EXPECT_TRUE(FAILED(value_result)) << control;
    }
    VARIANT state;
    VariantInit(&state);
    static_cast<void>(object.get_accState(self(), &state));  // answered, whatever it says
    VariantClear(&state);
    // The client's is the only reference: letting it go deletes the object.
    object.AddRef();
    EXPECT_EQ(kept[index].Reset(), 1U) << control;
    EXPECT_EQ(object.Release(), 0U) << control;
  }
}

}  // namespace
}  // namespace dalvenix::win32::testing
