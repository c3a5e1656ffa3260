// Failures of the device library binding. Each names what failed and why.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace dalvenix::device {

class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A place the library file is looked for, and why it is not loaded from there.
struct Place {
  std::string path;  // the file's full path, or what else is searched ("the PATH entry "bin"")
  std::string
      why_not;  // the rest of a sentence that starts with the path; empty: nothing against it

  friend bool operator==(const Place&, const Place&) = default;
};

// The library file could not be loaded.
class LibraryLoadError : public LibraryError {
 public:
  // Every place tried, in the order tried; the last is where the search ended.
  LibraryLoadError(std::string file, std::vector<Place> attempts);

  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  [[nodiscard]] const std::vector<Place>& attempts() const noexcept { return attempts_; }

 private:
  std::string file_;
  std::vector<Place> attempts_;
};

// The library was loaded but does not export an entry.
class EntryMissingError : public LibraryError {
 public:
  EntryMissingError(std::string file, std::string entry, std::string reason);
  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  [[nodiscard]] const std::string& entry() const noexcept { return entry_; }
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

 private:
  std::string file_;
  std::string entry_;
  std::string reason_;
};

}  // namespace dalvenix::device
