// The Linux device library against the kernel's GPIO subsystem: gpio-sim
// chips laid out as boards, the real library reached through the real
// binding, each line's level and pull read and set in sysfs. Runs as root in
// the VM of tests/vm/run.sh; elsewhere every test is skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/dalvenix_library.h"
#include "gpio_sim.h"
#include "scratch_folder.h"

namespace dalvenix::vm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kConsumer = "dalvenix-test";

// "0 1 2 3": the offsets first, first + 1, ... of count lines.
std::string offsets(unsigned first, unsigned count) {
  std::string text;
  for (unsigned line = first; line < first + count; ++line) {
    if (!text.empty()) text += ' ';
    text += std::to_string(line);
  }
  return text;
}

// One [board] section of a boards file.
std::string board(std::string_view chip, std::string_view port0, std::string_view port1 = {}) {
  std::string text =
      "[board]\nchip = " + std::string(chip) + "\nport0 = " + std::string(port0) + "\n";
  if (!port1.empty()) text += "port1 = " + std::string(port1) + "\n";
  return text;
}

// What dvn_inp gives: its status and the byte it stored.
struct Reading {
  std::int32_t status;
  std::uint8_t byte;
};

class GpioLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gpio_sim_available()) {
      // In the VM gpio-sim is always there: its absence is a failure.
      if (std::getenv("DALVENIX_IN_VM") != nullptr) FAIL() << "no gpio-sim in configfs in the VM";
      GTEST_SKIP() << "no gpio-sim in configfs: these tests run as root in tests/vm/run.sh's VM";
    }
  }
  void TearDown() override { library.dvn_free(0, 0, 0, 0); }

  SimChip& add_chip(SimChip::Layout layout) {
    chips_.push_back(std::make_unique<SimChip>(std::move(layout)));
    return *chips_.back();
  }

  // A chip of 16 lines, port A on lines 0 to 7 and port B on 8 to 15, named
  // PA0 to PA7 and PB0 to PB7.
  SimChip& add_ports_chip(std::string label) {
    SimChip::Layout layout{.label = std::move(label), .lines = 16, .names = {}};
    for (unsigned bit = 0; bit < 8; ++bit) {
      layout.names.emplace_back(bit, "PA" + std::to_string(bit));
      layout.names.emplace_back(8 + bit, "PB" + std::to_string(bit));
    }
    return add_chip(std::move(layout));
  }

  // Writes the boards file and names it in DALVENIX_BOARDS.
  void describe(const std::string& text) {
    std::ofstream file(boards_file);
    file << text;
    file.close();
    ASSERT_TRUE(file) << "cannot write " << boards_file;
  }

  // dvn_find, and the number dvn_getdevs then gives.
  std::pair<std::int32_t, std::int32_t> find() {
    const std::int32_t status = library.dvn_find(0, 0, 0, 0);
    return {status, library.dvn_getdevs(0, 0, 0, 0)};
  }

  Reading read(std::int32_t port) {
    std::uint8_t byte = 0xEE;
    const std::int32_t status = library.dvn_inp(reinterpret_cast<std::intptr_t>(&byte), port, 0, 0);
    return {status, byte};
  }

  std::uint8_t read_byte(std::int32_t port) {
    const Reading reading = read(port);
    EXPECT_EQ(reading.status, 0) << "dvn_inp of port " << port;
    return reading.byte;
  }

  testing::ScratchFolder folder;
  const std::filesystem::path boards_file = folder.path() / "boards.conf";
  EnvironmentVariable boards_variable{"DALVENIX_BOARDS", boards_file.string()};
  // Any value of DALVENIX_SIM_DEVICES asks for simulated boards instead.
  EnvironmentVariable no_simulation{"DALVENIX_SIM_DEVICES", std::nullopt};

 private:
  std::vector<std::unique_ptr<SimChip>> chips_;

 protected:
  // Made after the chips and gone before them.
  device::DalvenixLibrary library;
};

