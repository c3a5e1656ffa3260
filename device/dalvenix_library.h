// The binding to the vendor's device I/O library.
//
// Nothing is loaded when this object is made: the first call of any operation
// loads the library file (SharedLibrary, device/shared_library.h), and each
// entry is looked up on its own first call and reused afterwards. A library
// that cannot be loaded, or a missing entry, throws a LibraryError naming it;
// the call is then not made, and the next call tries again.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "device/entry_points.h"
#include "device/io_library.h"
#include "device/shared_library.h"

namespace dalvenix::device {

class DalvenixLibrary final : public IoLibrary {
 public:
  // Binds to the vendor's file, kLibraryFile.
  DalvenixLibrary();
  // Binds to the library file of that name, a file name without a folder.
  explicit DalvenixLibrary(std::string file);

 private:
  std::int32_t call(Entry entry, std::intptr_t p1, std::int32_t p2, std::int32_t p3,
                    std::int32_t p4) override;

  std::string file_;
  std::optional<SharedLibrary> library_;  // empty until the first call
  std::array<EntryPoint, kEntryCount> entries_{};
};

}  // namespace dalvenix::device
