/*
 * Defines one getter for each entry of DVN_OPTIONAL_FUNCTIONS. On its first call, each getter
 * looks up its function by name in a system module and keeps the result, which is null when the
 * module or the export is absent.
 */
#include "platform/system_functions.h"

namespace dalvenix::optional_function {
namespace {

// GetModuleHandleW only finds a module already loaded in the process and never loads one.
FARPROC look_up(const wchar_t* library, const char* function) {
  const HMODULE module = GetModuleHandleW(library);
  return module != nullptr ? GetProcAddress(module, function) : nullptr;
}

}  // namespace

// The static local runs the lookup once, on the first call, and a null result is kept and never
// retried.
#define DVN_DEFINE_OPTIONAL(library, function, ...)                                                \
  function##Fn function() {                                                                        \
    static const auto address =                                                                    \
        reinterpret_cast<function##Fn>(reinterpret_cast<void (*)()>(look_up(library, #function))); \
    return address;                                                                                \
  }
DVN_OPTIONAL_FUNCTIONS(DVN_DEFINE_OPTIONAL)
#undef DVN_DEFINE_OPTIONAL

}  // namespace dalvenix::optional_function
