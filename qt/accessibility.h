// The panel for assistive technology and the keyboard: each control gets its
// accessible name and description from the control table, each field the
// label that names it, and Enter presses a focused button as Space does.
// Nothing drawn changes.
#pragma once

#include <QWidget>
#include <array>

#include "panel/control_table.h"

namespace dalvenix::qt {

// The window's controls, parallel to panel::kControls.
using ControlWidgets = std::array<QWidget*, panel::kControls.size()>;

// Once the controls are made, before the window is shown.
void make_accessible(const ControlWidgets& controls);

}  // namespace dalvenix::qt
