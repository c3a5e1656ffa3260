#include "qt/program_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace dalvenix::qt {
namespace {

// The FreeAtExit that lives; none once it is destroyed. A plain pointer,
// which no destructor at exit can take away before the work runs.
FreeAtExit* living = nullptr;

extern "C" void run_work_at_exit() { FreeAtExit::run_at_exit(); }

}  // namespace

void end_program(int status) noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

FreeAtExit::FreeAtExit(std::function<void()> work) : work_(std::move(work)) {
  // Registered once per process; it does nothing while no FreeAtExit lives.
  static const bool registered = std::atexit(&run_work_at_exit) == 0;
  if (!registered) throw std::runtime_error("atexit: cannot register the library's release");
  living = this;
}

FreeAtExit::~FreeAtExit() {
  if (living == this) living = nullptr;
}

void FreeAtExit::run_at_exit() noexcept {
  // Taken out first: the work runs once, whatever it calls.
  FreeAtExit* const current = std::exchange(living, nullptr);
  if (current != nullptr && current->work_) current->work_();
}

}  // namespace dalvenix::qt
