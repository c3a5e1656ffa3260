// The boards file reader on any text: it returns boards that keep its own
// rules or throws BoardsFileError naming a line of the text, and nothing
// else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/boards_file.h"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "boards_file_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  try {
    const auto boards = dalvenix::library::parse_boards(text, "boards.conf");
    for (const auto& board : boards) {
      // These checks match the rules finish_board enforces: a board needs a chip and at least one
      // named line across its two ports.
      if (board.chip.empty()) broken("a board without a chip");
      if (board.line_number < 1 || board.line_number > lines) broken("a board off the text");
      std::size_t named = 0;
      for (const auto& port : board.ports) {
        if (port.lines.size() > dalvenix::library::kMaxPortLines) broken("a port of 9 lines");
        named += port.lines.size();
      }
      if (named == 0) broken("a board without lines");
    }
  } catch (const dalvenix::library::BoardsFileError& error) {
    if (error.line() < 0 || error.line() > lines) broken("a fault off the text");
    if (error.fault().empty()) broken("a fault without words");
    const std::string what = error.what();
    // The message joins the file name, line and fault, and it must stay on a single line whatever
    // the input holds.
    if (what.find('\n') != std::string::npos) broken("a fault message of two lines");
  }
  return 0;
}
