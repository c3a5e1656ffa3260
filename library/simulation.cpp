/*
 * Simulated boards configured by DALVENIX_SIM_DEVICES, which is read again at each find and at the
 * first count before any find. Each board keeps one byte latch per port. Read returns what write
 * last stored there after masking, and release zeroes every latch.
 */
#include "library/simulation.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace dalvenix::library {
namespace {

// Bits each port keeps: writing 0x1AB to port 1 stores 0x0B.
constexpr std::array<std::uint8_t, 2> kPortMask{0xFF, 0x0F};

}  // namespace

void Simulation::read_configuration() {
  configured_ = true;
  valid_ = true;
  problem_.clear();
  devices_ = unset_count_;
  const char* text = std::getenv("DALVENIX_SIM_DEVICES");
  if (text == nullptr) return;
  const std::string_view setting(text);
  const bool all_digits =
      !setting.empty() && setting.find_first_not_of("0123456789") == std::string_view::npos;
  // Leading zeros say nothing: "016" is 16, "000" is 0.
  const std::string_view digits =
      all_digits ? setting.substr(std::min(setting.find_first_not_of('0'), setting.size() - 1))
                 : std::string_view();
  // More than two significant digits gives -1 without calling atoi, so long input cannot overflow;
  // "17" parses and then fails the range check.
  const int count = all_digits && digits.size() <= 2 ? std::atoi(std::string(digits).c_str()) : -1;
  if (count < 0 || count > kMaxDevices) {
    valid_ = false;
    problem_ = "# DALVENIX_SIM_DEVICES=\"" + std::string(setting) +
               "\" is not a whole number from 0 to 16: no device is connected";
    devices_ = 0;
    return;
  }
  devices_ = count;
}

std::int32_t Simulation::find(std::string& note) {
  read_configuration();
  if (!valid_) {
    note = problem_;
    return kBadConfiguration;
  }
  return devices_ > 0 ? kFound : kNoneAttached;
}

int Simulation::count() {
  if (!configured_) read_configuration();
  return devices_;
}

bool Simulation::read(int board, int port, std::uint8_t& value) {
  // at() throws std::out_of_range for a board outside 0 to 15 or a port other than 0 or 1.
  value = latches_.at(static_cast<std::size_t>(board)).at(static_cast<std::size_t>(port));
  return true;
}

bool Simulation::write(int board, int port, std::int32_t value) {
  const auto p = static_cast<std::size_t>(port);
  latches_.at(static_cast<std::size_t>(board)).at(p) =
      static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & kPortMask.at(p));
  return true;
}

void Simulation::release() {
  for (auto& latch : latches_) latch = {0, 0};
}

}  // namespace dalvenix::library
