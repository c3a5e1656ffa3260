// What a file offered as the device library is, read from its first bytes
// before anything in it is loaded, so that a file that cannot be this
// program's library is passed over with a reason a person can act on. The
// reader works on bytes alone; the search reads them from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dalvenix::device {

// The two executable formats the binding knows: Windows' PE and Linux' ELF.
enum class ImageFormat : std::uint8_t { pe, elf };

// The machine a program or library is built for, as its header records it.
struct Machine {
  ImageFormat format = ImageFormat::pe;
  std::uint16_t code = 0;  // PE's Machine field, or ELF's e_machine
  std::uint8_t bits = 0;   // ELF's class, 32 or 64; 0 for PE, whose code says it

  friend bool operator==(const Machine&, const Machine&) = default;
};

// This system's format.
#if defined(_WIN32)
inline constexpr ImageFormat kOwnFormat = ImageFormat::pe;
#else
inline constexpr ImageFormat kOwnFormat = ImageFormat::elf;
#endif

// The headers are looked for in a file's first bytes; linkers put them there.
inline constexpr std::size_t kHeadSize = std::size_t{64} * 1024;

// The machine an image is built for, from a file's first bytes (at most
// kHeadSize of them) and its `size`; nothing where they are no image the
// reader knows.
std::optional<Machine> machine_in(std::span<const unsigned char> start, std::uint64_t size);

// Why a file of `size` bytes whose first bytes are `start` cannot be loaded as
// the library `name` (a file name without a folder) of a program for
// `program`, as the rest of a sentence that starts with the file's path: "is
// an empty file, not a library", "is a 64-bit library; this program is 32-bit
// and needs the 32-bit dalvenix.dll", "is cut short: ...". Nothing when the
// file is an image for that machine (or the machine is unknown and the file is
// of the expected format) whose headers it holds whole.
std::optional<std::string> reason_in_headers(std::span<const unsigned char> start,
                                             std::uint64_t size, std::string_view name,
                                             ImageFormat expected,
                                             const std::optional<Machine>& program);

}  // namespace dalvenix::device
