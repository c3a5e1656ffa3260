// What a screen reader says for each control, as the control table has it,
// against the expected speech in tests/data/spoken.tsv.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "panel/control_table.h"
#include "scratch_folder.h"
#include "spoken_table.h"

namespace dalvenix::panel {
namespace {

using testing::SpokenRow;

// An empty part is always found, so an empty caption or label text passes this check.
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The device a control works on, and for a field the port: from its group
// and member index, as the handlers derive them.
std::optional<int> device_of(ControlId id) {
  // Buttons and bars carry the device in the member index, while each device has two data fields,
  // members 2d and 2d+1. For example, txtInpDat(3) is device 1. Any other group gives no device,
  // and the naming test then expects the plural "devices".
  switch (id.group) {
    case Group::btnInp:
    case Group::BtnOut:
    case Group::hsbVol: return id.member;
    case Group::txtInpDat:
    case Group::txtOutDat: return id.member / 2;
    default: return std::nullopt;
  }
}
// The port is the member's parity: txtOutDat(2) is port 0 and txtOutDat(3) is port 1.
std::optional<int> port_of(ControlId id) {
  if (id.group == Group::txtInpDat || id.group == Group::txtOutDat) return id.member % 2;
  return std::nullopt;
}

// Gives the word the role column of spoken.tsv uses. The "?" after the switch is reached only for
// a value outside the four listed kinds.
std::string_view role_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button: return "button";
    case ControlKind::HorizontalScrollBar: return "scroll bar";
    case ControlKind::TextBox: return "text";
    case ControlKind::Label: return "label";
  }
  return "?";
}

// Both the table's row count and focusable_indexes insist on this count, and it sizes the
// FocusableControl parameter range.
constexpr std::size_t kFocusable = 16;

// The focusable controls' indexes in kControls, in tab order.
std::array<std::size_t, kFocusable> focusable_indexes() {
  std::array<std::size_t, kFocusable> indexes{};
  std::size_t count = 0;
  // Array order of kControls is taken as tab order, and takes_focus decides which controls count.
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    if (!takes_focus(kControls[index])) continue;
    // The check comes before the write, so a seventeenth focusable control throws instead of
    // writing past the array.
    if (count == indexes.size()) throw std::logic_error("more than 16 focusable controls");
    indexes[count++] = index;
  }
  if (count != indexes.size()) throw std::logic_error("fewer than 16 focusable controls");
  return indexes;
}

// The name of a label_of result: the label's control name, or empty.
std::string label_name(std::size_t label) {
  // label_of signals "no label" with an index not below kControls.size(). That maps to the empty
  // string that the label column holds for buttons and bars.
  return label < kControls.size() ? control_name(kControls[label].id) : std::string();
}

TEST(SpokenTable, HasOneRowPerFocusableControlInTabOrder) {
  const std::vector<SpokenRow> rows = testing::spoken_table();
  // The count is asserted first, so indexes[row] below stays inside the array.
  ASSERT_EQ(rows.size(), kFocusable);
  const auto indexes = focusable_indexes();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(rows[row].control, control_name(kControls[indexes[row]].id));
  }
}

// What the reader says of a file it cannot use.
struct BadTable {
  std::string_view name;
  std::string_view content;  // none: the file is not there
  std::string_view before;   // the error: these, the file's path, and
  std::string_view after;    // these
};

class SpokenTableReader : public ::testing::TestWithParam<BadTable> {};

