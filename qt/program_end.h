// How the Linux program ends.
//
// Once the window has closed and the library is freed, nothing may keep the
// process alive: Qt's Wayland display, destroyed with the QApplication, can
// wait for ever on its event thread. end_program flushes the standard
// streams and ends the process at once, with no destructor run.
//
// When the X server goes, Qt's X11 platform ends the program with exit(1)
// from the main thread, with the window still up. A FreeAtExit that lives
// then runs its work on that path first, so that the library is freed there
// too. (Qt's Wayland platform ends the program with _exit(1) from its own
// event thread when the compositor goes: no hook runs there. The system
// closes the program's files and device lines anyway.)
#pragma once

#include <functional>

namespace dalvenix::qt {

// Flushes stdout and stderr and ends the process with `status` at once.
[[noreturn]] void end_program(int status) noexcept;

class FreeAtExit {
 public:
  // From now on until it is destroyed, exit() runs `work` before it ends the
  // process; end_program does not. One at a time per process; `work` must
  // not throw or call exit().
  explicit FreeAtExit(std::function<void()> work);
  ~FreeAtExit();
  FreeAtExit(const FreeAtExit&) = delete;
  FreeAtExit& operator=(const FreeAtExit&) = delete;
  FreeAtExit(FreeAtExit&&) = delete;
  FreeAtExit& operator=(FreeAtExit&&) = delete;

  // What exit() calls: the living one's work, once.
  static void run_at_exit() noexcept;

 private:
  std::function<void()> work_;
};

}  // namespace dalvenix::qt
