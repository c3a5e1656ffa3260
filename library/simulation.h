// Simulated boards with two ports each, 8 lines on port 0 and 4 on port 1,
// whose outputs are wired back to their inputs: what is written is read.
//
// DALVENIX_SIM_DEVICES says how many are attached, a whole number from 0 to
// 16, leading zeros allowed; any other value means none can be found, and
// find() says so with kBadConfiguration.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "library/board_source.h"

namespace dalvenix::library {

class Simulation final : public BoardSource {
 public:
  static constexpr int kMaxDevices = 16;

  // `unset_count` boards are attached while DALVENIX_SIM_DEVICES is not set.
  explicit Simulation(int unset_count) : unset_count_(unset_count) {}

  std::int32_t find(std::string& note) override;
  int count() override;
  bool read(int board, int port, std::uint8_t& value) override;
  bool write(int board, int port, std::int32_t value) override;
  void release() override;

 private:
  void read_configuration();

  int unset_count_;
  bool configured_ = false;
  bool valid_ = true;
  std::string problem_;
  int devices_ = 0;
  std::array<std::array<std::uint8_t, 2>, kMaxDevices> latches_{};
};

}  // namespace dalvenix::library
