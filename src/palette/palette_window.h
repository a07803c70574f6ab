#pragma once

// The statistics of one window of the palette finder's scan: the counts of
// its fourth bytes, the spread of its colours and the length of its colour
// path, moved along the archive an entry at a time. `Kernels` gives the
// colour distance (see palette_scan.h).

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/little_endian.h"

namespace rastik::palette_scan {

// What a window of a view's depth is and takes.
struct Shape {
  std::size_t entries;     // n
  bool blockOrder;         // undone before the colours are compared
  std::size_t majority;    // entries whose fourth byte must be the same
  std::size_t minSame;     // neighbour pairs with equal fourth bytes that takes at least
  std::size_t minChanges;  // neighbour pairs that must differ
  double stepScale;
};

template <typename Kernels>
class Window {
 public:
  Window(std::span<const std::uint8_t> archive, const Shape& shape)
      : bytes_(archive.data()), entries_(archive.size() / 4), shape_(shape) {}

  // The score of the window at `start`, with `changes` neighbours that
  // differ, or 0 when it scores below `floor`: when its fourth bytes do not
  // agree enough, or its colours do not spread.
  double Score(std::size_t start, std::size_t changes, double floor) {
    MoveTo(start);
    if (major_ < 0) return 0;
    const std::size_t n = shape_.entries;
    if (tracked_ != major_) Track(major_);
    // The spread is the mean deviation of the colour bytes of the entries
    // that share the fourth byte, so that a stray entry from outside a
    // palette does not widen it: the sum of the roots of m^2 times their
    // variances, over `scale`. That sum is at most the root of three times
    // their sum, and every other factor at most 1: most windows are left at
    // the floor before any division or root.
    const std::int64_t m = counts_[major_].count;
    const std::int64_t sums[3] = {static_cast<std::int64_t>(sums_ & kField),
                                  static_cast<std::int64_t>((sums_ >> 21) & kField),
                                  static_cast<std::int64_t>(sums_ >> 42)};
    const std::int64_t squares[3] = {static_cast<std::int64_t>(squaresRedGreen_ & 0xFFFFFFFF),
                                     static_cast<std::int64_t>(squaresRedGreen_ >> 32),
                                     static_cast<std::int64_t>(squaresBlue_)};
    std::int64_t scaled[3];
    for (int c = 0; c < 3; ++c) scaled[c] = m * squares[c] - sums[c] * sums[c];
    const double scale = static_cast<double>(m) * (3 * 127.5);
    const double widest = 3.0 * static_cast<double>(scaled[0] + scaled[1] + scaled[2]);
    if (widest <= 0 || widest < floor * floor * scale * scale) return 0;

    // A palette's fourth bytes are mostly all the same: each that is not
    // counts heavily against it.
    const double share = static_cast<double>(m) / static_cast<double>(n);
    const double agreement = share * share * share * share;
    const double variety = static_cast<double>(changes) / static_cast<double>(n - 1);
    const auto edge = [&](std::size_t e) { return e >= entries_ || static_cast<int>(At(e) >> 24) != major_; };
    const int edges = (start == 0 || edge(start - 1)) + edge(start + n);
    const double rest = agreement * variety * (1 + edges) / 3;
    if (widest * rest * rest < floor * floor * scale * scale) return 0;

    double roots = 0;
    for (const std::int64_t v : scaled) roots += std::sqrt(static_cast<double>(v));
    const double unsmoothed = rest * roots / scale;
    // Smoothness is at most 1 and the dearest part.
    if (unsmoothed < floor) return 0;
    const double meanStep = static_cast<double>(PlainPath(start)) / static_cast<double>(n - 1);
    return unsmoothed / (1 + meanStep / shape_.stepScale);
  }

 private:
  // How many entries of the window have one value of the fourth byte. A
  // count whose stamp is not the current one is 0: a new window needs no
  // clearing of all 256.
  struct Count {
    std::uint32_t stamp = 0;
    std::int32_t count = 0;
  };
  // Sums of colour bytes are packed side by side: 256 entries' worth fits 21
  // bits, of their squares 32.
  static constexpr std::uint64_t kField = (1 << 21) - 1;

