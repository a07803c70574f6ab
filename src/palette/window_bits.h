#pragma once

// Counts of set bits in windows of a bit stream, for all 64 windows that
// start in one word at once: what the palette finder asks of its entry
// masks before it looks at any window on its own.

#include <algorithm>
#include <cstdint>

namespace rastik::palette_scan {

// Bits j (0 to 63) where more than `most` of the `width` bits from j + skip
// on are set, in the stream of `low` (bits 0 to 63) and then `high` (64 to
// 127); skip + width must be at most 65. Saturating counters up to `most`
// 2, a binary counter beyond.
inline std::uint64_t MoreThan(std::uint64_t low, std::uint64_t high, unsigned skip, unsigned width, unsigned most) {
  const auto shifted = [&](unsigned d) { return d == 0 ? low : d == 64 ? high : low >> d | high << (64 - d); };
  if (most <= 2) {
    std::uint64_t one = 0, two = 0, three = 0;
    for (unsigned d = skip; d < skip + width; ++d) {
      const std::uint64_t z = shifted(d);
      three |= two & z;
      two |= one & z;
      one |= z;
    }
    return most == 0 ? one : most == 1 ? two : three;
  }
  // Counts up to 15 in four planes, 16 or more in `over`.
  std::uint64_t plane[4] = {}, over = 0;
  for (unsigned d = skip; d < skip + width; ++d) {
    std::uint64_t carry = shifted(d);
    for (std::uint64_t& p : plane) {
      const std::uint64_t sum = p ^ carry;
      carry &= p;
      p = sum;
    }
    over |= carry;
  }
  // count > most: greater than `most` bit by bit from the top.
  std::uint64_t greater = 0, equal = ~std::uint64_t{0};
  for (int b = 3; b >= 0; --b) {
    if ((most >> b) & 1) {
      equal &= plane[b];
    } else {
      greater |= equal & plane[b];
      equal &= ~plane[b];
    }
  }
  return over | greater;
}

// Bits p of the 128-bit stream of `low` and then `high` where bits p to
// p + length - 1 are all set (1 <= length <= 64): runs doubled in length
// until they are long enough.
inline unsigned __int128 Runs(std::uint64_t low, std::uint64_t high, unsigned length) {
  unsigned __int128 all = low | static_cast<unsigned __int128>(high) << 64;
  for (unsigned done = 1; done < length;) {
    const unsigned step = std::min(done, length - done);
    all &= all >> step;
    done += step;
  }
  return all;
}

// Whether a run of `length` set bits starts at one of the stream's first
// `starts` bits (at most 127).
inline bool AnyRun(std::uint64_t low, std::uint64_t high, unsigned length, unsigned starts) {
  return (Runs(low, high, length) & ((static_cast<unsigned __int128>(1) << starts) - 1)) != 0;
}

}  // namespace rastik::palette_scan
