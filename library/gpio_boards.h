// Boards made of GPIO lines, as the boards file describes them.
//
// find() reads the boards file afresh and requests the lines of every board
// whose chip and lines are there and free, as inputs with the consumer name
// "dalvenix-test"; they stay held until release() or the next find(). A port
// becomes outputs at its first write and stays so until then; reading an
// output port gives the levels it drives. A board whose chip is gone
// (ENODEV) fails every later call and reads as 0.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/board_source.h"
#include "library/boards_file.h"
#include "library/gpio_chip.h"

namespace dalvenix::library {

class GpioBoards final : public BoardSource {
 public:
  // Where the boards file is; nothing when there is none.
  using FileLocator = std::function<std::optional<std::string>()>;
  // Receives each line meant for the user (stderr in the library).
  using Teller = std::function<void(const std::string&)>;

  GpioBoards(std::unique_ptr<ChipSystem> chips, FileLocator locate, Teller tell);
  ~GpioBoards() override;

  std::int32_t find(std::string& note) override;
  int count() override;
  bool read(int board, int port, std::uint8_t& value) override;
  bool write(int board, int port, std::int32_t value) override;
  void release() override;

 private:
  struct Port {
    std::unique_ptr<LineRequest> lines;  // null when the board has no such port
    std::size_t count = 0;
    bool output = false;
  };
  struct Board {
    int number = 0;  // its place in the file, from 0
    std::string chip;
    std::array<Port, 2> ports;
    bool gone = false;
  };

  std::optional<Board> open_board(const BoardLayout& wanted, int number, const std::string& file);
  std::unique_ptr<Chip> open_chip(const BoardLayout& wanted, int number, const std::string& file);
  void failed(Board& board, const GpioError& error);

  std::unique_ptr<ChipSystem> chips_;
  FileLocator locate_;
  Teller tell_;
  std::vector<Board> boards_;
  std::string told_file_error_;  // the file's fault last told, told only once
};

}  // namespace dalvenix::library
