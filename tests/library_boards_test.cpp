// The Linux library's boards file, reached through the real binding and the
// real kernel: what it finds with nothing configured, with a faulty file and
// with chips that are not there. Real lines are driven in the VM tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "device/dalvenix_library.h"
#include "scratch_folder.h"
#include "trace_file.h"

namespace dalvenix::device {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fixture that runs the real library without the simulation, with XDG_CONFIG_HOME pointing into a
// scratch folder. It skips on a machine with /etc/dalvenix-test/boards.conf, since the expected
// results assume no such file is found.
class LibraryBoards : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without DALVENIX_SIM_DEVICES the library reads a boards file. Without DALVENIX_BOARDS it
    // looks for one under XDG_CONFIG_HOME, as AFaultyFileIsSaidOnceAndFindsNothing shows.
    unsetenv("DALVENIX_SIM_DEVICES");
    unsetenv("DALVENIX_BOARDS");
    setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    if (std::filesystem::exists("/etc/dalvenix-test/boards.conf")) {
      GTEST_SKIP() << "this machine has a boards file, /etc/dalvenix-test/boards.conf";
    }
  }
  void TearDown() override {
    // Lets go of whatever the test found before the environment is changed back.
    library.dvn_free(0, 0, 0, 0);
    unsetenv("DALVENIX_BOARDS");
    unsetenv("XDG_CONFIG_HOME");
    // Sets DALVENIX_SIM_DEVICES to 2 before the test ends.
    setenv("DALVENIX_SIM_DEVICES", "2", 1);
  }

  // Creates missing parent folders, such as config/dalvenix-test. It returns the path so tests can
  // build the messages that name it.
  static std::filesystem::path write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  testing::ScratchFolder scratch;
  testing::TraceFile trace;
  DalvenixLibrary library;
};

TEST_F(LibraryBoards, NothingConfiguredFindsNoBoard) {
  ::testing::internal::CaptureStderr();
  // With no file, find returns 1 and no device is found. Selecting, reading and writing then
  // return -1, and stderr stays empty.
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 1);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_seldev(0, 0, 0, 0), -1);
  std::uint8_t byte = 0xEE;
  EXPECT_EQ(library.dvn_inp(reinterpret_cast<std::intptr_t>(&byte), 0, 0, 0), -1);
  EXPECT_EQ(library.dvn_out(0, 1, 0, 0), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing configured is no fault";
}

TEST_F(LibraryBoards, AFaultyFileIsSaidOnceAndFindsNothing) {
  const std::filesystem::path file =
      write(scratch.path() / "config" / "dalvenix-test" / "boards.conf",
            "[board]\nchip = gpiochip0\nport0 = 0 1 2 3 4 5 6 7 8\n");
  ::testing::internal::CaptureStderr();
  // A faulty file makes find return 2 each time. The fault reaches stderr once, but the trace
  // repeats it before each find.
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 2);
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 2);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
  const std::string fault =
      file.string() + ":3: port0 names a ninth line, \"8\"; a port has 1 to 8 lines";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dalvenix: " + fault + "\n");
  // The "# " fault line comes before the call it belongs to, once per search.
  EXPECT_THAT(trace.lines(),
              ElementsAre("# " + fault, "dvn_find(0, 0, 0, 0) = 2", "# " + fault,
                          "dvn_find(0, 0, 0, 0) = 2", "dvn_getdevs(0, 0, 0, 0) = 0"));
}

// Chips that are not there, or are no GPIO chips: the board is not found,
// and stderr says why.
struct AbsentChipCase {
  const char* name;
  const char* chip;
  const char* said;
};

void PrintTo(const AbsentChipCase& c, std::ostream* os) { *os << c.name; }

class LibraryAbsentChips : public LibraryBoards,
                           public ::testing::WithParamInterface<AbsentChipCase> {};

TEST_P(LibraryAbsentChips, FindNoBoard) {
  const std::filesystem::path file =
      write(scratch.path() / "boards.conf",
            std::string("[board]\nchip = ") + GetParam().chip + "\nport0 = 0 1 2 3\n");
  // DALVENIX_BOARDS names the file directly, so no config-folder search is needed.
  setenv("DALVENIX_BOARDS", file.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 1);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "dalvenix: " + file.string() + ":2: " + GetParam().said + ": board 0 is not found\n");
}

// /dev/null opens, but the chip information ioctl fails with ENOTTY, which reads as "Inappropriate
// ioctl for device".
INSTANTIATE_TEST_SUITE_P(
    Chips, LibraryAbsentChips,
    ::testing::Values(AbsentChipCase{"ByName", "gpiochip999",
                                     "cannot open /dev/gpiochip999: No such file or directory"},
                      AbsentChipCase{"ByPath", "/dev/gpiochip-gone",
                                     "cannot open /dev/gpiochip-gone: No such file or directory"},
                      AbsentChipCase{
                          "NoGpioChip", "/dev/null",
                          "cannot read the chip information of /dev/null: Inappropriate ioctl for "
                          "device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryBoards, ALabelNoChipCarries) {
  const std::filesystem::path file =
      write(scratch.path() / "boards.conf", "[board]\nchip = NO-SUCH-LABEL\nport0 = 0\n");
  setenv("DALVENIX_BOARDS", file.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr(":2: no GPIO chip is labelled \"NO-SUCH-LABEL\""));
}

TEST_F(LibraryBoards, TheSimulationWhenAskedForLeavesTheFileUnread) {
  write(scratch.path() / "config" / "dalvenix-test" / "boards.conf", "not a boards file\n");
  // With the simulation asked for, find returns 0 with two devices, and the faulty file in the
  // config folder is not read.
  setenv("DALVENIX_SIM_DEVICES", "2", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 2);
  unsetenv("DALVENIX_SIM_DEVICES");
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 2) << "without it, the file is read at the next search";
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("boards.conf:1: "));
}

}  // namespace
}  // namespace dalvenix::device
