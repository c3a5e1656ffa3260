// The boards file as text: what it describes, and every fault it can have,
// named with its line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "library/boards_file.h"
#include "scratch_folder.h"

namespace dalvenix::library {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<LineRef> offsets(std::initializer_list<unsigned> list) {
  return {list.begin(), list.end()};
}

// The text mixes comments starting with # and ;, a comment after a value, an indented header, a
// tab before a key and a key with no spaces around =, and expects all of them to be read.
TEST(BoardsFile, ReadsBoardsInFileOrder) {
  const std::vector<BoardLayout> boards = parse_boards(R"(# Two boards
[board]
chip  = DALVENIX-PORTS            # by label
port0 = 0 1 2 3 4 5 6 7
port1 = PB0 PB1 PB2 PB3

; the second board
  [board]
	chip=/dev/gpiochip3
port1 = 12
bias = pull-up
active_low = yes
)",
                                                       "boards.conf");
  // ASSERT rather than EXPECT, so that boards[1] below is never read past the end.
  ASSERT_EQ(boards.size(), 2U);
  // The spaces and the "# by label" comment after the chip's value are expected to be left out of
  // the chip.
  EXPECT_EQ(boards[0].chip, "DALVENIX-PORTS");
  EXPECT_EQ(boards[0].line_number, 2);
  EXPECT_EQ(boards[0].ports[0].lines, offsets({0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(boards[0].ports[1].lines, (std::vector<LineRef>{"PB0", "PB1", "PB2", "PB3"}));
  // The first board gives neither bias nor active_low, so these are the expected defaults.
  EXPECT_EQ(boards[0].bias, Bias::as_is);
  EXPECT_FALSE(boards[0].active_low);
  EXPECT_EQ(boards[1].chip, "/dev/gpiochip3");
  EXPECT_EQ(boards[1].line_number, 8);
  // A board that gives only port1 is expected to leave port0 empty.
  EXPECT_TRUE(boards[1].ports[0].lines.empty());
  EXPECT_EQ(boards[1].ports[1].lines, offsets({12}));
  EXPECT_EQ(boards[1].ports[1].line_number, 10);
  EXPECT_EQ(boards[1].bias, Bias::pull_up);
  EXPECT_TRUE(boards[1].active_low);
}

// Empty text, and text holding only a comment, a blank line and whitespace ending in CR LF, are
// both expected to give no boards rather than an error.
TEST(BoardsFile, AFileWithoutBoardsDescribesNone) {
  EXPECT_TRUE(parse_boards("", "boards.conf").empty());
  EXPECT_TRUE(parse_boards("# nothing yet\n\n   \r\n", "boards.conf").empty());
}

struct SettingCase {
  const char* name;
  const char* line;
  Bias bias;
  bool active_low;
};

// Prints the setting line, so a failing case is shown by its text rather than by the struct's
// bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.line; }

class BoardsFileSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(BoardsFileSettings, AreRead) {
  // A minimal board with a chip and one port, so the appended setting line is the only thing that
  // varies.
  const std::string text =
      std::string("[board]\nchip = gpiochip0\nport0 = 0\n") + GetParam().line + "\n";
  const std::vector<BoardLayout> boards = parse_boards(text, "f");
  ASSERT_EQ(boards.size(), 1U);
  EXPECT_EQ(boards[0].bias, GetParam().bias);
  EXPECT_EQ(boards[0].active_low, GetParam().active_low);
}

// Each instance takes its name from the case, so the names must stay free of spaces and other
// characters that test names cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoardsFileSettings,
    ::testing::Values(SettingCase{"PullUp", "bias = pull-up", Bias::pull_up, false},
                      SettingCase{"PullDown", "bias = pull-down", Bias::pull_down, false},
                      SettingCase{"Disabled", "bias = disabled", Bias::disabled, false},
                      SettingCase{"AsIs", "bias = as-is", Bias::as_is, false},
                      SettingCase{"ActiveLow", "active_low = yes", Bias::as_is, true},
                      SettingCase{"ActiveHigh", "active_low = no", Bias::as_is, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A faulty file: the error names the file, the line and the fault.
struct FaultCase {
  const char* name;
  const char* text;
  // The line the error is expected to name; with 0, the check below expects the message to carry
  // no line number.
  int line;
  const char* fault;  // part of the fault's text
};

// Prints the case's name, because its text holds line ends.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class BoardsFileFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BoardsFileFaults, NameTheFileTheLineAndTheFault) {
  try {
    // Called only for its throw; if it returns, FAIL below marks the case.
    parse_boards(GetParam().text, "/etc/dalvenix-test/boards.conf");
    FAIL() << "no error for " << GetParam().name;
  } catch (const BoardsFileError& error) {
    EXPECT_EQ(error.file(), "/etc/dalvenix-test/boards.conf");
    EXPECT_EQ(error.line(), GetParam().line);
    EXPECT_THAT(error.fault(), HasSubstr(GetParam().fault));
    // The expected what() is "file:line: fault", for example "/etc/dalvenix-test/boards.conf:4:
    // unknown key "speed"..." for UnknownKey, or "file: fault" when the line is 0.
    const std::string where =
        GetParam().line > 0
            ? "/etc/dalvenix-test/boards.conf:" + std::to_string(GetParam().line) + ": "
            : "/etc/dalvenix-test/boards.conf: ";
    EXPECT_EQ(error.what(), where + error.fault());
  }
}

// A port holds at most eight lines, so "0 1 2 3 4 5 6 7 8" fails on its ninth, "8". A duplicate
// across ports is reported on the line that repeats it. Faults of a whole board, such as a missing
// chip or no ports, are reported at the board's [board] header, even when a later board is fine or
// the board is the last one in the text. 99999999999 is larger than a 32-bit unsigned can hold,
// and keys are compared case by case.
INSTANTIATE_TEST_SUITE_P(
    Faults, BoardsFileFaults,
    ::testing::Values(
        FaultCase{"UnknownKey", "[board]\nchip = c\nport0 = 0\nspeed = 9600\n", 4,
                  "unknown key \"speed\""},
        FaultCase{"NinthLine", "[board]\nchip = c\nport0 = 0 1 2 3 4 5 6 7 8\n", 3,
                  "names a ninth line, \"8\""},
        FaultCase{"LineNamedTwiceOnAPort", "[board]\nchip = c\nport0 = 0 1 0\n", 3,
                  "line 0 is named twice"},
        FaultCase{"LineNamedTwiceAcrossPorts", "[board]\nchip = c\nport0 = A B\nport1 = B\n", 4,
                  "line \"B\" is named twice"},
        FaultCase{"EmptyPort", "[board]\nchip = c\nport0 =\n", 3, "names no line"},
        FaultCase{"KeyOutsideABoard", "chip = c\n", 1, "before the first [board]"},
        FaultCase{"KeyTwice", "[board]\nchip = a\nchip = b\n", 3, "given twice"},
        FaultCase{"UnknownSection", "[boards]\n", 1, "unknown section \"[boards]\""},
        FaultCase{"NoEquals", "[board]\nchip c\n", 2, "neither a [board] header nor"},
        FaultCase{"NoKey", "[board]\n= c\n", 2, "a key is missing"},
        FaultCase{"NoChip", "[board]\nport0 = 0\n[board]\nchip = c\nport0 = 0\n", 1,
                  "has no chip key"},
        FaultCase{"NoPorts", "[board]\nchip = c\n", 1, "neither port0 nor port1"},
        FaultCase{"LastBoardWithoutPorts", "[board]\nchip = c\nport0 = 1\n\n[board]\nchip = d\n", 5,
                  "neither port0 nor port1"},
        FaultCase{"TwoChips", "[board]\nchip = a b\nport0 = 0\n", 2, "must name one chip"},
        FaultCase{"EmptyChip", "[board]\nchip =\nport0 = 0\n", 2, "must name one chip"},
        FaultCase{"UnknownBias", "[board]\nchip = c\nport0 = 0\nbias = up\n", 4, "bias is \"up\""},
        FaultCase{"UnknownActiveLow", "[board]\nchip = c\nport0 = 0\nactive_low = true\n", 4,
                  "active_low is \"true\""},
        FaultCase{"OffsetTooLarge", "[board]\nchip = c\nport0 = 99999999999\n", 3,
                  "is no line offset"},
        FaultCase{"KeysAreCaseSensitive", "[board]\nChip = c\n", 2, "unknown key \"Chip\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The key holds an escape byte, and the expected message writes it as the four characters \x1b.
// The case also pins the whole text of an unknown-key fault, including the list of keys a board
// knows.
TEST(BoardsFile, AFaultWithAControlCharacterIsWrittenEscaped) {
  try {
    parse_boards("[board]\nchip = c\nport0 = 0\nkey\x1b[2J = 1\n", "f");
    FAIL() << "no error";
  } catch (const BoardsFileError& error) {
    EXPECT_EQ(
        std::string(error.what()),
        R"(f:4: unknown key "key\x1b[2J"; a board knows chip, port0, port1, bias and active_low)");
  }
}

TEST(BoardsFile, ANulByteIsAFault) {
  // The string literal holds a NUL in the middle of the chip line.
  constexpr char kText[] = "[board]\nchip = c\0\nport0 = 0\n";
  try {
    // The length is given explicitly so the string keeps the NUL and what follows it; sizeof
    // counts the literal's own terminating NUL, hence the - 1.
    parse_boards(std::string(kText, sizeof kText - 1), "f");
    FAIL() << "no error";
  } catch (const BoardsFileError& error) {
    EXPECT_THAT(error.fault(), HasSubstr("NUL byte"));
  }
}

// Where the file is looked for.
class BoardsFileLookup : public ::testing::Test {
 protected:
  // Each variable that steers the lookup is cleared, so a test sees only what it sets itself; its
  // old value is saved for TearDown.
  void SetUp() override {
    for (const char* name : {"DALVENIX_BOARDS", "XDG_CONFIG_HOME", "HOME"}) {
      const char* value = getenv(name);
      saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // A file at that path could be found by the lookups these tests check, so the suite skips
    // rather than depend on it.
    if (std::filesystem::exists("/etc/dalvenix-test/boards.conf")) {
      GTEST_SKIP() << "this machine has a boards file, /etc/dalvenix-test/boards.conf";
    }
  }
  // Puts each variable back as SetUp found it, unsetting those that were unset.
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  // Writes one comment line to folder/dalvenix-test/boards.conf, the place under a configuration
  // folder that the lookup tests expect to be found, and returns that path.
  static std::filesystem::path make_file(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "dalvenix-test");
    std::filesystem::path file = folder / "dalvenix-test" / "boards.conf";
    std::ofstream(file) << "# none\n";
    return file;
  }
  // Each variable's name with its value before SetUp, or nullopt when it was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  testing::ScratchFolder scratch;
};

TEST_F(BoardsFileLookup, NothingConfiguredIsNoFile) {
  // HOME points at a folder with no .config/dalvenix-test/boards.conf in it, so no file is
  // expected.
  setenv("HOME", scratch.path().c_str(), 1);
  EXPECT_EQ(boards_file_path(), std::nullopt);
}

TEST_F(BoardsFileLookup, TheVariableNamesTheFileWhetherOrNotItIsThere) {
  make_file(scratch.path() / "config");
  setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
  // DALVENIX_BOARDS is expected to win over an existing file under XDG_CONFIG_HOME, and to be
  // returned even though nothing is there; only reading it fails.
  setenv("DALVENIX_BOARDS", "/nowhere/boards.conf", 1);
  EXPECT_EQ(boards_file_path(), "/nowhere/boards.conf");
  EXPECT_THROW(read_boards_file("/nowhere/boards.conf"), BoardsFileError);
}

TEST_F(BoardsFileLookup, TheUsersConfigurationFolder) {
  const std::filesystem::path file = make_file(scratch.path() / "config");
  setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
  // XDG_CONFIG_HOME, when absolute, is searched for dalvenix-test/boards.conf.
  EXPECT_EQ(boards_file_path(), file.string());
}

TEST_F(BoardsFileLookup, DotConfigInTheHomeFolderByDefault) {
  const std::filesystem::path file = make_file(scratch.path() / ".config");
  setenv("HOME", scratch.path().c_str(), 1);
  EXPECT_EQ(boards_file_path(), file.string());
  // A relative XDG_CONFIG_HOME does not count.
  setenv("XDG_CONFIG_HOME", "config", 1);
  // The relative value is ignored, and the lookup falls back to HOME/.config.
  EXPECT_EQ(boards_file_path(), file.string());
}

TEST_F(BoardsFileLookup, AFolderIsNoBoardsFile) {
  try {
    read_boards_file(scratch.path().string());
    FAIL() << "a folder was read";
  } catch (const BoardsFileError& error) {
    EXPECT_THAT(error.what(), HasSubstr("is a folder"));
  }
}

// The content is expected back byte for byte, with its trailing line end kept.
TEST_F(BoardsFileLookup, TheFileIsReadWhole) {
  const std::filesystem::path file = make_file(scratch.path());
  EXPECT_EQ(read_boards_file(file.string()), "# none\n");
}

}  // namespace
}  // namespace dalvenix::library
