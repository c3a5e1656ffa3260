#include "library/boards_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "library/trace.h"

namespace dalvenix::library {
namespace {

// The carriage return counts as a blank, so a file with CRLF line ends parses the same as one with
// LF.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    // find_first_of gives npos for the last word; min turns that into the text's end.
    const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    found.push_back(text.substr(at, end - at));
    at = end;
  }
  return found;
}

std::string in_quotes(std::string_view text) { return cat("\"", escaped(text), "\""); }

// An offset: decimal digits only, below 2^16 (no chip has more lines).
std::optional<unsigned> offset_of(std::string_view word) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The limit keeps offsets below 2^16: "65535" is an offset, but "65536" is refused, as is a
  // number too large for unsigned.
  if (error != std::errc() || end != word.data() + word.size() || value > 0xFFFF) {
    return std::nullopt;
  }
  return value;
}

std::string shown(const LineRef& line) {
  if (const auto* offset = std::get_if<unsigned>(&line)) return cat("line ", decimal(*offset));
  return cat("line ", in_quotes(std::get<std::string>(line)));
}

struct Parser {
  const std::string& file;
  std::vector<BoardLayout> boards;
  // This list is cleared at each [board], so a key may appear again in a later board but only once
  // in each.
  std::vector<std::string> keys_seen;  // of the current board

  [[noreturn]] void fail(int line, std::string fault) const {
    throw BoardsFileError(file, line, std::move(fault));
  }

  void finish_board() {
    // Before the first [board] header there is no board yet, so there is nothing to check.
    if (boards.empty()) return;
    const BoardLayout& board = boards.back();
    if (board.chip.empty()) fail(board.line_number, "the board has no chip key");
    if (board.ports[0].lines.empty() && board.ports[1].lines.empty()) {
      fail(board.line_number, "the board has neither port0 nor port1");
    }
  }

  void port(int line, int number, std::string_view key, std::string_view value) {
    BoardLayout& board = boards.back();
    // The number here is only ever 0 or 1, which are the two ports every board has.
    PortLayout& layout = board.ports.at(static_cast<std::size_t>(number));
    layout.line_number = line;
    const std::vector<std::string_view> names = words(value);
    if (names.empty()) fail(line, std::string(key) + " names no line; a port has 1 to 8 lines");
    // The fault quotes the first name past the limit.
    if (names.size() > kMaxPortLines) {
      fail(line, std::string(key) + " names a ninth line, " + in_quotes(names[kMaxPortLines]) +
                     "; a port has 1 to 8 lines");
    }
    for (const std::string_view name : names) {
      LineRef ref;
      if (const std::optional<unsigned> offset = offset_of(name)) {
        ref = *offset;
      } else if (name.find_first_not_of("0123456789") == std::string_view::npos) {
        fail(line, std::string(key) + ": " + in_quotes(name) + " is no line offset on a chip");
      } else {
        ref = std::string(name);
      }
      // Both ports are searched, including the lines this key has already added. So "port0 = 3 3"
      // fails on the second 3, and so does a 3 that port1 names too.
      for (const PortLayout& other : board.ports) {
        if (std::find(other.lines.begin(), other.lines.end(), ref) != other.lines.end()) {
          fail(line, shown(ref) + " is named twice on this board");
        }
      }
      layout.lines.push_back(std::move(ref));
    }
  }

  void setting(int line, std::string_view key, std::string_view value) {
    if (boards.empty()) {
      fail(line, "the key " + in_quotes(key) + " comes before the first [board]");
    }
    // Keys are compared exactly, so "Chip" is not the same key as "chip"; it is refused later as
    // unknown.
    if (std::find(keys_seen.begin(), keys_seen.end(), key) != keys_seen.end()) {
      fail(line, "the key " + in_quotes(key) + " is given twice for this board");
    }
    keys_seen.emplace_back(key);
    BoardLayout& board = boards.back();
    if (key == "chip") {
      // The chip value must be a single word: an empty value, or one with a blank inside, is
      // refused.
      if (value.empty() || words(value).size() != 1) {
        fail(line, "chip must name one chip: its label, its name or its path");
      }
      board.chip = std::string(value);
      board.chip_line_number = line;
    } else if (key == "port0" || key == "port1") {
      port(line, key == "port0" ? 0 : 1, key, value);
    } else if (key == "bias") {
      if (value == "as-is") {
        board.bias = Bias::as_is;
      } else if (value == "pull-up") {
        board.bias = Bias::pull_up;
      } else if (value == "pull-down") {
        board.bias = Bias::pull_down;
      } else if (value == "disabled") {
        board.bias = Bias::disabled;
      } else {
        fail(line, "bias is " + in_quotes(value) + ", not pull-up, pull-down, disabled or as-is");
      }
    } else if (key == "active_low") {
      if (value != "yes" && value != "no") {
        fail(line, "active_low is " + in_quotes(value) + ", not yes or no");
      }
      board.active_low = value == "yes";
    } else {
      fail(line, "unknown key " + in_quotes(key) +
                     "; a board knows chip, port0, port1, bias and active_low");
    }
  }

