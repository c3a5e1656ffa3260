#include "device/library_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace dalvenix::device {
namespace {

struct Known {
  Machine machine;
  std::string_view words;
};

// The machines named in words: PE's Machine field values, then ELF's
// e_machine values.
constexpr std::array<Known, 9> kKnown{{
    {{ImageFormat::pe, 0x014C, 0}, "32-bit"},        // IMAGE_FILE_MACHINE_I386
    {{ImageFormat::pe, 0x8664, 0}, "64-bit"},        // IMAGE_FILE_MACHINE_AMD64
    {{ImageFormat::pe, 0x01C4, 0}, "32-bit ARM"},    // IMAGE_FILE_MACHINE_ARMNT
    {{ImageFormat::pe, 0xAA64, 0}, "64-bit ARM"},    // IMAGE_FILE_MACHINE_ARM64
    {{ImageFormat::elf, 3, 32}, "32-bit x86"},       // EM_386
    {{ImageFormat::elf, 62, 64}, "64-bit x86"},      // EM_X86_64
    {{ImageFormat::elf, 40, 32}, "32-bit ARM"},      // EM_ARM
    {{ImageFormat::elf, 183, 64}, "64-bit ARM"},     // EM_AARCH64
    {{ImageFormat::elf, 243, 64}, "64-bit RISC-V"},  // EM_RISCV
}};

const Known* known(const Machine& machine) {
  for (const Known& entry : kKnown) {
    if (entry.machine == machine) return &entry;
  }
  return nullptr;
}

std::string hex4(std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFU];
  return text;
}

// A count as people write it: "4,096".
std::string grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// An unsigned field of `width` bytes at `offset` of the file's first bytes,
// or nothing where it lies past them.
class Fields {
 public:
  Fields(std::span<const unsigned char> bytes, bool big_endian)
      : bytes_(bytes), big_endian_(big_endian) {}

  [[nodiscard]] std::optional<std::uint64_t> at(std::uint64_t offset, unsigned width) const {
    if (offset > bytes_.size() || bytes_.size() - offset < width) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
      const unsigned char byte = bytes_[offset + (big_endian_ ? i : width - 1 - i)];
      value = (value << 8U) | byte;
    }
    return value;
  }

 private:
  std::span<const unsigned char> bytes_;
  bool big_endian_;
};

// A library image, as far as its headers tell.
struct Image {
  Machine machine;
  std::uint64_t needed = 0;  // how many bytes its headers describe
};

// The end of the ELF header, the program headers and every loadable segment
// they describe; nothing where they cannot be read.
std::optional<std::uint64_t> elf_extent(const Fields& field, bool wide, std::uint64_t size) {
  const std::uint64_t header_size = wide ? 64 : 52;
  if (size < header_size) return header_size;
  const unsigned word = wide ? 8 : 4;
  const auto table = field.at(wide ? 32 : 28, word);    // e_phoff
  const auto entry_size = field.at(wide ? 54 : 42, 2);  // e_phentsize
  const auto entries = field.at(wide ? 56 : 44, 2);     // e_phnum
  if (!table || !entry_size || !entries) return std::nullopt;
  std::uint64_t needed = std::max(header_size, *table + *entry_size * *entries);
  if (needed > size) return needed;
  for (std::uint64_t i = 0; i < *entries; ++i) {
    const std::uint64_t at = *table + i * *entry_size;
    const auto type = field.at(at, 4);
    const auto offset = field.at(at + (wide ? 8 : 4), word);
    const auto file_size = field.at(at + (wide ? 32 : 16), word);
    if (!type || !offset || !file_size) return std::nullopt;
    constexpr std::uint64_t kLoad = 1;  // PT_LOAD
    if (*type == kLoad && *file_size > 0) {
      needed = std::max(needed, *offset + std::min(*file_size, UINT64_MAX - *offset));
    }
  }
  return needed;
}

