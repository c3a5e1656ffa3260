// On Linux the library has two sources of boards: the simulation when
// DALVENIX_SIM_DEVICES asks for it, otherwise the GPIO lines the boards file
// describes. Which one serves is chosen at each dvn_find, and at the first
// call before any.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "library/gpio_boards.h"
#include "library/kernel_gpio.h"
#include "library/simulation.h"
#include "library/sources.h"

namespace dalvenix::library {
namespace {

bool simulation_asked_for() { return std::getenv("DALVENIX_SIM_DEVICES") != nullptr; }

void tell_stderr(const std::string& line) { std::fprintf(stderr, "dalvenix: %s\n", line.c_str()); }

class LinuxBoards final : public BoardSource {
 public:
  std::int32_t find(std::string& note) override {
    gpio_.release();
    active_ = simulation_asked_for() ? static_cast<BoardSource*>(&simulation_) : &gpio_;
    return active_->find(note);
  }
  int count() override { return current().count(); }
  bool read(int board, int port, std::uint8_t& value) override {
    return current().read(board, port, value);
  }
  bool write(int board, int port, std::int32_t value) override {
    return current().write(board, port, value);
  }
  void release() override { current().release(); }

 private:
  BoardSource& current() {
    if (active_ == nullptr) {
      active_ = simulation_asked_for() ? static_cast<BoardSource*>(&simulation_) : &gpio_;
    }
    return *active_;
  }

  Simulation simulation_{0};
  GpioBoards gpio_{make_kernel_chips(), boards_file_path, tell_stderr};
  BoardSource* active_ = nullptr;
};

}  // namespace

std::unique_ptr<BoardSource> make_board_source() { return std::make_unique<LinuxBoards>(); }

}  // namespace dalvenix::library
