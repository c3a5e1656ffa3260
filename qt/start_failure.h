// The start where Qt can open no display: neither a Wayland compositor nor
// an X server (a desktop without Xwayland and without Qt's Wayland plugin, a
// session that has gone, a start from a service). Qt then ends the program
// from inside the QApplication constructor with a fatal message on the error
// stream and an abort, which a start from the desktop entry shows nowhere.
//
// open_application reports it instead: a line that says what is wrong and
// Qt's own message go to the error stream, the same goes to the desktop as a
// notification through org.freedesktop.Notifications on the session bus
// where there is one, and the program ends with status 1.
#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <string_view>

namespace dalvenix::qt {

inline constexpr int kStartFailureStatus = 1;

// The QApplication, or the report above and the end of the program. argc and
// argv must outlive it, as QApplication requires.
std::unique_ptr<QApplication> open_application(int& argc, char** argv);

// The report's summary and body for Qt's fatal message.
std::string start_failure_summary();
std::string start_failure_body(std::string_view qt_message);

// Asks the desktop's notification service on the session bus to show the
// report. Returns whether it took it; false when there is no session bus or
// no service on it, within a few seconds.
bool notify_desktop(const std::string& summary, const std::string& body);

}  // namespace dalvenix::qt
