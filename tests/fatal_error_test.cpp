// run_guarded and the report it shows: the one place where a failure in a
// handler is caught, reported and ends the program.
#include "panel/fatal_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/library_error.h"

namespace dalvenix::panel {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// The reporter fails the test if it is called, so the case also checks that success reports
// nothing.
TEST(RunGuarded, RunsAHandlerThatSucceeds) {
  bool ran = false;
  run_guarded([&] { ran = true; }, [](std::string_view) { FAIL() << "nothing to report"; });
  EXPECT_TRUE(ran);
}

TEST(RunGuardedDeathTest, ReportsALibraryFailureAndEndsWithNonZeroStatus) {
  const auto failing = [] {
    throw device::EntryMissingError("dalvenix.dll", "_dvn_out@16", "procedure not found");
  };
  // The child process ends, so the reporter writes to stderr, which EXPECT_EXIT matches as a
  // regex; the brackets are escaped there.
  const auto reporter = [](std::string_view report) {
    fprintf(stderr, "shown: [%.*s]\n", static_cast<int>(report.size()), report.data());
  };
  // The expected report is a heading, a blank line, then the error's what().
  EXPECT_EXIT(run_guarded(failing, reporter), ::testing::ExitedWithCode(kFatalExitStatus),
              "shown: \\[DALVENIX cannot reach the device library and must close.\n\n"
              "dalvenix.dll has no entry _dvn_out@16: procedure not found\\]");
}

// The reporter re-enters run_guarded twice. "handler ran" also matches inside "another handler
// ran", so a count of 1 shows that neither nested handler ran.
TEST(RunGuardedDeathTest, NoHandlerRunsWhileTheReportIsUpAndItIsShownOnce) {
  // As a held scroll bar arrow does: the failing handler is asked for again
  // while its report is up.
  const auto failing = [] {
    fprintf(stderr, "handler ran\n");
    throw device::EntryMissingError("dalvenix.dll", "_dvn_out@16", "procedure not found");
  };
  std::function<void(std::string_view)> reporter;
  reporter = [&](std::string_view) {
    fprintf(stderr, "report shown\n");
    run_guarded(failing, reporter);
    run_guarded([] { fprintf(stderr, "another handler ran\n"); }, reporter);
  };
  // Counts matches by restarting one past the start of each one found.
  const auto occurrences = [](const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++count;
    }
    return count;
  };
  // "must close" does not come from the reporter, which prints only "report shown"; its count of 1
  // shows run_guarded wrote the report to stderr once.
  EXPECT_EXIT(run_guarded(failing, reporter), ::testing::ExitedWithCode(kFatalExitStatus),
              ::testing::AllOf(
                  ::testing::ResultOf(
                      [&](const std::string& err) { return occurrences(err, "handler ran"); }, 1U),
                  ::testing::ResultOf(
                      [&](const std::string& err) { return occurrences(err, "report shown"); }, 1U),
                  ::testing::ResultOf(
                      [&](const std::string& err) { return occurrences(err, "must close"); }, 1U)));
}

// A std::exception is expected to be reported with its what(), anything else as "unknown error",
// and a null reporter is accepted, with the text still reaching stderr.
TEST(RunGuardedDeathTest, AnyOtherFailureEndsTheProgramToo) {
  EXPECT_EXIT(run_guarded([] { throw std::out_of_range("bar level 13"); }, nullptr),
              ::testing::ExitedWithCode(kFatalExitStatus), "unexpected error.*bar level 13");
  EXPECT_EXIT(run_guarded([] { throw 42; }, nullptr), ::testing::ExitedWithCode(kFatalExitStatus),
              "unknown error");
}

// --- the report box --------------------------------------------------------

// "line 1\nline 2\n...": `count` numbered lines.
std::string numbered_lines(std::size_t count) {
  // Lines are joined with '\n' and there is no final line end; a count of 0 gives "".
  std::string text;
  for (std::size_t line = 1; line <= count; ++line) {
    if (line > 1) text += '\n';
    text += "line " + std::to_string(line);
  }
  return text;
}

struct BoxCase {
  const char* name;
  std::string report;
  std::string shown;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class ReportForBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ReportForBox, KeepsTheFirstLinesAndCountsTheRest) {
  EXPECT_EQ(report_for_box(GetParam().report), GetParam().shown);
}

// A final line end adds no line. When the report is too long, the last line that would fit is
// replaced by the count, so kReportBoxLines + 1 lines keep kReportBoxLines - 1 and leave "2 more".
// kReportBoxLines + 4 line ends make that many empty lines, leaving 5. 68 lines, a 65-place report
// with its three heading lines, keep 11 and leave 57.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ReportForBox,
    ::testing::Values(BoxCase{"one line", "line 1", "line 1"}, BoxCase{"empty", "", ""},
                      BoxCase{"as many lines as fit", numbered_lines(kReportBoxLines),
                              numbered_lines(kReportBoxLines)},
                      BoxCase{"as many lines as fit and a line end",
                              numbered_lines(kReportBoxLines) + "\n",
                              numbered_lines(kReportBoxLines) + "\n"},
                      BoxCase{"one line more", numbered_lines(kReportBoxLines + 1),
                              numbered_lines(kReportBoxLines - 1) + "\n… and 2 more"},
                      BoxCase{"one line more and a line end",
                              numbered_lines(kReportBoxLines + 1) + "\n",
                              numbered_lines(kReportBoxLines - 1) + "\n… and 2 more"},
                      BoxCase{"empty lines count too", std::string(kReportBoxLines + 4, '\n'),
                              std::string(kReportBoxLines - 1, '\n') + "… and 5 more"},
                      BoxCase{"65 places", numbered_lines(68),
                              numbered_lines(kReportBoxLines - 1) + "\n… and 57 more"}),
    [](const auto& info) {
      // Spaces become underscores, because test names cannot hold spaces.
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// stderr is expected to carry the full report, up to the last place, before the box line. The box
// keeps the heading, the blank line, the "cannot load" line and eight places, and the later places
// appear only on stderr.
TEST(RunGuardedDeathTest, ALongSearchIsCutInTheBoxAndWholeOnTheErrorStream) {
  // A search through 65 folders, as a long PATH gives on Windows.
  std::vector<device::Place> attempts;
  for (int folder = 1; folder <= 65; ++folder) {
    attempts.push_back({"C:\\Folder" + std::to_string(folder) + "\\dalvenix.dll", "is not there"});
  }
  const auto failing = [&] { throw device::LibraryLoadError("dalvenix.dll", attempts); };
  const auto reporter = [](std::string_view report) {
    fprintf(stderr, "box: [%.*s]\n", static_cast<int>(report.size()), report.data());
  };
  // The box: the heading, the first eight places and how many more there are.
  // The error stream, before it: every place.
  EXPECT_EXIT(run_guarded(failing, reporter), ::testing::ExitedWithCode(kFatalExitStatus),
              AllOf(HasSubstr("C:\\Folder65\\dalvenix.dll is not there\nbox: [DALVENIX cannot "
                              "reach the device library and must close.\n\ncannot load "
                              "dalvenix.dll; tried in this order:\n- C:\\Folder1\\dalvenix.dll"),
                    HasSubstr("- C:\\Folder7\\dalvenix.dll is not there\n"
                              "- C:\\Folder8\\dalvenix.dll is not there\n… and 57 more]"),
                    HasSubstr("- C:\\Folder64\\dalvenix.dll is not there\n")));
}

}  // namespace
}  // namespace dalvenix::panel