TEST_F(GpioLibrary, FindsTheBoardsOfTheFileNumberedInFileOrder) {
  SimChip& first = add_ports_chip("DALVENIX-FIRST");
  SimChip& second = add_ports_chip("DALVENIX-SECOND");
  describe(board(second.label(), offsets(0, 8)) + board(first.label(), offsets(0, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 2));

  library.dvn_seldev(0, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(0, 0x5A, 0, 0), 0);
  library.dvn_seldev(1, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(0, 0xC3, 0, 0), 0);
  EXPECT_EQ(second.levels(0, 8), 0x5AU);
  EXPECT_EQ(first.levels(0, 8), 0xC3U);
}

TEST_F(GpioLibrary, LinesAreHeldUnderTheLibrarysNameUntilFreed) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)));
  for (unsigned line = 0; line < 16; ++line) EXPECT_FALSE(chip.info(line).used) << line;

  ASSERT_EQ(find(), std::make_pair(0, 1));
  for (unsigned line = 0; line < 16; ++line) {
    const LineInfo info = chip.info(line);
    EXPECT_TRUE(info.used) << "line " << line << " after dvn_find";
    EXPECT_EQ(info.consumer, kConsumer) << "line " << line;
  }

  library.dvn_free(0, 0, 0, 0);
  for (unsigned line = 0; line < 16; ++line) {
    EXPECT_FALSE(chip.info(line).used) << "line " << line << " after dvn_free";
  }
  // Another program gets them at once.
  EXPECT_NO_THROW(HeldLines(chip.device(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 15}, "another-program"));
}

TEST_F(GpioLibrary, AnOutputPortStaysAnOutputUntilFreed) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  EXPECT_FALSE(chip.info(0).output) << "a port is an input until it is written";
  ASSERT_EQ(library.dvn_out(0, 0x00, 0, 0), 0);
  for (unsigned line = 0; line < 8; ++line) EXPECT_TRUE(chip.info(line).output) << line;
  for (unsigned line = 8; line < 16; ++line) EXPECT_FALSE(chip.info(line).output) << line;
  // Reading it does not turn it back into an input: it reads what it drives.
  chip.pull_pattern(0, 8, 0xFF);
  EXPECT_EQ(read_byte(0), 0x00);
  EXPECT_TRUE(chip.info(0).output);
  EXPECT_EQ(chip.levels(0, 8), 0x00U);
}

// A bias asked for in the file pulls the board's input lines, over what the
// simulator's own pulls say.
struct BiasCase {
  std::string_view bias;
  unsigned simulated;  // the simulator's pulls before the lines are requested
  unsigned reads;
  bool pull_up;
  bool pull_down;
};

void PrintTo(const BiasCase& bias, std::ostream* out) { *out << bias.bias; }

class Biases : public GpioLibrary, public ::testing::WithParamInterface<BiasCase> {};

TEST_P(Biases, PullTheInputLines) {
  const BiasCase& bias = GetParam();
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  chip.pull_pattern(0, 8, bias.simulated);
  describe(board(chip.label(), offsets(0, 8)) + "bias = " + std::string(bias.bias) + "\n");
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  EXPECT_EQ(read_byte(0), bias.reads);
  for (unsigned line = 0; line < 8; ++line) {
    EXPECT_EQ(chip.info(line).pull_up, bias.pull_up) << "line " << line;
    EXPECT_EQ(chip.info(line).pull_down, bias.pull_down) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Bias, Biases,
                         ::testing::Values(BiasCase{"pull-up", 0x00, 0xFF, true, false},
                                           BiasCase{"pull-down", 0xFF, 0x00, false, true},
                                           BiasCase{"as-is", 0x5A, 0x5A, false, false}),
                         [](const auto& info) {
                           std::string name(info.param.bias);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Active-low lines: a 1 drives the line low, and a low line reads as 1.
TEST_F(GpioLibrary, ActiveLowLinesAreInverted) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)) + "active_low = yes\n");
  ASSERT_EQ(find(), std::make_pair(0, 1));
  EXPECT_TRUE(chip.info(0).active_low);
  EXPECT_TRUE(chip.info(15).active_low);
  library.dvn_seldev(0, 0, 0, 0);
  library.dvn_out(0, 0x0F, 0, 0);
  EXPECT_EQ(chip.levels(0, 8), 0xF0U);
  EXPECT_EQ(read_byte(0), 0x0F) << "an output reads back what it was told to drive";
  chip.pull_pattern(8, 8, 0xC3);
  EXPECT_EQ(read_byte(1), 0x3C);
}