  std::uint32_t At(std::size_t e) const { return ReadLE32(bytes_ + 4 * e); }

  void AddColour(std::uint32_t entry, int sign) {
    const std::uint64_t red = entry & 0xFF, green = (entry >> 8) & 0xFF, blue = (entry >> 16) & 0xFF;
    const std::uint64_t sums = red | green << 21 | blue << 42;
    const std::uint64_t squaresRedGreen = red * red | (green * green) << 32;
    if (sign > 0) {
      sums_ += sums;
      squaresRedGreen_ += squaresRedGreen;
      squaresBlue_ += blue * blue;
    } else {
      sums_ -= sums;
      squaresRedGreen_ -= squaresRedGreen;
      squaresBlue_ -= blue * blue;
    }
  }

  void Add(std::size_t e, int sign) {
    const std::uint32_t entry = At(e);
    const int alpha = static_cast<int>(entry >> 24);
    if (alpha == tracked_) AddColour(entry, sign);
    Count& b = counts_[alpha];
    if (b.stamp != stamp_) b = Count{stamp_};
    const auto majority = static_cast<std::int32_t>(shape_.majority);
    if (sign < 0 && alpha == major_ && b.count == majority) major_ = -1;
    b.count += sign;
    if (sign > 0 && b.count == majority) major_ = alpha;
  }

  // Colour sums are kept for the entries with one fourth byte only, the one
  // most recently shared: most windows share none, and the windows of one
  // palette share the same.
  void Track(int alpha) {
    tracked_ = alpha;
    sums_ = squaresRedGreen_ = squaresBlue_ = 0;
    for (std::size_t e = start_; e < start_ + shape_.entries; ++e)
      if (static_cast<int>(At(e) >> 24) == alpha) AddColour(At(e), +1);
  }

  void MoveTo(std::size_t start) {
    const std::size_t n = shape_.entries;
    if (valid_ && start >= start_ && start - start_ < n / 2) {
      for (; start_ < start; ++start_) {
        Add(start_, -1);
        path_ -= Kernels::Distance(At(start_), At(start_ + 1));
        Add(start_ + n, +1);
        path_ += Kernels::Distance(At(start_ + n - 1), At(start_ + n));
      }
      return;
    }
    ++stamp_;
    major_ = -1;
    tracked_ = -1;
    path_ = 0;
    for (std::size_t e = start; e < start + n; ++e) {
      Add(e, +1);
      if (e > start) path_ += Kernels::Distance(At(e - 1), At(e));
    }
    start_ = start;
    valid_ = true;
  }

  // The colour path in the order Get palette gives the entries. In each group
  // of 32 the stored entries 8 to 15 and 16 to 23 trade places, so the plain
  // order runs 0-7, 16-23, 8-15, 24-31: three joins differ from the stored ones.
  std::int64_t PlainPath(std::size_t start) const {
    std::int64_t path = path_;
    if (!shape_.blockOrder) return path;
    for (std::size_t g = start; g < start + shape_.entries; g += 32) {
      const auto d = [&](std::size_t a, std::size_t b) { return Kernels::Distance(At(g + a), At(g + b)); };
      path += d(7, 16) + d(23, 8) + d(15, 24) - d(7, 8) - d(15, 16) - d(23, 24);
    }
    return path;
  }

  const std::uint8_t* bytes_;
  std::size_t entries_;
  Shape shape_;
  bool valid_ = false;
  std::size_t start_ = 0;
  std::uint32_t stamp_ = 1;
  std::array<Count, 256> counts_{};
  int major_ = -1;                     // the fourth byte that at least `majority` entries share
  int tracked_ = -1;                   // the fourth byte whose entries the colour sums hold
  std::uint64_t sums_ = 0;             // red, green << 21, blue << 42
  std::uint64_t squaresRedGreen_ = 0;  // red, green << 32
  std::uint64_t squaresBlue_ = 0;
  std::int64_t path_ = 0;  // stored neighbours
};

}  // namespace rastik::palette_scan
