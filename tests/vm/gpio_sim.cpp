/*
 * Drives the kernel's gpio-sim module through configfs and sysfs for the VM tests, along with the
 * small POSIX helpers those tests use. SimChip makes a configfs folder with one bank and writes
 * its line count, label and line names. It then writes live to attach the chip, and reads back the
 * device and chip names that the sysfs paths need. Lines can be read or pulled only while the chip
 * is live. LineInfo comes from the GPIO character device's v2 line-info ioctl, and HeldLines
 * requests lines as inputs under a consumer name to stand in for another program.
 * BackgroundProgram, CapturedErrors and EnvironmentVariable each change something in their
 * constructor and undo it in their destructor.
 */
#include "gpio_sim.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace dalvenix::vm {
namespace {

namespace fs = std::filesystem;

const fs::path kConfigRoot = "/sys/kernel/config/gpio-sim";

// Reads errno when it throws, so it belongs straight after the system call that failed.
[[noreturn]] void fail_with_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The flush pushes the text to the kernel attribute now, so a value the kernel refuses sets the
// stream's failure state before it is checked.
void write_file(const fs::path& path, std::string_view text) {
  std::ofstream file(path);
  file << text;
  file.flush();
  if (!file)
    throw std::runtime_error("cannot write \"" + std::string(text) + "\" to " + path.string());
}

// Trailing newlines and spaces are trimmed, so an attribute holding "1\n" compares equal to "1".
std::string read_file(const fs::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A folder that already exists makes mkdir fail, and that failure is thrown; an existing folder is
// never reused.
void make_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0755) != 0) fail_with_errno("cannot make " + path.string());
}

// A folder that is already gone (ENOENT) counts as success, so cleanup can run over folders that
// were never made.
void remove_folder(const fs::path& path) {
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
    // Called from destructors: a folder left behind is reported, not thrown.
    std::fprintf(stderr, "gpio-sim: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
  }
}

// The kernel's fixed-size name fields may lack a terminator when full, so strnlen stops at the end
// of the array.
std::string text_of(const char (&field)[GPIO_MAX_NAME_SIZE]) {
  return {field, strnlen(field, GPIO_MAX_NAME_SIZE)};
}

// Keeps room for the terminator: with the 32-byte field, a 40-character name keeps its first 31
// characters and then a null.
void copy_name(char (&field)[GPIO_MAX_NAME_SIZE], std::string_view text) {
  const std::size_t length = std::min(text.size(), std::size_t{GPIO_MAX_NAME_SIZE - 1});
  std::copy_n(text.data(), length, field);
  field[length] = '\0';
}

}  // namespace

bool gpio_sim_available() { return fs::is_directory(kConfigRoot); }

