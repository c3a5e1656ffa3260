/*
 * Turns Qt's fatal message from inside the QApplication constructor into a readable report.
 * open_application installs on_start_message as the message handler only for the constructor and
 * keeps the earlier handler in previous_handler. A message that is not fatal passes on to that
 * earlier handler. A fatal one restores it, writes summary and body to stderr, sends them through
 * notify_desktop on the session bus and ends the program with kStartFailureStatus.
 */
#include "qt/start_failure.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

#include "panel/version.h"
#include "qt/program_end.h"
#include "qt/text_conversion.h"

namespace dalvenix::qt {
namespace {

// How long the notification service has to answer: a desktop start waits
// for nothing else.
constexpr int kNotifyTimeoutMs = 5000;

// Set by open_application and read by on_start_message; null when no handler was installed before,
// and then non-fatal messages are dropped.
QtMessageHandler previous_handler = nullptr;

// Installed only while the QApplication is being made.
void on_start_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (previous_handler != nullptr) previous_handler(type, context, message);
    return;
  }
  // Restored first, so any message raised while reporting goes to the earlier handler instead of
  // coming back here.
  qInstallMessageHandler(previous_handler);
  const std::string summary = start_failure_summary();
  const std::string body = start_failure_body(to_std_string(message));
  std::fprintf(stderr, "%s\n\n%s\n", summary.c_str(), body.c_str());
  // Flushed before the bus call, which can block for up to kNotifyTimeoutMs, so the report is
  // already on stderr during that wait.
  std::fflush(stderr);
  notify_desktop(summary, body);
  end_program(kStartFailureStatus);
}

}  // namespace

std::string start_failure_summary() {
  return std::string(panel::kApplicationTitle) + " cannot start: it can open no display.";
}

std::string start_failure_body(std::string_view qt_message) {
  std::string body =
      "Neither a Wayland compositor nor an X server could be reached. On a Wayland desktop, "
      "install qt6-wayland.";
  // An empty Qt message adds nothing, so the body never ends in two bare newlines.
  if (!qt_message.empty()) body.append("\n\n").append(qt_message);
  return body;
}

bool notify_desktop(const std::string& summary, const std::string& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus no call is made at all.
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
  call << to_qstring(panel::kApplicationTitle) << 0U << QStringLiteral("dalvenix-test")
       << to_qstring(summary) << to_qstring(body) << QStringList() << QVariantMap() << -1;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kNotifyTimeoutMs);
  // An error reply, or no answer within the timeout, has another type and gives false.
  return reply.type() == QDBusMessage::ReplyMessage;
}

std::unique_ptr<QApplication> open_application(int& argc, char** argv) {
  previous_handler = qInstallMessageHandler(&on_start_message);
  auto application = std::make_unique<QApplication>(argc, argv);
  // Put back right after construction, so later fatal messages take the earlier handling and not
  // this report.
  qInstallMessageHandler(previous_handler);
  return application;
}

}  // namespace dalvenix::qt
