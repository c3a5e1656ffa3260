// The folders the Windows binding searches for the device library, in
// order, from the program's folder, the system folder and PATH. Written for
// both systems: it is plain text work.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "device/library_file.h"

namespace dalvenix::device {
namespace {

struct SearchCase {
  const char* name;
  const char* path_variable;
  std::vector<Place> folders;  // after the program's and the system folder
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << c.name; }

class WindowsSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(WindowsSearch, ProgramFolderThenSystemThenFullPathEntries) {
  const SearchCase& c = GetParam();
  std::vector<Place> expected{{R"(C:\Panel)", ""}, {R"(C:\Windows\SysWOW64)", ""}};
  expected.insert(expected.end(), c.folders.begin(), c.folders.end());
  EXPECT_EQ(windows_search_folders(R"(C:\Panel)", R"(C:\Windows\SysWOW64)", c.path_variable),
            expected);
}

const std::string kPassedOver = "is not a full path, so it is passed over";

INSTANTIATE_TEST_SUITE_P(
    PathEntries, WindowsSearch,
    ::testing::Values(
        SearchCase{"no_path", "", {}},
        SearchCase{"full_paths_in_order",
                   R"(C:\Tools;D:/Vendor/bin;\\server\share\lib)",
                   {{R"(C:\Tools)", ""}, {"D:/Vendor/bin", ""}, {R"(\\server\share\lib)", ""}}},
        SearchCase{"empty_entries_are_dropped",
                   R"(;C:\Tools;;  ;C:\Vendor;)",
                   {{R"(C:\Tools)", ""}, {R"(C:\Vendor)", ""}}},
        SearchCase{"relative_entries_are_passed_over",
                   R"(.;bin;..\lib;C:bin;\bin;C:\Tools)",
                   {{".", kPassedOver},
                    {"bin", kPassedOver},
                    {R"(..\lib)", kPassedOver},
                    {"C:bin", kPassedOver},
                    {R"(\bin)", kPassedOver},
                    {R"(C:\Tools)", ""}}},
        SearchCase{"quotes_are_removed",
                   R"("C:\Program Files\Vendor";" . ")",
                   {{R"(C:\Program Files\Vendor)", ""}, {".", kPassedOver}}},
        SearchCase{"folders_already_listed_are_not_repeated",
                   R"(c:\windows\syswow64\;C:\PANEL;C:/Panel/;C:\Tools;c:\tools)",
                   {{R"(C:\Tools)", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dalvenix::device
