// Windows only. System functions that older Windows lacks, looked up once at
// their first use: each call gives the function, or null where the system
// has none. One line each below gives the function's type and where it is.
#pragma once

#include <windows.h>

// X(library, function, pointer type)
#define DVN_OPTIONAL_FUNCTIONS(X)                                                            \
  X(L"kernel32.dll", SetDefaultDllDirectories, BOOL(WINAPI*)(DWORD))                         \
  X(L"kernel32.dll", GetSystemWow64DirectoryW, UINT(WINAPI*)(LPWSTR, UINT))                  \
  X(L"user32.dll", GetDpiForWindow, UINT(WINAPI*)(HWND))                                     \
  X(L"user32.dll", AdjustWindowRectExForDpi, BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)) \
  X(L"user32.dll", SystemParametersInfoForDpi, BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT))

namespace dalvenix::optional_function {

#define DVN_DECLARE_OPTIONAL(library, function, ...) \
  using function##Fn = __VA_ARGS__;                  \
  function##Fn function();
DVN_OPTIONAL_FUNCTIONS(DVN_DECLARE_OPTIONAL)
#undef DVN_DECLARE_OPTIONAL

}  // namespace dalvenix::optional_function
