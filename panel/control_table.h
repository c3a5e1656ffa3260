// frmMain as data: the window, every control with its group, member index,
// kind, caption or initial text, position in twips, tab order and what a
// screen reader says for it, and the scroll bars' range. Both front-ends
// build the window and its accessibility from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dalvenix::panel {

// The control groups and the single labels.
enum class Group : std::uint8_t {
  btnFind,
  btnInp,
  BtnOut,
  hsbVol,
  txtOutDat,
  txtInpDat,
  txtNo,
  Label1,
  Label2,
  Label3,
  Label4,
  Label5,
};

std::string_view group_name(Group group);

// The member index single labels carry: they belong to no group.
inline constexpr std::int16_t kNoMember = -1;

struct ControlId {
  Group group;
  std::int16_t member;
  friend constexpr bool operator==(const ControlId&, const ControlId&) = default;
};

enum class ControlKind : std::uint8_t { Button, HorizontalScrollBar, TextBox, Label };

// A rectangle from the top-left corner of the client area, in the unit the
// tag names: the table's twips, or pixels once converted (panel/twips.h).
template <class Unit>
struct Rect {
  int left;
  int top;
  int width;
  int height;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
struct Twips;  // 1/1440 inch
using TwipsRect = Rect<Twips>;

// What assistive technology says for a control: its accessible name and
// description. Nothing drawn depends on them.
//
// Each focusable control's name holds its visible caption or, for a field,
// the text of the label a sighted user reads it by (label_of), so that a
// person using speech input can say what is on the screen; it says the
// device the control works on, and for a field the port. No two names are
// the same. A label has neither: its caption names it.
struct Spoken {
  std::string_view name;
  std::string_view description;
};

struct ControlSpec {
  ControlId id;
  ControlKind kind;
  std::string_view text;  // caption or initial text; empty for scroll bars
  TwipsRect twips;        // from the top-left corner of the client area
  int tab_order;          // labels have one too, but never take the focus
  Spoken spoken;          // empty for a label
};

inline constexpr std::string_view kWindowCaption = "DALVENIX TEST";
inline constexpr int kClientWidthTwips = 5265;
inline constexpr int kClientHeightTwips = 2925;

// Both hsbVol bars.
struct ScrollRange {
  int minimum;
  int maximum;
  int initial;
  int small_change;  // per arrow
  int large_change;  // per trough click
};
inline constexpr ScrollRange kBarRange{0, 12, 0, 1, 1};

// Every control, in tab order. The front-ends rely on it: Win32's dialog
// manager moves the focus in creation order, and Qt's tab chain is set in
// the table's order.
inline constexpr std::array<ControlSpec, 21> kControls{{
    {{Group::btnFind, 0},
     ControlKind::Button,
     "dvn_find",
     {1320, 240, 1215, 495},
     0,
     {"dvn_find, all devices",
      "Finds the attached devices and shows how many there are in the count field"}},
    {{Group::btnInp, 0},
     ControlKind::Button,
     "dvn_inp",
     {1320, 1080, 1215, 495},
     1,
     {"dvn_inp, device 0", "Reads ports 0 and 1 of device 0 into InpData"}},
    {{Group::BtnOut, 0},
     ControlKind::Button,
     "dvn_out",
     {1320, 1920, 1215, 495},
     2,
     {"dvn_out, device 0", "Writes OutData to ports 0 and 1 of device 0"}},
    {{Group::hsbVol, 0},
     ControlKind::HorizontalScrollBar,
     "",
     {1320, 2520, 1215, 255},
     3,
     {"Bar level, device 0",
      "Sets how many of the 12 lines of device 0 are on, from the lowest, and shows what was "
      "written in OutData"}},
    {{Group::txtOutDat, 0},
     ControlKind::TextBox,
     "00",
     {840, 2040, 375, 270},
     4,
     {"OutData, device 0, port 0", "Two hex digits that dvn_out writes to port 0 of device 0"}},
    {{Group::txtInpDat, 0},
     ControlKind::TextBox,
     "00",
     {840, 1200, 375, 270},
     5,
     {"InpData, device 0, port 0", "What dvn_inp last read from port 0 of device 0, in hex"}},
    {{Group::txtOutDat, 1},
     ControlKind::TextBox,
     "00",
     {480, 2040, 375, 270},
     6,
     {"OutData, device 0, port 1", "Two hex digits that dvn_out writes to port 1 of device 0"}},
    {{Group::txtInpDat, 1},
     ControlKind::TextBox,
     "00",
     {480, 1200, 375, 270},
     7,
     {"InpData, device 0, port 1", "What dvn_inp last read from port 1 of device 0, in hex"}},
    {{Group::txtInpDat, 3},
     ControlKind::TextBox,
     "00",
     {3000, 1200, 375, 270},
     8,
     {"InpData, device 1, port 1", "What dvn_inp last read from port 1 of device 1, in hex"}},
    {{Group::txtOutDat, 3},
     ControlKind::TextBox,
     "00",
     {3000, 2040, 375, 270},
     9,
     {"OutData, device 1, port 1", "Two hex digits that dvn_out writes to port 1 of device 1"}},
    {{Group::txtInpDat, 2},
     ControlKind::TextBox,
     "00",
     {3360, 1200, 375, 270},
     10,
     {"InpData, device 1, port 0", "What dvn_inp last read from port 0 of device 1, in hex"}},
    {{Group::txtOutDat, 2},
     ControlKind::TextBox,
     "00",
     {3360, 2040, 375, 270},
     11,
     {"OutData, device 1, port 0", "Two hex digits that dvn_out writes to port 0 of device 1"}},
    {{Group::hsbVol, 1},
     ControlKind::HorizontalScrollBar,
     "",
     {3840, 2520, 1215, 255},
     12,
     {"Bar level, device 1",
      "Sets how many of the 12 lines of device 1 are on, from the lowest, and shows what was "
      "written in OutData"}},
    {{Group::BtnOut, 1},
     ControlKind::Button,
     "dvn_out",
     {3840, 1920, 1215, 495},
     13,
     {"dvn_out, device 1", "Writes OutData to ports 0 and 1 of device 1"}},
    {{Group::btnInp, 1},
     ControlKind::Button,
     "dvn_inp",
     {3840, 1080, 1215, 495},
     14,
     {"dvn_inp, device 1", "Reads ports 0 and 1 of device 1 into InpData"}},
    {{Group::txtNo, 0},
     ControlKind::TextBox,
     "00",
     {840, 360, 375, 270},
     15,
     {"-(個数）, number of devices", "How many devices dvn_find found"}},
    // A hyphen, an ASCII "(", 個数 and a full-width "）".
    {{Group::Label1, kNoMember}, ControlKind::Label, "-(個数）", {120, 368, 615, 255}, 16, {}},
    {{Group::Label2, kNoMember}, ControlKind::Label, "InpData", {480, 840, 855, 255}, 17, {}},
    {{Group::Label3, kNoMember}, ControlKind::Label, "InpData", {3000, 840, 855, 255}, 18, {}},
    {{Group::Label4, kNoMember}, ControlKind::Label, "OutData", {480, 1680, 855, 255}, 19, {}},
    {{Group::Label5, kNoMember}, ControlKind::Label, "OutData", {3000, 1680, 855, 255}, 20, {}},
}};

// Whether every control stands at the index of its tab order.
constexpr bool lists_in_tab_order(const std::array<ControlSpec, kControls.size()>& controls) {
  for (std::size_t index = 0; index < controls.size(); ++index) {
    if (controls[index].tab_order != static_cast<int>(index)) return false;
  }
  return true;
}
static_assert(lists_in_tab_order(kControls),
              "the control table must list the controls in tab order");

// The control's index in kControls; throws std::out_of_range naming a control
// the panel does not have.
std::size_t index_of(ControlId id);

// Whether the control takes the keyboard focus (every kind but labels).
constexpr bool takes_focus(const ControlSpec& control) {
  return control.kind != ControlKind::Label;
}

// The label a sighted user reads a field by: the nearest label that starts
// above or level with the field and not to its right. kControls.size() for a
// control that is not a field, or a field with no such label.
constexpr std::size_t label_of(std::size_t field) {
  const ControlSpec& control = kControls.at(field);
  std::size_t nearest = kControls.size();
  if (control.kind != ControlKind::TextBox) return nearest;
  long best = 0;
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    const ControlSpec& label = kControls.at(index);
    if (label.kind != ControlKind::Label) continue;
    if (label.twips.left > control.twips.left ||
        label.twips.top > control.twips.top + control.twips.height) {
      continue;
    }
    const long dx = control.twips.left - label.twips.left;
    const long dy = control.twips.top - label.twips.top;
    if (nearest == kControls.size() || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = index;
    }
  }
  return nearest;
}

