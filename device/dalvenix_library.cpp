/*
 * Routes each operation through an entry address cached per Entry, loading the file and looking
 * entries up only when needed.
 */
#include "device/dalvenix_library.h"

#include <utility>

namespace dalvenix::device {

DalvenixLibrary::DalvenixLibrary() : DalvenixLibrary(std::string(kLibraryFile)) {}

DalvenixLibrary::DalvenixLibrary(std::string file) : file_(std::move(file)) {}

std::int32_t DalvenixLibrary::call(Entry entry, std::intptr_t p1, std::int32_t p2, std::int32_t p3,
                                   std::int32_t p4) {
  // This is a reference into entries_, so the assignment below keeps the address for every later
  // call of this entry.
  EntryPoint& slot = entries_[static_cast<std::size_t>(entry)];
  if (slot == nullptr) {
    if (!library_) library_.emplace(file_);
    slot = library_->entry(export_name(entry));
  }
  return slot(p1, p2, p3, p4);
}

}  // namespace dalvenix::device
