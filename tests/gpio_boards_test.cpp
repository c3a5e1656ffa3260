// Boards of GPIO lines over a fake of the chip interface: which boards are
// found, what reaches the lines, and what a held line, a chip gone or a
// faulty file do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_gpio.h"
#include "library/gpio_boards.h"
#include "scratch_folder.h"

namespace dalvenix::library {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fixture that builds one GpioBoards over a FakeChips, a boards-file locator and a message sink
// that records each message in told. It then adds a 16-line chip named "PA0".."PA7" at offsets 0-7
// and "PB0".."PB7" at offsets 8-15.
class GpioBoardsTest : public ::testing::Test {
 protected:
  GpioBoardsTest() {
    // The raw pointer is taken before ownership moves into GpioBoards, so tests can still reach
    // the fake chips for as long as boards lives.
    auto owned = std::make_unique<testing::FakeChips>();
    chips = owned.get();
    boards = std::make_unique<GpioBoards>(
        std::move(owned),
        [this]() -> std::optional<std::string> {
          // The locator gives no path until file() or a test sets written, which is how
          // NoFileFindsNothing gets kNoneAttached. After that it gives the scratch path whether or
          // not a file is there.
          if (!written) return std::nullopt;
          return path;
        },
        [this](const std::string& line) { told.push_back(line); });
    // A 16-line chip with named lines, labelled as the boards file says.
    testing::FakeChip& ports = chips->add("gpiochip3", "DALVENIX-PORTS", 16);
    // One pass names both halves: offset i gets "PAi" and offset i+8 gets "PBi". For example, i=3
    // names offset 3 "PA3" and offset 11 "PB3".
    for (unsigned i = 0; i < 8; ++i) {
      ports.lines.at(i).name = "PA" + std::to_string(i);
      ports.lines.at(i + 8).name = "PB" + std::to_string(i);
    }
  }

  // Writes the boards file the library finds.
  void file(const std::string& contents) {
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the next find() reads it.
    std::ofstream(path, std::ios::binary) << contents;
    written = true;
  }

  std::int32_t find() {
    // Cleared before each search, so a test sees only what this search left in note;
    // AFixedFileIsReadAtTheNextSearch relies on that.
    note.clear();
    return boards->find(note);
  }

  std::optional<std::uint8_t> read(int board, int port) {
    // Expected reads in this file are never 0xEE, so a failed read that left the byte untouched
    // would fail the check below rather than pass for 0.
    std::uint8_t value = 0xEE;
    if (!boards->read(board, port, value)) {
      EXPECT_EQ(value, 0) << "a failed read reads as 0";
      return std::nullopt;
    }
    return value;
  }

  // Lines are reached by chip path and offset; the default is the 16-line chip added in the
  // constructor.
  testing::FakeLine& line(unsigned offset, const std::string& chip = "/dev/gpiochip3") {
    return chips->line(chip, offset);
  }

  // Declared before path, whose initializer calls scratch.path(), so the folder exists when path
  // is built.
  testing::ScratchFolder scratch;
  const std::string path = (scratch.path() / "boards.conf").string();
  bool written = false;
  testing::FakeChips* chips = nullptr;
  std::vector<std::string> told;
  std::string note;
  // Declared last, so it is destroyed first, while told, path and written, which its callbacks
  // reach through this, still exist.
  std::unique_ptr<GpioBoards> boards;
};

// Board 0 finds the chip by label: port0 is offsets 0-7 by name, port1 is offsets 8-11
// ("PB0"-"PB3"). Board 1 finds the same chip by name, with port0 at offsets 12 and 13 and no
// port1, so no line is shared.
constexpr char kTwoBoards[] = R"([board]
chip = DALVENIX-PORTS
port0 = PA0 PA1 PA2 PA3 PA4 PA5 PA6 PA7
port1 = PB0 PB1 PB2 PB3
[board]
chip = gpiochip3
port0 = 12 13
)";

TEST_F(GpioBoardsTest, NoFileFindsNothing) {
  EXPECT_EQ(find(), kNoneAttached);
  EXPECT_EQ(boards->count(), 0);
  EXPECT_THAT(told, IsEmpty());
  // With no file located, no line is requested from the chips.
  EXPECT_EQ(chips->requests, 0);
}

