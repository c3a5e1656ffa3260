#include "device/library_error.h"

#include <utility>

namespace dalvenix::device {
namespace {

// "cannot load dalvenix.dll; tried in this order:" and one line per attempt:
// "- C:\Tools\dalvenix.dll is not there".
std::string load_message(const std::string& file, const std::vector<LoadAttempt>& attempts) {
  std::string text = "cannot load " + file + "; tried in this order:";
  for (const LoadAttempt& attempt : attempts) {
    text.append("\n- ").append(attempt.place).append(" ").append(attempt.outcome);
  }
  return text;
}

}  // namespace

LibraryLoadError::LibraryLoadError(std::string file, std::vector<LoadAttempt> attempts)
    : LibraryError(load_message(file, attempts)),
      file_(std::move(file)),
      attempts_(std::move(attempts)) {}

EntryMissingError::EntryMissingError(std::string file, std::string entry, std::string reason)
    : LibraryError(file + " has no entry " + entry + ": " + reason),
      file_(std::move(file)),
      entry_(std::move(entry)),
      reason_(std::move(reason)) {}

}  // namespace dalvenix::device
