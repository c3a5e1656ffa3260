#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "device/library_error.h"
#include "device/library_file.h"
#include "device/shared_library.h"
#include "device/unique_fd.h"

namespace dalvenix::device {
namespace {

FileStart unreadable(int error) {
  return FileStart(FileStart::Kind::unreadable, std::generic_category().message(error));
}

// What a file that is not a regular one is, in words.
std::string special_kind(mode_t mode) {
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string last_dl_error() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown reason";
}

}  // namespace

FileStart read_file_start(const std::string& path, std::size_t count) {
  // Looked at before it is opened: opening a device can have effects of its
  // own, and opening a pipe waits for a writer.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileStart{} : unreadable(errno);
  }
  if (S_ISDIR(status.st_mode)) return FileStart(FileStart::Kind::folder);
  if (!S_ISREG(status.st_mode))
    return FileStart(FileStart::Kind::special, special_kind(status.st_mode));
  // Not blocking and never the controlling terminal, should it have become
  // something else since.
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file) return unreadable(errno);
  if (fstat(file.get(), &status) != 0) return unreadable(errno);
  if (!S_ISREG(status.st_mode))
    return FileStart(FileStart::Kind::special, special_kind(status.st_mode));

  FileStart start(FileStart::Kind::file);
  start.size = static_cast<std::uint64_t>(status.st_size);
  start.bytes.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t read_now = read(file.get(), start.bytes.data() + got, count - got);
    if (read_now < 0 && errno == EINTR) continue;
    if (read_now < 0) return unreadable(errno);
    if (read_now == 0) break;
    got += static_cast<std::size_t>(read_now);
  }
  start.bytes.resize(got);
  return start;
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
  if (dladdr(reinterpret_cast<const void*>(&read_file_start), &info) != 0 &&
      info.dli_fname != nullptr && info.dli_fname[0] == '/') {
    return std::string(info.dli_fname);
  }
  return std::nullopt;
}

std::vector<SearchPlace> system_places(const std::string& name) {
  // Where the system keeps libraries: LD_LIBRARY_PATH, ld.so.cache and the
  // system folders.
  return {{"the system's library search for " + name, std::nullopt, true}};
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