TEST_F(GpioLibrary, FindingAgainTakesTheSameBoardsAfresh) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8)) + board(chip.label(), offsets(8, 8)));
  const CapturedErrors errors;
  ASSERT_EQ(find(), std::make_pair(0, 2));
  library.dvn_seldev(1, 0, 0, 0);
  library.dvn_out(0, 0x77, 0, 0);
  // Its own lines do not keep the boards from being found again.
  ASSERT_EQ(find(), std::make_pair(0, 2));
  EXPECT_EQ(errors.text(), "");
  library.dvn_seldev(1, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(0, 0x11, 0, 0), 0);
  EXPECT_EQ(chip.levels(8, 8), 0x11U);
  EXPECT_EQ(chip.info(8).consumer, kConsumer);
}

// Boards and ports that are not there drive nothing: a board or port number
// beyond the board's fails, and a port the file does not describe is one of
// no lines, which reads 0.
struct Missing {
  std::string_view name;
  std::int32_t device;
  std::int32_t port;
  bool fails;
};

void PrintTo(const Missing& missing, std::ostream* out) { *out << missing.name; }

class MissingTargets : public GpioLibrary, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingTargets, DriveNothing) {
  const Missing& missing = GetParam();
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  // One board with port 0 only.
  describe(board(chip.label(), offsets(0, 8)));
  chip.pull_pattern(0, 8, 0xFF);
  chip.pull_pattern(8, 8, 0xFF);
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(missing.device, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(missing.port, 0x00, 0, 0) != 0, missing.fails);
  const Reading reading = read(missing.port);
  EXPECT_EQ(reading.status != 0, missing.fails);
  if (!missing.fails) {
    EXPECT_EQ(reading.byte, 0);
  }
  EXPECT_EQ(chip.levels(0, 16), 0xFFFFU) << "a line was driven";
  for (unsigned line = 0; line < 16; ++line) EXPECT_FALSE(chip.info(line).output) << line;
}

