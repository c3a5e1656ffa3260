#include "device/shared_library.h"

#include <memory>
#include <utility>
#include <vector>

#include "device/library_error.h"
#include "device/library_file.h"
#include "device/library_image.h"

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

// Loads the file if it is a library for this program; otherwise notes why
// not and returns null, so that the search goes on. A library for this
// program that fails to load ends the search: it is the one that was meant.
void* load_candidate(const std::string& file, const std::string& name,
                     std::vector<LoadAttempt>& attempts) {
  if (auto reason = reason_not_to_load(file, kOwnFormat, this_program_machine())) {
    attempts.push_back({file, std::move(*reason)});
    return nullptr;
  }
  if (void* handle = open_library(file)) return handle;
  attempts.push_back({file, "cannot be loaded: " + open_error(file)});
  throw LibraryLoadError(name, std::move(attempts));
}

// The search that open_library_file describes; the loaded library.
void* load(const std::string& name) {
  std::vector<LoadAttempt> attempts;
  if (const auto folder = program_folder()) {
    if (void* handle = load_candidate(joined(*folder, name), name, attempts)) return handle;
  } else {
    attempts.push_back({"the program's own folder", std::string(kProgramFileUnknown)});
  }
  for (SearchPlace& place : system_places(name)) {
    if (place.passed_over) {
      attempts.push_back({std::move(place.place), std::move(*place.passed_over)});
    } else if (!place.by_name) {
      if (void* handle = load_candidate(joined(place.place, name), name, attempts)) return handle;
    } else if (void* handle = open_library(name)) {
      return handle;
    } else {
      attempts.push_back({std::move(place.place), "failed: " + open_error(name)});
    }
  }
  throw LibraryLoadError(name, std::move(attempts));
}

struct Unloader {
  void operator()(void* handle) const noexcept { close_library(handle); }
};

// A library file held open for as long as this object lives.
class SharedLibrary final : public EntrySource {
 public:
  explicit SharedLibrary(std::string name) : file_(std::move(name)), handle_(load(file_)) {}

  EntryPoint entry(std::string_view name) override {
    return look_up(handle_.get(), file_, std::string(name));
  }

 private:
  std::string file_;
  std::unique_ptr<void, Unloader> handle_;
};

}  // namespace

std::optional<std::string> program_folder() {
  const std::optional<std::string> program = program_file();
  if (!program) return std::nullopt;
  std::string folder = program->substr(0, program->find_last_of(kPathSeparators));
  while (folder.size() > 1 && kPathSeparators.find(folder.back()) != std::string::npos) {
    folder.pop_back();
  }
  return folder.empty() ? std::string(1, kPathSeparators.front()) : folder;
}

EntrySourceOpener open_library_file(std::string name) {
  return [name = std::move(name)]() -> std::unique_ptr<EntrySource> {
    return std::make_unique<SharedLibrary>(name);
  };
}

}  // namespace dalvenix::device
