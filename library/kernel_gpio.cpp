/*
 * Implements ChipSystem, Chip and LineRequest over the Linux GPIO character device and its v2 line
 * ioctls. KernelChips lists /dev/gpiochipN in numeric order and opens one, reading its chip
 * information into a KernelChip. A KernelChip reads line information and requests lines as inputs,
 * returning a KernelRequest that holds the request's descriptor and turns its lines into outputs,
 * drives them and reads them. Every ioctl goes through control, and every failure becomes a
 * GpioError carrying errno and a text naming the lines or the chip.
 */
#include "library/kernel_gpio.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "library/trace.h"
#include "platform/unique_fd.h"

namespace dalvenix::library {
namespace {

using dalvenix::UniqueFd;

constexpr char kConsumer[] = "dalvenix-test";

// A fixed-size, possibly unterminated kernel string.
template <std::size_t N>
std::string text_of(const char (&field)[N]) {
  // strnlen stops at N, so a field filled to its end without a terminator is taken whole.
  return std::string(field, strnlen(field, N));
}

// ioctl, tried again when a signal interrupts it.
template <typename Argument>
int control(int fd, unsigned long request, Argument* argument) {
  // Retried only on EINTR; any other failure returns below 0 with errno left for the caller to
  // read at once.
  int result = 0;
  do {
    result = ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

std::uint64_t all_lines(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Always input; as_is adds no bias flag. Example: pull_up with active_low gives INPUT |
// BIAS_PULL_UP | ACTIVE_LOW.
std::uint64_t input_flags(const LineSettings& settings) {
  std::uint64_t flags = GPIO_V2_LINE_FLAG_INPUT;
  switch (settings.bias) {
    case Bias::as_is: break;
    case Bias::pull_up: flags |= GPIO_V2_LINE_FLAG_BIAS_PULL_UP; break;
    case Bias::pull_down: flags |= GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN; break;
    case Bias::disabled: flags |= GPIO_V2_LINE_FLAG_BIAS_DISABLED; break;
  }
  if (settings.active_low) flags |= GPIO_V2_LINE_FLAG_ACTIVE_LOW;
  return flags;
}

class KernelRequest final : public LineRequest {
 public:
  KernelRequest(UniqueFd fd, std::string what, std::size_t count, bool active_low)
      : fd_(std::move(fd)), what_(std::move(what)), count_(count), active_low_(active_low) {}

  void make_outputs(std::uint64_t bits) override {
    gpio_v2_line_config config{};
    // The new configuration replaces the request's flags, so active_low is given again here to
    // keep the lines' polarity.
    config.flags = GPIO_V2_LINE_FLAG_OUTPUT | (active_low_ ? GPIO_V2_LINE_FLAG_ACTIVE_LOW : 0);
    // The first levels come with the change of direction, so that no line
    // shows a level that was never written.
    config.num_attrs = 1;
    config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    // The attribute covers every line of the request, and bits beyond them are dropped: 3 lines
    // and bits 0xFF drive 0b111.
    config.attrs[0].attr.values = bits & all_lines(count_);
    config.attrs[0].mask = all_lines(count_);
    if (control(fd_.get(), GPIO_V2_LINE_SET_CONFIG_IOCTL, &config) < 0) {
      throw GpioError(errno, "cannot make " + what_ + " outputs");
    }
  }

  void set_values(std::uint64_t bits) override {
    gpio_v2_line_values values{};
    // Only this request's lines are in the mask, so higher bits in `bits` never reach the kernel.
    values.bits = bits & all_lines(count_);
    values.mask = all_lines(count_);
    if (control(fd_.get(), GPIO_V2_LINE_SET_VALUES_IOCTL, &values) < 0) {
      throw GpioError(errno, "cannot drive " + what_);
    }
  }

  std::uint64_t values() override {
    gpio_v2_line_values values{};
    // The kernel fills in only the bits named in the mask; the result is masked again before it is
    // returned.
    values.mask = all_lines(count_);
    if (control(fd_.get(), GPIO_V2_LINE_GET_VALUES_IOCTL, &values) < 0) {
      throw GpioError(errno, "cannot read " + what_);
    }
    return values.bits & all_lines(count_);
  }

 private:
  UniqueFd fd_;
  std::string what_;
  std::size_t count_;
  bool active_low_;
};

class KernelChip final : public Chip {
 public:
  KernelChip(UniqueFd fd, std::string path, const gpiochip_info& info)
      : fd_(std::move(fd)),
        path_(std::move(path)),
        name_(text_of(info.name)),
        label_(text_of(info.label)),
        lines_(info.lines) {}

  [[nodiscard]] const std::string& path() const override { return path_; }
  [[nodiscard]] const std::string& name() const override { return name_; }
  [[nodiscard]] const std::string& label() const override { return label_; }
  [[nodiscard]] unsigned line_count() const override { return lines_; }

  LineInfo line_info(unsigned offset) override {
    gpio_v2_line_info info{};
    info.offset = offset;
    if (control(fd_.get(), GPIO_V2_GET_LINEINFO_IOCTL, &info) < 0) {
      throw GpioError(errno, cat("cannot read line ", decimal(offset), " of ", path_));
    }
    // `used` comes from the kernel's USED flag, whoever holds the line.
    return LineInfo{text_of(info.name), text_of(info.consumer),
                    (info.flags & GPIO_V2_LINE_FLAG_USED) != 0};
  }

  std::unique_ptr<LineRequest> request(std::span<const unsigned> offsets,
                                       const LineSettings& settings) override {
    std::string what = "line";
    what += offsets.size() == 1 ? "" : "s";
    for (const unsigned offset : offsets) what += cat(" ", decimal(offset));
    what += " of " + path_;
    gpio_v2_line_request request{};
    // Empty or oversized lists are refused with EINVAL before any copy, so std::copy can never run
    // past request.offsets.
    if (offsets.empty() || offsets.size() > GPIO_V2_LINES_MAX) {
      throw GpioError(EINVAL, "cannot request " + what + ": 1 to 64 lines at a time");
    }
    std::copy(offsets.begin(), offsets.end(), std::begin(request.offsets));
    // Copies the name with its terminating zero into the request's consumer field.
    std::memcpy(request.consumer, kConsumer, sizeof kConsumer);
    request.num_lines = static_cast<std::uint32_t>(offsets.size());
    request.config.flags = input_flags(settings);
    if (control(fd_.get(), GPIO_V2_GET_LINE_IOCTL, &request) < 0) {
      throw GpioError(errno, "cannot request " + what);
    }
    // request.fd is the descriptor the kernel returned for the new line request; the KernelRequest
    // takes it over.
    return std::make_unique<KernelRequest>(UniqueFd(request.fd), std::move(what), offsets.size(),
                                           settings.active_low);
  }

 private:
  UniqueFd fd_;
  std::string path_;
  std::string name_;
  std::string label_;
  unsigned lines_;
};

class KernelChips final : public ChipSystem {
 public:
  std::vector<std::string> chip_paths() override {
    namespace fs = std::filesystem;
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    // The error_code overloads end the loop, keeping what was found, when /dev cannot be read,
    // instead of throwing.
    for (fs::directory_iterator it("/dev", error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      constexpr std::string_view kPrefix = "gpiochip";
      // Keeps "gpiochip" followed by 1 to 9 digits, so std::stoul below always gets digits that
      // fit an unsigned long.
      if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 9 ||
          name.compare(0, kPrefix.size(), kPrefix) != 0 ||
          name.find_first_not_of("0123456789", kPrefix.size()) != std::string::npos) {
        continue;
      }
      found.emplace_back(std::stoul(name.substr(kPrefix.size())), it->path().string());
    }
    // Sorts by number, so gpiochip2 comes before gpiochip10, and a search by label tries the
    // lowest-numbered chip first.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& [number, path] : found) paths.push_back(std::move(path));
    return paths;
  }

  std::unique_ptr<Chip> open(const std::string& path) override {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd) throw GpioError(errno, "cannot open " + path);
    gpiochip_info info{};
    // The chip information supplies the name, the label and the line count, and the descriptor
    // then passes to the KernelChip for its later ioctls.
    if (control(fd.get(), GPIO_GET_CHIPINFO_IOCTL, &info) < 0) {
      throw GpioError(errno, "cannot read the chip information of " + path);
    }
    return std::make_unique<KernelChip>(std::move(fd), path, info);
  }
};

}  // namespace

std::unique_ptr<ChipSystem> make_kernel_chips() { return std::make_unique<KernelChips>(); }

}  // namespace dalvenix::library
