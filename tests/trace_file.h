// The stand-in library's trace file for one test: trace.txt in a scratch
// folder of its own, which DALVENIX_SIM_TRACE names while this object lives.
// The file is not made until the library writes to it (or clear() is
// called). The core, Qt and Win32 tests share it.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace dalvenix::testing {

// Names the file in DALVENIX_SIM_TRACE for this process and the programs it
// starts, or removes the variable given nullptr (trace_variable_posix.cpp,
// win32/environment.cpp).
void name_trace_file(const std::filesystem::path* path);

class TraceFile {
 public:
  TraceFile() { name_trace_file(&path_); }
  ~TraceFile() { name_trace_file(nullptr); }
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  TraceFile(TraceFile&&) = delete;
  TraceFile& operator=(TraceFile&&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] bool exists() const { return std::filesystem::exists(path_); }

  // Every call recorded so far, one line each: "dvn_out(1, 15, 0, 0) = 0".
  // The stand-in flushes each line at once.
  [[nodiscard]] std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    std::ifstream file(path_);
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // Empties the file, making it if need be.
  void clear() const {
    const std::ofstream file(path_, std::ios::trunc);
    if (!file) throw std::runtime_error("cannot empty the trace file " + path_.string());
  }

 private:
  ScratchFolder folder_;
  std::filesystem::path path_ = folder_.path() / "trace.txt";
};

}  // namespace dalvenix::testing
