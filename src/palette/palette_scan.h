#pragma once

// What the palette finder's scans share: the one scan of the archive, piece
// by piece, written once over a set of kernels, and the kernel that makes a
// scan path. The portable kernels live in palette_finder.cpp, the x86 ones
// in palette_finder_x86.cpp.
//
// A kernel set is a struct with
//   static int Distance(std::uint32_t a, std::uint32_t b);
//     red + green + blue differences of two entries
//   static double RangeSpreadBound(std::span<const EntryMaskWords> words);
//     what the spread of any window within the words' entries can reach

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/little_endian.h"
#include "common/scan_control.h"
#include "palette/entry_masks.h"
#include "palette/palette_finder.h"
#include "palette/palette_peaks.h"
#include "palette/palette_window.h"

namespace rastik::palette_scan {

// Window starts handed out at a time: 64 KiB of archive. Where every window
// is a candidate (a long smooth run of opaque entries) that is still under
// 10 ms of work, so a stop request is answered quickly.
inline constexpr std::size_t kPieceStarts = std::size_t{1} << 14;

// std::popcount without the processor's instruction (the core is built for
// any x86-64) is a library call; this is a few instructions inline, and a
// scan compiled for the popcount instruction turns it into that.
constexpr unsigned Ones(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

inline std::size_t Bit(const std::vector<std::uint64_t>& words, std::size_t bit) {
  return (words[bit / 64] >> (bit % 64)) & 1;
}

// Set bits of `words` among bits [from, to).
inline std::size_t CountBits(const std::vector<std::uint64_t>& words, const std::vector<std::uint32_t>& before,
                             std::size_t from, std::size_t to) {
  const auto below = [&](std::size_t bit) {
    const std::size_t k = bit / 64;
    const unsigned r = bit % 64;
    return before[k] + (r ? Ones(words[k] & ((std::uint64_t{1} << r) - 1)) : 0);
  };
  return below(to) - below(from);
}

// The starts of windows whose n entries all pass `ok`: the bit stream and'ed
// with itself shifted by 1, 2, 4, ... n / 2 entries. For 256 entries a start
// in word k needs words k + 1 to k + 3 whole, and then bits from the last
// failing one in word k to the first failing one in word k + 4.
inline void KeepWholeRuns(std::vector<std::uint64_t>& bits, std::size_t n) {
  const auto word = [&](std::size_t k) { return k < bits.size() ? bits[k] : 0; };
  if (n == 256) {
    for (std::size_t k = 0; k < bits.size(); ++k) {
      if (bits[k] == 0 || (word(k + 1) & word(k + 2) & word(k + 3)) != ~std::uint64_t{0}) {
        bits[k] = 0;
        continue;
      }
      const std::uint64_t failing = ~bits[k];
      const int from = failing ? 64 - std::countl_zero(failing) : 0;  // just after the last failing bit
      const int to = std::countr_one(word(k + 4));                    // starts below it reach no failure
      bits[k] = from > to || from == 64 ? 0
                                        : (~std::uint64_t{0} << from) &
                                              (to >= 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << to) - 1);
    }
    return;
  }
  // 16 entries: within words k and k + 1, whose low 15 bits are all a start
  // in word k can reach.
  for (std::size_t k = 0; k < bits.size(); ++k) {
    std::uint64_t here = bits[k];
    std::uint64_t next = word(k + 1);
    if (here == ~std::uint64_t{0} && (next & 0x7FFF) == 0x7FFF) continue;
    for (unsigned d = 1; d < 16; d *= 2) {
      here &= (here >> d) | (next << (64 - d));
      next &= next >> d;
    }
    bits[k] = here;
  }
}

template <typename Kernels>
class Scanner {
 public:
  Scanner(std::span<const std::uint8_t> archive, const Shape& shape, std::size_t kept)
      : archive_(archive), shape_(shape), window_(archive, shape), peaks_(shape.entries, kept) {}

