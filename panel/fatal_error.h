// The one place where a failure inside an event handler is caught, so that no
// exception crosses a toolkit's event loop: the failure is reported and the
// program ends with a non-zero status.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace dalvenix::panel {

inline constexpr int kFatalExitStatus = 1;

// Shows the report to the user and returns once it is dismissed. It first
// disables the window, so that nothing in it goes on acting meanwhile. None
// when nobody is there to answer a box (the session is ending): the report
// then goes to the error stream only.
using FatalReporter = std::function<void(std::string_view report)>;

// The report for a failure: what the program was doing and what failed.
std::string fatal_report(const std::exception& failure);

// How many lines of a report a box shows, so that it fits on any screen
// with its button: a search through many folders names each of them.
inline constexpr std::size_t kReportBoxLines = 12;

// The report as a box shows it: a report of more than kReportBoxLines lines
// keeps its first kReportBoxLines - 1 and ends with "… and N more", N the
// lines left out (for a load failure, the places tried). The error stream
// always gets the whole report.
std::string report_for_box(std::string_view report);

// Runs the handler. If it throws, writes the whole report to the error
// stream, shows report_for_box of it through `report` and ends the program
// with kFatalExitStatus; it does not return then. A write to the error
// stream that fails is passed over. Once a handler has failed
// the program is ending: while its report is up, run_guarded runs no further
// handler (a held scroll bar arrow, a timer, a close) and returns at once, so
// the library is not called again and the report is shown once.
void run_guarded(const std::function<void()>& handler, const FatalReporter& report) noexcept;

// For work done while the process is already ending through exit(): runs it
// unless a handler's failure is what ends the program. A failure is written
// to the error stream and the call returns; it never ends the process itself.
void run_while_exiting(const std::function<void()>& work) noexcept;

}  // namespace dalvenix::panel