TEST_F(GpioBoardsTest, FindsTheBoardsOfTheFileAndHoldsTheirLines) {
  file(kTwoBoards);
  EXPECT_EQ(find(), kFound);
  EXPECT_EQ(boards->count(), 2);
  EXPECT_THAT(told, IsEmpty());
  // Offsets 0 and 7 end board 0's port 0, 8 and 11 end its port 1, and 12 and 13 are board 1's
  // port.
  for (unsigned offset : {0U, 7U, 8U, 11U, 12U, 13U}) {
    EXPECT_EQ(line(offset).consumer, "dalvenix-test") << "line " << offset;
  }
  // Offset 14 is in neither board of kTwoBoards.
  EXPECT_EQ(line(14).consumer, "") << "a line of no port stays free";
  boards->release();
  EXPECT_EQ(boards->count(), 0);
  for (unsigned offset : {0U, 7U, 8U, 11U, 12U, 13U}) {
    EXPECT_EQ(line(offset).consumer, "") << "line " << offset << " is still held";
  }
}

TEST_F(GpioBoardsTest, InputsReadTheirLinesBitZeroFirst) {
  file(kTwoBoards);
  ASSERT_EQ(find(), kFound);
  // On port 0, offsets 0, 2 and 7 set bits 0, 2 and 7: 0x01+0x04+0x80 = 0x85. Offset 9 is "PB1",
  // bit 1 of port 1 (0x02). Offset 15 is "PB7", outside port 1's four lines, so it is not read.
  for (unsigned offset : {0U, 2U, 7U, 9U, 15U}) line(offset).level = true;
  EXPECT_EQ(read(0, 0), 0x85);
  EXPECT_EQ(read(0, 1), 0x02) << "PB4 to PB7 are no lines of the port";
  line(12).level = true;
  // Offset 12 is the first line of board 1's port 0, so it sets bit 0.
  EXPECT_EQ(read(1, 0), 0x01);
  EXPECT_EQ(read(1, 1), 0x00) << "a port without lines reads 0";
  EXPECT_FALSE(line(0).output) << "reading drives nothing";
}

// A byte written lands on the port's lines, bit 0 on the first line named;
// the bits beyond its lines are not driven.
struct WriteCase {
  int port;
  // Wider than a byte, so cases can pass values above 0xFF and negative ones.
  std::int32_t value;
  std::vector<bool> levels;  // of the port's lines, first line first
  // The byte read from the port after the write: only the bits that have lines on the port.
  std::uint8_t read_back;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.port << " <- " << c.value; }

class GpioBoardsWrites : public GpioBoardsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(GpioBoardsWrites, LandOnTheLines) {
  file(kTwoBoards);
  ASSERT_EQ(find(), kFound);
  EXPECT_TRUE(boards->write(0, GetParam().port, GetParam().value));
  // On board 0, port 0 starts at offset 0 and port 1 at offset 8.
  const unsigned first = GetParam().port == 0 ? 0 : 8;
  for (std::size_t i = 0; i < GetParam().levels.size(); ++i) {
    EXPECT_TRUE(line(first + static_cast<unsigned>(i)).output);
    EXPECT_EQ(line(first + static_cast<unsigned>(i)).driven, GetParam().levels[i]) << "line " << i;
  }
  if (GetParam().port == 1) {
    // Offset 12 is board 1's line; a write to board 0's port 1 (offsets 8-11) must leave it an
    // input.
    EXPECT_FALSE(line(12).output) << "PB4, no line of the port, is not driven";
  }
  EXPECT_EQ(read(0, GetParam().port), GetParam().read_back) << "an output reads back its levels";
}

INSTANTIATE_TEST_SUITE_P(Values, GpioBoardsWrites,
                         ::testing::Values(WriteCase{0, 0x00, {0, 0, 0, 0, 0, 0, 0, 0}, 0x00},
                                           WriteCase{0, 0x01, {1, 0, 0, 0, 0, 0, 0, 0}, 0x01},
                                           WriteCase{0, 0xA5, {1, 0, 1, 0, 0, 1, 0, 1}, 0xA5},
                                           WriteCase{0, 0xFF, {1, 1, 1, 1, 1, 1, 1, 1}, 0xFF},
                                           WriteCase{0, 0x1C3, {1, 1, 0, 0, 0, 0, 1, 1}, 0xC3},
                                           WriteCase{0, -1, {1, 1, 1, 1, 1, 1, 1, 1}, 0xFF},
                                           WriteCase{1, 0x0F, {1, 1, 1, 1}, 0x0F},
                                           WriteCase{1, 0xF5, {1, 0, 1, 0}, 0x05}));

