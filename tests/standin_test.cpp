// The library's simulated boards and its trace, reached through the real
// binding. The simulation gives two boards unless a test says otherwise.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/dalvenix_library.h"
#include "platform/unique_fd.h"
#include "scratch_folder.h"
#include "trace_file.h"

namespace dalvenix::device {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Members are built in declaration order: trace_path refers into trace_file, so it must stay
// declared after it. The library is built before SetUp changes the environment.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two boards is the default; a test that wants another count sets this again before dvn_find.
    setenv("DALVENIX_SIM_DEVICES", "2", 1);
    // No boards file of this machine's user takes part.
    unsetenv("DALVENIX_BOARDS");
    // XDG_CONFIG_HOME points at the empty scratch folder, so the user's own configuration plays no
    // part.
    setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);
  }
  void TearDown() override {
    // Every test ends with the boards released, including tests that fail an assertion partway.
    library.dvn_free(0, 0, 0, 0);
    unsetenv("DALVENIX_SIM_DEVICES");
    unsetenv("XDG_CONFIG_HOME");
  }

  [[nodiscard]] std::vector<std::string> trace() const { return trace_file.lines(); }

  std::optional<std::uint8_t> read(std::int32_t port) {
    // The byte starts as 0xEE, but the result depends only on the return code: nonzero gives
    // nullopt whatever the byte holds.
    std::uint8_t byte = 0xEE;
    if (library.dvn_inp(reinterpret_cast<std::intptr_t>(&byte), port, 0, 0) != 0) return {};
    return byte;
  }

  testing::ScratchFolder config_home;
  testing::TraceFile trace_file;
  const std::filesystem::path& trace_path = trace_file.path();
  DalvenixLibrary library;
};

TEST_F(StandIn, TracesEveryCallAsItHappens) {
  library.dvn_find(0, 0, 0, 0);
  library.dvn_getdevs(0, 0, 0, 0);
  library.dvn_seldev(1, 0, 0, 0);
  library.dvn_out(1, 15, 0, 0);
  // The trace is checked after four calls and before any further call, which shows each line
  // reached the file at once.
  EXPECT_EQ(trace().size(), 4U) << "each line is flushed at once";
  read(1);
  library.dvn_out(0, -1, 0, 0);
  library.dvn_seldev(7, 0, 0, 0);
  read(0);
  library.dvn_free(0, 0, 0, 0);
  // The pointer argument is traced as "*". Port 1 written with 15 reads back as 0F, and out with
  // -1 is accepted. After the failed dvn_seldev(7), reading port 0 fails with "--" even though
  // board 1 had been selected.
  EXPECT_THAT(trace(), ElementsAre("dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2",
                                   "dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(1, 15, 0, 0) = 0",
                                   "dvn_inp(*, 1, 0, 0) = 0 -> 0F", "dvn_out(0, -1, 0, 0) = 0",
                                   "dvn_seldev(7, 0, 0, 0) = -1", "dvn_inp(*, 0, 0, 0) = -1 -> --",
                                   "dvn_free(0, 0, 0, 0) = 0"));
}

TEST_F(StandIn, WithoutATraceFileItWritesNothing) {
  unsetenv("DALVENIX_SIM_TRACE");
  library.dvn_find(0, 0, 0, 0);
  // With no trace setting, not even an empty file is created.
  EXPECT_FALSE(std::filesystem::exists(trace_path));
}

TEST_F(StandIn, NothingIsSelectedBeforeTheFirstSelection) {
  // A fresh load: no dvn_seldev yet, so there is no board to read.
  EXPECT_EQ(read(0), std::nullopt);
  EXPECT_EQ(library.dvn_out(0, 1, 0, 0), -1);
}

TEST_F(StandIn, RefusesPortsItDoesNotHave) {
  library.dvn_seldev(0, 0, 0, 0);
  // Port 2 is refused: these boards have only ports 0 and 1.
  EXPECT_EQ(library.dvn_out(2, 1, 0, 0), -1);
  EXPECT_EQ(read(-1), std::nullopt);
  // An address of 0 gets -1 instead of a byte stored.
  EXPECT_EQ(library.dvn_inp(0, 0, 0, 0), -1) << "no address, nothing stored";
}

struct DevicesCase {
  const char* setting;  // nullptr: not set, and no boards file either
  // From the cases: 0 when boards are found, 1 when the count is 0 or unset, and 2 when the
  // setting is invalid.
  std::int32_t find_result;
  std::int32_t devices;
  bool explained;  // a "#" line in the trace says why
};

