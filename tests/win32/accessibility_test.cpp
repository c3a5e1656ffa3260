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
#include <stdexcept>
#include <string>
#include <vector>

#include "msaa.h"
#include "panel_fixture.h"
#include "platform/windows_text.h"
#include "spoken_table.h"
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

// What a screen reader is to say for each focusable control, in tab order:
// the spoken table's rows in Active Accessibility's terms.
struct Expected {
  ControlId id;
  std::string role;
  std::string name;
  std::string description;
  std::string value;
};

const std::vector<Expected>& expected_speech() {
  static const std::vector<Expected> expected = [] {
    std::vector<Expected> rows;
    for (const dalvenix::testing::SpokenRow& row : dalvenix::testing::spoken_table()) {
      const panel::ControlSpec* control = control_named(row.control);
      if (control == nullptr) throw std::runtime_error("no control " + row.control);
      rows.push_back(
          {control->id, msaa_role(row.role), row.name, row.description, initial_value(*control)});
    }
    return rows;
  }();
  return expected;
}

const std::string kButton = msaa_role("button");

// COM on the test's thread, as on the program's, for the window's lifetime.
class Accessibility : public PanelTest {
 private:
  ComApartment com_;
};

class AccessibilityOfEach : public Accessibility,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(AccessibilityOfEach, ControlSaysItsRoleNameDescriptionAndValue) {
  const Expected& expected = expected_speech().at(GetParam());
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

INSTANTIATE_TEST_SUITE_P(InTabOrder, AccessibilityOfEach,
                         ::testing::Range<std::size_t>(0, expected_speech().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name =
                               panel::control_name(expected_speech().at(info.param).id);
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
  for (const Expected& expected : expected_speech())
    kept.push_back(accessible_of(control(expected.id)));
  DestroyWindow(panel().hwnd());
  pump();
  ASSERT_EQ(panel().hwnd(), nullptr);
  for (std::size_t index = 0; index < kept.size(); ++index) {
    const std::string control = panel::control_name(expected_speech()[index].id);
    ASSERT_NE(kept[index], nullptr) << control;
    IAccessible& object = *kept[index].Get();
    Bstr name;
    EXPECT_EQ(object.get_accName(self(), name.out()), S_OK) << control;
    EXPECT_EQ(name.utf8(), expected_speech()[index].name);
    Bstr value;
    const HRESULT value_result = object.get_accValue(self(), value.out());
    if (expected_speech()[index].role != kButton) {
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
