// The boards file: which GPIO lines make up which board.
//
//   # Each [board] section is one board; boards are numbered in file order.
//   [board]
//   chip  = DALVENIX-PORTS   # the chip's label, its name (gpiochip3) or its path
//   port0 = 0 1 2 3 4 5 6 7  # 1 to 8 lines, bit 0 first: offsets or line names
//   port1 = PB0 PB1 PB2 PB3
//   bias  = pull-up          # pull-up, pull-down, disabled or as-is (default)
//   active_low = no          # yes: a low level reads and drives as 1
//
// "#" and ";" start a comment anywhere on a line. Keys and values are
// case-sensitive; spaces and tabs around them are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dalvenix::library {

enum class Bias : std::uint8_t { as_is, pull_up, pull_down, disabled };

// A line as the file names it: its offset on the chip or its name.
using LineRef = std::variant<unsigned, std::string>;

struct PortLayout {
  std::vector<LineRef> lines;  // bit 0 first; empty when the board has no such port
  int line_number = 0;         // of its key in the file
};

struct BoardLayout {
  std::string chip;
  int line_number = 0;       // of its [board] header
  int chip_line_number = 0;  // of its chip key
  std::array<PortLayout, 2> ports;
  Bias bias = Bias::as_is;
  bool active_low = false;
};

constexpr std::size_t kMaxPortLines = 8;

// A file that cannot be read as boards, with the file, the line (0 when the
// fault is not on one line) and the fault.
class BoardsFileError : public std::runtime_error {
 public:
  BoardsFileError(std::string file, int line, std::string fault);
  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  [[nodiscard]] int line() const noexcept { return line_; }
  [[nodiscard]] const std::string& fault() const noexcept { return fault_; }

 private:
  std::string file_;
  int line_;
  std::string fault_;
};

// The boards of a file's text, in file order. Throws BoardsFileError naming
// `file` for an unknown section or key, a key outside a board, a key given
// twice, a bad value, a port of no or more than 8 lines, a line named twice
// on one board, a board without chip or ports.
std::vector<BoardLayout> parse_boards(std::string_view text, const std::string& file);

// Where the boards file is, by DALVENIX_BOARDS, else
// $XDG_CONFIG_HOME/dalvenix-test/boards.conf (default ~/.config), else
// /etc/dalvenix-test/boards.conf. Nothing when no such file is there. A file
// DALVENIX_BOARDS names is returned whether or not it is there.
std::optional<std::string> boards_file_path();

// The text of the boards file; throws BoardsFileError when it cannot be read.
std::string read_boards_file(const std::string& path);

}  // namespace dalvenix::library
