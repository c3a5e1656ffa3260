// The device library file, found and loaded by a search that names every
// place it tried.
#pragma once

#include <optional>
#include <string>

#include "device/entry_source.h"

namespace dalvenix::device {

// An opener that loads the library of that name and holds it open for as
// long as the source it opens lives. `name`, a file name without a folder, is
// looked for in the program's own folder first, never in the current folder.
// On Windows the system folder and the full-path folders on PATH follow; on
// Linux the system's library search. Every file is loaded by its full path,
// and a file that is no library for this program (a folder, a device, an
// empty file, another machine's library, one cut short) is passed over.
// The opener throws LibraryLoadError naming each place tried and what was
// found there.
EntrySourceOpener open_library_file(std::string name);

// Leaves the current folder and PATH out of where Windows looks for the
// libraries that other libraries need, from here on for the whole process.
// Called first thing at the program's start. Where Windows is too old for
// that, and on Linux, which never looks there, nothing changes.
void use_safe_library_search() noexcept;

// The running program's folder, or nothing where the system cannot tell.
std::optional<std::string> program_folder();

}  // namespace dalvenix::device
