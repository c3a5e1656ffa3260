// SIGTERM, SIGHUP and SIGINT close the panel as its close button does, rather
// than killing the program: a session logout, a closed terminal and Ctrl+C in
// it then free the library and end with status 0. The signal handler only
// writes a byte to a pipe; the Qt event loop reads it and asks for the close,
// also while a message box is up (the close then waits for the box).
#pragma once

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

#include "platform/unique_fd.h"

namespace dalvenix::qt {

class CloseOnSignals {
 public:
  // From now on, each of the signals calls `close` from the event loop. A
  // signal that the program was started with ignored (nohup) stays ignored.
  // Throws std::system_error when the pipe or a handler cannot be set up.
  // One at a time per process.
  explicit CloseOnSignals(std::function<void()> close);
  // The signals it caught are ignored from then on, for as long as the
  // process lives: the window has closed and the program is ending, and a
  // second signal must not kill it on its way out (a logout sends SIGTERM
  // and then SIGHUP).
  ~CloseOnSignals();
  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;
  CloseOnSignals(CloseOnSignals&&) = delete;
  CloseOnSignals& operator=(CloseOnSignals&&) = delete;

  static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

 private:
  CloseOnSignals(std::function<void()> close, std::array<int, 2> pipe_ends);
  // Puts the handling of the signals it caught to `handling`.
  void stop_catching(const std::array<struct sigaction, kSignals.size()>& handling) noexcept;
  void drain_and_close();

  std::function<void()> close_;
  UniqueFd read_end_;
  UniqueFd write_end_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::array<struct sigaction, kSignals.size()> previous_{};
  std::array<bool, kSignals.size()> installed_{};
};

}  // namespace dalvenix::qt