  void line(int number, std::string_view text) {
    // The comment starts at the first # or ; anywhere on the line, so no key or value can contain
    // either character.
    const std::size_t comment = text.find_first_of("#;");
    text = trimmed(text.substr(0, comment));
    if (text.empty()) return;
    if (text.front() == '[') {
      if (text != "[board]") {
        fail(number, "unknown section " + in_quotes(text) + "; the only section is [board]");
      }
      finish_board();
      // emplace_back returns the new board, which records its header line; its chip and port lines
      // are filled in by the keys that follow.
      boards.emplace_back().line_number = number;
      keys_seen.clear();
      return;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      fail(number, in_quotes(text) + " is neither a [board] header nor a key = value line");
    }
    const std::string_view key = trimmed(text.substr(0, equals));
    if (key.empty()) fail(number, "a key is missing before \"=\"");
    setting(number, key, trimmed(text.substr(equals + 1)));
  }
};

}  // namespace

// A line of 0 or less leaves out the ":line" part, giving "file: fault".
BoardsFileError::BoardsFileError(std::string file, int line, std::string fault)
    : std::runtime_error(
          cat(escaped(file), line > 0 ? cat(":", decimal(line)) : std::string(), ": ", fault)),
      file_(std::move(file)),
      line_(line),
      fault_(std::move(fault)) {}

std::vector<BoardLayout> parse_boards(std::string_view text, const std::string& file) {
  Parser parser{file, {}, {}};
  // A NUL byte ends parsing before any line is read, and the fault is reported against the whole
  // file.
  if (text.find('\0') != std::string_view::npos) {
    parser.fail(0, "the file holds a NUL byte; it is not a text file");
  }
  int number = 0;
  // Text after the last newline is parsed as a line only if it is not empty. So "a\n" is one line,
  // and an empty text is none.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    parser.line(++number, text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  // The last board has no header after it, so it is checked here. A text with no [board] at all
  // gives no boards and no fault.
  parser.finish_board();
  return std::move(parser.boards);
}

std::optional<std::string> boards_file_path() {
  namespace fs = std::filesystem;
  const char* named = std::getenv("DALVENIX_BOARDS");
  // A set, non-empty DALVENIX_BOARDS is returned as it is, without checking that the file exists.
  if (named != nullptr && *named != '\0') return std::string(named);
  std::vector<fs::path> candidates;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (config != nullptr && config[0] == '/') {
    candidates.push_back(fs::path(config) / "dalvenix-test" / "boards.conf");
  } else if (home != nullptr && home[0] == '/') {
    candidates.push_back(fs::path(home) / ".config" / "dalvenix-test" / "boards.conf");
  }
  candidates.emplace_back("/etc/dalvenix-test/boards.conf");
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    // A candidate whose existence cannot be checked is returned as well, so the read that follows
    // reports what went wrong with it.
    if (fs::exists(candidate, error) || error) return candidate.string();
  }
  return std::nullopt;
}

std::string read_boards_file(const std::string& path) {
  std::error_code folder_error;
  // A folder is reported as a folder before any attempt to open it.
  if (std::filesystem::is_directory(path, folder_error)) {
    throw BoardsFileError(path, 0, "is a folder, not a file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BoardsFileError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // bad() marks a failed read, not the end of the file, which is how the read normally stops.
  if (in.bad()) throw BoardsFileError(path, 0, "cannot be read to its end");
  return text;
}

}  // namespace dalvenix::library
