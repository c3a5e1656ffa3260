// A folder of its own under the temporary folder for one test, removed with
// everything in it when the object goes. The core, Qt and Win32 tests share it.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace dalvenix::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    std::random_device random;
    // A name nobody holds yet: create_directory says whether it made the folder.
    for (int tries = 0; tries < 100; ++tries) {
      std::filesystem::path candidate =
          temporary / ("dalvenix-scratch-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = std::move(candidate);
        return;
      }
    }
    throw std::runtime_error("cannot make a scratch folder in " + temporary.string());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ScratchFolder(ScratchFolder&&) = delete;
  ScratchFolder& operator=(ScratchFolder&&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace dalvenix::testing