  // Windows starting at entries [begin, end), a multiple of 64 apart.
  void Scan(std::size_t begin, std::size_t end) {
    const std::size_t n = shape_.entries;
    const std::size_t words = (end - begin + n + 63) / 64 + 1;
    masks_.resize(words);
    BuildEntryMasks(archive_, begin, masks_);
    starts_.resize(words);
    same_.resize(words);
    change_.resize(words);
    sameBefore_.resize(words + 1);
    changeBefore_.resize(words + 1);
    for (std::size_t k = 0; k < words; ++k) {
      starts_[k] = masks_[k].ok;
      same_[k] = masks_[k].same;
      change_[k] = masks_[k].change;
      sameBefore_[k + 1] = sameBefore_[k] + Ones(same_[k]);
      changeBefore_[k + 1] = changeBefore_[k] + Ones(change_[k]);
    }
    KeepWholeRuns(starts_, n);
    if (n == 16 && groups_.size() < 4 * words) groups_.resize(4 * words);
    ++piece_;

    // Bits are counted from `begin`; a window's neighbour pairs are its
    // entries 1 to n - 1, each with the one before.
    const std::size_t reach = (n + 63) / 64;
    // The next piece's bytes are fetched from memory while this one is
    // scored, a word's worth at each word, so that its masks find them in
    // the cache instead of waiting on memory.
    const std::uint8_t* const next = archive_.data() + 4 * end;
    const std::size_t nextBytes = archive_.size() - std::min(archive_.size(), 4 * end);
    for (std::size_t k = 0; 64 * k < end - begin; ++k) {
      for (std::size_t b = 256 * k; b < 256 * k + 256 && b < nextBytes; b += 64) __builtin_prefetch(next + b);
      if (!starts_[k]) continue;
      // No window here scores more than its variety times this.
      const double spreadBound = Kernels::RangeSpreadBound(std::span(masks_).subspan(k, reach + 1));
      if (spreadBound < peaks_.Threshold()) continue;
      for (std::uint64_t group = 0; group < 4; ++group) {
        std::uint64_t starts = (starts_[k] >> (16 * group)) & 0xFFFF;
        if (!starts) continue;
        // Every window starting in this group of 16 lies within these pairs.
        const std::size_t first = 64 * k + 16 * group;
        if (!Enough(first + 1, first + 15 + n)) continue;
        if (n == 16 && GroupSpreadBound(begin, 4 * k + group) < peaks_.Threshold()) continue;
        // The counts of the first window, then moved along an entry at a time.
        std::size_t at = first + static_cast<std::size_t>(std::countr_zero(starts));
        std::size_t same = CountBits(same_, sameBefore_, at + 1, at + n);
        std::size_t changes = CountBits(change_, changeBefore_, at + 1, at + n);
        for (std::size_t counted = at; starts; starts &= starts - 1) {
          at = first + static_cast<std::size_t>(std::countr_zero(starts));
          if (begin + at >= end) break;
          for (; counted < at; ++counted) {
            same += Bit(same_, counted + n) - Bit(same_, counted + 1);
            changes += Bit(change_, counted + n) - Bit(change_, counted + 1);
          }
          if (changes < shape_.minChanges || same < shape_.minSame) continue;
          if (static_cast<double>(changes) * spreadBound < peaks_.Threshold() * static_cast<double>(n - 1))
            continue;
          const double score = window_.Score(begin + at, changes, peaks_.Threshold());
          if (score > 0) peaks_.Offer(begin + at, score);
        }
      }
    }
  }

  std::vector<PaletteCandidate> Finish() { return peaks_.Finish(); }

 private:
  // Colour sums of a group of 16 entries of this piece, made when first
  // asked for (a stamp of an earlier piece means not yet), packed as the
  // window's are.
  struct GroupSums {
    std::uint32_t piece = 0;
    std::uint32_t entries = 0;
    std::uint64_t sums = 0;
    std::uint64_t squaresRedGreen = 0;
    std::uint64_t squaresBlue = 0;
  };

