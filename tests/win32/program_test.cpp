// dalvenix-test.exe as a whole program: started, closed, failing, and what it
// says about itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "dialog_catcher.h"
#include "environment.h"
#include "panel/fatal_error.h"
#include "panel/main_window.h"
#include "platform/windows_text.h"

namespace dalvenix::win32::testing {
namespace {

using Calls = std::vector<std::string>;

// The window title that wait_for_window looks for among the child process's windows.
const std::wstring kCaption = L"DALVENIX TEST";

std::wstring program_path() { return program_folder() + L"\\dalvenix-test.exe"; }

// Presses Space on the control that has the focus in another process.
void press_space(HWND control) {
  // lParam 1 is a repeat count of one; the key-up also sets bit 30 (key was down) and bit 31
  // (being released), as a real release carries. A button takes a Space down and up on itself as a
  // click.
  PostMessageW(control, WM_KEYDOWN, VK_SPACE, 1);
  PostMessageW(control, WM_KEYUP, VK_SPACE, LPARAM{1} | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

// Each test sees the library calls its child process made through trace; the simulated board count
// of 2 shows up as dvn_getdevs' result of 2 in the expected calls.
class Program : public ::testing::Test {
 protected:
  TraceFile trace;
  ScopedVariable devices{L"DALVENIX_SIM_DEVICES", L"2"};
};

// With no input at all, the only library call is the one dvn_free that closing makes.
TEST_F(Program, ClosingEndsItWithExitCode0AfterOneDvnFree) {
  // Arguments are no business of the program's: they change nothing.
  ChildProcess child(program_path(), L"/nonsense --and-more", program_folder());
  // Arguments go to the child unparsed by the test; the expectations below are the same as for a
  // start with none.
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr) << "the panel did not appear";
  // Startup must leave the library unbound: an empty trace here means no dvn_ call happened before
  // the panel appeared.
  EXPECT_TRUE(trace.lines().empty()) << "the start touched the library";
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.wait_for_exit(), std::optional<DWORD>(0));
  EXPECT_EQ(trace.lines(), (Calls{"dvn_free(0, 0, 0, 0) = 0"}));
}

// A click's calls are made and traced before the close's dvn_free, in that order.
TEST_F(Program, AClickBeforeClosingIsHandledInTheProgramToo) {
  ChildProcess child(program_path(), L"", program_folder());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr);
  // The focus starts on btnFind: Space presses it.
  const HWND focus = child.focus_of(window);
  ASSERT_NE(focus, nullptr);
  press_space(focus);
  // Polls up to 100 times 50 ms, so about 5 s, for the click's two calls, dvn_find and
  // dvn_getdevs; closing earlier could let the close overtake the click.
  for (int wait = 0; wait < 100 && trace.lines().size() < 2; ++wait) Sleep(50);
  // The close the title bar's button sends, unlike the plain WM_CLOSE of the first test; both must
  // end with exit code 0.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child.wait_for_exit(), std::optional<DWORD>(0));
  EXPECT_EQ(trace.lines(), (Calls{"dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2",
                                  "dvn_free(0, 0, 0, 0) = 0"}));
}

TEST_F(Program, ACloseAndAClickWhileAMessageIsUpEndItOnceTheBoxIsAnswered) {
  // Zero simulated boards make dvn_find answer 1, which the program reports with a message box.
  const ScopedVariable no_board(L"DALVENIX_SIM_DEVICES", L"0");
  ChildProcess child(program_path(), L"", program_folder());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr);
  const HWND find = child.focus_of(window);  // btnFind(0)
  ASSERT_NE(find, nullptr);
  // The catcher watches the child before the press, so the box is caught however quickly it comes
  // up.
  DialogCatcher catcher(child.id());
  // Queued behind the press, so they arrive while "USB未接続" is up: what
  // taskkill without /F, or the end of a session, sends, and another click.
  press_space(find);
  PostMessageW(window, WM_CLOSE, 0, 0);
  PostMessageW(find, BM_CLICK, 0, 0);
  const auto box = catcher.result();
  ASSERT_TRUE(box.has_value()) << "no message box appeared";
  // The expected text is written as escapes of the same characters the comment above shows.
  EXPECT_EQ(box->text, L"USB\u672A\u63A5\u7D9A");
  EXPECT_EQ(child.wait_for_exit(), std::optional<DWORD>(0));
  // Only one dvn_find: the BM_CLICK queued while the box was up does not reach the library, and
  // the close still ends with its single dvn_free.
  EXPECT_EQ(trace.lines(), (Calls{"dvn_find(0, 0, 0, 0) = 1", "dvn_free(0, 0, 0, 0) = 0"}));
}

