#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "device/library_file.h"
#include "platform/unique_fd.h"

namespace dalvenix::device {
namespace {

std::nullopt_t unreadable(Place& place, int error) {
  place.why_not = "cannot be read: " + std::generic_category().message(error);
  return std::nullopt;
}

// What a file that is not a regular one is, in words.
std::nullopt_t not_regular(Place& place, mode_t mode) {
  if (S_ISDIR(mode)) {
    place.why_not = "is a folder, not a library";
  } else if (S_ISCHR(mode) || S_ISBLK(mode)) {
    place.why_not = "is a device, not a library";
  } else if (S_ISFIFO(mode)) {
    place.why_not = "is a pipe, not a library";
  } else if (S_ISSOCK(mode)) {
    place.why_not = "is a socket, not a library";
  } else {
    place.why_not = "is not a regular file, not a library";
  }
  return std::nullopt;
}

std::string last_dl_error() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown reason";
}

}  // namespace

std::optional<FileHead> read_file_head(Place& place, std::size_t count) {
  // Looked at before it is opened: opening a device can have effects of its
  // own, and opening a pipe waits for a writer.
  struct stat status {};
  if (stat(place.path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return unreadable(place, errno);
    place.why_not = "is not there";
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) return not_regular(place, status.st_mode);
  // Not blocking and never the controlling terminal, should it have become
  // something else since.
  const UniqueFd file(open(place.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file) return unreadable(place, errno);
  if (fstat(file.get(), &status) != 0) return unreadable(place, errno);
  if (!S_ISREG(status.st_mode)) return not_regular(place, status.st_mode);

  FileHead head{std::vector<unsigned char>(count), static_cast<std::uint64_t>(status.st_size)};
  std::size_t got = 0;
  while (got < count) {
    const ssize_t read_now = read(file.get(), head.bytes.data() + got, count - got);
    if (read_now < 0 && errno == EINTR) continue;
    if (read_now < 0) return unreadable(place, errno);
    if (read_now == 0) break;
    got += static_cast<std::size_t>(read_now);
  }
  head.bytes.resize(got);
  return head;
}

std::optional<std::string> program_file() { return program_file("/proc/self/exe"); }

std::optional<std::string> program_file(const std::string& self_link) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink(self_link, error);
  if (!error && program.is_absolute()) return program.string();
  // The program's own code lies in the program file; for the program itself
  // the loader names the file by the name it was started with, which is a
  // full path when it was started by one. A relative name would depend on
  // the current folder, and is not used.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&read_file_head), &info) != 0 &&
      info.dli_fname != nullptr && info.dli_fname[0] == '/') {
    return std::string(info.dli_fname);
  }
  return std::nullopt;
}

std::vector<Place> system_folders(const std::optional<std::string>& /*own_folder*/) { return {}; }

std::optional<std::string> system_search(const std::string& name) {
  return "the system's library search for " + name;
}

void* open_library(const std::string& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }

std::string open_error(const std::string& /*file*/) { return last_dl_error(); }

void close_library(void* handle) noexcept { dlclose(handle); }

EntryPoint look_up(void* handle, const std::string& file, const std::string& name) {
  dlerror();
  void* address = dlsym(handle, name.c_str());
  if (address == nullptr) throw EntryMissingError(file, name, last_dl_error());
  return reinterpret_cast<EntryPoint>(address);
}

// Linux never looks in the current folder for what a library needs.
void use_safe_library_search() noexcept {}

}  // namespace dalvenix::device