// The end of the PE headers and of every section's data; nothing where they
// cannot be read.
std::optional<std::uint64_t> pe_extent(const Fields& field, std::uint64_t signature,
                                       std::uint64_t size) {
  const std::uint64_t optional_header = signature + 24;
  if (size < optional_header) return optional_header;
  const auto sections = field.at(signature + 6, 2);        // NumberOfSections
  const auto optional_size = field.at(signature + 20, 2);  // SizeOfOptionalHeader
  if (!sections || !optional_size) return std::nullopt;
  const std::uint64_t table = optional_header + *optional_size;
  std::uint64_t needed = table + 40 * *sections;
  if (needed > size) return needed;
  if (*optional_size >= 64) {
    const auto headers_size = field.at(optional_header + 60, 4);  // SizeOfHeaders
    if (!headers_size) return std::nullopt;
    needed = std::max(needed, *headers_size);
  }
  for (std::uint64_t i = 0; i < *sections; ++i) {
    const auto raw_size = field.at(table + 40 * i + 16, 4);    // SizeOfRawData
    const auto raw_offset = field.at(table + 40 * i + 20, 4);  // PointerToRawData
    if (!raw_size || !raw_offset) return std::nullopt;
    if (*raw_size > 0) needed = std::max(needed, *raw_offset + *raw_size);
  }
  return needed;
}

// The image a file starts with; nothing where its first bytes are no image
// the binding knows.
std::optional<Image> image_in(std::span<const unsigned char> start, std::uint64_t size) {
  // The ELF identification and e_machine.
  constexpr std::size_t kElfMachineOffset = 18;
  if (start.size() >= kElfMachineOffset + 2 && start[0] == 0x7F && start[1] == 'E' &&
      start[2] == 'L' && start[3] == 'F') {
    const unsigned char elf_class = start[4];  // 1: 32-bit, 2: 64-bit
    const unsigned char encoding = start[5];   // 1: little-endian, 2: big-endian
    if ((elf_class != 1 && elf_class != 2) || (encoding != 1 && encoding != 2)) return std::nullopt;
    const Fields field(start, encoding == 2);
    const Machine machine{ImageFormat::elf,
                          static_cast<std::uint16_t>(*field.at(kElfMachineOffset, 2)),
                          static_cast<std::uint8_t>(elf_class == 1 ? 32 : 64)};
    const auto needed = elf_extent(field, elf_class == 2, size);
    return needed ? std::optional(Image{machine, *needed}) : std::nullopt;
  }

  // The DOS header with e_lfanew, then "PE\0\0" and the COFF header, whose
  // first field is the machine.
  constexpr std::size_t kDosHeaderSize = 64;
  const Fields field(start, false);
  if (start.size() < kDosHeaderSize || start[0] != 'M' || start[1] != 'Z') return std::nullopt;
  const std::uint64_t signature = *field.at(0x3C, 4);
  if (field.at(signature, 4) != 0x00004550U || !field.at(signature + 4, 2)) return std::nullopt;
  const Machine machine{ImageFormat::pe, static_cast<std::uint16_t>(*field.at(signature + 4, 2)),
                        0};
  const auto needed = pe_extent(field, signature, size);
  return needed ? std::optional(Image{machine, *needed}) : std::nullopt;
}

std::string_view format_words(ImageFormat format) {
  return format == ImageFormat::pe ? "a Windows library" : "a Linux library";
}

// In plain words: "32-bit", "64-bit ARM", "64-bit x86".
std::string describe(const Machine& machine) {
  if (const Known* entry = known(machine)) return std::string(entry->words);
  if (machine.format == ImageFormat::pe) return "PE machine " + hex4(machine.code);
  return "ELF machine " + std::to_string(machine.code) + ", " + std::to_string(machine.bits) +
         "-bit";
}

}  // namespace

std::optional<Machine> machine_in(std::span<const unsigned char> start, std::uint64_t size) {
  const std::optional<Image> image = image_in(start, size);
  if (!image) return std::nullopt;
  return image->machine;
}

std::optional<std::string> reason_in_headers(std::span<const unsigned char> start,
                                             std::uint64_t size, std::string_view name,
                                             ImageFormat expected,
                                             const std::optional<Machine>& program) {
  if (start.empty()) return "is an empty file, not a library";
  const std::optional<Image> image = image_in(start, size);
  if (!image) return "is not " + std::string(format_words(expected));
  if (image->machine.format != expected) {
    return "is " + std::string(format_words(image->machine.format)) + ", not " +
           std::string(format_words(expected));
  }
  if (program && image->machine != *program) {
    const bool known_machine = known(image->machine) != nullptr;
    const std::string needed = describe(*program);
    return (known_machine ? "is a " : "is a library for ") + describe(image->machine) +
           (known_machine ? " library" : "") + "; this program is " + needed + " and needs the " +
           needed + " " + std::string(name);
  }
  if (image->needed > size) {
    return "is cut short: it has " + grouped(size) + " of the " + grouped(image->needed) +
           " bytes its headers describe";
  }
  return std::nullopt;
}

}  // namespace dalvenix::device
