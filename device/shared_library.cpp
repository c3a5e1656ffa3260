#include "device/shared_library.h"

#include <utility>
#include <vector>

#include "device/library_error.h"
#include "device/library_file.h"

namespace dalvenix::device {
namespace {

// The file `name` in `folder`, joined with the system's separator unless the
// folder ends in one already.
std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && kPathSeparators.find(path.back()) == std::string_view::npos) {
    path += kPathSeparators.front();
  }
  path += name;
  return path;
}

// The last part of a path, after its last separator: "dalvenix.dll" of
// "C:\Panel\dalvenix.dll".
std::string_view file_name(std::string_view path) {
  const std::size_t separator = path.find_last_of(kPathSeparators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Loads the file if it is a library for this program; otherwise notes why
// not and returns null, so that the search goes on. A library for this
// program that fails to load ends the search: it is the one that was meant.
void* load_candidate(Place place, const std::string& name, std::vector<Place>& attempts) {
  if (auto reason = reason_not_to_load(place.path, kOwnFormat, this_program_machine())) {
    attempts.push_back({std::move(place.path), std::move(*reason)});
    return nullptr;
  }
  if (void* handle = open_library(place.path)) return handle;
  place.why_not = "cannot be loaded: " + open_error(place.path);
  attempts.push_back(std::move(place));
  throw LibraryLoadError(name, std::move(attempts));
}

// The search that the SharedLibrary constructor describes; the loaded library.
void* load(const std::string& name) {
  std::vector<Place> attempts;
  const std::optional<std::string> own_folder = program_folder();
  if (own_folder) {
    if (void* handle = load_candidate({joined(*own_folder, name), {}}, name, attempts)) {
      return handle;
    }
  } else {
    attempts.push_back({"the program's own folder", std::string(kProgramFileUnknown)});
  }
  for (Place& folder : system_folders(own_folder)) {
    if (!folder.why_not.empty()) {
      attempts.push_back(std::move(folder));
    } else if (void* handle = load_candidate({joined(folder.path, name), {}}, name, attempts)) {
      return handle;
    }
  }
  if (std::optional<std::string> search = system_search(name)) {
    if (void* handle = open_library(name)) return handle;
    attempts.push_back({std::move(*search), "failed: " + open_error(name)});
  }
  throw LibraryLoadError(name, std::move(attempts));
}

}  // namespace

SharedLibrary::SharedLibrary(std::string name) : name_(std::move(name)), handle_(load(name_)) {}

EntryPoint SharedLibrary::entry(std::string_view name) const {
  return look_up(handle_.get(), name_, std::string(name));
}

void SharedLibrary::Unloader::operator()(void* handle) const noexcept { close_library(handle); }

std::optional<std::string> program_folder() {
  const std::optional<std::string> program = program_file();
  if (!program) return std::nullopt;
  std::string folder = program->substr(0, program->find_last_of(kPathSeparators));
  while (folder.size() > 1 && kPathSeparators.find(folder.back()) != std::string::npos) {
    folder.pop_back();
  }
  return folder.empty() ? std::string(1, kPathSeparators.front()) : folder;
}

std::optional<Machine> this_program_machine() {
  static const std::optional<Machine> machine = []() -> std::optional<Machine> {
    const std::optional<std::string> program = program_file();
    if (!program) return std::nullopt;
    Place place{*program, {}};
    const std::optional<FileHead> head = read_file_head(place, kHeadSize);
    return head ? machine_in(head->bytes, head->size) : std::nullopt;
  }();
  return machine;
}

std::optional<std::string> reason_not_to_load(const std::string& path, ImageFormat expected,
                                              const std::optional<Machine>& program) {
  Place place{path, {}};
  const std::optional<FileHead> head = read_file_head(place, kHeadSize);
  if (!head) return std::move(place.why_not);
  return reason_in_headers(head->bytes, head->size, file_name(path), expected, program);
}

}  // namespace dalvenix::device