TEST_P(SpokenTableReader, NamesTheFileAndWhatIsWrong) {
  // Each case gets a fresh folder, so the file exists only if content was written, and nothing is
  // left behind.
  const testing::ScratchFolder folder;
  const std::filesystem::path path = folder.path() / "spoken.tsv";
  // Empty content means no file at all, which gives the Missing case.
  if (!GetParam().content.empty()) {
    std::ofstream(path, std::ios::binary) << GetParam().content;
  }
  try {
    static_cast<void>(testing::read_spoken_table(path));
    // This is reached only when nothing was thrown; an exception of any other type leaves the test
    // and gtest reports it as an error.
    ADD_FAILURE() << "the table was read";
  } catch (const std::runtime_error& error) {
    // The message must match exactly, as in "<path>:2: 4 columns, not 5".
    EXPECT_EQ(error.what(),
              std::string(GetParam().before) + path.string() + std::string(GetParam().after));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bad, SpokenTableReader,
    ::testing::Values(
        BadTable{"Missing", "", "cannot read ", ""},
        BadTable{"FourColumns", "a\tb\tc\td\te\nx\ty\tz\tw\n", "", ":2: 4 columns, not 5"},
        BadTable{"SixColumns", "# note\na\tb\tc\td\te\tf\n", "", ":2: 6 columns, not 5"},
        BadTable{"HeaderOnly", "a\tb\tc\td\te\r\n", "", " has no rows"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

// The parameter is a position in tab order, 0 to 15. rows_ is read once per suite and shared by
// every case, and at() makes a short table throw instead of reading past its end.
class FocusableControl : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() { rows_ = testing::spoken_table(); }
  [[nodiscard]] static const SpokenRow& spoken() { return rows_.at(GetParam()); }
  [[nodiscard]] static std::size_t index() { return focusable_indexes()[GetParam()]; }
  [[nodiscard]] static const ControlSpec& control() { return kControls[index()]; }
  [[nodiscard]] static const Spoken& text() { return control().spoken; }

 private:
  static std::vector<SpokenRow> rows_;
};
std::vector<SpokenRow> FocusableControl::rows_;

TEST_P(FocusableControl, SaysWhatAScreenReaderIsToSay) {
  // ASSERT stops here, so a misaligned row never has its fields compared with a different
  // control's.
  ASSERT_EQ(control_name(control().id), spoken().control);
  EXPECT_EQ(role_of(control().kind), spoken().role);
  EXPECT_EQ(text().name, spoken().name);
  EXPECT_EQ(text().description, spoken().description);
  EXPECT_EQ(label_name(label_of(index())), spoken().label);
  // index_of must lead from the id back to the same position in kControls.
  EXPECT_EQ(index_of(control().id), index());
}

TEST_P(FocusableControl, NameHoldsTheVisibleCaptionOrLabel) {
  ASSERT_FALSE(text().name.empty());
  ASSERT_FALSE(text().description.empty());
  switch (control().kind) {
    case ControlKind::Button: EXPECT_TRUE(contains(text().name, control().text)); break;
    case ControlKind::TextBox: {
      // ASSERT keeps an unlabelled field from indexing kControls out of range on the next line.
      ASSERT_LT(label_of(index()), kControls.size()) << "a field is read by its label";
      const ControlSpec& label = kControls[label_of(index())];
      EXPECT_EQ(label.kind, ControlKind::Label);
      EXPECT_TRUE(contains(text().name, label.text)) << label.text;
      // The field's visible text is the text of its label.
      EXPECT_EQ(visible_text(index()), label.text);
      break;
    }
    case ControlKind::HorizontalScrollBar:
      // A bar shows no caption: it is named by what it sets.
      EXPECT_TRUE(text().name.starts_with("Bar level")) << text().name;
      // A bar is read by no label, which label_of marks with kControls.size().
      EXPECT_EQ(label_of(index()), kControls.size());
      break;
    // This case can run only if takes_focus accepted a label.
    case ControlKind::Label: FAIL() << "a label takes no focus";
  }
}

TEST_P(FocusableControl, NameSaysTheDeviceAndForAFieldThePort) {
  const std::string name(text().name);
  if (const auto device = device_of(control().id)) {
    // The second check looks for the other board's number (1 - device), so a device-1 control must
    // not also say "device 0".
    EXPECT_TRUE(contains(name, "device " + std::to_string(*device))) << name;
    EXPECT_FALSE(contains(name, "device " + std::to_string(1 - *device))) << name;
  } else {
    EXPECT_TRUE(contains(name, "devices")) << name;
  }
  if (const auto port = port_of(control().id)) {
    // The leading comma pins the port to its place after the device, as in "dvn_inp, device 1,
    // port 0".
    EXPECT_TRUE(contains(name, ", port " + std::to_string(*port))) << name;
    EXPECT_TRUE(contains(text().description, "port " + std::to_string(*port)));
  } else {
    // Controls other than fields must not mention a port at all.
    EXPECT_FALSE(contains(name, "port")) << name;
  }
}

// The label a field is read by is the nearest label that starts above or
// level with the field and not to its right, worked out here once more. A
// button or a bar has none.
TEST_P(FocusableControl, OnlyAFieldIsReadByALabelTheNearestAboveOrBeforeIt) {
  if (control().kind != ControlKind::TextBox) {
    EXPECT_EQ(label_of(index()), kControls.size());
    return;
  }
  const TwipsRect field = control().twips;
  std::optional<ControlId> nearest;
  // best starts at the maximum, so the first qualifying label always wins at first.
  long best = std::numeric_limits<long>::max();
  for (const ControlSpec& label : kControls) {
    if (label.kind != ControlKind::Label) continue;
    // The check skips labels whose left edge is right of the field's, or whose top is below the
    // field's bottom edge (top + height).
    if (label.twips.left > field.left || label.twips.top > field.top + field.height) continue;
    // The distance is between top-left corners, squared. For example, 120 left and 90 above gives
    // 14400 + 8100 = 22500. The strict < keeps the earlier label in kControls on a tie.
    const long dx = field.left - label.twips.left;
    const long dy = field.top - label.twips.top;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = label.id;
    }
  }
  ASSERT_TRUE(nearest.has_value());
  ASSERT_LT(label_of(index()), kControls.size());
  EXPECT_EQ(label_name(label_of(index())), control_name(*nearest));
}

// gtest names allow only letters, digits and underscores, so btnInp(1) becomes btnInp_1_.
INSTANTIATE_TEST_SUITE_P(InTabOrder, FocusableControl, ::testing::Range<std::size_t>(0, kFocusable),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name =
                               control_name(kControls[focusable_indexes()[info.param]].id);
                           for (char& c : name) {
                             if (c == '(' || c == ')') c = '_';
                           }
                           return name;
                         });

TEST(Spoken, NoTwoControlsSayTheSame) {
  std::set<std::string_view> names;
  std::set<std::string_view> descriptions;
  for (const std::size_t index : focusable_indexes()) {
    // insert().second is false for a repeat, and the failure then shows the repeated text.
    EXPECT_TRUE(names.insert(kControls[index].spoken.name).second)
        << "two controls are named " << kControls[index].spoken.name;
    EXPECT_TRUE(descriptions.insert(kControls[index].spoken.description).second)
        << "two controls are described as " << kControls[index].spoken.description;
  }
}

TEST(Spoken, LabelsStayPlainTextNamedByTheirCaption) {
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    if (kControls[index].kind != ControlKind::Label) continue;
    // Labels carry no spoken name or description of their own.
    EXPECT_TRUE(kControls[index].spoken.name.empty()) << control_name(kControls[index].id);
    EXPECT_TRUE(kControls[index].spoken.description.empty());
    // A label is never itself read by a label.
    EXPECT_EQ(label_of(index), kControls.size());
  }
}

TEST(Spoken, EveryLabelIsReadWithAField) {
  for (std::size_t label = 0; label < kControls.size(); ++label) {
    if (kControls[label].kind != ControlKind::Label) continue;
    bool reads_one = false;
    for (std::size_t field = 0; field < kControls.size(); ++field) {
      // This is the reverse of label_of: each label must be the result for at least one control.
      reads_one = reads_one || label_of(field) == label;
    }
    EXPECT_TRUE(reads_one) << control_name(kControls[label].id) << " is read with no field";
  }
}

TEST(Spoken, AControlThePanelLacksIsNamedInTheError) {
  try {
    // Whichever of index_of or at() throws, the message must be exactly this one, naming the group
    // and member.
    static_cast<void>(kControls.at(index_of({Group::txtNo, 1})).spoken);
    ADD_FAILURE() << "txtNo(1) was found";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "the panel has no control txtNo(1)");
  }
}

}  // namespace
}  // namespace dalvenix::panel