// The program alone in a folder, without dalvenix.dll beside it.
class WithoutLibrary : public Program {
 protected:
  // The copy stands alone in the scratch folder, so no dalvenix.dll is beside it; where else the
  // program looks is covered by the library search tests.
  void SetUp() override {
    lonely_program = folder.path().native() + L"\\dalvenix-test.exe";
    ASSERT_TRUE(CopyFileW(program_path().c_str(), lonely_program.c_str(), FALSE));
  }

  // Waits for the fatal report and checks what it says and how it ends.
  void expect_fatal_report(ChildProcess& child, DialogCatcher& catcher) {
    const auto box = catcher.result();
    ASSERT_TRUE(box.has_value()) << "no fatal report appeared";
    EXPECT_EQ(box->title, L"DALVENIX");
    EXPECT_NE(box->text.find(L"dalvenix.dll"), std::wstring::npos) << narrow(box->text);
    EXPECT_NE(box->text.find(L"cannot load"), std::wstring::npos) << narrow(box->text);
    EXPECT_EQ(box->buttons, (std::vector<std::wstring>{L"OK"}));
    EXPECT_TRUE(box->shows_icon) << "a fatal report is an error box";
    EXPECT_EQ(child.wait_for_exit(), std::optional<DWORD>(panel::kFatalExitStatus));
    EXPECT_TRUE(trace.lines().empty());
  }

  ScratchFolder folder;
  std::wstring lonely_program;
};

TEST_F(WithoutLibrary, StartsAndShowsThePanelWithoutTouchingTheLibrary) {
  // The child's current folder is the scratch folder too, so the current folder offers no library
  // either.
  ChildProcess child(lonely_program, L"", folder.path().native());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr) << "the start must not need the library";
  // nullopt means the child was still running when the short wait ended: showing the panel needed
  // nothing from the library.
  EXPECT_EQ(child.wait_for_exit(500), std::nullopt) << "it ended on its own";
}

TEST_F(WithoutLibrary, AClickGivesTheFatalReportAndANonZeroExitCode) {
  ChildProcess child(lonely_program, L"", folder.path().native());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr);
  const HWND focus = child.focus_of(window);
  ASSERT_NE(focus, nullptr);
  DialogCatcher catcher(child.id());
  // Catching the box needs the catcher in place before the key is posted.
  press_space(focus);  // btnFind: dvn_find is the first call, and it cannot be bound
  expect_fatal_report(child, catcher);
}

TEST_F(WithoutLibrary, ClosingGivesTheFatalReportToo) {
  // dvn_free is then the call that first loads the library.
  ChildProcess child(lonely_program, L"", folder.path().native());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr);
  DialogCatcher catcher(child.id());
  // The close, not a click, is what first needs the library here.
  PostMessageW(window, WM_CLOSE, 0, 0);
  expect_fatal_report(child, catcher);
}

