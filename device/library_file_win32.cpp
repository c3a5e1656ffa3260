/*
 * Gives the library search its Windows side through wide-character calls: paths are widened before
 * use, and texts the system returns are read by system_text into growing buffers and then
 * narrowed. read_file_head checks a path's attributes and file type before reading, so folders and
 * devices end up in why_not. system_folders builds its list from the real system folder and PATH
 * through windows_search_folders. open_error reads the thread's last error, so it must come
 * straight after a failed open_library.
 */
#include <windows.h>

#include <memory>

#include "device/library_file.h"
#include "platform/system_functions.h"
#include "platform/windows_text.h"

namespace dalvenix::device {
namespace {

// Lets the unique_ptr in read_file_head close the file on every return path.
struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

std::nullopt_t unreadable(Place& place, DWORD error) {
  place.why_not = "cannot be read: " + system_message(error, place.path);
  return std::nullopt;
}

// A text the system writes into a buffer, asking again while it does not fit.
template <typename Query>
std::wstring system_text(Query query) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = query(text.data(), static_cast<DWORD>(text.size()));
    // A zero length means the call failed or the text is empty; both give an empty result.
    if (length == 0) return {};
    // A text that fits comes back as its length without the terminator. One that does not fit
    // comes back as the size it needs with the terminator, which is never below the buffer size.
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    // The buffer grows to the needed size or to double its size, whichever is larger. For example,
    // a 300-character PATH against the first 260 gives max(301, 520) = 520, and the second call
    // returns 300.
    text.resize(static_cast<std::size_t>(length) + 1 > text.size() * 2
                    ? static_cast<std::size_t>(length) + 1
                    : text.size() * 2);
  }
}

// The folder of the system's own libraries for this program: SysWOW64 for a
// 32-bit program on 64-bit Windows, System32 otherwise. (GetSystemWow64DirectoryW
// fails for a 64-bit program.)
std::string system_folder() {
  BOOL wow64 = FALSE;
  const auto wow64_folder = optional_function::GetSystemWow64DirectoryW();
  // The WOW64 folder is used only when the function exists and this process is a 32-bit one on
  // 64-bit Windows. In every other case, or when that folder comes back empty, System32 is used.
  if (wow64_folder != nullptr && IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
    const std::wstring folder =
        system_text([&](wchar_t* buffer, DWORD size) { return wow64_folder(buffer, size); });
    if (!folder.empty()) return narrow(folder);
  }
  return narrow(system_text([](wchar_t* buffer, DWORD size) {
    return static_cast<DWORD>(GetSystemDirectoryW(buffer, size));
  }));
}

std::string path_variable() {
  return narrow(system_text(
      [](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(L"PATH", buffer, size); }));
}

// The libraries the device library needs come from its own folder, the
// program's and the system's, where Windows can be told so.
DWORD load_flags() {
  // Without SetDefaultDllDirectories, the altered search path applies only when the file is given
  // by full path, and then starts the dependency search at the library's folder.
  return optional_function::SetDefaultDllDirectories() != nullptr
             ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
             : LOAD_WITH_ALTERED_SEARCH_PATH;
}

}  // namespace

std::optional<FileHead> read_file_head(Place& place, std::size_t count) {
  const std::wstring wide = widen(place.path);
  // Attributes are read before opening, so a folder is reported in words and is never opened.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
        error != ERROR_INVALID_DRIVE) {
      return unreadable(place, error);
    }
    place.why_not = "is not there";
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    place.why_not = "is a folder, not a library";
    return std::nullopt;
  }
  // Shared for reading, writing and deleting, so this check does not block other programs that use
  // the file.
  const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return unreadable(place, GetLastError());
  const std::unique_ptr<void, HandleCloser> file(opened);
  // Catches device names and pipes that passed the attribute check.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    place.why_not = "is a device, not a library";
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return unreadable(place, GetLastError());

  FileHead head{std::vector<unsigned char>(count), static_cast<std::uint64_t>(size.QuadPart)};
  std::size_t got = 0;
  while (got < count) {
    DWORD read_now = 0;
    if (!ReadFile(file.get(), head.bytes.data() + got, static_cast<DWORD>(count - got), &read_now,
                  nullptr)) {
      return unreadable(place, GetLastError());
    }
    // Zero bytes read means end of file, so a file shorter than count leaves a shorter head.
    if (read_now == 0) break;
    got += read_now;
  }
  head.bytes.resize(got);
  return head;
}

std::optional<std::string> program_file() {
  const std::wstring program = system_text([](wchar_t* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    // GetModuleFileNameW reports truncation by filling the whole buffer, so size is returned to
    // make system_text grow the buffer.
    return length == size ? size : length;  // truncated: ask with a larger buffer
  });
  if (program.empty()) return std::nullopt;
  return narrow(program);
}

std::vector<Place> system_folders(const std::optional<std::string>& own_folder) {
  // The program's own folder is searched first already, and not again.
  std::vector<Place> places =
      windows_search_folders(own_folder.value_or(""), system_folder(), path_variable());
  // windows_search_folders puts the program's folder first, and the caller has already searched
  // it.
  if (own_folder) places.erase(places.begin());
  for (Place& place : places) {
    // Entries with a why_not are relative PATH entries; this names them as such in messages.
    if (!place.why_not.empty()) place.path = "the PATH entry \"" + place.path + "\"";
  }
  return places;
}

std::optional<std::string> system_search(const std::string& /*name*/) { return std::nullopt; }

void* open_library(const std::string& file) {
  return static_cast<void*>(LoadLibraryExW(widen(file).c_str(), nullptr, load_flags()));
}

std::string open_error(const std::string& file) { return system_message(GetLastError(), file); }

void close_library(void* handle) noexcept { FreeLibrary(static_cast<HMODULE>(handle)); }

EntryPoint look_up(void* handle, const std::string& file, const std::string& name) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name.c_str());
  // The last error is read straight after GetProcAddress, before another call can change it.
  if (address == nullptr) throw EntryMissingError(file, name, system_message(GetLastError()));
  return reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(address));
}

void use_safe_library_search() noexcept {
  if (const auto set_default_directories = optional_function::SetDefaultDllDirectories()) {
    set_default_directories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  }
}

}  // namespace dalvenix::device
