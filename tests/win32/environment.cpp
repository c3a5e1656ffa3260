/*
 * Sets environment variables for a test and restores them afterwards, in both the Win32 process
 * environment and the C runtime's copy. It also gives the folder of the running executable, and
 * points the trace variable at a file or removes it.
 */
#include "environment.h"

#include "trace_file.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/windows_text.h"
#include "win32/win32_error.h"

namespace dalvenix::win32::testing {
namespace {

std::optional<std::wstring> read_variable(const std::wstring& name) {
  // With no buffer, the returned size includes the terminator. For "abc" it is 4, the second call
  // returns 3, and the string is cut to 3.
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
  value.resize(length);
  return value;
}

void write_variable(const std::wstring& name, const std::optional<std::wstring>& value) {
  if (!SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr)) {
    throw Win32Error("SetEnvironmentVariableW (" + narrow(name) + ")", GetLastError());
  }
  // An empty value removes the variable from the C runtime's copy.
  if (_wputenv_s(name.c_str(), value ? value->c_str() : L"") != 0) {
    throw std::runtime_error("_wputenv_s failed for " + narrow(name));
  }
}

}  // namespace

// The previous value is read before the write, so the destructor puts back exactly what was there,
// including the variable being absent.
ScopedVariable::ScopedVariable(std::wstring name, const std::optional<std::wstring>& value)
    : name_(std::move(name)), previous_(read_variable(name_)) {
  write_variable(name_, value);
}

ScopedVariable::~ScopedVariable() {
  try {
    write_variable(name_, previous_);
  } catch (const std::exception&) {
    // Nothing better to do in a destructor; the next test sets its own.
  }
}

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw Win32Error("GetModuleFileNameW", GetLastError());
    // A length equal to the buffer size means the path was cut short, so the buffer doubles (260,
    // 520, …) and the call is retried.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Drops the file name and its separator: C:\build\bin\x.exe gives C:\build\bin.
  return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace dalvenix::win32::testing

namespace dalvenix::testing {

// A null path removes the trace variable instead of setting it.
void name_trace_file(const std::filesystem::path* path) {
  if (path != nullptr) {
    win32::testing::write_variable(L"DALVENIX_SIM_TRACE", path->wstring());
  } else {
    win32::testing::write_variable(L"DALVENIX_SIM_TRACE", std::nullopt);
  }
}

}  // namespace dalvenix::testing
