/*
 * Sets DALVENIX_SIM_TRACE to the path, replacing any earlier value, or unsets it for nullptr.
 */
#include <cstdlib>
#include <filesystem>

#include "trace_file.h"

namespace dalvenix::testing {

void name_trace_file(const std::filesystem::path* path) {
  if (path != nullptr) {
    setenv("DALVENIX_SIM_TRACE", path->c_str(), 1);
  } else {
    unsetenv("DALVENIX_SIM_TRACE");
  }
}

}  // namespace dalvenix::testing
