/*
 * Turns the boards file's layouts into held GPIO line requests and serves reads and writes on
 * them. find drops what it holds, locates and parses the file, then opens each board in file
 * order. open_chip finds the chip by path, by gpiochipN name or by label; open_board resolves
 * every line to an offset and checks them all before it requests any port. A board that cannot be
 * had is told through tell_ and skipped, while a fault of the file throws up to find, which
 * releases everything. read and write act on boards_ by index, and a chip_gone error marks a board
 * gone until the next find.
 */
#include "library/gpio_boards.h"

#include <algorithm>
#include <utility>

#include "library/trace.h"

namespace dalvenix::library {
namespace {

// A mask of the low `count` bits, such as 0b111 for 3; 64 or more gives all ones, since shifting a
// 64-bit value by 64 is undefined.
std::uint64_t all_lines(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

std::string in_quotes(const std::string& text) { return cat("\"", escaped(text), "\""); }

// "gpiochip3 (DALVENIX-PORTS)"
std::string chip_text(const Chip& chip) {
  return chip.label().empty() ? chip.name() : cat(chip.name(), " (", escaped(chip.label()), ")");
}

std::string line_text(unsigned offset, const LineInfo& info) {
  std::string text = cat("line ", decimal(offset));
  if (!info.name.empty()) text += cat(" ", in_quotes(info.name));
  return text;
}

// True only for "gpiochip" followed by one or more digits, such as "gpiochip3"; "gpiochip" alone
// or "gpiochipA" is false and is looked up as a label.
bool is_chip_name(const std::string& chip) {
  constexpr std::string_view kPrefix = "gpiochip";
  return chip.size() > kPrefix.size() && chip.compare(0, kPrefix.size(), kPrefix) == 0 &&
         chip.find_first_not_of("0123456789", kPrefix.size()) == std::string::npos;
}

}  // namespace

GpioBoards::GpioBoards(std::unique_ptr<ChipSystem> chips, FileLocator locate, Teller tell)
    : chips_(std::move(chips)), locate_(std::move(locate)), tell_(std::move(tell)) {}

GpioBoards::~GpioBoards() = default;

std::unique_ptr<Chip> GpioBoards::open_chip(const BoardLayout& wanted, int number,
                                            const std::string& file) {
  // Every message about this chip starts with "file:line: " at the board's chip key.
  const std::string where = escaped(file) + ":" + decimal(wanted.chip_line_number) + ": ";
  // A value starting with '/' is opened as a path, and a gpiochipN name is opened under /dev;
  // neither falls back to the label search.
  if (wanted.chip.front() == '/' || is_chip_name(wanted.chip)) {
    const std::string path = wanted.chip.front() == '/' ? wanted.chip : "/dev/" + wanted.chip;
    try {
      return chips_->open(path);
    } catch (const GpioError& error) {
      tell_(where + escaped(error.what()) + ": board " + decimal(number) + " is not found");
      return nullptr;
    }
  }
  // A label: the first chip that carries it.
  std::string first_failure;
  // Opens each chip in chip_paths order and returns the first whose label matches exactly; every
  // other chip opened here is closed as its unique_ptr leaves scope. A chip that fails to open is
  // skipped, and only the first such failure is kept for the message.
  for (const std::string& path : chips_->chip_paths()) {
    try {
      std::unique_ptr<Chip> chip = chips_->open(path);
      if (chip->label() == wanted.chip) return chip;
    } catch (const GpioError& error) {
      if (first_failure.empty()) first_failure = std::string("; ") + error.what();
    }
  }
  tell_(where + "no GPIO chip is labelled " + in_quotes(wanted.chip) + escaped(first_failure) +
        ": board " + decimal(number) + " is not found");
  return nullptr;
}

std::optional<GpioBoards::Board> GpioBoards::open_board(const BoardLayout& wanted, int number,
                                                        const std::string& file) {
  std::unique_ptr<Chip> chip = open_chip(wanted, number, file);
  if (chip == nullptr) return std::nullopt;
  // What the chip's lines are called and who holds them, read once.
  std::vector<LineInfo> infos;
  // infos is indexed by offset, so a name found at position i stands for offset i.
  infos.reserve(chip->line_count());
  for (unsigned offset = 0; offset < chip->line_count(); ++offset) {
    infos.push_back(chip->line_info(offset));
  }
  // Every port's offsets, checked before any line is requested.
  std::array<std::vector<unsigned>, 2> offsets;
  // Holds the offsets of both ports, so a line in port0 and again in port1 is also named twice.
  std::vector<unsigned> taken;
  for (std::size_t port = 0; port < wanted.ports.size(); ++port) {
    const PortLayout& port_layout = wanted.ports.at(port);
    for (const LineRef& ref : port_layout.lines) {
      unsigned offset = 0;
      if (const auto* given = std::get_if<unsigned>(&ref)) {
        offset = *given;
        if (offset >= infos.size()) {
          throw BoardsFileError(file, port_layout.line_number,
                                cat("line ", decimal(offset), " is not on ", chip_text(*chip),
                                    ", which has ", decimal(chip->line_count()), " lines"));
        }
      } else {
        const auto& name = std::get<std::string>(ref);
        const auto found = std::find_if(infos.begin(), infos.end(),
                                        [&](const LineInfo& info) { return info.name == name; });
        if (found == infos.end()) {
          throw BoardsFileError(file, port_layout.line_number,
                                chip_text(*chip) + " has no line named " + in_quotes(name));
        }
        // When several lines share the name, the first one wins.
        offset = static_cast<unsigned>(found - infos.begin());
      }
      if (std::find(taken.begin(), taken.end(), offset) != taken.end()) {
        throw BoardsFileError(file, port_layout.line_number,
                              line_text(offset, infos.at(offset)) + " of " + chip_text(*chip) +
                                  " is named twice on this board");
      }
      taken.push_back(offset);
      offsets.at(port).push_back(offset);
    }
  }
  // A line someone else holds keeps the board from being found.
  for (const unsigned offset : taken) {
    const LineInfo& info = infos.at(offset);
    if (info.used) {
      tell_(line_text(offset, info) + " of " + chip_text(*chip) + " is held by " +
            (info.consumer.empty() ? std::string("another user") : in_quotes(info.consumer)) +
            ": board " + decimal(number) + " of " + escaped(file) + " is not found");
      return std::nullopt;
    }
  }
  Board board;
  board.number = number;
  board.chip = chip->path();
  // Both ports are requested with the same bias and polarity.
  const LineSettings settings{wanted.bias, wanted.active_low};
  for (std::size_t port = 0; port < offsets.size(); ++port) {
    // A port without lines keeps a null request: read gives 0 for it and write succeeds without
    // driving anything.
    if (offsets.at(port).empty()) continue;
    try {
      board.ports.at(port).lines = chip->request(offsets.at(port), settings);
      board.ports.at(port).count = offsets.at(port).size();
    } catch (const GpioError& error) {
      tell_(std::string(error.what()) + ": board " + decimal(number) + " of " + escaped(file) +
            " is not found");
      // Returning here destroys `board`, which drops a port requested before and releases its
      // lines.
      return std::nullopt;
    }
  }
  return board;
}

std::int32_t GpioBoards::find(std::string& note) {
  // Drops the lines held by the previous search first; otherwise they would still be held and
  // their boards not found.
  release();
  const std::optional<std::string> file = locate_();
  if (!file) {
    // No file is not a fault, and forgetting the last fault lets it be told again if it comes
    // back.
    told_file_error_.clear();
    return kNoneAttached;
  }
  try {
    const std::vector<BoardLayout> described = parse_boards(read_boards_file(*file), *file);
    // Counts every described board, found or not, so board 1 found alone is boards_[0] with number
    // 1.
    int number = 0;
    for (const BoardLayout& wanted : described) {
      try {
        if (std::optional<Board> board = open_board(wanted, number, *file)) {
          boards_.push_back(std::move(*board));
        }
      } catch (const GpioError& error) {
        tell_(std::string(error.what()) + ": board " + decimal(number) + " of " + escaped(*file) +
              " is not found");
      }
      ++number;
    }
    told_file_error_.clear();
  } catch (const BoardsFileError& error) {
    // Drops the boards already opened before the fault, so a bad file leaves no boards at all.
    release();
    // The note reaches the trace on every call, while tell_ repeats a fault only when it differs
    // from the last one told.
    note = std::string("# ") + error.what();
    if (told_file_error_ != error.what()) {
      told_file_error_ = error.what();
      tell_(error.what());
    }
    return kBadConfiguration;
  }
  return boards_.empty() ? kNoneAttached : kFound;
}

int GpioBoards::count() { return static_cast<int>(boards_.size()); }

// An error other than a lost chip is only told and the board stays usable; a lost chip releases
// its lines but keeps its place in boards_, so later indices do not shift.
void GpioBoards::failed(Board& board, const GpioError& error) {
  if (!error.chip_gone()) {
    tell_(error.what());
    return;
  }
  // Its lines are of no more use; the next find counts what is there.
  tell_(std::string(error.what()) + ": board " + decimal(board.number) +
        " is gone until the next search");
  board.gone = true;
  for (Port& port : board.ports) port.lines.reset();
}

bool GpioBoards::read(int board_index, int port_index, std::uint8_t& value) {
  // Zeroed first, so every false return and every port without lines gives 0.
  value = 0;
  Board& board = boards_.at(static_cast<std::size_t>(board_index));
  if (board.gone) return false;
  Port& port = board.ports.at(static_cast<std::size_t>(port_index));
  if (port.lines == nullptr) return true;  // a port without lines reads 0
  try {
    // Keeps only the port's own lines: with 4 lines, levels 0b1011 read as 0x0B.
    value = static_cast<std::uint8_t>(port.lines->values() & all_lines(port.count) & 0xFF);
    return true;
  } catch (const GpioError& error) {
    failed(board, error);
    return false;
  }
}

bool GpioBoards::write(int board_index, int port_index, std::int32_t value) {
  Board& board = boards_.at(static_cast<std::size_t>(board_index));
  if (board.gone) return false;
  Port& port = board.ports.at(static_cast<std::size_t>(port_index));
  if (port.lines == nullptr) return true;  // nothing to drive
  // Bits above the port's lines are dropped: -1 on a port of 4 lines drives 0x0F.
  const std::uint64_t bits = static_cast<std::uint32_t>(value) & all_lines(port.count);
  try {
    // The first write changes the direction and sets the levels in one call, and later writes only
    // set the levels; output becomes true only after success, so a failed first write tries
    // make_outputs again.
    if (port.output) {
      port.lines->set_values(bits);
    } else {
      port.lines->make_outputs(bits);
      port.output = true;
    }
    return true;
  } catch (const GpioError& error) {
    failed(board, error);
    return false;
  }
}

// Destroying each Board destroys its line requests, which releases their lines; chips_ and the
// last told fault are kept.
void GpioBoards::release() { boards_.clear(); }

}  // namespace dalvenix::library
