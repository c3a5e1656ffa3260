// What the library search needs of the system it runs on: the first bytes of
// a file, the program's own file, the places to look, and loading itself.
// library_file_posix.cpp and library_file_win32.cpp implement it; the build
// compiles the one for its system. Nothing here calls back into the search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/entry_points.h"
#include "device/library_error.h"

namespace dalvenix::device {

#if defined(_WIN32)
inline constexpr std::string_view kPathSeparators = "\\/";  // the first is the one written
inline constexpr std::string_view kProgramFileUnknown = "is unknown: Windows does not name it";
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr std::string_view kProgramFileUnknown =
    "is unknown: /proc/self/exe cannot be read and the program was not started by its full path";
#endif

// A file's first bytes and its size in bytes.
struct FileHead {
  std::vector<unsigned char> bytes;
  std::uint64_t size = 0;
};

// The first bytes, at most `count` of them, of the regular file at
// place.path, after following links. Anything else is not opened: for it,
// and for a file that cannot be read, place.why_not says what is there ("is
// not there", "is a folder, not a library", "is a pipe, not a library",
// "cannot be read: ...") and nothing is returned.
std::optional<FileHead> read_file_head(Place& place, std::size_t count);

// The running program's file by its full path, or nothing when the system
// cannot tell.
std::optional<std::string> program_file();
#if !defined(_WIN32)
// The same, read from `self_link` in place of /proc/self/exe.
std::optional<std::string> program_file(const std::string& self_link);
#endif

// The folders searched after the program's own folder `own_folder`, in
// order; a folder with a why_not is passed over. On Windows the system folder
// and the PATH entries (windows_search_folders); none on Linux.
std::vector<Place> system_folders(const std::optional<std::string>& own_folder);

// The system's own search for a file name, where the search ends with one:
// on Linux "the system's library search for libdalvenix.so" (LD_LIBRARY_PATH,
// ld.so.cache and the system folders). Windows has none: its own search
// would look in the current folder.
std::optional<std::string> system_search(const std::string& name);

// Where a library named without a folder is looked for on Windows, kept
// apart from the system so that the order can be checked anywhere: the
// program's own folder, then the system folder, then the entries of the PATH
// value in order, without their quotes. The current folder is never among
// them: PATH entries that are empty are dropped, and relative ones (".",
// "bin", "C:bin", "\bin") are listed as passed over. A folder already listed
// is not listed again. (library_search.cpp, plain text work on every system.)
std::vector<Place> windows_search_folders(std::string_view program_folder,
                                          std::string_view system_folder,
                                          std::string_view path_variable);

// The loaded library, or null; `open_error` then tells why, in a sentence
// that may name `file`.
void* open_library(const std::string& file);
std::string open_error(const std::string& file);
void close_library(void* handle) noexcept;

// The entry's address; throws EntryMissingError naming `file`.
EntryPoint look_up(void* handle, const std::string& file, const std::string& name);

// Leaves the current folder and PATH out of where Windows looks for the
// libraries that other libraries need, from here on for the whole process.
// Called first thing at the program's start. Where Windows is too old for
// that, and on Linux, which never looks there, nothing changes.
void use_safe_library_search() noexcept;

}  // namespace dalvenix::device
