// Binds to a library file and calls the operations named on the command line,
// in order, then lets the binding go. Before each call it writes "call
// dvn_find" (the operation's name) to standard error, "release" before the
// binding ends and "gone" after. Run with LD_DEBUG=files,bindings, the system loader writes
// there as well, as it opens the file and looks up each entry, so the lines
// show which call made the binding load the file or look up an entry.
//
// Usage: binding_probe LIBRARY-NAME OPERATION...
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "device/dalvenix_library.h"

namespace {

using dalvenix::device::DalvenixLibrary;

// The operation of that name with arguments it accepts: dvn_inp gets a byte
// to write to, every other argument is 0. False for an unknown name.
bool call(DalvenixLibrary& library, std::string_view name) {
  std::uint8_t byte = 0;
  const auto byte_address = reinterpret_cast<std::intptr_t>(&byte);
#define DVN_PROBE_CALL(op)                                     \
  if (name == #op) {                                           \
    library.op(name == "dvn_inp" ? byte_address : 0, 0, 0, 0); \
    return true;                                               \
  }
  DVN_ENTRIES(DVN_PROBE_CALL)
#undef DVN_PROBE_CALL
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: binding_probe LIBRARY-NAME OPERATION...\n");
    return 2;
  }
  {
    DalvenixLibrary library(argv[1]);
    for (int i = 2; i < argc; ++i) {
      std::fprintf(stderr, "call %s\n", argv[i]);
      if (!call(library, argv[i])) {
        std::fprintf(stderr, "binding_probe: no operation %s\n", argv[i]);
        return 2;
      }
    }
    std::fprintf(stderr, "release\n");
  }
  std::fprintf(stderr, "gone\n");
  return 0;
}
