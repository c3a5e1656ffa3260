// The kernel's GPIO simulator as the tests in the VM use it: chips made
// through configfs, each line's level and pull in sysfs, what the kernel says
// of a line, and lines held by someone other than the library under test.
// Everything here needs root and the gpio-sim module (tests/vm/run.sh).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace dalvenix::vm {

// Whether gpio-sim can be configured here: its configfs folder exists.
[[nodiscard]] bool gpio_sim_available();

// One line as the character device's line info describes it.
struct LineInfo {
  std::string name;
  std::string consumer;  // empty when nobody holds the line
  bool used = false;
  bool output = false;
  bool active_low = false;
  bool pull_up = false;
  bool pull_down = false;
};

// A chip of gpio-sim with one bank, made live when made and removed with the
// object. Line names are given per offset.
class SimChip {
 public:
  struct Layout {
    std::string label;
    unsigned lines = 8;
    std::vector<std::pair<unsigned, std::string>> names;
  };

  explicit SimChip(Layout layout);
  ~SimChip();
  SimChip(const SimChip&) = delete;
  SimChip& operator=(const SimChip&) = delete;
  SimChip(SimChip&&) = delete;
  SimChip& operator=(SimChip&&) = delete;

  // Plugs the chip in or pulls it out; a chip made live again may get
  // another number.
  void set_live(bool live);

  // The chip's name (gpiochipN) and device (/dev/gpiochipN) while it is live.
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] std::filesystem::path device() const { return "/dev/" + name_; }
  [[nodiscard]] const std::string& label() const { return layout_.label; }

  // The level of a line as the simulator sees it: what an output drives, or
  // what the pull makes of an input.
  [[nodiscard]] int level(unsigned line) const;
  // The low bits of a pattern, one per line from `first` on, bit 0 first.
  [[nodiscard]] unsigned levels(unsigned first, unsigned count) const;
  // Pulls a line up (1) or down (0), as a signal at an input would.
  void pull(unsigned line, int level);
  void pull_pattern(unsigned first, unsigned count, unsigned pattern);

  [[nodiscard]] LineInfo info(unsigned line) const;

 private:
  [[nodiscard]] std::filesystem::path line_file(unsigned line, std::string_view file) const;

  Layout layout_;
  std::filesystem::path config_;  // /sys/kernel/config/gpio-sim/<device>
  std::string device_name_;       // gpio-sim.N while live
  std::string name_;              // gpiochipN while live
  bool live_ = false;
};

// Lines of a chip requested through the character device by this process,
// held until the object goes: another program holding them.
class HeldLines {
 public:
  HeldLines(const std::filesystem::path& chip, const std::vector<unsigned>& offsets,
            std::string_view consumer);

 private:
  UniqueFd lines_;
};

// A program run in the background until the object goes, when it gets
// SIGTERM and is waited for.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(const std::vector<std::string>& arguments);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  BackgroundProgram(BackgroundProgram&&) = delete;
  BackgroundProgram& operator=(BackgroundProgram&&) = delete;

 private:
  pid_t pid_ = -1;
};

// What this process writes to its error stream (file descriptor 2) while the
// object lives.
class CapturedErrors {
 public:
  CapturedErrors();
  ~CapturedErrors();
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;
  CapturedErrors(CapturedErrors&&) = delete;
  CapturedErrors& operator=(CapturedErrors&&) = delete;

  // Everything written so far.
  [[nodiscard]] std::string text() const;

 private:
  UniqueFd file_;
  UniqueFd saved_;
};

// Sets an environment variable, or removes it given no value, while the
// object lives; then restores it.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const std::optional<std::string>& value);
  ~EnvironmentVariable();
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  EnvironmentVariable(EnvironmentVariable&&) = delete;
  EnvironmentVariable& operator=(EnvironmentVariable&&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace dalvenix::vm
