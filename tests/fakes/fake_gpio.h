// GPIO chips in memory behind the library's chip interface, for the boards'
// logic and its error paths: lines with names, levels set by the test, other
// consumers, and failures on demand (a chip unplugged: ENODEV).
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/gpio_chip.h"

namespace dalvenix::testing {

// One line of a fake chip; settings holds what the last request that claimed the line passed.
struct FakeLine {
  std::string name;
  std::string consumer;  // not empty: held by that consumer
  bool level = false;    // the level outside: what an input reads
  bool output = false;
  bool driven = false;  // what an output drives
  library::LineSettings settings;
};

struct FakeChip {
  std::string name;  // "gpiochip3"
  std::string label;
  std::vector<FakeLine> lines;
  int fail_with = 0;        // each later call on the chip or its lines fails with this errno
  bool unreadable = false;  // opening fails with EACCES
};

// The chips, by path. Requests hold a pointer to the world, which outlives them.
class FakeChips final : public library::ChipSystem {
 public:
  std::map<std::string, FakeChip> chips;  // by path
  int requests = 0;                       // how many line requests were made

  // Registers the chip under "/dev/" + name. Adding an existing name reuses its entry and resizes
  // its lines, keeping the lines already there. The returned reference stays valid across later
  // adds, because std::map does not move its elements.
  FakeChip& add(const std::string& name, const std::string& label, unsigned count) {
    FakeChip& chip = chips["/dev/" + name];
    chip.name = name;
    chip.label = label;
    chip.lines.resize(count);
    return chip;
  }
  // at() throws std::out_of_range for an unknown path or an offset past the chip's lines.
  FakeLine& line(const std::string& path, unsigned offset) {
    return chips.at(path).lines.at(offset);
  }

  // Paths come in map order, sorted as strings, so "/dev/gpiochip10" precedes "/dev/gpiochip2".
  std::vector<std::string> chip_paths() override {
    std::vector<std::string> paths;
    for (const auto& [path, chip] : chips) paths.push_back(path);
    return paths;
  }

  // An unknown path gives ENOENT before an unreadable chip gives EACCES.
  std::unique_ptr<library::Chip> open(const std::string& path) override {
    const auto found = chips.find(path);
    if (found == chips.end()) throw library::GpioError(ENOENT, "cannot open " + path);
    if (found->second.unreadable) throw library::GpioError(EACCES, "cannot open " + path);
    return std::make_unique<Chip>(*this, path);
  }

 private:
  // Bit i of every bit mask in this request stands for offsets_[i], in the order the lines were
  // requested.
  class Request final : public library::LineRequest {
   public:
    Request(FakeChips& world, std::string path, std::vector<unsigned> offsets)
        : world_(world), path_(std::move(path)), offsets_(std::move(offsets)) {}
    // If the test has erased the chip, as an unplugged chip, there is nothing to release.
    // Otherwise each line is freed and turned back to an input; driven and settings keep their
    // last values.
    ~Request() override {
      const auto chip = world_.chips.find(path_);
      if (chip == world_.chips.end()) return;
      for (const unsigned offset : offsets_) {
        FakeLine& line = chip->second.lines.at(offset);
        line.consumer.clear();
        line.output = false;
      }
    }
    // check runs here and again inside set_values, so a failing chip fails before any line becomes
    // an output.
    void make_outputs(std::uint64_t bits) override {
      check();
      for (FakeLine* line : lines()) line->output = true;
      set_values(bits);
    }
    // The physical level is the logical bit XOR active_low: bit 1 on an active-low line drives
    // false.
    void set_values(std::uint64_t bits) override {
      check();
      std::size_t bit = 0;
      for (FakeLine* line : lines()) {
        const bool logical = ((bits >> bit++) & 1U) != 0;
        line->driven = logical != line->settings.active_low;
      }
    }
    // An output reads back what it drives, and an input reads the level the test set. Both are
    // XORed with active_low, so an active-low input at level false reads as bit 1.
    std::uint64_t values() override {
      check();
      std::uint64_t bits = 0;
      std::size_t bit = 0;
      for (const FakeLine* line : lines()) {
        const bool physical = line->output ? line->driven : line->level;
        if (physical != line->settings.active_low) bits |= std::uint64_t{1} << bit;
        ++bit;
      }
      return bits;
    }

   private:
    // An erased chip gives ENODEV; otherwise a nonzero fail_with gives that errno.
    void check() {
      const auto chip = world_.chips.find(path_);
      if (chip == world_.chips.end()) throw library::GpioError(ENODEV, "cannot use " + path_);
      if (chip->second.fail_with != 0) {
        throw library::GpioError(chip->second.fail_with, "cannot use lines of " + path_);
      }
    }
    // Lines are looked up anew on each call. check runs first in every caller, so an erased chip
    // fails with ENODEV rather than with out_of_range.
    std::vector<FakeLine*> lines() {
      std::vector<FakeLine*> found;
      for (const unsigned offset : offsets_) found.push_back(&world_.line(path_, offset));
      return found;
    }
    FakeChips& world_;
    std::string path_;
    std::vector<unsigned> offsets_;
  };

  class Chip final : public library::Chip {
   public:
    // name_, label_ and count_ read the world through path_, which works because path_ is
    // declared, and so initialized, before them; the parameter has already been moved from by
    // then. All three are copied once, so later changes to the FakeChip are not seen.
    Chip(FakeChips& world, std::string path)
        : world_(world),
          path_(std::move(path)),
          name_(world.chips.at(path_).name),
          label_(world.chips.at(path_).label),
          count_(static_cast<unsigned>(world.chips.at(path_).lines.size())) {}
    [[nodiscard]] const std::string& path() const override { return path_; }
    [[nodiscard]] const std::string& name() const override { return name_; }
    [[nodiscard]] const std::string& label() const override { return label_; }
    [[nodiscard]] unsigned line_count() const override { return count_; }
    library::LineInfo line_info(unsigned offset) override {
      const FakeLine& line = world_.line(path_, offset);
      // A line counts as used exactly when it has a consumer.
      return {line.name, line.consumer, !line.consumer.empty()};
    }
    // Every offset is checked before any line is claimed, so a request that fails with EBUSY
    // changes nothing. requests counts only the requests that succeed.
    std::unique_ptr<library::LineRequest> request(std::span<const unsigned> offsets,
                                                  const library::LineSettings& settings) override {
      FakeChip& chip = world_.chips.at(path_);
      if (chip.fail_with != 0) throw library::GpioError(chip.fail_with, "cannot request lines");
      for (const unsigned offset : offsets) {
        if (!chip.lines.at(offset).consumer.empty()) {
          throw library::GpioError(EBUSY, "cannot request lines of " + path_);
        }
      }
      for (const unsigned offset : offsets) {
        FakeLine& line = chip.lines.at(offset);
        line.consumer = "dalvenix-test";
        line.settings = settings;
      }
      ++world_.requests;
      return std::make_unique<Request>(world_, path_,
                                       std::vector<unsigned>(offsets.begin(), offsets.end()));
    }

   private:
    FakeChips& world_;
    std::string path_;
    std::string name_;
    std::string label_;
    unsigned count_;
  };
};

}  // namespace dalvenix::testing