// The bar level n lights the lowest n of the board's 12 lines: 8 on port 0,
// 4 on port 1.
class GpioBoardsBar : public GpioBoardsTest, public ::testing::WithParamInterface<int> {};

TEST_P(GpioBoardsBar, LightsTheLowestLines) {
  file(kTwoBoards);
  ASSERT_EQ(find(), kFound);
  const int level = GetParam();
  const int pattern = (1 << level) - 1;
  EXPECT_TRUE(boards->write(0, 0, pattern % 256));
  EXPECT_TRUE(boards->write(0, 1, pattern / 256));
  for (unsigned offset = 0; offset < 12; ++offset) {
    EXPECT_EQ(line(offset).driven, static_cast<int>(offset) < level) << "line " << offset;
  }
}

// Range's end is exclusive, so levels run 0 to 12. Level 12 writes 0xFF and 0x0F, lighting all
// twelve lines.
INSTANTIATE_TEST_SUITE_P(Levels, GpioBoardsBar, ::testing::Range(0, 13));

TEST_F(GpioBoardsTest, APortStaysOutputsUntilReleased) {
  file(kTwoBoards);
  ASSERT_EQ(find(), kFound);
  ASSERT_TRUE(boards->write(0, 0, 0x0F));
  line(0).level = false;  // the outside has no say over an output
  line(4).level = true;
  EXPECT_EQ(read(0, 0), 0x0F);
  ASSERT_TRUE(boards->write(0, 0, 0xF0));
  EXPECT_EQ(read(0, 0), 0xF0);
  // kTwoBoards has three ports, and three requests are expected in all: one per port, none extra
  // for the writes.
  EXPECT_EQ(chips->requests, 3) << "one request per port; the second write changes no direction";
  boards->release();
  EXPECT_FALSE(line(0).output);
  ASSERT_EQ(find(), kFound);
  EXPECT_EQ(read(0, 0), 0x10) << "after a new search the port reads its inputs again";
}

TEST_F(GpioBoardsTest, BiasAndActiveLowReachTheRequest) {
  // bias and active_low belong to the board, so they reach the request for each of its lines, here
  // offsets 0 and 1.
  file("[board]\nchip = gpiochip3\nport0 = 0 1\nbias = pull-down\nactive_low = yes\n");
  ASSERT_EQ(find(), kFound);
  EXPECT_EQ(line(0).settings.bias, Bias::pull_down);
  EXPECT_TRUE(line(1).settings.active_low);
  line(0).level = false;
  line(1).level = true;
  EXPECT_EQ(read(0, 0), 0x01) << "a low level reads as 1";
  ASSERT_TRUE(boards->write(0, 0, 0x02));
  EXPECT_TRUE(line(0).driven);
  EXPECT_FALSE(line(1).driven);
}

TEST_F(GpioBoardsTest, AChipByPathAndABoardOnASecondChip) {
  // A second chip, found by its path /dev/gpiochip0 in the file rather than by label.
  chips->add("gpiochip0", "cp2112", 8);
  file(
      "[board]\nchip = /dev/gpiochip0\nport0 = 0 1 2 3 4 5 6 7\n"
      "[board]\nchip = DALVENIX-PORTS\nport1 = PB3\n");
  ASSERT_EQ(find(), kFound);
  EXPECT_EQ(boards->count(), 2);
  EXPECT_EQ(line(7, "/dev/gpiochip0").consumer, "dalvenix-test");
  // "PB3" is offset 11 of the labelled chip; it is board 1's only line.
  EXPECT_EQ(line(11).consumer, "dalvenix-test");
}

