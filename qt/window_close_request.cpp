#include "qt/window_close_request.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace dalvenix::qt {
namespace {

// The atom of a name on the application's X connection; XCB_ATOM_NONE when
// there is none.
xcb_atom_t atom(std::string_view name) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return XCB_ATOM_NONE;
  xcb_connection_t* connection = x11->connection();
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

std::optional<WId> window_close_request(const QByteArray& event_type, const void* message) {
  if (event_type != "xcb_generic_event_t" || message == nullptr) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event that another client sent, as a window manager does.
  constexpr std::uint8_t kSentEventBit = 0x80;
  if ((event->response_type & static_cast<std::uint8_t>(~kSentEventBit)) != XCB_CLIENT_MESSAGE) {
    return std::nullopt;
  }
  const auto* client_message = static_cast<const xcb_client_message_event_t*>(message);
  static const xcb_atom_t protocols = atom("WM_PROTOCOLS");
  static const xcb_atom_t delete_window = atom("WM_DELETE_WINDOW");
  if (client_message->format != 32 || protocols == XCB_ATOM_NONE ||
      client_message->type != protocols || client_message->data.data32[0] != delete_window) {
    return std::nullopt;
  }
  return WId{client_message->window};
}

WindowCloseRequests::WindowCloseRequests() {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowCloseRequests::~WindowCloseRequests() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

bool WindowCloseRequests::nativeEventFilter(const QByteArray& event_type, void* message,
                                            qintptr* /*result*/) {
  const std::optional<WId> id = window_close_request(event_type, message);
  // With no modal window up, Qt delivers the request itself.
  if (!id || QGuiApplication::modalWindow() == nullptr) return false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() == nullptr || window->winId() != *id) continue;
    // The box itself is not blocked: Qt delivers its close as ever.
    if (window == QGuiApplication::modalWindow()) return false;
    window->close();
    return true;
  }
  return false;
}

}  // namespace dalvenix::qt
