/*
 * Checks the accessible name, description and label that kAccessibleText gives each focusable
 * control of kControls against kSpoken, the expected screen-reader text. The FocusableControl
 * suite runs once per position 0 to 15. focusable_indexes maps each position to the control's
 * index in kControls, so kSpoken must list controls in the same order as the focusable entries of
 * kControls. The parameterised tests compare the texts exactly and check that a name carries the
 * visible caption or label, the device and the port, and that a field is labelled by the nearest
 * label before it. The plain tests check uniqueness, the labels' own empty entries, that every
 * label names a field, and the error for an unknown control.
 */
#include "panel/accessible_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "panel/control_table.h"

namespace dalvenix::panel {
namespace {

// What a screen reader says for each focusable control, in tab order.
struct Spoken {
  std::string_view control;
  std::string_view name;
  std::string_view description;
  // Compared with "" when kAccessibleText has no labelled_by.
  std::string_view labelled_by;  // empty: no label names it
};

// GetParam indexes both this array and focusable_indexes(), so each row must sit at its control's
// position among the focusable entries of kControls.
constexpr std::array<Spoken, 16> kSpoken{{
    {"btnFind(0)", "dvn_find, all devices",
     "Finds the attached devices and shows how many there are in the count field", ""},
    {"btnInp(0)", "dvn_inp, device 0", "Reads ports 0 and 1 of device 0 into InpData", ""},
    {"BtnOut(0)", "dvn_out, device 0", "Writes OutData to ports 0 and 1 of device 0", ""},
    {"hsbVol(0)", "Bar level, device 0",
     "Sets how many of the 12 lines of device 0 are on, from the lowest, and shows what was "
     "written in OutData",
     ""},
    {"txtOutDat(0)", "OutData, device 0, port 0",
     "Two hex digits that dvn_out writes to port 0 of device 0", "Label4"},
    {"txtInpDat(0)", "InpData, device 0, port 0",
     "What dvn_inp last read from port 0 of device 0, in hex", "Label2"},
    {"txtOutDat(1)", "OutData, device 0, port 1",
     "Two hex digits that dvn_out writes to port 1 of device 0", "Label4"},
    {"txtInpDat(1)", "InpData, device 0, port 1",
     "What dvn_inp last read from port 1 of device 0, in hex", "Label2"},
    {"txtInpDat(3)", "InpData, device 1, port 1",
     "What dvn_inp last read from port 1 of device 1, in hex", "Label3"},
    {"txtOutDat(3)", "OutData, device 1, port 1",
     "Two hex digits that dvn_out writes to port 1 of device 1", "Label5"},
    {"txtInpDat(2)", "InpData, device 1, port 0",
     "What dvn_inp last read from port 0 of device 1, in hex", "Label3"},
    {"txtOutDat(2)", "OutData, device 1, port 0",
     "Two hex digits that dvn_out writes to port 0 of device 1", "Label5"},
    {"hsbVol(1)", "Bar level, device 1",
     "Sets how many of the 12 lines of device 1 are on, from the lowest, and shows what was "
     "written in OutData",
     ""},
    {"BtnOut(1)", "dvn_out, device 1", "Writes OutData to ports 0 and 1 of device 1", ""},
    {"btnInp(1)", "dvn_inp, device 1", "Reads ports 0 and 1 of device 1 into InpData", ""},
    {"txtNo(0)", "-(\xE5\x80\x8B\xE6\x95\xB0\xEF\xBC\x89, number of devices",
     "How many devices dvn_find found", "Label1"},
}};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The device a control works on, and for a field the port: from its group
// and member index, as the handlers derive them.
std::optional<int> device_of(ControlId id) {
  // Fields come in pairs per device. For example, txtOutDat(3) gives device 3 / 2 = 1 and port 3 %
  // 2 = 1, matching "device 1, port 1" in kSpoken.
  switch (id.group) {
    case Group::btnInp:
    case Group::BtnOut:
    case Group::hsbVol: return id.member;
    case Group::txtInpDat:
    case Group::txtOutDat: return id.member / 2;
    // Any other group has no single device, and the name test then expects "devices" instead.
    default: return std::nullopt;
  }
}
std::optional<int> port_of(ControlId id) {
  if (id.group == Group::txtInpDat || id.group == Group::txtOutDat) return id.member % 2;
  return std::nullopt;
}

// The focusable controls' indexes in kControls, in tab order.
std::array<std::size_t, 16> focusable_indexes() {
  std::array<std::size_t, 16> indexes{};
  std::size_t count = 0;
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    if (!takes_focus(kControls[index])) continue;
    // Throwing instead of writing past the array makes gtest report the mismatch as a failure of
    // the test.
    if (count == indexes.size()) throw std::logic_error("more than 16 focusable controls");
    indexes[count++] = index;
  }
  // Checked in both directions, so a control added to or dropped from the focusable set breaks
  // every test at once.
  if (count != indexes.size()) throw std::logic_error("fewer than 16 focusable controls");
  return indexes;
}

class FocusableControl : public ::testing::TestWithParam<std::size_t> {
 protected:
  [[nodiscard]] static const Spoken& spoken() { return kSpoken[GetParam()]; }
  [[nodiscard]] static const ControlSpec& control() {
    return kControls[focusable_indexes()[GetParam()]];
  }
  [[nodiscard]] static const AccessibleText& text() {
    return kAccessibleText[focusable_indexes()[GetParam()]];
  }
};

TEST_P(FocusableControl, SaysWhatAScreenReaderIsToSay) {
  // An ASSERT, because the remaining comparisons would otherwise check the text of a different
  // row.
  ASSERT_EQ(control_name(control().id), spoken().control);
  EXPECT_EQ(text().id, control().id);
  EXPECT_EQ(text().name, spoken().name);
  EXPECT_EQ(text().description, spoken().description);
  EXPECT_EQ(text().labelled_by ? control_name(*text().labelled_by) : "", spoken().labelled_by);
  // Comparing addresses requires the lookup by id to return this very entry at the same index, not
  // just an equal one.
  EXPECT_EQ(&accessible_text(control().id), &text());
}

TEST_P(FocusableControl, NameHoldsTheVisibleCaptionOrLabel) {
  ASSERT_FALSE(text().name.empty());
  ASSERT_FALSE(text().description.empty());
  switch (control().kind) {
    case ControlKind::Button: EXPECT_TRUE(contains(text().name, control().text)); break;
    case ControlKind::TextBox: {
      ASSERT_TRUE(text().labelled_by.has_value()) << "a field is named by its label";
      // index_of turns the label's id into its position in kControls.
      const ControlSpec& label = kControls[index_of(*text().labelled_by)];
      EXPECT_EQ(label.kind, ControlKind::Label);
      EXPECT_TRUE(contains(text().name, label.text)) << label.text;
      break;
    }
    case ControlKind::HorizontalScrollBar:
      // A bar shows no caption: it is named by what it sets.
      EXPECT_TRUE(text().name.starts_with("Bar level")) << text().name;
      EXPECT_FALSE(text().labelled_by.has_value());
      break;
    // Focusable controls exclude labels, so reaching this case means takes_focus admitted one.
    case ControlKind::Label: FAIL() << "a label takes no focus";
  }
}

TEST_P(FocusableControl, NameSaysTheDeviceAndForAFieldThePort) {
  const std::string name(text().name);
  if (const auto device = device_of(control().id)) {
    EXPECT_TRUE(contains(name, "device " + std::to_string(*device))) << name;
    // 1 - device only works with devices 0 and 1: the name of a device-0 control must not mention
    // device 1, and the other way round.
    EXPECT_FALSE(contains(name, "device " + std::to_string(1 - *device))) << name;
  } else {
    EXPECT_TRUE(contains(name, "devices")) << name;
  }
  if (const auto port = port_of(control().id)) {
    EXPECT_TRUE(contains(name, ", port " + std::to_string(*port))) << name;
    EXPECT_TRUE(contains(text().description, "port " + std::to_string(*port)));
  } else {
    // Only the name is checked here: button descriptions do say "ports 0 and 1".
    EXPECT_FALSE(contains(name, "port")) << name;
  }
}

// The label named is the one a sighted user reads the field by: the nearest
// label that starts above or level with the field and not to its right. A
// button or a bar has no label.
TEST_P(FocusableControl, OnlyAFieldIsNamedByALabelTheNearestAboveOrBeforeIt) {
  if (control().kind != ControlKind::TextBox) {
    EXPECT_FALSE(text().labelled_by.has_value());
    return;
  }
  const TwipsRect field = control().twips;
  std::optional<ControlId> nearest;
  long best = std::numeric_limits<long>::max();
  for (const ControlSpec& label : kControls) {
    if (label.kind != ControlKind::Label) continue;
    // A label qualifies when its left edge is not right of the field's left edge and its top is
    // not below the field's bottom edge.
    if (label.twips.left > field.left || label.twips.top > field.top + field.height) continue;
    const long dx = field.left - label.twips.left;
    const long dy = field.top - label.twips.top;
    // Squared distance between top-left corners. The strict comparison keeps the first of two
    // equally near labels in kControls order.
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = label.id;
    }
  }
  ASSERT_TRUE(nearest.has_value());
  ASSERT_TRUE(text().labelled_by.has_value());
  EXPECT_EQ(control_name(*text().labelled_by), control_name(*nearest));
}

