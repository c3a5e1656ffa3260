// Where the library's boards come from: the simulation, or real lines.
#pragma once

#include <cstdint>
#include <string>

namespace dalvenix::library {

// dvn_find's results.
constexpr std::int32_t kFound = 0;
constexpr std::int32_t kNoneAttached = 1;
constexpr std::int32_t kBadConfiguration = 2;

// Boards numbered 0, 1, ..., each with ports 0 and 1.
class BoardSource {
 public:
  BoardSource() = default;
  BoardSource(const BoardSource&) = delete;
  BoardSource& operator=(const BoardSource&) = delete;
  virtual ~BoardSource() = default;

  // Looks for boards afresh: kFound, kNoneAttached or kBadConfiguration. A
  // note for the trace, when there is one, goes to `note`.
  virtual std::int32_t find(std::string& note) = 0;
  // How many boards there are.
  virtual int count() = 0;
  // The value of a port of board 0 <= board < count(). False when it could not
  // be read; `value` is 0 then.
  virtual bool read(int board, int port, std::uint8_t& value) = 0;
  // Drives a port with the low bits of `value`. False when it failed.
  virtual bool write(int board, int port, std::int32_t value) = 0;
  // Lets go of everything held.
  virtual void release() = 0;
};

}  // namespace dalvenix::library