// What a control's name must hold: a button's caption, a field's label; a bar
// shows neither, and so holds the empty text.
constexpr std::string_view visible_text(std::size_t index) {
  const ControlSpec& control = kControls.at(index);
  if (control.kind != ControlKind::TextBox) return control.text;
  const std::size_t label = label_of(index);
  return label < kControls.size() ? kControls.at(label).text : std::string_view{};
}

// Every focusable control has a name, no other control has the same, and it
// holds the caption or label on the screen; a field has a label. A label has
// no spoken text of its own.
constexpr bool names_are_spoken_right() {
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    const ControlSpec& control = kControls.at(index);
    if (!takes_focus(control)) {
      if (!control.spoken.name.empty() || !control.spoken.description.empty()) return false;
      continue;
    }
    if (control.spoken.name.empty() || control.spoken.description.empty()) return false;
    if (control.kind == ControlKind::TextBox && label_of(index) == kControls.size()) return false;
    if (control.spoken.name.find(visible_text(index)) == std::string_view::npos) return false;
    for (std::size_t other = 0; other < index; ++other) {
      if (kControls.at(other).spoken.name == control.spoken.name) return false;
    }
  }
  return true;
}
static_assert(names_are_spoken_right(),
              "every focusable control needs a name of its own that holds its caption or label");

// "btnInp(1)", "Label1": the control's name as the code and messages use it.
std::string control_name(ControlId id);

}  // namespace dalvenix::panel