TEST_F(GpioBoardsTest, ABoardWhoseChipIsNotThereIsNotFound) {
  file(
      "[board]\nchip = cp2112\nport0 = 0\n[board]\nchip = gpiochip9\nport0 = 0\n"
      "[board]\nchip = gpiochip3\nport0 = 5\n");
  EXPECT_EQ(find(), kFound);
  // The third board of the file becomes board 0, while the messages name the missing boards by
  // their place among the boards found (0 and 1 here).
  EXPECT_EQ(boards->count(), 1) << "the boards found are numbered from 0";
  EXPECT_THAT(told, ElementsAre(path + ":2: no GPIO chip is labelled \"cp2112\": board 0 is not "
                                       "found",
                                path + ":5: cannot open /dev/gpiochip9: No such file or "
                                       "directory: board 1 is not found"));
  EXPECT_EQ(line(5).consumer, "dalvenix-test");
}

TEST_F(GpioBoardsTest, AChipThatCannotBeOpenedIsSaid) {
  // The chip exists under the searched label but cannot be opened. With no board found, the result
  // is kNoneAttached, not kBadConfiguration.
  chips->add("gpiochip0", "cp2112", 8).unreadable = true;
  file("[board]\nchip = cp2112\nport0 = 0\n");
  EXPECT_EQ(find(), kNoneAttached);
  ASSERT_EQ(told.size(), 1U);
  EXPECT_THAT(told[0], HasSubstr("cannot open /dev/gpiochip0: Permission denied"));
}

TEST_F(GpioBoardsTest, ALineHeldByAnotherProgramKeepsItsBoardFromBeingFound) {
  // Offset 9 ("PB1") is board 0's port 1 line, so another consumer holding it keeps board 0 out,
  // and kTwoBoards' second board becomes board 0.
  line(9).consumer = "gpioset";
  file(kTwoBoards);
  EXPECT_EQ(find(), kFound);
  EXPECT_EQ(boards->count(), 1);
  EXPECT_THAT(told, ElementsAre("line 9 \"PB1\" of gpiochip3 (DALVENIX-PORTS) is held by "
                                "\"gpioset\": board 0 of " +
                                path + " is not found"));
  // Offset 0 would have been board 0's first line; a board not found holds none of its lines.
  EXPECT_EQ(line(0).consumer, "") << "nothing of the board not found is held";
  EXPECT_EQ(line(12).consumer, "dalvenix-test") << "the other board is found, as board 0";
}

// Faults that only the chip shows: the whole file finds nothing, said once.
struct ChipFaultCase {
  const char* name;
  const char* text;
  const char* said;  // after "<file>:"
};

void PrintTo(const ChipFaultCase& c, std::ostream* os) { *os << c.name; }

class GpioBoardsChipFaults : public GpioBoardsTest,
                             public ::testing::WithParamInterface<ChipFaultCase> {};

TEST_P(GpioBoardsChipFaults, AreFileErrorsSaidOnce) {
  file(std::string("[board]\nchip = gpiochip3\nport0 = 0\n") + GetParam().text);
  // One fault rejects the whole file: even the valid first board is not counted.
  EXPECT_EQ(find(), kBadConfiguration);
  EXPECT_EQ(boards->count(), 0);
  // note carries the same message as told, prefixed with "# ".
  EXPECT_EQ(note, "# " + path + ":" + GetParam().said);
  EXPECT_THAT(told, ElementsAre(path + ":" + GetParam().said));
  EXPECT_EQ(line(0).consumer, "") << "the lines of the boards before it are let go";
  // Searching again gives the same result but no second message.
  EXPECT_EQ(find(), kBadConfiguration);
  EXPECT_EQ(told.size(), 1U) << "the same fault is said once";
}