// The range end is exclusive, giving positions 0 to 15.
INSTANTIATE_TEST_SUITE_P(InTabOrder, FocusableControl, ::testing::Range<std::size_t>(0, 16),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name(kSpoken[info.param].control);
                           for (char& c : name) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so "txtOutDat(1)" becomes "txtOutDat_1_".
                             if (c == '(' || c == ')') c = '_';
                           }
                           return name;
                         });

TEST(AccessibleText, NoTwoControlsSayTheSame) {
  std::set<std::string_view> names;
  std::set<std::string_view> descriptions;
  for (const std::size_t index : focusable_indexes()) {
    // insert reports false in .second when the same text is already in the set.
    EXPECT_TRUE(names.insert(kAccessibleText[index].name).second)
        << "two controls are named " << kAccessibleText[index].name;
    EXPECT_TRUE(descriptions.insert(kAccessibleText[index].description).second)
        << "two controls are described as " << kAccessibleText[index].description;
  }
}

TEST(AccessibleText, LabelsStayPlainTextNamedByTheirCaption) {
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    if (kControls[index].kind != ControlKind::Label) continue;
    // A label's own entry stays empty, so a screen reader reads it as plain text.
    EXPECT_TRUE(kAccessibleText[index].name.empty()) << control_name(kControls[index].id);
    EXPECT_TRUE(kAccessibleText[index].description.empty());
    EXPECT_FALSE(kAccessibleText[index].labelled_by.has_value());
  }
}

TEST(AccessibleText, EveryLabelNamesAField) {
  for (const ControlSpec& label : kControls) {
    if (label.kind != ControlKind::Label) continue;
    bool names_one = false;
    for (const AccessibleText& text : kAccessibleText) {
      names_one = names_one || (text.labelled_by && *text.labelled_by == label.id);
    }
    EXPECT_TRUE(names_one) << control_name(label.id) << " names no field";
  }
}

TEST(AccessibleText, AControlThePanelLacksIsNamedInTheError) {
  try {
    // txtNo(1) is an id that kControls does not hold. The cast discards the result, which the call
    // never returns here.
    static_cast<void>(accessible_text({Group::txtNo, 1}));
    ADD_FAILURE() << "txtNo(1) was found";
  } catch (const std::out_of_range& error) {
    // An exception of another type escapes this catch, and gtest reports it as a failure.
    EXPECT_STREQ(error.what(), "the panel has no control txtNo(1)");
  }
}

}  // namespace
}  // namespace dalvenix::panel
