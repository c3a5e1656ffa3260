// Where the binding looks for the device library, what it passes over and
// what it says when nothing could be loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/dalvenix_library.h"
#include "device/library_error.h"
#include "device/library_file.h"
#include "device/shared_library.h"
#include "scratch_folder.h"

namespace dalvenix::device {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// --- headers written by hand -------------------------------------------------

using Bytes = std::vector<unsigned char>;

// The start of an ELF shared object: identification, e_type and e_machine.
Bytes elf_header(std::uint16_t machine, unsigned char elf_class, bool big_endian = false) {
  // 64 bytes, the size of a 64-bit ELF header. Byte 4 is the class, byte 5 the data encoding (1
  // little-endian, 2 big-endian), offset 16 e_type and offset 18 e_machine.
  Bytes bytes(64, 0);
  bytes[0] = 0x7F;
  bytes[1] = 'E';
  bytes[2] = 'L';
  bytes[3] = 'F';
  bytes[4] = elf_class;  // 1: 32-bit, 2: 64-bit
  bytes[5] = big_endian ? 2 : 1;
  bytes[6] = 1;  // version
  const auto put16 = [&](std::size_t at, std::uint16_t value) {
    // Stores the low byte first unless big_endian. For example, machine 22 big-endian puts 0x00 at
    // 18 and 0x16 at 19.
    bytes[at + (big_endian ? 1 : 0)] = static_cast<unsigned char>(value & 0xFFU);
    bytes[at + (big_endian ? 0 : 1)] = static_cast<unsigned char>(value >> 8U);
  };
  put16(16, 3);  // ET_DYN
  put16(18, machine);
  return bytes;
}

// A DOS header pointing at a PE signature and the COFF header's machine.
Bytes pe_header(std::uint16_t machine) {
  // A 0x40-byte DOS header, then 24 bytes: the 4-byte "PE\0\0" signature and the 20-byte COFF
  // header, whose machine field comes first, at 0x44.
  Bytes bytes(0x40 + 24, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;  // e_lfanew
  bytes[0x40] = 'P';
  bytes[0x41] = 'E';
  bytes[0x44] = static_cast<unsigned char>(machine & 0xFFU);
  bytes[0x45] = static_cast<unsigned char>(machine >> 8U);
  return bytes;
}

// An ELF header of this machine with one program header at 64, a loadable
// segment of `segment_size` bytes from the file's start, in a file of
// `file_size` bytes.
Bytes elf_with_segment(std::uint64_t segment_size, std::size_t file_size) {
  Bytes bytes = elf_header(62, 2);
  // Writes `width` bytes little-endian, growing the vector when needed; put(64, 1, 4) grows it
  // from 64 to 68 bytes.
  const auto put = [&](std::size_t at, std::uint64_t value, std::size_t width) {
    if (bytes.size() < at + width) bytes.resize(at + width, 0);
    for (std::size_t i = 0; i < width; ++i) {
      bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
  };
  // The program header table starts at 64 with one 56-byte entry, so header plus table make 120
  // bytes, the 120 in the program-headers cut-short case.
  put(32, 64, 8);                 // e_phoff
  put(54, 56, 2);                 // e_phentsize
  put(56, 1, 2);                  // e_phnum
  put(64, 1, 4);                  // p_type: PT_LOAD
  // The segment starts at offset 0, so the file must hold max(120, segment_size) bytes; with 8192
  // that is 8,192.
  put(64 + 32, segment_size, 8);  // p_filesz, from p_offset 0
  // Truncates or pads to file_size. For example, 40 cuts into the 64-byte header and 100 into the
  // program header table.
  bytes.resize(file_size, 0);
  return bytes;
}

// A 64-bit PE header with one section of 0x1000 bytes at 0x200, in a file of
// `file_size` bytes.
Bytes pe_with_section(std::size_t file_size) {
  // With no optional header, the section table starts at 0x44 + 20 = 0x58. Each entry is 40 bytes,
  // so the table ends at 0x80 = 128.
  Bytes bytes = pe_header(0x8664);
  bytes[0x46] = 1;  // NumberOfSections; SizeOfOptionalHeader stays 0
  bytes.resize(0x58 + 40, 0);
  // Setting byte 1 of each little-endian field gives 0x1000 and 0x200. The section ends at 0x200 +
  // 0x1000 = 0x1200 = 4,608, the figure in the DLL cut-short cases.
  bytes[0x58 + 16 + 1] = 0x10;  // SizeOfRawData 0x1000
  bytes[0x58 + 20 + 1] = 0x02;  // PointerToRawData 0x200
  bytes.resize(file_size, 0);
  return bytes;
}

Bytes text(const std::string& content) { return {content.begin(), content.end()}; }

void write_file(const fs::path& file, const Bytes& bytes) {
  // trunc replaces what a file already there holds.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The ASSERT only returns from this helper, so callers wrap their calls in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  ASSERT_TRUE(out.good()) << "cannot write " << file;
}

// What sits where the library is looked for.
struct Content {
  enum class Kind : std::uint8_t { nothing, folder, file, fifo, link };
  Kind kind = Kind::nothing;
  Bytes bytes;
  fs::path target;  // for a link
};

Content nothing() { return {}; }
Content folder() { return {Content::Kind::folder, {}, {}}; }
Content file(Bytes bytes) { return {Content::Kind::file, std::move(bytes), {}}; }
Content fifo() { return {Content::Kind::fifo, {}, {}}; }
Content link_to(fs::path target) { return {Content::Kind::link, {}, std::move(target)}; }

// Kind::nothing creates nothing, leaving the place absent for the "is not there" cases.
void put(const fs::path& place, const Content& content) {
  switch (content.kind) {
    case Content::Kind::nothing: break;
    case Content::Kind::folder: fs::create_directory(place); break;
    case Content::Kind::file: write_file(place, content.bytes); break;
    // A named pipe, the "is a pipe, not a library" case.
    case Content::Kind::fifo: ASSERT_EQ(mkfifo(place.c_str(), 0600), 0) << place; break;
    // The link itself is what sits at the place; what it points to decides the reason, as the
    // device and folder link cases show.
    case Content::Kind::link: fs::create_symlink(content.target, place); break;
  }
}

// A folder of its own under the temporary folder, removed with its files.
using testing::ScratchFolder;

constexpr std::uint16_t kElfX8664 = 62;
constexpr std::uint16_t kElfAarch64 = 183;
constexpr std::uint16_t kElf386 = 3;
constexpr std::uint16_t kElfS390 = 22;
constexpr std::uint16_t kPeI386 = 0x014C;
constexpr std::uint16_t kPeAmd64 = 0x8664;
constexpr std::uint16_t kPeArm64 = 0xAA64;

const Machine kLinuxX8664{ImageFormat::elf, kElfX8664, 64};
const Machine kWindowsX64{ImageFormat::pe, kPeAmd64, 0};
const Machine kWindowsI386{ImageFormat::pe, kPeI386, 0};

// --- what a file is, from its header -----------------------------------------

struct ImageCase {
  const char* name;
  Content content;
  const char* file_name;
  Machine program;
  // nullopt means reason_not_to_load finds nothing against loading the file.
  std::optional<std::string> reason;  // nothing: it may be loaded
};

std::ostream& operator<<(std::ostream& out, const ImageCase& c) { return out << c.name; }

class LibraryImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(LibraryImage, IsPassedOverWithAReasonOrLoaded) {
  const ImageCase& c = GetParam();
  const ScratchFolder scratch;
  const fs::path place = scratch.path() / c.file_name;
  ASSERT_NO_FATAL_FAILURE(put(place, c.content));
  // The file is judged against the format named here and the program's machine given in the case,
  // not this test's own machine.
  EXPECT_EQ(reason_not_to_load(place, c.program.format, c.program), c.reason);
}

// For a_dll_cut_short, the file has 0x400 = 1,024 of the 4,608 bytes. For
// an_elf_cut_short_at_half, (1 << 19) = 524,288 is half of (1 << 20) = 1,048,576.
INSTANTIATE_TEST_SUITE_P(
    WhatSitsThere, LibraryImage,
    ::testing::Values(
        ImageCase{"nothing", nothing(), "libdalvenix.so", kLinuxX8664, "is not there"},
        ImageCase{"a_folder", folder(), "libdalvenix.so", kLinuxX8664,
                  "is a folder, not a library"},
        ImageCase{"an_empty_file", file({}), "libdalvenix.so", kLinuxX8664,
                  "is an empty file, not a library"},
        ImageCase{"a_text_file", file(text("not a library\n")), "libdalvenix.so", kLinuxX8664,
                  "is not a Linux library"},
        ImageCase{"a_short_elf_file", file({0x7F, 'E', 'L', 'F', 2}), "libdalvenix.so", kLinuxX8664,
                  "is not a Linux library"},
        ImageCase{"an_elf_of_this_machine", file(elf_header(kElfX8664, 2)), "libdalvenix.so",
                  kLinuxX8664, std::nullopt},
        ImageCase{"an_aarch64_elf", file(elf_header(kElfAarch64, 2)), "libdalvenix.so", kLinuxX8664,
                  "is a 64-bit ARM library; this program is 64-bit x86 and needs the 64-bit x86 "
                  "libdalvenix.so"},
        ImageCase{"an_i386_elf", file(elf_header(kElf386, 1)), "libdalvenix.so", kLinuxX8664,
                  "is a 32-bit x86 library; this program is 64-bit x86 and needs the 64-bit x86 "
                  "libdalvenix.so"},
        ImageCase{"an_x32_elf", file(elf_header(kElfX8664, 1)), "libdalvenix.so", kLinuxX8664,
                  "is a library for ELF machine 62, 32-bit; this program is 64-bit x86 and needs "
                  "the 64-bit x86 libdalvenix.so"},
        ImageCase{"a_big_endian_s390_elf", file(elf_header(kElfS390, 2, true)), "libdalvenix.so",
                  kLinuxX8664,
                  "is a library for ELF machine 22, 64-bit; this program is 64-bit x86 and needs "
                  "the 64-bit x86 libdalvenix.so"},
        ImageCase{"a_windows_dll_on_linux", file(pe_header(kPeAmd64)), "libdalvenix.so",
                  kLinuxX8664, "is a Windows library, not a Linux library"},
        ImageCase{"a_dll_of_this_machine", file(pe_header(kPeAmd64)), "dalvenix.dll", kWindowsX64,
                  std::nullopt},
        ImageCase{"a_32bit_dll_for_a_64bit_program", file(pe_header(kPeI386)), "dalvenix.dll",
                  kWindowsX64,
                  "is a 32-bit library; this program is 64-bit and needs the 64-bit dalvenix.dll"},
        ImageCase{"a_64bit_dll_for_a_32bit_program", file(pe_header(kPeAmd64)), "dalvenix.dll",
                  kWindowsI386,
                  "is a 64-bit library; this program is 32-bit and needs the 32-bit dalvenix.dll"},
        ImageCase{"an_arm64_dll", file(pe_header(kPeArm64)), "dalvenix.dll", kWindowsI386,
                  "is a 64-bit ARM library; this program is 32-bit and needs the 32-bit "
                  "dalvenix.dll"},
        ImageCase{"an_unknown_machine_dll", file(pe_header(0x01F0)), "dalvenix.dll", kWindowsX64,
                  "is a library for PE machine 0x01F0; this program is 64-bit and needs the "
                  "64-bit dalvenix.dll"},
        ImageCase{"an_elf_named_dll", file(elf_header(kElfX8664, 2)), "dalvenix.dll", kWindowsX64,
                  "is a Linux library, not a Windows library"},
        ImageCase{"a_dos_program", file(Bytes{'M', 'Z', 0x90, 0}), "dalvenix.dll", kWindowsX64,
                  "is not a Windows library"},
        ImageCase{"a_pe_signature_past_the_end", file([] {
                    // Byte 0x3D is the high byte of e_lfanew, so the signature offset becomes
                    // 0x7F40, far past the 88-byte file.
                    Bytes bytes = pe_header(kPeAmd64);
                    bytes[0x3D] = 0x7F;  // e_lfanew far beyond the file
                    return bytes;
                  }()),
                  "dalvenix.dll", kWindowsX64, "is not a Windows library"},
        // Only regular files are read; none of these is opened.
        ImageCase{"a_pipe", fifo(), "libdalvenix.so", kLinuxX8664, "is a pipe, not a library"},
        ImageCase{"a_link_to_a_device", link_to("/dev/null"), "libdalvenix.so", kLinuxX8664,
                  "is a device, not a library"},
        ImageCase{"a_link_to_a_folder", link_to("/"), "libdalvenix.so", kLinuxX8664,
                  "is a folder, not a library"},
        // Headers that describe more than the file holds: an interrupted copy.
        ImageCase{"an_elf_whole", file(elf_with_segment(8192, 8192)), "libdalvenix.so", kLinuxX8664,
                  std::nullopt},
        ImageCase{"an_elf_cut_short_at_4096_bytes", file(elf_with_segment(8192, 4096)),
                  "libdalvenix.so", kLinuxX8664,
                  "is cut short: it has 4,096 of the 8,192 bytes its headers describe"},
        ImageCase{"an_elf_cut_short_at_half", file(elf_with_segment(1 << 20, 1 << 19)),
                  "libdalvenix.so", kLinuxX8664,
                  "is cut short: it has 524,288 of the 1,048,576 bytes its headers describe"},
        ImageCase{"an_elf_cut_short_in_its_program_headers", file(elf_with_segment(8192, 100)),
                  "libdalvenix.so", kLinuxX8664,
                  "is cut short: it has 100 of the 120 bytes its headers describe"},
        ImageCase{"an_elf_cut_short_in_its_header", file(elf_with_segment(8192, 40)),
                  "libdalvenix.so", kLinuxX8664,
                  "is cut short: it has 40 of the 64 bytes its headers describe"},
        ImageCase{"a_dll_whole", file(pe_with_section(0x1200)), "dalvenix.dll", kWindowsX64,
                  std::nullopt},
        ImageCase{"a_dll_cut_short", file(pe_with_section(0x400)), "dalvenix.dll", kWindowsX64,
                  "is cut short: it has 1,024 of the 4,608 bytes its headers describe"},
        ImageCase{"a_dll_cut_short_in_its_section_table", file(pe_with_section(0x60)),
                  "dalvenix.dll", kWindowsX64,
                  "is cut short: it has 96 of the 128 bytes its headers describe"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stand-in library, built beside the tests.
fs::path standin_file() { return fs::path(*program_folder()) / "libdalvenix.so"; }

// Inserts a comma before each three digits from the right. For "1048576" (7 digits), at=7 inserts
// at 4 to give "1048,576", at=4 inserts at 1 to give "1,048,576", and at=1 stops.
std::string with_commas(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// Why the stand-in's first `kept` bytes, alone in a file, are not loaded.
std::optional<std::string> reason_for_standin_start(std::size_t kept) {
  const ScratchFolder scratch;
  const fs::path place = scratch.path() / "libdalvenix.so";
  std::ifstream in(standin_file(), std::ios::binary);
  Bytes bytes(kept);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(kept));
  write_file(place, bytes);
  return reason_not_to_load(place, ImageFormat::elf, this_program_machine());
}

TEST(LibraryImage, TheStandInCutShortAt4096BytesOrAtHalfIsPassedOver) {
  // As an interrupted copy leaves it: its first 4,096 bytes, then half of
  // what its headers describe.
  const std::string start = "is cut short: it has 4,096 of the ";
  // Reads the total the headers describe out of the message: the text after `start`, cut at the
  // first space, with commas dropped. "8,192 bytes ..." gives 8192.
  const std::optional<std::string> at_4096 = reason_for_standin_start(4096);
  ASSERT_TRUE(at_4096.has_value());
  ASSERT_THAT(*at_4096, StartsWith(start));
  std::string count = at_4096->substr(start.size());
  count.erase(count.find(' '));
  std::erase(count, ',');
  const std::uint64_t described = std::stoull(count);
  EXPECT_GT(described, 4096U);
  EXPECT_LE(described, fs::file_size(standin_file()));

  // Cut at half the described total, the message must name the same total and the half.
  const std::uint64_t half = described / 2;
  EXPECT_EQ(reason_for_standin_start(half), "is cut short: it has " + with_commas(half) +
                                                " of the " + with_commas(described) +
                                                " bytes its headers describe");
}

TEST(LibraryImage, ThisProgramsOwnFileIsForThisProgramsMachine) {
  ASSERT_TRUE(this_program_machine().has_value());
  // /proc/self/exe is this test program's file, which must pass its own machine check.
  EXPECT_EQ(reason_not_to_load("/proc/self/exe", ImageFormat::elf, this_program_machine()),
            std::nullopt);
}

// --- loading a file beside the program ----------------------------------------

Bytes file_bytes(const fs::path& source, std::size_t limit = SIZE_MAX) {
  std::ifstream in(source, std::ios::binary);
  Bytes bytes;
  // Copies byte by byte until `limit` bytes or the end of the file; with the default limit that is
  // the whole file.
  for (char c = 0; bytes.size() < limit && in.get(c);)
    bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// A file of its own beside the test program, removed with this.
class BesideTheProgram {
 public:
  // Placed in the test program's folder, where the binding looks first; attempts()[0] in the tests
  // below is this place.
  explicit BesideTheProgram(const std::string& name) : path_(fs::path(*program_folder()) / name) {}
  BesideTheProgram(const std::string& name, const Bytes& bytes) : BesideTheProgram(name) {
    write_file(path_, bytes);
  }
  ~BesideTheProgram() {
    // The error_code overload keeps the destructor from throwing when the file was never made, as
    // in the "nothing" case.
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  // Not copyable, so the file is removed by exactly one object.
  BesideTheProgram(const BesideTheProgram&) = delete;
  BesideTheProgram& operator=(const BesideTheProgram&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct PathCase {
  const char* name;
  std::function<Content()> content;
  // Matched as a substring of the first attempt's reason, so a case can give only the start, such
  // as "is cut short: it has 200 of the ".
  std::optional<std::string> outcome;  // nothing: it loads; else a part of the first outcome
  // When set, exactly one attempt is recorded; otherwise two, the second being the system's
  // library search.
  bool ends_search = false;            // no other place is tried after it
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) { return out << c.name; }

class LoadBesideTheProgram : public ::testing::TestWithParam<PathCase> {};

TEST_P(LoadBesideTheProgram, LoadsOrNamesThePathAndWhatIsThere) {
  const PathCase& c = GetParam();
  // A name of its own per case, so cases never meet a file another case left beside the program.
  const std::string name = std::string("libdalvenix_") + c.name + ".so";
  const BesideTheProgram placed(name);
  ASSERT_NO_FATAL_FAILURE(put(placed.path(), c.content()));
  // The load error surfaces at the first library call, dvn_find, not at construction, which is why
  // only that call is inside the try.
  DalvenixLibrary library(name);
  if (!c.outcome) {
    EXPECT_EQ(library.dvn_getdevs(0, 0, 0, 0), 2);
    return;
  }
  const std::string place = placed.path().string();
  try {
    library.dvn_find(0, 0, 0, 0);
    FAIL() << "no error";
  } catch (const LibraryLoadError& error) {
    EXPECT_EQ(error.file(), name);
    // error.what() is streamed so a wrong attempt count shows every attempt made.
    ASSERT_EQ(error.attempts().size(), c.ends_search ? 1U : 2U) << error.what();
    EXPECT_EQ(error.attempts()[0].path, place);
    EXPECT_THAT(error.attempts()[0].why_not, HasSubstr(*c.outcome));
    EXPECT_THAT(error.what(), HasSubstr("cannot load " + name));
    // The message joins each place with its reason, such as "<path> is not there".
    EXPECT_THAT(error.what(), HasSubstr(place + " " + error.attempts()[0].why_not));
  }
}

INSTANTIATE_TEST_SUITE_P(
    WhatSitsThere, LoadBesideTheProgram,
    ::testing::Values(
        PathCase{"the_standin", [] { return file(file_bytes(standin_file())); }, std::nullopt},
        PathCase{"nothing", nothing, "is not there"},
        PathCase{"a_folder", folder, "is a folder, not a library"},
        PathCase{"an_empty_file", [] { return file({}); }, "is an empty file"},
        PathCase{"a_text_file", [] { return file(text("INPUT(libc.so)\n")); },
                 "is not a Linux library"},
        PathCase{"an_aarch64_elf", [] { return file(elf_header(kElfAarch64, 2)); },
                 "is a 64-bit ARM library; this program is 64-bit x86 and needs the 64-bit x86 "
                 "libdalvenix_an_aarch64_elf.so"},
        // Passed over before the system's loader sees it; the search goes on.
        PathCase{"a_truncated_library", [] { return file(file_bytes(standin_file(), 200)); },
                 "is cut short: it has 200 of the "},
        // A library of this machine that the system cannot load is the one
        // meant: its loader's reason is given.
        PathCase{"a_damaged_library", [] { return file(elf_header(kElfX8664, 2)); },
                 "cannot be loaded: ", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the program's own folder ------------------------------------------------

TEST(ProgramFolder, IsWhereTheProgramIs) {
  ASSERT_TRUE(program_folder().has_value());
  // Compared with fs::equivalent rather than ==, so two spellings of the same folder still match.
  EXPECT_TRUE(fs::equivalent(*program_folder(), fs::read_symlink("/proc/self/exe").parent_path()));
}

TEST(ProgramFolder, WithoutProcComesFromTheProgramsOwnCode) {
  // The loader knows the program by the name it was started with: a full
  // path gives the folder, a relative one is not used.
  const fs::path started_as(program_invocation_name);
  // A /proc path that does not exist makes program_file rely on the name the program was started
  // with, program_invocation_name.
  const auto program = program_file("/no/such/proc/self/exe");
  if (started_as.is_absolute()) {
    ASSERT_TRUE(program.has_value());
    EXPECT_TRUE(fs::equivalent(*program, fs::read_symlink("/proc/self/exe")));
  } else {
    EXPECT_EQ(program, std::nullopt) << "a file from a relative name: " << started_as;
  }
}

TEST(ProgramFolder, AnotherMachinesLibraryBesideTheProgramIsNamedWithItsMachine) {
  // An ARM64 ELF beside the program is passed over, so the search goes on to the system's library
  // search as a second attempt.
  const BesideTheProgram other("libdalvenix_aarch64.so", elf_header(kElfAarch64, 2));
  DalvenixLibrary library("libdalvenix_aarch64.so");
  try {
    library.dvn_find(0, 0, 0, 0);
    FAIL() << "no error";
  } catch (const LibraryLoadError& error) {
    ASSERT_EQ(error.attempts().size(), 2U) << error.what();
    EXPECT_EQ(error.attempts()[0].path, other.path().string());
    // The needed file is named as asked for, libdalvenix_aarch64.so, even though this program is
    // x86.
    EXPECT_EQ(error.attempts()[0].why_not,
              "is a 64-bit ARM library; this program is 64-bit x86 and needs the 64-bit x86 "
              "libdalvenix_aarch64.so");
    EXPECT_THAT(error.attempts()[1].path, HasSubstr("the system's library search"));
  }
}

}  // namespace
}  // namespace dalvenix::device
