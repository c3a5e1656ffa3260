// The panel's controls for assistive technology on Windows: each answers
// Microsoft Active Accessibility (and through it UI Automation's MSAA proxy)
// with its name and description from the control table (panel::Spoken), the description
// also as its help (UI Automation's HelpText), and with its role and value as
// the standard control's proxy would give them. The rest is the system's
// standard proxy for the control.
//
// A control answers WM_GETOBJECT for its client object with an IAccessible of
// its own that wraps the proxy from CreateStdAccessibleObject. The object
// holds only the window handle, the proxy and the texts of the table, so a
// client that keeps it after the window has gone meets no dangling pointer:
// the proxy then reports the window as gone.
#pragma once

#include <windows.h>

#include "panel/control_table.h"

namespace dalvenix::win32 {

// Gives a control that takes the focus its accessible object; the subclass
// that answers for it ends with the window. A label keeps the system's own. Throws Win32Error when
// the window cannot be subclassed.
void make_accessible(HWND control, panel::ControlId id);

// Gives a static whose text changes an accessible object named by its whole
// text as it is when asked, '&' included (the standard proxy takes an '&'
// for a mnemonic and drops it), with the static text role. Throws Win32Error
// when the window cannot be subclassed.
void make_named_by_its_text(HWND static_text);

// COM on this thread, single-threaded, for as long as it lives: what a window
// needs to hand out its accessible objects. Throws Win32Error when COM cannot
// be set up.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

}  // namespace dalvenix::win32
