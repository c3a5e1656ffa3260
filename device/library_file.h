// What the library search needs of the system it runs on: the first bytes of
// a file, the program's own file, the places to look, and loading itself.
// library_file_posix.cpp and library_file_win32.cpp implement it; the build
// compiles the one for its system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/entry_points.h"
#include "device/library_image.h"

namespace dalvenix::device {

#if defined(_WIN32)
inline constexpr std::string_view kPathSeparators = "\\/";  // the first is the one written
inline constexpr ImageFormat kOwnFormat = ImageFormat::pe;
inline constexpr std::string_view kProgramFileUnknown = "is unknown: Windows does not name it";
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr ImageFormat kOwnFormat = ImageFormat::elf;
inline constexpr std::string_view kProgramFileUnknown =
    "is unknown: /proc/self/exe cannot be read and the program was not started by its full path";
#endif

// What is at a path, as the system tells it, and the first bytes of a file
// there. Only regular files, after following links, are read.
struct FileStart {
  enum class Kind : std::uint8_t { absent, folder, special, unreadable, file };
  explicit FileStart(Kind kind_found = Kind::absent, std::string problem_found = {})
      : kind(kind_found), problem(std::move(problem_found)) {}

  Kind kind;
  std::string problem;     // special: what it is ("a device"); unreadable: the system's reason
  std::uint64_t size = 0;  // file: its size in bytes
  std::vector<unsigned char> bytes;  // file: its first bytes, at most as many as asked for
};

FileStart read_file_start(const std::string& path, std::size_t count);

// The running program's file by its full path, or nothing when the system
// cannot tell.
std::optional<std::string> program_file();
#if !defined(_WIN32)
// The same, read from `self_link` in place of /proc/self/exe.
std::optional<std::string> program_file(const std::string& self_link);
#endif

// One place the library is looked for, in the order of the search.
struct SearchPlace {
  std::string place;                       // a folder, or what else is searched
  std::optional<std::string> passed_over;  // why it is not tried, after the place
  bool by_name = false;  // the system's own search for the name, not a folder's file examined first

  friend bool operator==(const SearchPlace&, const SearchPlace&) = default;
};

// Every place after the program's own folder.
std::vector<SearchPlace> system_places(const std::string& name);

// Where a library named without a folder is looked for on Windows, kept
// apart from the system so that the order can be checked anywhere: the
// program's own folder, then the system folder, then the entries of the PATH
// value in order, without their quotes. The current folder is never among
// them: PATH entries that are empty are dropped, and relative ones (".",
// "bin", "C:bin", "\bin") are listed as passed over. A folder already listed
// is not listed again.
std::vector<SearchPlace> windows_search_folders(std::string_view program_folder,
                                                std::string_view system_folder,
                                                std::string_view path_variable);

// The loaded library, or null; `open_error` then tells why, in a sentence
// that may name `file`.
void* open_library(const std::string& file);
std::string open_error(const std::string& file);
void close_library(void* handle) noexcept;

// The entry's address; throws EntryMissingError naming `file`.
EntryPoint look_up(void* handle, const std::string& file, const std::string& name);

}  // namespace dalvenix::device