SimChip::SimChip(Layout layout) : layout_(std::move(layout)) {
  static std::atomic<int> made{0};
  // The folder name joins the process id and a per-process count, for example dalvenix-1234-0 and
  // then dalvenix-1234-1, so several chips in one process get distinct folders.
  config_ = kConfigRoot / ("dalvenix-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
  make_folder(config_);
  try {
    make_folder(config_ / "bank0");
    write_file(config_ / "bank0" / "num_lines", std::to_string(layout_.lines));
    write_file(config_ / "bank0" / "label", layout_.label);
    for (const auto& [offset, line_name] : layout_.names) {
      const fs::path line = config_ / "bank0" / ("line" + std::to_string(offset));
      make_folder(line);
      write_file(line / "name", line_name);
    }
    // Goes live only after the bank is fully described; set_live also reads back the names the
    // sysfs paths need.
    set_live(true);
  } catch (...) {
    // Removes the line folders whether or not they were made, then bank0, then the chip folder,
    // innermost first, because rmdir fails on a folder that still has subfolders.
    for (const auto& named : layout_.names) {
      remove_folder(config_ / "bank0" / ("line" + std::to_string(named.first)));
    }
    remove_folder(config_ / "bank0");
    remove_folder(config_);
    throw;
  }
}

// Takes the chip down before removing its folders; a failure is printed rather than thrown,
// because an exception escaping a destructor terminates the program.
SimChip::~SimChip() {
  try {
    set_live(false);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gpio-sim: %s\n", error.what());
  }
  for (const auto& named : layout_.names) {
    remove_folder(config_ / "bank0" / ("line" + std::to_string(named.first)));
  }
  remove_folder(config_ / "bank0");
  remove_folder(config_);
}

// Writing the state the chip already has is skipped. The device and chip names are reread on each
// attach because they can differ after the chip goes live again, and they are cleared when it goes
// down.
void SimChip::set_live(bool live) {
  if (live == live_) return;
  write_file(config_ / "live", live ? "1" : "0");
  live_ = live;
  if (live) {
    device_name_ = read_file(config_ / "dev_name");
    name_ = read_file(config_ / "bank0" / "chip_name");
  } else {
    device_name_.clear();
    name_.clear();
  }
}

fs::path SimChip::line_file(unsigned line, std::string_view file) const {
  // The names are empty while the chip is down, so no path could be built and this throws instead.
  if (!live_) throw std::logic_error("the gpio-sim chip " + layout_.label + " is not live");
  return fs::path("/sys/devices/platform") / device_name_ / name_ /
         ("sim_gpio" + std::to_string(line)) / file;
}

int SimChip::level(unsigned line) const {
  const std::string value = read_file(line_file(line, "value"));
  if (value == "0") return 0;
  if (value == "1") return 1;
  // Anything other than "0" or "1" is thrown rather than read as a level.
  throw std::runtime_error("line " + std::to_string(line) + " of " + name_ + " reads \"" + value +
                           "\"");
}

unsigned SimChip::levels(unsigned first, unsigned count) const {
  unsigned pattern = 0;
  for (unsigned bit = 0; bit < count; ++bit) {
    pattern |= static_cast<unsigned>(level(first + bit)) << bit;
  }
  return pattern;
}

void SimChip::pull(unsigned line, int level) {
  // A nonzero level pulls the line up and zero pulls it down.
  write_file(line_file(line, "pull"), level != 0 ? "pull-up" : "pull-down");
}

void SimChip::pull_pattern(unsigned first, unsigned count, unsigned pattern) {
  for (unsigned bit = 0; bit < count; ++bit)
    pull(first + bit, static_cast<int>((pattern >> bit) & 1U));
}

LineInfo SimChip::info(unsigned line) const {
  // Opens the chip device afresh for each query and closes it on return; the info is available
  // whoever holds the line.
  const UniqueFd chip(::open(device().c_str(), O_RDONLY | O_CLOEXEC));
  if (!chip) fail_with_errno("cannot open " + device().string());
  gpio_v2_line_info info{};
  info.offset = line;
  if (::ioctl(chip.get(), GPIO_V2_GET_LINEINFO_IOCTL, &info) != 0) {
    fail_with_errno("cannot read the info of line " + std::to_string(line) + " of " + name_);
  }
  return LineInfo{.name = text_of(info.name),
                  .consumer = text_of(info.consumer),
                  .used = (info.flags & GPIO_V2_LINE_FLAG_USED) != 0,
                  .output = (info.flags & GPIO_V2_LINE_FLAG_OUTPUT) != 0,
                  .active_low = (info.flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW) != 0,
                  .pull_up = (info.flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP) != 0,
                  .pull_down = (info.flags & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN) != 0};
}

namespace {

// The file descriptor of the lines, requested as inputs.
int request_lines(const fs::path& chip_path, const std::vector<unsigned>& offsets,
                  std::string_view consumer) {
  const UniqueFd chip(::open(chip_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!chip) fail_with_errno("cannot open " + chip_path.string());
  gpio_v2_line_request request{};
  // The offsets array has GPIO_V2_LINES_MAX entries, so the size is checked before copying into
  // it.
  if (offsets.size() > GPIO_V2_LINES_MAX) throw std::invalid_argument("too many lines to hold");
  std::copy(offsets.begin(), offsets.end(), std::begin(request.offsets));
  request.num_lines = static_cast<std::uint32_t>(offsets.size());
  copy_name(request.consumer, consumer);
  request.config.flags = GPIO_V2_LINE_FLAG_INPUT;
  if (::ioctl(chip.get(), GPIO_V2_GET_LINE_IOCTL, &request) != 0) {
    fail_with_errno("cannot request lines of " + chip_path.string() + " as " +
                    std::string(consumer));
  }
  // The line request's descriptor keeps the lines held after the chip descriptor closes here; the
  // caller owns it.
  return request.fd;
}

}  // namespace

HeldLines::HeldLines(const fs::path& chip, const std::vector<unsigned>& offsets,
                     std::string_view consumer)
    : lines_(request_lines(chip, offsets, consumer)) {}

// argv points into the strings of arguments, which outlive the call; posix_spawnp searches PATH
// for the first argument and passes this process's environment.
BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int error = ::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "cannot start " + arguments[0]);
}

BackgroundProgram::~BackgroundProgram() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

CapturedErrors::CapturedErrors()
    : file_(::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)), saved_(::dup(STDERR_FILENO)) {
  if (!file_) fail_with_errno("cannot make a file for the error stream in /tmp");
  if (!saved_) fail_with_errno("cannot keep the error stream");
  // Flushes first, so text buffered before the capture goes to the real error stream.
  std::fflush(stderr);
  if (::dup2(file_.get(), STDERR_FILENO) < 0) fail_with_errno("cannot redirect the error stream");
}

CapturedErrors::~CapturedErrors() {
  // Flushes first, so text written during the capture lands in the file and not in the restored
  // stream.
  std::fflush(stderr);
  ::dup2(saved_.get(), STDERR_FILENO);
}

std::string CapturedErrors::text() const {
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    // pread from offset zero reads everything captured so far without moving the shared offset
    // that stderr writes advance, so text() can be called again and later output still appends.
    const ssize_t count = ::pread(file_.get(), buffer, sizeof buffer, offset);
    if (count < 0) fail_with_errno("cannot read the captured error stream");
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
  return text;
}

EnvironmentVariable::EnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Records whether the variable existed and its old value, so the destructor can restore exactly
  // that state; nullopt removes the variable.
  if (const char* old = std::getenv(name_.c_str())) {
    had_value_ = true;
    old_value_ = old;
  }
  if (!value) {
    ::unsetenv(name_.c_str());
  } else if (::setenv(name_.c_str(), value->c_str(), 1) != 0) {
    fail_with_errno("cannot set " + name_);
  }
}

EnvironmentVariable::~EnvironmentVariable() {
  if (had_value_) {
    ::setenv(name_.c_str(), old_value_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace dalvenix::vm
