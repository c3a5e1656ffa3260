#include "panel/fatal_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/library_error.h"
#include "panel/main_window.h"

namespace dalvenix::panel {
namespace {

// Whether a handler has failed and the program is ending. Handlers run on the
// one UI thread only.
bool& program_ending() noexcept {
  static bool ending = false;
  return ending;
}

// A write that fails (a pipe whose reader has gone) is passed over.
void write_report(const std::string& report) noexcept {
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

[[noreturn]] void end_program(const std::string& report, const FatalReporter& reporter) noexcept {
  program_ending() = true;
  // The whole report goes to the error stream too, for whoever started the
  // program from a terminal or a script. When that fails (a pipe whose reader
  // has gone), the box and the status still tell.
  write_report(report);
  try {
    if (reporter) reporter(report_for_box(report));
  } catch (...) {
    // Showing the report failed as well; the status still tells.
  }
  std::exit(kFatalExitStatus);
}

}  // namespace

std::string fatal_report(const std::exception& failure) {
  std::string report(kApplicationTitle);
  if (dynamic_cast<const device::LibraryError*>(&failure) != nullptr) {
    report += " cannot reach the device library and must close.\n\n";
  } else {
    report += " met an unexpected error and must close.\n\n";
  }
  report += failure.what();
  return report;
}

std::string report_for_box(std::string_view report) {
  // A line end at the very end starts no further line.
  const std::string_view text =
      report.ends_with('\n') ? report.substr(0, report.size() - 1) : report;
  std::size_t lines = 1;
  std::size_t kept = 0;  // the length of the lines kept, with their line ends
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    if (lines == kReportBoxLines - 1) kept = at + 1;
    ++lines;
  }
  if (lines <= kReportBoxLines) return std::string(report);
  std::string shown(text.substr(0, kept));
  shown.append("… and ").append(std::to_string(lines - (kReportBoxLines - 1))).append(" more");
  return shown;
}

void run_guarded(const std::function<void()>& handler, const FatalReporter& report) noexcept {
  if (program_ending()) return;
  try {
    handler();
  } catch (const std::exception& failure) {
    end_program(fatal_report(failure), report);
  } catch (...) {
    end_program(std::string(kApplicationTitle) + " met an unknown error and must close.", report);
  }
}

void run_while_exiting(const std::function<void()>& work) noexcept {
  if (program_ending()) return;
  program_ending() = true;
  try {
    work();
  } catch (const std::exception& failure) {
    write_report(fatal_report(failure));
  } catch (...) {
    write_report(std::string(kApplicationTitle) + " met an unknown error and must close.");
  }
}

}  // namespace dalvenix::panel