INSTANTIATE_TEST_SUITE_P(Targets, MissingTargets,
                         ::testing::Values(Missing{"board_1_of_1", 1, 0, true},
                                           Missing{"board_minus_1", -1, 0, true},
                                           Missing{"port_2", 0, 2, true},
                                           Missing{"port_minus_1", 0, -1, true},
                                           Missing{"port_1_not_described", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class EveryByte : public GpioLibrary, public ::testing::WithParamInterface<int> {};

TEST_P(EveryByte, WrittenLandsOnThePortsLinesBitZeroFirst) {
  const int port = GetParam();
  const unsigned first = port == 0 ? 0 : 8;
  const unsigned other = port == 0 ? 8 : 0;
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  chip.pull_pattern(other, 8, 0xA5);
  for (unsigned value = 0; value < 256; ++value) {
    ASSERT_EQ(library.dvn_out(port, static_cast<std::int32_t>(value), 0, 0), 0) << value;
    ASSERT_EQ(chip.levels(first, 8), value) << "port " << port << " written " << value;
  }
  EXPECT_EQ(chip.levels(other, 8), 0xA5U) << "the other port's lines were touched";
}

TEST_P(EveryByte, SetByPullsReadsBack) {
  const int port = GetParam();
  const unsigned first = port == 0 ? 0 : 8;
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    chip.pull_pattern(first, 8, pattern);
    ASSERT_EQ(read_byte(port), pattern) << "port " << port;
  }
}

INSTANTIATE_TEST_SUITE_P(Ports, EveryByte, ::testing::Values(0, 1),
                         [](const auto& info) { return "port" + std::to_string(info.param); });

// Values beyond a byte: the low bits go to the lines.
struct WideValue {
  std::int32_t value;
  unsigned lines;
};

void PrintTo(const WideValue& wide, std::ostream* out) { *out << wide.value; }

class WideValues : public GpioLibrary, public ::testing::WithParamInterface<WideValue> {};

TEST_P(WideValues, DriveTheLowBits) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  library.dvn_out(0, GetParam().value, 0, 0);
  EXPECT_EQ(chip.levels(0, 8), GetParam().lines);
  EXPECT_EQ(chip.levels(8, 8), 0U);
}

INSTANTIATE_TEST_SUITE_P(Values, WideValues,
                         ::testing::Values(WideValue{256, 0x00}, WideValue{0x1A5, 0xA5},
                                           WideValue{-1, 0xFF}, WideValue{-256, 0x00},
                                           WideValue{0x7FFFFF81, 0x81}));

// The bar of level n: 2^n - 1 across the board's 12 lowest lines, port 0
// taking the low 8 bits and port 1 the rest, as the panel writes it.
struct BarCase {
  int level;
  unsigned port1_lines;  // 8 on a 16-line chip, 4 on a 12-line one
};

void PrintTo(const BarCase& bar, std::ostream* out) {
  *out << "level " << bar.level << ", port 1 of " << bar.port1_lines << " lines";
}

class BarLevels : public GpioLibrary, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarLevels, LightTheLowestLines) {
  const auto [level, port1_lines] = GetParam();
  SimChip& chip = add_chip({.label = "DALVENIX-BAR", .lines = 8 + port1_lines, .names = {}});
  describe(board(chip.label(), offsets(0, 8), offsets(8, port1_lines)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  const auto pattern = static_cast<std::int32_t>((1U << static_cast<unsigned>(level)) - 1U);
  library.dvn_out(0, pattern % 256, 0, 0);
  library.dvn_out(1, pattern / 256, 0, 0);
  EXPECT_EQ(chip.levels(0, 8 + port1_lines), static_cast<unsigned>(pattern)) << "level " << level;
  EXPECT_EQ(read_byte(0), pattern % 256);
  EXPECT_EQ(read_byte(1), pattern / 256);
}

std::vector<BarCase> bar_cases() {
  std::vector<BarCase> cases;
  for (const unsigned port1_lines : {8U, 4U}) {
    for (int level = 0; level <= 12; ++level) cases.push_back({level, port1_lines});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ZeroToTwelve, BarLevels, ::testing::ValuesIn(bar_cases()),
                         [](const auto& info) {
                           return "level" + std::to_string(info.param.level) + "_port1_of_" +
                                  std::to_string(info.param.port1_lines) + "_lines";
                         });

// A port of 1 to 7 lines: its missing high bits read 0 and are not driven.
class ShortPorts : public GpioLibrary, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ShortPorts, ReadZeroInTheMissingBitsAndDriveOnlyTheirLines) {
  const unsigned count = GetParam();
  const unsigned mask = (1U << count) - 1U;
  SimChip& chip = add_chip({.label = "DALVENIX-SHORT", .lines = 8, .names = {}});
  describe(board(chip.label(), offsets(0, count)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  for (unsigned line = count; line < 8; ++line) {
    EXPECT_FALSE(chip.info(line).used) << "line " << line << " is not the port's";
  }

  chip.pull_pattern(0, 8, 0xFF);
  EXPECT_EQ(read_byte(0), mask);
  chip.pull_pattern(0, 8, 0xAA);
  EXPECT_EQ(read_byte(0), 0xAAU & mask);

  chip.pull_pattern(0, 8, 0x00);
  library.dvn_out(0, 0xFF, 0, 0);
  EXPECT_EQ(chip.levels(0, 8), mask) << "only the port's lines are driven";
  EXPECT_EQ(read_byte(0), mask);
  library.dvn_out(0, 0x55, 0, 0);
  EXPECT_EQ(chip.levels(0, 8), 0x55U & mask);
}

INSTANTIATE_TEST_SUITE_P(OneToSeven, ShortPorts, ::testing::Range(1U, 8U),
                         [](const auto& info) { return std::to_string(info.param) + "_lines"; });

// How a board names its chip and lines.
enum class ChipBy { label, name, path };
enum class LinesBy { offsets, names, both };

struct Reference {
  ChipBy chip;
  LinesBy lines;
};

void PrintTo(const Reference& reference, std::ostream* out) {
  *out << "chip " << static_cast<int>(reference.chip) << ", lines "
       << static_cast<int>(reference.lines);
}

class References : public GpioLibrary, public ::testing::WithParamInterface<Reference> {};

TEST_P(References, ResolveToTheSameLines) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  // A chip before it with lines of the same names, which must not be taken.
  SimChip& decoy = add_ports_chip("DALVENIX-DECOY");
  std::string chip_text;
  switch (GetParam().chip) {
    case ChipBy::label: chip_text = chip.label(); break;
    case ChipBy::name: chip_text = chip.name(); break;
    case ChipBy::path: chip_text = chip.device().string(); break;
  }
  // Port 0 on port B's lines and port 1 on port A's, so that neither is
  // the chip's first lines in order.
  std::string port0;
  std::string port1;
  switch (GetParam().lines) {
    case LinesBy::offsets:
      port0 = offsets(8, 8);
      port1 = offsets(0, 8);
      break;
    case LinesBy::names:
      port0 = "PB0 PB1 PB2 PB3 PB4 PB5 PB6 PB7";
      port1 = "PA0 PA1 PA2 PA3 PA4 PA5 PA6 PA7";
      break;
    case LinesBy::both:
      port0 = "PB0 9 PB2 11 PB4 13 PB6 15";
      port1 = "0 PA1 2 PA3 4 PA5 6 PA7";
      break;
  }
  describe(board(chip_text, port0, port1));
  ASSERT_EQ(find(), std::make_pair(0, 1)) << "chip = " << chip_text;
  library.dvn_seldev(0, 0, 0, 0);
  library.dvn_out(0, 0x81, 0, 0);
  library.dvn_out(1, 0x3C, 0, 0);
  EXPECT_EQ(chip.levels(8, 8), 0x81U);
  EXPECT_EQ(chip.levels(0, 8), 0x3CU);
  EXPECT_FALSE(decoy.info(0).used);
  EXPECT_FALSE(decoy.info(8).used);
}

std::string reference_name(const ::testing::TestParamInfo<Reference>& info) {
  static constexpr std::string_view kChip[] = {"label", "name", "path"};
  static constexpr std::string_view kLines[] = {"offsets", "names", "both"};
  return "chip_by_" + std::string(kChip[static_cast<int>(info.param.chip)]) + "_lines_by_" +
         std::string(kLines[static_cast<int>(info.param.lines)]);
}

INSTANTIATE_TEST_SUITE_P(ChipAndLines, References,
                         ::testing::Values(Reference{ChipBy::label, LinesBy::offsets},
                                           Reference{ChipBy::label, LinesBy::names},
                                           Reference{ChipBy::label, LinesBy::both},
                                           Reference{ChipBy::name, LinesBy::names},
                                           Reference{ChipBy::name, LinesBy::offsets},
                                           Reference{ChipBy::path, LinesBy::names},
                                           Reference{ChipBy::path, LinesBy::offsets}),
                         reference_name);

// A board whose line another program holds is not found, and one line on the
// error stream names the line, the chip and the holder.
TEST_F(GpioLibrary, ABoardWithALineHeldElsewhereIsLeftOutAndReported) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), "PA0 PA1 PA2 PA3") + board(chip.label(), "PB0 PB1 PB2 PB3") +
           board(chip.label(), "PA4 PA5 PA6 PA7"));
  const HeldLines held(chip.device(), {10}, "other-tester");
  const CapturedErrors errors;
  ASSERT_EQ(find(), std::make_pair(0, 2));
  const std::string said = errors.text();
  EXPECT_THAT(said, HasSubstr("PB2"));
  EXPECT_THAT(said, HasSubstr("other-tester"));
  EXPECT_TRUE(said.find(chip.label()) != std::string::npos ||
              said.find(chip.name()) != std::string::npos)
      << "the chip is not named: " << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  // The boards found are numbered in file order: the third is now board 1.
  library.dvn_seldev(1, 0, 0, 0);
  library.dvn_out(0, 0x0F, 0, 0);
  EXPECT_EQ(chip.levels(4, 4), 0x0FU);
  EXPECT_FALSE(chip.info(8).used) << "the board left out holds none of its lines";
  EXPECT_EQ(chip.info(10).consumer, "other-tester");
}