TEST_F(WithoutLibrary, TheEndOfTheSessionReportsOnTheErrorStreamWithoutABox) {
  // Windows is ending the session: nobody is there to answer a box.
  ChildProcess child(lonely_program, L"", folder.path().native());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr);
  // The second argument gives the catcher its own limit of 3000 in place of its default, since
  // here the expected result is that no box comes at all.
  DialogCatcher catcher(child.id(), 3000);
  // wParam TRUE says the session really is ending; the program must still end with the fatal
  // status, its report going to the error stream rather than a box.
  PostMessageW(window, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(child.wait_for_exit(), std::optional<DWORD>(panel::kFatalExitStatus));
  const auto box = catcher.result();
  EXPECT_FALSE(box.has_value()) << "a box came up: " << narrow(box ? box->text : L"");
  EXPECT_TRUE(trace.lines().empty());
}

TEST_F(WithoutLibrary, ALongSearchGivesAReportThatFitsTheScreen) {
  // 65 folders on PATH, none of which holds the library, before the system's.
  std::wstring path;
  // Entries nowhere1 to nowhere65 inside the scratch folder; none of them exists, so each is
  // reported as not there.
  for (int entry = 1; entry <= 65; ++entry) {
    path += folder.path().native() + L"\\nowhere" + std::to_wstring(entry) + L";";
  }
  // The call with no buffer returns the length including the terminating null; the second returns
  // the length without it, which the resize trims to.
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring system_path(size, L'\0');
  system_path.resize(GetEnvironmentVariableW(L"PATH", system_path.data(), size));
  const ScopedVariable long_path(L"PATH", path + system_path);

  ChildProcess child(lonely_program, L"", folder.path().native());
  const HWND window = child.wait_for_window(kCaption);
  ASSERT_NE(window, nullptr);
  DialogCatcher catcher(child.id());
  // The window's own close: dvn_free is the first call, and the box shows.
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto box = catcher.result();
  ASSERT_TRUE(box.has_value()) << "no fatal report appeared";
  EXPECT_NE(box->text.find(L"cannot load dalvenix.dll"), std::wstring::npos) << narrow(box->text);
  // The first place tried is named, but the 65th is not: the report is cut short and ends with a
  // "… and " line standing for the rest.
  EXPECT_NE(box->text.find(L"\\nowhere1\\dalvenix.dll is not there"), std::wstring::npos)
      << narrow(box->text);
  EXPECT_EQ(box->text.find(L"\\nowhere65\\"), std::wstring::npos) << narrow(box->text);
  EXPECT_NE(box->text.find(L"\n\u2026 and "), std::wstring::npos) << narrow(box->text);
  // Lines are newlines plus one, so a text with 2 newlines has 3 lines; the count must not exceed
  // kReportBoxLines.
  EXPECT_LE(std::count(box->text.begin(), box->text.end(), L'\n') + 1,
            static_cast<std::ptrdiff_t>(panel::kReportBoxLines))
      << narrow(box->text);
  // The primary screen's rectangle from the system metrics; the whole box must lie inside it.
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_GE(box->rect.left, screen.left);
  EXPECT_GE(box->rect.top, screen.top);
  EXPECT_LE(box->rect.right, screen.right);
  EXPECT_LE(box->rect.bottom, screen.bottom) << "the box runs off the bottom of the screen";
  EXPECT_EQ(child.wait_for_exit(), std::optional<DWORD>(panel::kFatalExitStatus));
}

// --- identity ----------------------------------------------------------------

std::wstring version_string(const std::vector<BYTE>& block, const wchar_t* name) {
  // One entry of \VarFileInfo\Translation: a language and code page pair, which together name the
  // string table to read.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translations = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &size) ||
      size < sizeof(Translation)) {
    // Marker strings in place of values, so a failed lookup shows up in the EXPECT_EQ messages
    // rather than as an empty string.
    return L"<no translation>";
  }
  wchar_t path[128];
  // Builds e.g. \StringFileInfo\040904b0\ProductName for language 0x0409 and code page 0x04B0;
  // only the first translation is read.
  swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
           translations[0].code_page, name);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size)) {
    return L"<missing>";
  }
  // For a string value, size counts characters including the terminating null, hence the minus
  // one.
  return std::wstring(value, size > 0 ? size - 1 : 0);
}