// The chip has offsets 0-15, so 16 is beyond it. In ALineByNameAndOffset, offset 1 and "PA1" are
// the same line.
INSTANTIATE_TEST_SUITE_P(
    Faults, GpioBoardsChipFaults,
    ::testing::Values(
        ChipFaultCase{"UnknownLineName", "[board]\nchip = gpiochip3\nport0 = PC0\n",
                      "6: gpiochip3 (DALVENIX-PORTS) has no line named \"PC0\""},
        ChipFaultCase{"OffsetBeyondTheChip", "[board]\nchip = gpiochip3\nport1 = 1 16\n",
                      "6: line 16 is not on gpiochip3 (DALVENIX-PORTS), which has 16 lines"},
        ChipFaultCase{"ALineByNameAndOffset", "[board]\nchip = gpiochip3\nport0 = 1 PA1\n",
                      "6: line 1 \"PA1\" of gpiochip3 (DALVENIX-PORTS) is named twice on this "
                      "board"},
        ChipFaultCase{"AParseFault", "[board]\nchip = gpiochip3\nport0 = 1\nwidth = 8\n",
                      "7: unknown key \"width\"; a board knows chip, port0, port1, bias and "
                      "active_low"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GpioBoardsTest, AFileThatCannotBeReadFindsNothing) {
  // The locator now gives a path where no file was written.
  written = true;  // named, but not there
  EXPECT_EQ(find(), kBadConfiguration);
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told[0], path + ": cannot be read: No such file or directory");
}

TEST_F(GpioBoardsTest, AFixedFileIsReadAtTheNextSearch) {
  // "PZ" names no line of the chip, so the file is rejected. Rewriting it and searching again
  // finds both boards and leaves note empty.
  file("[board]\nchip = gpiochip3\nport0 = PZ\n");
  EXPECT_EQ(find(), kBadConfiguration);
  file(kTwoBoards);
  EXPECT_EQ(find(), kFound);
  EXPECT_EQ(boards->count(), 2);
  EXPECT_EQ(note, "");
}

TEST_F(GpioBoardsTest, AChipGoneFailsEveryCallAndReadsZero) {
  chips->add("gpiochip0", "cp2112", 8);
  // Three boards: kTwoBoards' two on gpiochip3 and a third on cp2112 at offsets 0 and 1.
  file(std::string(kTwoBoards) + "[board]\nchip = cp2112\nport0 = 0 1\n");
  ASSERT_EQ(find(), kFound);
  ASSERT_EQ(boards->count(), 3);
  ASSERT_TRUE(boards->write(0, 0, 0xFF));
  // Removing the fake's entry for the path stands for the chip leaving.
  chips->chips.erase("/dev/gpiochip3");  // unplugged
  EXPECT_EQ(read(0, 0), std::nullopt);
  EXPECT_EQ(read(0, 1), std::nullopt);
  EXPECT_FALSE(boards->write(0, 1, 1));
  EXPECT_FALSE(boards->write(1, 0, 1));
  EXPECT_EQ(read(1, 0), std::nullopt);
  // Boards 0 and 1 are both on the chip that left. Board 0 failed three calls and board 1 two, yet
  // each gets one message.
  ASSERT_EQ(told.size(), 2U) << "said once per board";
  EXPECT_THAT(told[0], HasSubstr("board 0 is gone until the next search"));
  // The board on the other chip goes on.
  EXPECT_TRUE(boards->write(2, 0, 3));
  EXPECT_EQ(read(2, 0), 3);
  // The next search counts what is there.
  EXPECT_EQ(find(), kFound);
  EXPECT_EQ(boards->count(), 1);
  EXPECT_THAT(told, Contains(HasSubstr("no GPIO chip is labelled \"DALVENIX-PORTS\"")));
}

TEST_F(GpioBoardsTest, AnotherFailureIsSaidAndTheBoardStays) {
  file(kTwoBoards);
  ASSERT_EQ(find(), kFound);
  // From here each operation on this chip fails with the errno value set, until it is cleared.
  chips->chips.at("/dev/gpiochip3").fail_with = EIO;
  EXPECT_EQ(read(0, 0), std::nullopt);
  ASSERT_EQ(told.size(), 1U);
  EXPECT_THAT(told[0], HasSubstr("Input/output error"));
  chips->chips.at("/dev/gpiochip3").fail_with = 0;
  // The board stayed after the failure, so the read works again. It reads 0x00 because no line
  // level was set.
  EXPECT_EQ(read(0, 0), 0x00);
}

TEST_F(GpioBoardsTest, ARequestThatFailsIsSaid) {
  file(kTwoBoards);
  // Set before the search, so the line requests of both boards fail and nothing is found: one
  // message per board.
  chips->chips.at("/dev/gpiochip3").fail_with = EBUSY;
  EXPECT_EQ(find(), kNoneAttached);
  ASSERT_EQ(told.size(), 2U);
  EXPECT_THAT(told[0], HasSubstr("Device or resource busy: board 0 of " + path + " is not found"));
}

}  // namespace
}  // namespace dalvenix::library