TEST_F(GpioLibrary, ALineHeldByGpiosetIsReported) {
  SimChip& chip = add_chip({.label = "DALVENIX-ONE", .lines = 8, .names = {}});
  describe(board(chip.label(), offsets(0, 8)));
  const BackgroundProgram gpioset({"gpioset", "--mode=signal", chip.name(), "5=1"});
  for (int tries = 0; tries < 200 && !chip.info(5).used; ++tries) ::usleep(25'000);
  ASSERT_TRUE(chip.info(5).used) << "gpioset did not take line 5";
  const CapturedErrors errors;
  EXPECT_NE(find().first, 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
  EXPECT_THAT(errors.text(), HasSubstr("gpioset"));
  EXPECT_FALSE(chip.info(0).used) << "nothing is held of a board not found";
}

// A board unplugged while the library holds it: every call fails and reads 0,
// nothing crashes or hangs, and the next dvn_find counts what is there.
TEST_F(GpioLibrary, AChipRemovedWhileHeldGivesFailures) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  SimChip& other = add_ports_chip("DALVENIX-STAYS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)) +
           board(other.label(), offsets(0, 8), offsets(8, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 2));
  library.dvn_seldev(0, 0, 0, 0);
  ASSERT_EQ(library.dvn_out(0, 0x55, 0, 0), 0);

  chip.set_live(false);
  EXPECT_NE(library.dvn_out(0, 0xAA, 0, 0), 0);
  EXPECT_NE(library.dvn_out(1, 0xAA, 0, 0), 0);
  for (const std::int32_t port : {0, 1}) {
    const Reading reading = read(port);
    EXPECT_NE(reading.status, 0) << "port " << port;
    EXPECT_EQ(reading.byte, 0) << "port " << port;
  }
  // The board still plugged in works on.
  library.dvn_seldev(1, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(0, 0x33, 0, 0), 0);
  EXPECT_EQ(other.levels(0, 8), 0x33U);

  library.dvn_free(0, 0, 0, 0);
  {
    const CapturedErrors errors;  // the missing chip may be reported
    EXPECT_EQ(find(), std::make_pair(0, 1)) << "only the board still there is counted";
  }
  library.dvn_seldev(0, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(0, 0x44, 0, 0), 0);
  EXPECT_EQ(other.levels(0, 8), 0x44U);

  // Plugged in again: found again, whatever number the kernel gave it.
  library.dvn_free(0, 0, 0, 0);
  chip.set_live(true);
  ASSERT_EQ(find(), std::make_pair(0, 2));
  library.dvn_seldev(0, 0, 0, 0);
  EXPECT_EQ(library.dvn_out(1, 0x99, 0, 0), 0);
  EXPECT_EQ(chip.levels(8, 8), 0x99U);
}

TEST_F(GpioLibrary, ARemovedChipIsNotWaitedFor) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board(chip.label(), offsets(0, 8), offsets(8, 8)));
  ASSERT_EQ(find(), std::make_pair(0, 1));
  library.dvn_seldev(0, 0, 0, 0);
  chip.set_live(false);
  // Many calls on the dead chip, each answered at once.
  for (int call = 0; call < 200; ++call) {
    ASSERT_NE(library.dvn_out(call % 2, call, 0, 0), 0);
    ASSERT_EQ(read(call % 2).byte, 0);
  }
  library.dvn_free(0, 0, 0, 0);
  const CapturedErrors errors;
  EXPECT_NE(find().first, 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
}

// A board on a chip that is not attached is not found, with a line on the
// error stream naming the chip; the others are.
TEST_F(GpioLibrary, ABoardWhoseChipIsNotAttachedIsNotFound) {
  SimChip& chip = add_ports_chip("DALVENIX-PORTS");
  describe(board("DALVENIX-UNPLUGGED", offsets(0, 8)) + board(chip.label(), offsets(0, 8)));
  const CapturedErrors errors;
  ASSERT_EQ(find(), std::make_pair(0, 1));
  const std::string said = errors.text();
  EXPECT_THAT(said, HasSubstr("DALVENIX-UNPLUGGED"));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  library.dvn_seldev(0, 0, 0, 0);
  library.dvn_out(0, 0x42, 0, 0);
  EXPECT_EQ(chip.levels(0, 8), 0x42U);
}

// A file that names what the chip does not have cannot be read as boards:
// the file and the line are named, and nothing is found.
struct BadFile {
  std::string_view name;
  std::string text;
  int line;  // the line of the file at fault
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class BadFiles : public GpioLibrary, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, AreReportedAndFindNothing) {
  add_ports_chip("DALVENIX-PORTS");
  describe(GetParam().text);
  const CapturedErrors errors;
  EXPECT_NE(find().first, 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 0);
  const std::string said = errors.text();
  EXPECT_THAT(said, HasSubstr(boards_file.string() + ":" + std::to_string(GetParam().line) + ":"));
  // Written once, however often it is looked at.
  library.dvn_getdevs(0, 0, 0, 0);
  const std::string after = errors.text();
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << after;
}

INSTANTIATE_TEST_SUITE_P(
    NamesTheChipLacks, BadFiles,
    ::testing::Values(BadFile{"unknown_line_name", board("DALVENIX-PORTS", "PA0 PA1 PZ9"), 3},
                      BadFile{"offset_beyond_the_chip", board("DALVENIX-PORTS", offsets(10, 8)), 3},
                      BadFile{"line_named_twice", board("DALVENIX-PORTS", "PA0 PA1", "PB0 PA1"),
                              4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dalvenix::vm
