#include "device/library_error.h"

#include <utility>

namespace dalvenix::device {
namespace {

// "cannot load dalvenix.dll; tried in this order:" and one line per attempt:
// "- C:\Tools\dalvenix.dll is not there".
std::string load_message(const std::string& file, const std::vector<Place>& attempts) {
  std::string text = "cannot load " + file + "; tried in this order:";
  for (const Place& attempt : attempts) {
    text.append("\n- ").append(attempt.path).append(" ").append(attempt.why_not);
  }
  return text;
}

}  // namespace

LibraryLoadError::LibraryLoadError(std::string file, std::vector<Place> attempts)
    : LibraryError(load_message(file, attempts)),
      file_(std::move(file)),
      attempts_(std::move(attempts)) {}

EntryMissingError::EntryMissingError(std::string file, std::string entry, std::string reason)
    : LibraryError(file + " has no entry " + entry + ": " + reason),
      file_(std::move(file)),
      entry_(std::move(entry)),
      reason_(std::move(reason)) {}

}  // namespace dalvenix::device
