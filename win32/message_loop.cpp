/*
 * The program's message loop and a subclass that lets Enter press a focused push button.
 * run_message_loop feeds each message to dispatch_message, which lets the panel's dialog manager
 * take it first and otherwise translates and dispatches it. press_on_enter installs enter_presses,
 * which removes itself on WM_NCDESTROY.
 */
#include "win32/message_loop.h"

#include <commctrl.h>

#include "win32/win32_error.h"

namespace dalvenix::win32 {
namespace {

// Apart from the accessibility subclass of win32/accessibility.cpp.
constexpr UINT_PTR kEnterSubclassId = 2;

LRESULT CALLBACK enter_presses(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                               UINT_PTR /*subclass*/, DWORD_PTR /*data*/) {
  switch (message) {
    case WM_GETDLGCODE:
      // The dialog manager presses the focused button on Enter when it says
      // it is the default one.
      if (GetFocus() == window) {
        const LRESULT code = DefSubclassProc(window, message, wparam, lparam);
        // Swaps the non-default flag for the default one, so IsDialogMessageW takes this focused
        // button as the default and presses it on Enter.
        return (code & ~static_cast<LRESULT>(DLGC_UNDEFPUSHBUTTON)) | DLGC_DEFPUSHBUTTON;
      }
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(window, &enter_presses, kEnterSubclassId); break;
    default: break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void dispatch_message(HWND panel, MSG& message) {
  // Once the panel is destroyed, messages pulled before WM_QUIT are still dispatched.
  if (IsWindow(panel) && IsDialogMessageW(panel, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int run_message_loop(HWND panel) {
  MSG message{};
  for (;;) {
    const BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result == 0) return static_cast<int>(message.wParam);
    if (result == -1) throw Win32Error("GetMessageW", GetLastError());
    dispatch_message(panel, message);
  }
}

void press_on_enter(HWND button) {
  if (!SetWindowSubclass(button, &enter_presses, kEnterSubclassId, 0)) {
    throw Win32Error("SetWindowSubclass (Enter on a button)", GetLastError());
  }
}

}  // namespace dalvenix::win32
