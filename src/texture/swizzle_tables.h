#pragma once

// The byte orders of the tile kernels, all derived from the swizzle map at
// compile time, so the map stays the one definition of the arrangement.
// swizzle_tables.cpp checks the properties the kernels rely on.

#include <array>
#include <cstddef>
#include <cstdint>

#include "texture/swizzle_map.h"

namespace rastik::swizzle {

using Order = std::array<std::uint8_t, 16>;

// For each picture column of a piece, k for the entry 2k (even walk row) or
// 2k + 1 (odd walk row) of the piece that it shows: its place among the
// piece's even or odd entries, and at 4 bits the texture byte that holds it
// (entry 2k is the low, entry 2k + 1 the high nibble of byte k).
struct TileOrders {
  Order even[2];  // [swapped]: even walk row, column -> even entry / 2
  Order odd[2];   // [swapped]: odd walk row, column -> (odd entry - 1) / 2
  Order evenInverse[2];
  Order oddInverse[2];
};

constexpr TileOrders MakeTileOrders() {
  TileOrders t{};
  for (int swapped = 0; swapped < 2; ++swapped) {
    const std::int32_t evenY = 4 * swapped;  // walk rows 0 and 1, or 4 and 5
    for (std::int32_t x = 0; x < 16; ++x) {
      const SwizzlePlace e = SwizzleMap(16, x, evenY);
      const SwizzlePlace o = SwizzleMap(16, x, evenY + 1);
      const std::int64_t ei = e.index - 16 * evenY;
      const std::int64_t oi = o.index - 16 * evenY;
      t.even[swapped][e.x] = static_cast<std::uint8_t>(ei / 2);
      t.odd[swapped][o.x] = static_cast<std::uint8_t>(oi / 2);
      t.evenInverse[swapped][ei / 2] = static_cast<std::uint8_t>(e.x);
      t.oddInverse[swapped][oi / 2] = static_cast<std::uint8_t>(o.x);
    }
  }
  return t;
}

inline constexpr TileOrders kOrders = MakeTileOrders();

constexpr int EvenEntry(int swapped, int column) { return 2 * kOrders.even[swapped][column]; }
constexpr int OddEntry(int swapped, int column) { return 2 * kOrders.odd[swapped][column] + 1; }

// The piece past the whole ones, for a width of 16n + edge: which of its 16
// picture columns to keep. kEdgeKeep[edge][swapped][c] is 0xFF where column c
// lies inside the picture and a walk column inside the walk fills it, 0
// elsewhere. Where groups of four columns trade places, a column can be
// inside the picture while the walk column that would fill it is not.
constexpr std::array<std::array<Order, 2>, 16> MakeEdgeKeep() {
  std::array<std::array<Order, 2>, 16> keep{};
  for (std::int32_t edge = 0; edge < 16; ++edge)
    for (int swapped = 0; swapped < 2; ++swapped)
      for (std::int32_t x = 0; x < edge; ++x) {
        const std::int32_t column = SwizzleMap(16, x, 4 * swapped).x;
        if (column < edge) keep[edge][swapped][column] = 0xFF;
      }
  return keep;
}

inline constexpr std::array<std::array<Order, 2>, 16> kEdgeKeep = MakeEdgeKeep();

// AVX2 handles a whole piece at 8 bits in one register: a byte shuffle
// within each 16-entry half gathers the entries of every four-column group
// into one 4-byte word, and a word permutation across the halves puts the
// words in column order, the even row in the low half and the odd row in
// the high half.
struct WideOrders {
  std::array<std::uint8_t, 32> split;      // within each half: entry -> group word
  std::array<std::uint8_t, 32> join;       // its inverse
  std::array<std::int32_t, 8> gather[2];   // [swapped]: row word -> split word
  std::array<std::int32_t, 8> scatter[2];  // its inverse
};

// Entries of one half in the order the split leaves them: each group of
// four columns takes entries o, o + 4, o + 8, o + 12 of a half.
inline constexpr Order kHalfSplit = {0, 4, 8, 12, 2, 6, 10, 14, 1, 5, 9, 13, 3, 7, 11, 15};

constexpr int SplitPosition(int entry) {
  int at = 0;
  while (kHalfSplit[at] != entry % 16) ++at;
  return 16 * (entry / 16) + at;
}

constexpr WideOrders MakeWideOrders() {
  WideOrders w{};
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i < 16; ++i) {
      w.split[16 * half + i] = kHalfSplit[i];
      w.join[16 * half + kHalfSplit[i]] = static_cast<std::uint8_t>(i);
    }
  for (int swapped = 0; swapped < 2; ++swapped)
    for (int group = 0; group < 4; ++group) {
      const int even = SplitPosition(EvenEntry(swapped, 4 * group)) / 4;
      const int odd = SplitPosition(OddEntry(swapped, 4 * group)) / 4;
      w.gather[swapped][group] = even;
      w.gather[swapped][4 + group] = odd;
      w.scatter[swapped][even] = group;
      w.scatter[swapped][odd] = 4 + group;
    }
  return w;
}

inline constexpr WideOrders kWide = MakeWideOrders();

// The 16-byte orders repeated across a wider register, one copy per lane.
template <std::size_t Copies>
struct RepeatedOrders {
  std::array<std::uint8_t, 16 * Copies> even[2], odd[2], evenInverse[2], oddInverse[2];
};

template <std::size_t Copies>
constexpr RepeatedOrders<Copies> RepeatOrders() {
  RepeatedOrders<Copies> r{};
  for (int swapped = 0; swapped < 2; ++swapped)
    for (std::size_t copy = 0; copy < Copies; ++copy)
      for (std::size_t i = 0; i < 16; ++i) {
        r.even[swapped][16 * copy + i] = kOrders.even[swapped][i];
        r.odd[swapped][16 * copy + i] = kOrders.odd[swapped][i];
        r.evenInverse[swapped][16 * copy + i] = kOrders.evenInverse[swapped][i];
        r.oddInverse[swapped][16 * copy + i] = kOrders.oddInverse[swapped][i];
      }
  return r;
}

inline constexpr RepeatedOrders<2> kDoubled = RepeatOrders<2>();
inline constexpr RepeatedOrders<4> kQuadrupled = RepeatOrders<4>();

// AVX-512 with its any-to-any byte permutation takes two pieces at 8 bits
// and four at 4 bits in one register.
struct PermuteOrders {
  std::array<std::uint8_t, 64> decode[2];  // [swapped]: two pieces -> two even rows, two odd rows
  std::array<std::uint8_t, 64> encode[2];  // the inverse
};

constexpr PermuteOrders MakePermuteOrders() {
  PermuteOrders p{};
  for (int swapped = 0; swapped < 2; ++swapped) {
    for (int piece = 0; piece < 2; ++piece)
      for (int c = 0; c < 16; ++c) {
        const int even = 32 * piece + EvenEntry(swapped, c);
        const int odd = 32 * piece + OddEntry(swapped, c);
        p.decode[swapped][16 * piece + c] = static_cast<std::uint8_t>(even);
        p.decode[swapped][32 + 16 * piece + c] = static_cast<std::uint8_t>(odd);
        p.encode[swapped][even] = static_cast<std::uint8_t>(16 * piece + c);
        p.encode[swapped][odd] = static_cast<std::uint8_t>(32 + 16 * piece + c);
      }
  }
  return p;
}

inline constexpr PermuteOrders kPermute = MakePermuteOrders();

}  // namespace rastik::swizzle
