// What assistive technology says for each control of the control table: its
// accessible name and description, and for a field the label that names it.
// Both front-ends give these to their toolkit's accessibility interface;
// nothing drawn depends on them.
//
// Each focusable control's name holds its visible caption or label, so that a
// person using speech input can say what is on the screen; it says the device
// the control works on, and for a field the port. No two names are the same.
// The labels keep their caption as their name and have no entry text here.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "panel/control_table.h"

namespace dalvenix::panel {

struct AccessibleText {
  ControlId id;
  std::string_view name;         // empty for a label: its caption names it
  std::string_view description;  // empty for a label
  // The label that names a field, for the toolkit's "labelled by" relation.
  std::optional<ControlId> labelled_by;
};

// Parallel to kControls: the same controls in the same order.
inline constexpr std::array<AccessibleText, kControls.size()> kAccessibleText{{
    {{Group::btnFind, 0},
     "dvn_find, all devices",
     "Finds the attached devices and shows how many there are in the count field",
     std::nullopt},
    {{Group::btnInp, 0},
     "dvn_inp, device 0",
     "Reads ports 0 and 1 of device 0 into InpData",
     std::nullopt},
    {{Group::BtnOut, 0},
     "dvn_out, device 0",
     "Writes OutData to ports 0 and 1 of device 0",
     std::nullopt},
    {{Group::hsbVol, 0},
     "Bar level, device 0",
     "Sets how many of the 12 lines of device 0 are on, from the lowest, and shows what was "
     "written in OutData",
     std::nullopt},
    {{Group::txtOutDat, 0},
     "OutData, device 0, port 0",
     "Two hex digits that dvn_out writes to port 0 of device 0",
     ControlId{Group::Label4, kNoMember}},
    {{Group::txtInpDat, 0},
     "InpData, device 0, port 0",
     "What dvn_inp last read from port 0 of device 0, in hex",
     ControlId{Group::Label2, kNoMember}},
    {{Group::txtOutDat, 1},
     "OutData, device 0, port 1",
     "Two hex digits that dvn_out writes to port 1 of device 0",
     ControlId{Group::Label4, kNoMember}},
    {{Group::txtInpDat, 1},
     "InpData, device 0, port 1",
     "What dvn_inp last read from port 1 of device 0, in hex",
     ControlId{Group::Label2, kNoMember}},
    {{Group::txtInpDat, 3},
     "InpData, device 1, port 1",
     "What dvn_inp last read from port 1 of device 1, in hex",
     ControlId{Group::Label3, kNoMember}},
    {{Group::txtOutDat, 3},
     "OutData, device 1, port 1",
     "Two hex digits that dvn_out writes to port 1 of device 1",
     ControlId{Group::Label5, kNoMember}},
    {{Group::txtInpDat, 2},
     "InpData, device 1, port 0",
     "What dvn_inp last read from port 0 of device 1, in hex",
     ControlId{Group::Label3, kNoMember}},
    {{Group::txtOutDat, 2},
     "OutData, device 1, port 0",
     "Two hex digits that dvn_out writes to port 0 of device 1",
     ControlId{Group::Label5, kNoMember}},
    {{Group::hsbVol, 1},
     "Bar level, device 1",
     "Sets how many of the 12 lines of device 1 are on, from the lowest, and shows what was "
     "written in OutData",
     std::nullopt},
    {{Group::BtnOut, 1},
     "dvn_out, device 1",
     "Writes OutData to ports 0 and 1 of device 1",
     std::nullopt},
    {{Group::btnInp, 1},
     "dvn_inp, device 1",
     "Reads ports 0 and 1 of device 1 into InpData",
     std::nullopt},
    // Named by Label1, "-(個数）".
    {{Group::txtNo, 0},
     "-(個数）, number of devices",
     "How many devices dvn_find found",
     ControlId{Group::Label1, kNoMember}},
    {{Group::Label1, kNoMember}, "", "", std::nullopt},
    {{Group::Label2, kNoMember}, "", "", std::nullopt},
    {{Group::Label3, kNoMember}, "", "", std::nullopt},
    {{Group::Label4, kNoMember}, "", "", std::nullopt},
    {{Group::Label5, kNoMember}, "", "", std::nullopt},
}};

constexpr bool parallels_the_control_table(
    const std::array<AccessibleText, kControls.size()>& texts) {
  for (std::size_t index = 0; index < texts.size(); ++index) {
    if (!(texts[index].id == kControls[index].id)) return false;
  }
  return true;
}
static_assert(parallels_the_control_table(kAccessibleText),
              "kAccessibleText must list the controls of kControls in the same order");

// The entry of a control; throws std::out_of_range naming a control the
// panel does not have.
const AccessibleText& accessible_text(ControlId id);

}  // namespace dalvenix::panel
