// The device library file, found and loaded by a search that names every
// place it tried, and held open for as long as the object that loaded it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/entry_points.h"
#include "device/library_image.h"

namespace dalvenix::device {

class SharedLibrary {
 public:
  // Loads the library `name`, a file name without a folder. It is looked for
  // in the program's own folder first, never in the current folder. On
  // Windows the system folder and the full-path folders on PATH follow; on
  // Linux the system's library search. Every file is loaded by its full path,
  // and a file that is no library for this program (a folder, a device, an
  // empty file, another machine's library, one cut short) is passed over.
  // Throws LibraryLoadError naming each place tried and what was found there.
  explicit SharedLibrary(std::string name);

  // The entry's address; throws EntryMissingError naming the file and entry.
  [[nodiscard]] EntryPoint entry(std::string_view name) const;

 private:
  struct Unloader {
    void operator()(void* handle) const noexcept;
  };

  std::string name_;
  std::unique_ptr<void, Unloader> handle_;
};

// The running program's folder, or nothing where the system cannot tell.
std::optional<std::string> program_folder();

// This program's machine, read from its own file's header; nothing where
// that cannot be read.
std::optional<Machine> this_program_machine();

// Why the file at `path`, in UTF-8, cannot be loaded as the library of a
// program for `program`, as the rest of a sentence that starts with the path:
// "is not there", "is a folder, not a library", or what its headers say
// (reason_in_headers). Nothing when it may be loaded.
std::optional<std::string> reason_not_to_load(const std::string& path, ImageFormat expected,
                                              const std::optional<Machine>& program);

}  // namespace dalvenix::device
