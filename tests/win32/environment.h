// The environment of one Win32 test: variables set for its time, and the
// folder the test program was started from. The trace file and scratch
// folders are tests/trace_file.h and tests/scratch_folder.h.
#pragma once

#include <optional>
#include <string>

#include "scratch_folder.h"
#include "trace_file.h"

namespace dalvenix::win32::testing {

using dalvenix::testing::ScratchFolder;
using dalvenix::testing::TraceFile;

// Sets an environment variable for this process and the programs it starts,
// and restores it when it goes. Both the C runtime's copy (which the stand-in
// library reads) and the process environment (which children inherit) change.
class ScopedVariable {
 public:
  ScopedVariable(std::wstring name, const std::optional<std::wstring>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> previous_;
};

// The folder this test program was started from: the build's bin folder,
// where dalvenix-test.exe and dalvenix.dll are.
std::wstring program_folder();

}  // namespace dalvenix::win32::testing
