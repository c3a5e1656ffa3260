// The call trace: one line per call in the file DALVENIX_SIM_TRACE names,
// flushed at once, with control characters escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dalvenix::library {

// The line with every control character escaped ("\n", "\x1b", "\\"), so
// that no value can start a line of its own or reach a terminal as a control
// sequence.
std::string escaped(std::string_view line);

// A number in decimal. Formatted with snprintf: std::to_string would make the
// library impossible to unload (a GNU unique symbol).
std::string decimal(std::int64_t value);

// The texts one after another. Messages are joined with it rather than with
// "literal" + std::string, for which GCC 12 at -O3 reports a false
// -Wrestrict.
template <typename... Texts>
std::string cat(const Texts&... texts) {
  std::string joined;
  joined.reserve((std::string_view(texts).size() + ... + 0));
  (joined.append(std::string_view(texts)), ...);
  return joined;
}

class Trace {
 public:
  // Appends one line to the trace file, if one is configured. The first
  // failure to write it is told on stderr, once; the caller goes on.
  void write(std::string_view line);

 private:
  void report_failure(int error);
  bool failure_reported_ = false;
};

}  // namespace dalvenix::library
