// The window system's request to close a top-level window reaches it as
// QWindow::close() does, also while a modal message box blocks the window:
// the window's closeEvent then hands it to the handlers, which carry it out
// once the box is answered.
//
// Qt turns a request into QWindow::close() itself on Wayland (the
// compositor's xdg_toplevel close), which passes a modal box. On X11 it
// delivers WM_DELETE_WINDOW only to a window that no modal box blocks and
// drops it otherwise. A WindowCloseRequests, installed on the application,
// recognises that request among the native events of every window and closes
// the QWindow it names whatever is up. Events of other window systems pass
// through untouched.
#pragma once

#include <QtGui/qwindowdefs.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <optional>

namespace dalvenix::qt {

class WindowCloseRequests final : public QAbstractNativeEventFilter {
 public:
  // Installed on the application for as long as it lives; one per process.
  WindowCloseRequests();
  ~WindowCloseRequests() override;
  WindowCloseRequests(const WindowCloseRequests&) = delete;
  WindowCloseRequests& operator=(const WindowCloseRequests&) = delete;
  WindowCloseRequests(WindowCloseRequests&&) = delete;
  WindowCloseRequests& operator=(WindowCloseRequests&&) = delete;

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;
};

// The native id of the window a native event asks to close, as the
// application's native event filters receive it; none for any other event
// and for every event of another window system.
std::optional<WId> window_close_request(const QByteArray& event_type, const void* message);

}  // namespace dalvenix::qt
