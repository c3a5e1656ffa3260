// Feeds arbitrary file starts through the ELF and PE header reader that
// judges every file in a search place before it is loaded. Whatever the
// bytes, it gives a reason or lets the file be loaded, and its answers agree
// with each other:
//  - "is cut short: it has X of the Y bytes" names the file's size as X and
//    more bytes than that as Y;
//  - the same file grown to those Y bytes (with zeros) is not cut short at
//    Y or less: it loads, its headers now describe still more, or the bytes
//    that came in show it is no library after all;
//  - a file whose first 64 KiB are whole loads however long it goes on.
//
// Input: the file's bytes (at most its first 64 KiB are read, as the search
// reads them).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/library_image.h"

namespace {

using dalvenix::device::ImageFormat;
using dalvenix::device::kHeadSize;
using dalvenix::device::Machine;
using dalvenix::device::reason_in_headers;

[[noreturn]] void fail(const char* what, const std::optional<std::string>& first,
                       const std::optional<std::string>& second) {
  std::fprintf(stderr, "%s: \"%s\", then \"%s\"\n", what, first ? first->c_str() : "(loads)",
               second ? second->c_str() : "(loads)");
  std::abort();
}

// "4,096" as 4096.
std::uint64_t count_in(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c != ',') digits += c;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    std::fprintf(stderr, "\"%.*s\" is not a count\n", static_cast<int>(text.size()), text.data());
    std::abort();
  }
  return value;
}

struct CutShort {
  std::uint64_t has;
  std::uint64_t described;
};

// The sizes a "cut short" reason names; nothing for any other answer.
std::optional<CutShort> cut_short(const std::optional<std::string>& reason) {
  constexpr std::string_view kStart = "is cut short: it has ";
  constexpr std::string_view kMiddle = " of the ";
  constexpr std::string_view kEnd = " bytes its headers describe";
  if (!reason || !reason->starts_with(kStart) || !reason->ends_with(kEnd)) return std::nullopt;
  const std::string_view counts =
      std::string_view(*reason).substr(kStart.size(), reason->size() - kStart.size() - kEnd.size());
  const std::size_t middle = counts.find(kMiddle);
  if (middle == std::string_view::npos) fail("a cut-short reason without its sizes", reason, {});
  return CutShort{count_in(counts.substr(0, middle)),
                  count_in(counts.substr(middle + kMiddle.size()))};
}

void check(std::span<const unsigned char> bytes, ImageFormat expected,
           const std::optional<Machine>& program) {
  const std::string file = expected == ImageFormat::pe ? "dalvenix.dll" : "libdalvenix.so";
  const auto reason = reason_in_headers(bytes, bytes.size(), file, expected, program);
  if (reason && reason->empty()) fail("an empty reason", reason, {});

  if (const auto cut = cut_short(reason)) {
    if (cut->has != bytes.size() || cut->described <= cut->has) {
      fail("the sizes of a cut-short file are wrong", reason, {});
    }
    if (cut->described <= kHeadSize) {
      std::vector<unsigned char> grown(bytes.begin(), bytes.end());
      grown.resize(cut->described, 0);
      const auto again = reason_in_headers(grown, grown.size(), file, expected, program);
      const auto cut_again = cut_short(again);
      if (cut_again && cut_again->described <= cut->described) {
        fail("the file grown to the size its headers describe is still cut short", reason, again);
      }
    }
  }

  // The first 64 KiB of a longer file, and that file once more, far longer.
  std::vector<unsigned char> head(bytes.begin(), bytes.end());
  head.resize(kHeadSize, 0);
  const auto whole = reason_in_headers(head, head.size(), file, expected, program);
  const auto longer =
      reason_in_headers(head, head.size() + (std::uint64_t{1} << 40U), file, expected, program);
  if (!whole && longer) fail("a longer file is passed over", whole, longer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, std::min(size, kHeadSize));
  constexpr Machine kLinuxX8664{ImageFormat::elf, 62, 64};
  constexpr Machine kWindowsI386{ImageFormat::pe, 0x014C, 0};
  check(bytes, ImageFormat::elf, kLinuxX8664);
  check(bytes, ImageFormat::pe, kWindowsI386);
  check(bytes, ImageFormat::elf, std::nullopt);
  check(bytes, ImageFormat::pe, std::nullopt);
  return 0;
}
