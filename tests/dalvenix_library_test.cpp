// The binding loading real libraries from the program's folder.
#include "device/dalvenix_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "device/library_error.h"
#include "device/shared_library.h"
#include "scratch_folder.h"

namespace dalvenix::device {
namespace {

using ::testing::HasSubstr;

bool is_loaded(const char* file) {
  void* handle = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// What the system loader did with the stand-in while binding_probe made
// `calls` through the binding: one step per call, named after it, holding
// "open" for each time the file was opened (also one already open), "look up
// dvn_find" for each entry looked up and "close" for each time the file was
// unloaded. The steps
// "before" and "release" hold what happened before the first call and after
// the last one, up to the binding's end; "gone" what happened after that.
struct Step {
  std::string name;
  std::vector<std::string> events;
  friend bool operator==(const Step&, const Step&) = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
  out << step.name << ":";
  for (const std::string& event : step.events) out << " [" << event << "]";
  return out;
}

// The texts as an argv or envp: their pointers, then a null.
std::vector<char*> null_ended(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<Step> loader_steps(const std::vector<std::string>& calls) {
  const std::string folder = *program_folder();
  const std::string standin = folder + "/libdalvenix.so";
  const testing::ScratchFolder scratch;
  const std::string log = (scratch.path() / "stderr").string();

  std::vector<std::string> arguments{folder + "/binding_probe", "libdalvenix.so"};
  arguments.insert(arguments.end(), calls.begin(), calls.end());
  std::vector<char*> argv = null_ended(arguments);
  std::vector<std::string> variables{"LD_DEBUG=files,bindings"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("LD_DEBUG")) variables.emplace_back(*variable);
  }
  std::vector<char*> envp = null_ended(variables);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
  if (spawned != 0) return {};
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "binding_probe failed: " << status;

  std::vector<Step> steps{{"before", {}}};
  std::ifstream in(log);
  const std::string symbol = " to " + standin + " [0]: normal symbol `";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("call ")) {
      steps.push_back({line.substr(5), {}});
    } else if (line == "release" || line == "gone") {
      steps.push_back({line, {}});
    } else if (line.find("opening file=" + standin + " [0];") != std::string::npos) {
      steps.back().events.emplace_back("open");
    } else if (line.find("file=" + standin + " [0];  destroying link map") != std::string::npos) {
      steps.back().events.emplace_back("close");
    } else if (const std::size_t at = line.find(symbol); at != std::string::npos) {
      const std::string name = line.substr(at + symbol.size());
      steps.back().events.push_back("look up " + name.substr(0, name.find('\'')));
    }
  }
  return steps;
}

TEST(Binding, LoadsNothingBeforeTheFirstCall) {
  ASSERT_FALSE(is_loaded("libdalvenix.so"));
  {
    DalvenixLibrary library;
    EXPECT_FALSE(is_loaded("libdalvenix.so"));
    library.dvn_getdevs(0, 0, 0, 0);
    EXPECT_TRUE(is_loaded("libdalvenix.so"));
  }
  EXPECT_FALSE(is_loaded("libdalvenix.so")) << "the library stays loaded after the binding";
}

TEST(Binding, OpensOnceAndLooksUpEachEntryOnItsOwnFirstCall) {
  // As the system's loader tells it, in a process of its own.
  EXPECT_EQ(loader_steps({"dvn_find", "dvn_find", "dvn_seldev", "dvn_out", "dvn_seldev", "dvn_out",
                          "dvn_free"}),
            (std::vector<Step>{{"before", {}},
                               {"dvn_find", {"open", "look up dvn_find"}},
                               {"dvn_find", {}},
                               {"dvn_seldev", {"look up dvn_seldev"}},
                               {"dvn_out", {"look up dvn_out"}},
                               {"dvn_seldev", {}},
                               {"dvn_out", {}},
                               {"dvn_free", {"look up dvn_free"}},
                               {"release", {"close"}},
                               {"gone", {}}}));
}

// A program may release the boards from an exit handler that it registered
// before the library was loaded, as the Linux program does when Qt ends it
// through exit(): the library must still be whole then.
TEST(BindingDeathTest, FreesFromAnExitHandlerRegisteredBeforeTheLibraryLoaded) {
  EXPECT_EXIT(
      {
        static std::optional<DalvenixLibrary> library;
        library.emplace();
        std::atexit([] { std::_Exit(library->dvn_free(0, 0, 0, 0) == 0 ? 3 : 4); });
        setenv("DALVENIX_SIM_DEVICES", "2", 1);
        if (library->dvn_find(0, 0, 0, 0) != 0) std::_Exit(5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(Binding, PassesArgumentsAndResultsThrough) {
  setenv("DALVENIX_SIM_DEVICES", "5", 1);
  DalvenixLibrary library;
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 5);
  EXPECT_EQ(library.dvn_seldev(4, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_seldev(5, 0, 0, 0), -1);
  EXPECT_EQ(library.dvn_seldev(4, 0, 0, 0), 0);
  EXPECT_EQ(library.dvn_out(0, 0x1C3, 0, 0), 0);
  std::uint8_t byte = 0;
  EXPECT_EQ(library.dvn_inp(reinterpret_cast<std::intptr_t>(&byte), 0, 0, 0), 0);
  EXPECT_EQ(byte, 0xC3);
  setenv("DALVENIX_SIM_DEVICES", "0", 1);
  EXPECT_EQ(library.dvn_find(0, 0, 0, 0), 1);
  unsetenv("DALVENIX_SIM_DEVICES");
}

TEST(Binding, AMissingFileIsNamedWithEveryPlaceTried) {
  DalvenixLibrary library("libdalvenix_absent.so");
  try {
    library.dvn_free(0, 0, 0, 0);
    FAIL() << "no error";
  } catch (const LibraryLoadError& error) {
    EXPECT_EQ(error.file(), "libdalvenix_absent.so");
    EXPECT_THAT(error.what(), HasSubstr("cannot load libdalvenix_absent.so; tried in this order:"));
    ASSERT_EQ(error.attempts().size(), 2U) << error.what();
    EXPECT_EQ(error.attempts()[0].path, *program_folder() + "/libdalvenix_absent.so");
    EXPECT_EQ(error.attempts()[0].why_not, "is not there");
    EXPECT_THAT(error.attempts()[1].path, HasSubstr("the system's library search"));
    EXPECT_THAT(error.attempts()[1].why_not, HasSubstr("cannot open shared object file"));
  }
  // Every later call tries again and fails the same way.
  EXPECT_THROW(library.dvn_find(0, 0, 0, 0), LibraryLoadError);
}

TEST(Binding, AMissingEntryIsNamedAndTheOthersStillWork) {
  DalvenixLibrary library("libdalvenix_partial.so");
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 1);
  try {
    library.dvn_out(0, 0, 0, 0);
    FAIL() << "no error";
  } catch (const EntryMissingError& error) {
    EXPECT_EQ(error.file(), "libdalvenix_partial.so");
    EXPECT_EQ(error.entry(), "dvn_out");
    EXPECT_THAT(error.what(), HasSubstr("libdalvenix_partial.so has no entry dvn_out: "));
    EXPECT_THAT(error.reason(), HasSubstr("undefined symbol"));
  }
  EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 1);
}

}  // namespace
}  // namespace dalvenix::device
