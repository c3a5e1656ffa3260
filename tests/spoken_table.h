// The expected speech, tests/data/spoken.tsv: one row per focusable control
// in tab order, with the control, its role, its accessible name and
// description, and for a field the label a sighted user reads it by. The
// core, Qt and Win32 tests read it, and the Orca test too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dalvenix::testing {

struct SpokenRow {
  std::string control;      // "btnInp(1)"
  std::string role;         // "button", "scroll bar" or "text"
  std::string name;         // "dvn_inp, device 1"
  std::string description;  // "Reads ports 0 and 1 of device 1 into InpData"
  std::string label;        // "Label3" for a field; empty for the rest
};

// The rows of the file; lines starting with '#' are comments, the first
// other line names the columns. Throws std::runtime_error naming the file and
// line for a file that cannot be read or a row without five columns.
inline std::vector<SpokenRow> read_spoken_table(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::vector<SpokenRow> rows;
  bool header = true;
  std::size_t number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
      columns.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    columns.push_back(line.substr(start));
    if (columns.size() != 5) {
      throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": " +
                               std::to_string(columns.size()) + " columns, not 5");
    }
    if (header) {
      header = false;
      continue;
    }
    rows.push_back({columns[0], columns[1], columns[2], columns[3], columns[4]});
  }
  if (rows.empty()) throw std::runtime_error(path.string() + " has no rows");
  return rows;
}

// The file in the source tree, as the build names it.
inline std::vector<SpokenRow> spoken_table() { return read_spoken_table(DALVENIX_SPOKEN_TABLE); }

}  // namespace dalvenix::testing