  const GroupSums& Sums(std::size_t begin, std::size_t g) {
    GroupSums& s = groups_[g];
    if (s.piece == piece_) return s;
    s = GroupSums{piece_};
    const std::size_t last = std::min(begin + 16 * g + 16, archive_.size() / 4);
    for (std::size_t e = begin + 16 * g; e < last; ++e, ++s.entries) {
      const std::uint32_t entry = ReadLE32(archive_.data() + 4 * e);
      const std::uint64_t red = entry & 0xFF, green = (entry >> 8) & 0xFF, blue = (entry >> 16) & 0xFF;
      s.sums += red | green << 21 | blue << 42;
      s.squaresRedGreen += red * red | (green * green) << 32;
      s.squaresBlue += blue * blue;
    }
    return s;
  }

  // What the spread of a window of 16 starting in group g can reach. Its
  // m >= 14 entries that share the fourth byte lie among the two groups' N:
  // the squared deviations from their own mean are at most those from the
  // groups' mean, at most all N of those.
  double GroupSpreadBound(std::size_t begin, std::size_t g) {
    const GroupSums& a = Sums(begin, g);
    const GroupSums& b = Sums(begin, g + 1);
    const double entries = a.entries + b.entries;
    const std::uint64_t sums = a.sums + b.sums;
    const std::uint64_t squaresRedGreen = a.squaresRedGreen + b.squaresRedGreen;
    const double sum[3] = {static_cast<double>(sums & 0x1FFFFF), static_cast<double>((sums >> 21) & 0x1FFFFF),
                           static_cast<double>(sums >> 42)};
    const double squares[3] = {static_cast<double>(squaresRedGreen & 0xFFFFFFFF),
                               static_cast<double>(squaresRedGreen >> 32),
                               static_cast<double>(a.squaresBlue + b.squaresBlue)};
    double roots = 0;
    for (int c = 0; c < 3; ++c)
      roots += std::sqrt(std::max(0.0, squares[c] - sum[c] * sum[c] / entries) /
                         static_cast<double>(shape_.majority));
    return roots / (3 * 127.5);
  }

  bool Enough(std::size_t from, std::size_t to) const {
    return CountBits(same_, sameBefore_, from, to) >= shape_.minSame &&
           CountBits(change_, changeBefore_, from, to) >= shape_.minChanges;
  }

  std::span<const std::uint8_t> archive_;
  Shape shape_;
  Window<Kernels> window_;
  Peaks peaks_;
  std::vector<EntryMaskWords> masks_;
  std::vector<std::uint64_t> starts_, same_, change_;
  std::vector<std::uint32_t> sameBefore_, changeBefore_;
  std::vector<GroupSums> groups_;
  std::uint32_t piece_ = 0;
};

// The scan of the archive's first `starts` window starts, each piece handed
// to `scanPiece`: the function a path compiles with its kernels and target.
template <typename Kernels>
PaletteScan ScanArchive(std::span<const std::uint8_t> archive, const Shape& shape, const ScanControl& control,
                        std::size_t kept, void (*scanPiece)(Scanner<Kernels>&, std::size_t, std::size_t)) {
  const std::size_t entries = archive.size() / 4;
  const std::size_t starts = entries >= shape.entries ? entries - shape.entries + 1 : 0;
  Scanner<Kernels> scanner(archive, shape, kept);
  PaletteScan scan;
  scan.complete = ScanInPieces(starts, kPieceStarts, control,
                               [&](std::size_t begin, std::size_t end) { scanPiece(scanner, begin, end); });
  scan.candidates = scanner.Finish();
  return scan;
}

// The whole scan of one path.
using ScanKernel = PaletteScan (*)(std::span<const std::uint8_t> archive, const Shape& shape,
                                   const ScanControl& control, std::size_t kept);

#ifdef RASTIK_X86_KERNELS
// The scan of an x86 path, or null where the processor cannot run it.
ScanKernel X86ScanKernel(PaletteScanPath path);
#endif

}  // namespace rastik::palette_scan