TEST(Identity, TheVersionResourceNamesTheProductAndVersion100) {
  const std::wstring path = program_path();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "dalvenix-test.exe has no version resource";
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  EXPECT_EQ(version_string(block, L"ProductName"), L"DALVENIX");
  EXPECT_EQ(version_string(block, L"ProductName"), widen(panel::kApplicationTitle));
  // The text version is "1.00"; the fixed block below carries the same as 0x00010000, major 1 in
  // the high word and minor 0 in the low word.
  EXPECT_EQ(version_string(block, L"FileVersion"), L"1.00");
  EXPECT_EQ(version_string(block, L"ProductVersion"), widen(panel::kApplicationVersion));
  EXPECT_FALSE(version_string(block, L"FileDescription").empty());
  // A '<' would be one of version_string's markers, such as "<missing>", not a real description.
  EXPECT_EQ(version_string(block, L"FileDescription").find(L'<'), std::wstring::npos);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

std::string program_manifest() {
  // Loaded as a data file, so the program's code is not run and only its resources are read.
  const HMODULE image = LoadLibraryExW(program_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (image == nullptr) return "<cannot open dalvenix-test.exe>";
  // Resource type 24 is RT_MANIFEST and ID 1 is the manifest Windows reads when it starts a
  // program.
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  std::string manifest = "<no application manifest>";
  if (found != nullptr) {
    const HGLOBAL loaded = LoadResource(image, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    // The resource is not null-terminated, so its length comes from SizeofResource.
    manifest.assign(bytes, SizeofResource(image, found));
  }
  FreeLibrary(image);
  return manifest;
}

TEST(Identity, TheManifestAsksForPerMonitorDpiAwareness) {
  const std::string manifest = program_manifest();
  EXPECT_NE(manifest.find("<dpiAwareness"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
  // The older dpiAware form, true/pm, which Windows versions without dpiAwareness read instead.
  EXPECT_NE(manifest.find("true/pm"), std::string::npos);
}

TEST(Identity, TheManifestAsksToRunAsItsCallerWithoutInstallerDetection) {
  // With a requestedExecutionLevel, Windows neither guesses that the 32-bit
  // program is an installer nor redirects its file and registry writes.
  const std::string manifest = program_manifest();
  EXPECT_NE(manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos)
      << manifest;
}

// The fields of a program's PE header that say which Windows it is for.
struct ImageClaims {
  WORD machine = 0;
  WORD os_major = 0, os_minor = 0;
  WORD subsystem_major = 0, subsystem_minor = 0;
  WORD subsystem = 0;
  WORD dll_characteristics = 0;
};

// IMAGE_OPTIONAL_HEADER32 and 64 use the same field names for these values, so one template reads
// either layout.
template <typename OptionalHeader>
void read_claims(const OptionalHeader& header, ImageClaims& claims) {
  claims.os_major = header.MajorOperatingSystemVersion;
  claims.os_minor = header.MinorOperatingSystemVersion;
  claims.subsystem_major = header.MajorSubsystemVersion;
  claims.subsystem_minor = header.MinorSubsystemVersion;
  claims.subsystem = header.Subsystem;
  claims.dll_characteristics = header.DllCharacteristics;
}

std::optional<ImageClaims> image_claims(const std::wstring& file) {
  std::ifstream in{std::filesystem::path(file), std::ios::binary};
  // The vector starts zeroed, so a file shorter than 4096 bytes leaves zeros behind it: a short or
  // empty file fails the MZ check below.
  std::vector<char> bytes(4096);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  IMAGE_DOS_HEADER dos{};
  std::memcpy(&dos, bytes.data(), sizeof dos);
  // The 64-bit NT headers are the larger kind, so requiring them to fit inside the buffer lets
  // either layout be copied out without reading past it.
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0 ||
      static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64) > bytes.size()) {
    return std::nullopt;
  }
  const char* nt = bytes.data() + dos.e_lfanew;
  IMAGE_FILE_HEADER file_header{};
  // Skips the four-byte signature that sits before the file header.
  std::memcpy(&file_header, nt + sizeof(DWORD), sizeof file_header);
  const char* optional = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
  ImageClaims claims;
  claims.machine = file_header.Machine;
  WORD magic = 0;
  std::memcpy(&magic, optional, sizeof magic);
  // The optional header's first WORD, its magic, tells the 32-bit layout from the 64-bit one; any
  // other value gives nullopt.
  if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    IMAGE_OPTIONAL_HEADER32 header{};
    std::memcpy(&header, optional, sizeof header);
    read_claims(header, claims);
  } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    IMAGE_OPTIONAL_HEADER64 header{};
    std::memcpy(&header, optional, sizeof header);
    read_claims(header, claims);
  } else {
    return std::nullopt;
  }
  return claims;
}

TEST(Identity, TheHeaderSaysWindows7AndTerminalServerAware) {
  const auto claims = image_claims(program_path());
  ASSERT_TRUE(claims.has_value()) << "dalvenix-test.exe has no PE header";
  // Windows 7 is 6.1, the oldest supportedOS in the manifest.
  EXPECT_EQ(claims->os_major, 6);
  EXPECT_EQ(claims->os_minor, 1);
  EXPECT_EQ(claims->subsystem_major, 6);
  EXPECT_EQ(claims->subsystem_minor, 1);
  EXPECT_EQ(claims->subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  // The TERMINAL_SERVER_AWARE bit must be set in DllCharacteristics.
  EXPECT_NE(claims->dll_characteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0);
}

TEST(Identity, TheStandInLibrarySaysWhatItIs) {
  // A person looking at the file's properties tells it from the vendor's.
  const std::wstring path = program_folder() + L"\\dalvenix.dll";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "the stand-in dalvenix.dll has no version resource";
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  EXPECT_EQ(version_string(block, L"FileDescription"),
            L"DALVENIX stand-in device library (simulated boards)");
  EXPECT_EQ(version_string(block, L"ProductName"), L"DALVENIX");
  EXPECT_EQ(version_string(block, L"FileVersion"), widen(panel::kApplicationVersion));
  EXPECT_EQ(version_string(block, L"ProductVersion"), widen(panel::kApplicationVersion));
  EXPECT_EQ(version_string(block, L"OriginalFilename"), L"dalvenix.dll");
  EXPECT_EQ(version_string(block, L"CompanyName"), L"The DALVENIX TEST authors");
  EXPECT_EQ(version_string(block, L"LegalCopyright"),
            L"Copyright (c) 2026 The DALVENIX TEST authors");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  // VFT_DLL here, where the program's own header says VFT_APP.
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

// The Windows this run of the suite is meant for, as the test command names
// it in DALVENIX_TEST_WINDOWS: "32-bit" (the 32-bit program on 32-bit
// Windows), "WoW64" (on 64-bit Windows) or "64-bit" (the 64-bit program).
TEST(Identity, TheProgramRunsOnTheWindowsThisRunIsFor) {
  const wchar_t* meant = _wgetenv(L"DALVENIX_TEST_WINDOWS");
  // Without the variable there is nothing to compare against, so the test is skipped rather than
  // failed.
  if (meant == nullptr) GTEST_SKIP() << "DALVENIX_TEST_WINDOWS is not set";
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  // An 8-byte pointer means a 64-bit process; otherwise WoW64 tells a 32-bit process on 64-bit
  // Windows from one on 32-bit Windows.
  const std::wstring found = sizeof(void*) == 8 ? L"64-bit" : wow64 ? L"WoW64" : L"32-bit";
  EXPECT_EQ(found, std::wstring(meant));
  // And the program it starts is built as this one is.
  const auto claims = image_claims(program_path());
  ASSERT_TRUE(claims.has_value());
  // The child program's PE machine field must match this test program's own architecture.
  EXPECT_EQ(claims->machine,
            sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386);
}

}  // namespace
}  // namespace dalvenix::win32::testing
