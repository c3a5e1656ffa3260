// The program's message loop and its keyboard. Keystrokes go through the
// dialog manager (IsDialogMessageW) first, so that Tab and Shift+Tab move the
// focus through the panel's controls as in a dialog box, and Enter presses
// the push button that has the focus.
#pragma once

#include <windows.h>

namespace dalvenix::win32 {

// Hands one message to the dialog manager of `panel`, or dispatches it.
void dispatch_message(HWND panel, MSG& message);

// Runs until WM_QUIT and returns its exit code.
int run_message_loop(HWND panel);

// Makes Enter press the push button while it has the focus, as in a dialog;
// the button's look stays as it is. The subclass that does it ends with the
// window. Throws Win32Error when the window cannot be subclassed.
void press_on_enter(HWND button);

}  // namespace dalvenix::win32
