// The panel for assistive technology: each control gets its accessible name
// and description from the control table (panel::Spoken), and the window is
// a frame named by its title, with the announcer among its children. Nothing
// drawn changes.
//
// A field has no "labelled by" relation: where a field has one, Orca speaks
// the label's text in place of the field's own name, and the four OutData
// fields, say, would all be "OutData". Each field's name holds its label.
#pragma once

#include <QWidget>
#include <array>

#include "panel/control_table.h"

namespace dalvenix::qt {

class Announcer;

// The window's controls, parallel to panel::kControls.
using ControlWidgets = std::array<QWidget*, panel::kControls.size()>;

// Once the controls and the announcer are made, before the window is shown.
void make_accessible(QWidget& window, const ControlWidgets& controls, Announcer& announcer);

}  // namespace dalvenix::qt