// gtest uses this to show the setting in a failure's name and message.
void PrintTo(const DevicesCase& c, std::ostream* os) {
  *os << (c.setting != nullptr ? std::string("\"") + c.setting + "\"" : "unset");
}

class StandInDevices : public StandIn, public ::testing::WithParamInterface<DevicesCase> {};

TEST_P(StandInDevices, FindsWhatTheEnvironmentAttaches) {
  if (GetParam().setting != nullptr) {
    setenv("DALVENIX_SIM_DEVICES", GetParam().setting, 1);
  } else if (std::filesystem::exists("/etc/dalvenix-test/boards.conf")) {
    GTEST_SKIP() << "this machine has a boards file, /etc/dalvenix-test/boards.conf";
  } else {
    unsetenv("DALVENIX_SIM_DEVICES");
  }
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), GetParam().find_result);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), GetParam().devices);
  const auto lines = trace();
  ASSERT_FALSE(lines.empty());
  if (GetParam().explained) {
    EXPECT_THAT(lines.front(), StartsWith("# DALVENIX_SIM_DEVICES"));
    // dvn_find and dvn_getdevs give two lines; an invalid setting adds the "#" line first, making
    // three.
    EXPECT_EQ(lines.size(), 3U);
  } else {
    EXPECT_EQ(lines.size(), 2U);
  }
  // The last board present works, the one after it is absent.
  if (GetParam().devices > 0) {
    EXPECT_EQ(library.dvn_seldev(GetParam().devices - 1, 0, 0, 0), 0);
  }
  EXPECT_EQ(library.dvn_seldev(GetParam().devices, 0, 0, 0), -1);
}

// Leading zeros are accepted ("016" is 16, "0002" is 2), while values above 16, signs, spaces,
// empty text, words and overflowing numbers are all invalid.
INSTANTIATE_TEST_SUITE_P(
    Settings, StandInDevices,
    ::testing::Values(DevicesCase{nullptr, 1, 0, false}, DevicesCase{"2", 0, 2, false},
                      DevicesCase{"1", 0, 1, false}, DevicesCase{"16", 0, 16, false},
                      DevicesCase{"0", 1, 0, false}, DevicesCase{"016", 0, 16, false},
                      DevicesCase{"0002", 0, 2, false}, DevicesCase{"00", 1, 0, false},
                      DevicesCase{"017", 2, 0, true}, DevicesCase{"00100", 2, 0, true},
                      DevicesCase{"-01", 2, 0, true}, DevicesCase{"17", 2, 0, true},
                      DevicesCase{"-1", 2, 0, true}, DevicesCase{"two", 2, 0, true},
                      DevicesCase{"2 ", 2, 0, true}, DevicesCase{"", 2, 0, true},
                      DevicesCase{"99999999999999999999", 2, 0, true}));

// The count follows the setting at each dvn_find, not at load: 3 boards, then none.
TEST_F(StandIn, FindReadsTheSettingAfresh) {
  setenv("DALVENIX_SIM_DEVICES", "3", 1);
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 3);
  setenv("DALVENIX_SIM_DEVICES", "0", 1);
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 1);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
}

// A setting that carries control characters cannot forge or split a trace
// line: they are written escaped.
struct EscapeCase {
  const char* setting;
  const char* written;  // between the quotes of the "#" line
};

// gtest shows the escaped form, which stays on one line.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.written; }

class StandInEscapes : public StandIn, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(StandInEscapes, ControlCharactersInTheSettingAreWrittenEscaped) {
  setenv("DALVENIX_SIM_DEVICES", GetParam().setting, 1);
  // Each of these settings is invalid, so find reports 2.
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 2);
  // Exactly two lines proves that an embedded newline or carriage return did not split the trace
  // line.
  EXPECT_THAT(trace(), ElementsAre(std::string("# DALVENIX_SIM_DEVICES=\"") + GetParam().written +
                                       "\" is not a whole number from 0 to 16: no device is "
                                       "connected",
                                   "dvn_find(0, 0, 0, 0) = 2"));
}

