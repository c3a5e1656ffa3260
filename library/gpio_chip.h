// What the library needs of GPIO chips, so that the boards' logic runs over
// the kernel (library/kernel_gpio.h) and over a fake in the tests alike.
// Every failure is a GpioError naming what failed and the errno it gave.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "library/boards_file.h"

namespace dalvenix::library {

class GpioError : public std::system_error {
 public:
  GpioError(int error, const std::string& what)
      : std::system_error(error, std::generic_category(), what) {}
  // The chip is gone: unplugged, or removed by its driver.
  [[nodiscard]] bool chip_gone() const noexcept { return code().value() == ENODEV; }
};

struct LineInfo {
  std::string name;      // empty when the line has none
  std::string consumer;  // who holds it, when `used`
  bool used = false;
};

struct LineSettings {
  Bias bias = Bias::as_is;
  bool active_low = false;
};

// Lines of one chip held by one request, first line at bit 0.
class LineRequest {
 public:
  LineRequest() = default;
  LineRequest(const LineRequest&) = delete;
  LineRequest& operator=(const LineRequest&) = delete;
  virtual ~LineRequest() = default;  // releases the lines

  // Makes every line an output driving `bits`.
  virtual void make_outputs(std::uint64_t bits) = 0;
  // Drives the output lines with `bits`.
  virtual void set_values(std::uint64_t bits) = 0;
  // The lines' levels: inputs as read, outputs as driven.
  virtual std::uint64_t values() = 0;
};

class Chip {
 public:
  Chip() = default;
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;
  virtual ~Chip() = default;

  [[nodiscard]] virtual const std::string& path() const = 0;
  [[nodiscard]] virtual const std::string& name() const = 0;   // "gpiochip3"
  [[nodiscard]] virtual const std::string& label() const = 0;  // the driver's label
  [[nodiscard]] virtual unsigned line_count() const = 0;
  virtual LineInfo line_info(unsigned offset) = 0;
  // Requests the lines as inputs, with the consumer name "dalvenix-test".
  virtual std::unique_ptr<LineRequest> request(std::span<const unsigned> offsets,
                                               const LineSettings& settings) = 0;
};

// The system's GPIO chips.
class ChipSystem {
 public:
  ChipSystem() = default;
  ChipSystem(const ChipSystem&) = delete;
  ChipSystem& operator=(const ChipSystem&) = delete;
  virtual ~ChipSystem() = default;

  // The paths of every chip there is, such as "/dev/gpiochip0", in order.
  virtual std::vector<std::string> chip_paths() = 0;
  // Opens a chip; a GpioError with ENOENT when there is none at `path`.
  virtual std::unique_ptr<Chip> open(const std::string& path) = 0;
};

}  // namespace dalvenix::library
