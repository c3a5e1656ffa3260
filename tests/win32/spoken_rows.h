// The spoken table as the screen reader client reads it: one row per control,
// its columns found by the names in the first line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace dalvenix::win32::testing {

// One row of the table, each cell kept as the text read; the fields are filled in this order by
// the brace initialiser in read_spoken_rows.
struct SpokenRow {
  std::string control;  // "btnInp(0)"
  std::string role;
  std::string name;
  std::string description;
  std::string value;
};

// Empty cells are kept: "a\t\tb" gives three cells, "a", "" and "b", and a line without a tab
// gives one cell, the whole line.
inline std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

inline std::vector<SpokenRow> read_spoken_rows(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot open the spoken table " + path.string());
  std::string line;
  // A file with no first line has no header, so it is refused rather than read as having no rows.
  if (!std::getline(file, line)) throw std::runtime_error(path.string() + " is empty");
  std::map<std::string, std::size_t> column;
  const std::vector<std::string> header = split_tabs(line);
  // A name given twice in the header maps to its last column.
  for (std::size_t index = 0; index < header.size(); ++index) column[header[index]] = index;
  for (const char* needed : {"control", "role", "name", "description", "value"}) {
    if (!column.contains(needed)) {
      throw std::runtime_error(path.string() + " has no column " + needed);
    }
  }
  std::vector<SpokenRow> rows;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and lines starting with '#' are skipped before the cell count is checked.
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string> cells = split_tabs(line);
    // Each kept row needs exactly as many cells as the header, so a row one tab short stops the
    // whole read, with that line in the message.
    if (cells.size() != header.size()) {
      throw std::runtime_error(path.string() + ": a row with " + std::to_string(cells.size()) +
                               " cells, not " + std::to_string(header.size()) + ": " + line);
    }
    // Cells are taken by header name, so the columns may come in any order, and extra columns are
    // read past.
    rows.push_back({cells[column["control"]], cells[column["role"]], cells[column["name"]],
                    cells[column["description"]], cells[column["value"]]});
  }
  return rows;
}

// The rows of controls that take the focus: all but the labels.
inline std::vector<SpokenRow> focusable_rows(const std::vector<SpokenRow>& rows) {
  std::vector<SpokenRow> focusable;
  for (const SpokenRow& row : rows) {
    // The choice rests on the role alone: rows whose role is "text" are dropped, and the rest keep
    // their table order.
    if (row.role != "text") focusable.push_back(row);
  }
  return focusable;
}

}  // namespace dalvenix::win32::testing