// Newline, carriage return, tab and other control bytes come out as backslash escapes. A literal
// backslash is doubled, so "5\n" typed as text stays distinct from a real newline. Bytes at or
// above 0x80 pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Settings, StandInEscapes,
    ::testing::Values(EscapeCase{"1\ndvn_find(0, 0, 0, 0) = 0", R"(1\ndvn_find(0, 0, 0, 0) = 0)"},
                      EscapeCase{"2\r\n", R"(2\r\n)"}, EscapeCase{"\x1b[2J3", R"(\x1b[2J3)"},
                      EscapeCase{"4\t\x7f", R"(4\t\x7f)"}, EscapeCase{"\x01", R"(\x01)"},
                      EscapeCase{R"(5\n)", R"(5\\n)"}, EscapeCase{"6\xC3\xA9", "6\xC3\xA9"}));

// A trace file that cannot be written: one line on stderr the first time,
// and every call still does its work.
struct UnwritableCase {
  const char* name;
  // The path is a function, so a FIFO is made only when its case runs.
  std::function<std::filesystem::path()> path;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class StandInUnwritableTrace : public StandIn,
                               public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(StandInUnwritableTrace, SaysSoOnceAndGoesOn) {
  const std::filesystem::path unwritable = GetParam().path();
  setenv("DALVENIX_SIM_TRACE", unwritable.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 2);
  EXPECT_EQ(library.dvn_seldev(1, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_out(0, 0x3C, 0, 0), 0);
  // Port I/O still works even though tracing fails.
  EXPECT_EQ(read(0), 0x3C);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, StartsWith("dalvenix stand-in: cannot write the trace file "
                               "DALVENIX_SIM_TRACE=\"" +
                               unwritable.string() + "\" ("));
  // One newline across five calls means the failure was reported once.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  // Once the file can be written, the calls are traced again.
  setenv("DALVENIX_SIM_TRACE", trace_path.c_str(), 1);
  // Only this line appears, so nothing from the failing period was kept and written later.
  EXPECT_EQ(library.dvn_out(1, 5, 0, 0), 0);
  EXPECT_THAT(trace(), ElementsAre("dvn_out(1, 5, 0, 0) = 0"));
  if (std::filesystem::is_fifo(unwritable)) std::filesystem::remove(unwritable);
}

// A FIFO with no reader fails at once rather than holding the call until one
// comes; this one has no reader.
std::filesystem::path fifo_in_temp() {
  // The process id in the name keeps test processes running at the same time apart.
  std::filesystem::path fifo =
      std::filesystem::temp_directory_path() / ("dalvenix-fifo-" + std::to_string(getpid()));
  // Any FIFO left by an earlier run with the same id is cleared first.
  std::filesystem::remove(fifo);
  // ADD_FAILURE is used because ASSERT cannot be used in a function that returns a value.
  if (mkfifo(fifo.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << fifo;
  return fifo;
}

TEST_F(StandIn, AFifoWithAReaderGetsEveryLine) {
  const std::filesystem::path fifo = fifo_in_temp();
  // O_NONBLOCK lets this open return at once with no writer yet, so the library later finds a
  // reader.
  const UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader) << "cannot open " << fifo;
  setenv("DALVENIX_SIM_TRACE", fifo.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::string lines(256, '\0');
  // A single read of at most 256 bytes takes both short lines. If nothing is there, the
  // non-blocking read returns -1 and the buffer is emptied.
  const ssize_t got = ::read(reader.get(), lines.data(), lines.size());
  lines.resize(got > 0 ? static_cast<std::size_t>(got) : 0U);
  EXPECT_EQ(lines, "dvn_find(0, 0, 0, 0) = 0\ndvn_getdevs(0, 0, 0, 0) = 2\n");
  // The trace goes back to the file before the FIFO is removed, so TearDown's dvn_free is traced
  // there.
  setenv("DALVENIX_SIM_TRACE", trace_path.c_str(), 1);
  std::filesystem::remove(fifo);
}

// The cases are: a folder, which cannot be opened as a file; a file in a folder that does not
// exist; /dev/full, where writes fail for lack of space; and a FIFO with no reader.
INSTANTIATE_TEST_SUITE_P(
    Paths, StandInUnwritableTrace,
    ::testing::Values(
        UnwritableCase{"AFolder", [] { return std::filesystem::temp_directory_path(); }},
        UnwritableCase{"InAMissingFolder",
                       [] {
                         return std::filesystem::temp_directory_path() /
                                ("dalvenix-missing-" + std::to_string(getpid())) / "trace.txt";
                       }},
        UnwritableCase{"AFullDevice", [] { return std::filesystem::path("/dev/full"); }},
        UnwritableCase{"AFifoThatNobodyReads", fifo_in_temp}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dalvenix::device
