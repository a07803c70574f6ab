// What the tile kernels take for granted about the tables, checked once at
// compile time: a change of the map that breaks one fails the build.
#include "texture/swizzle_tables.h"

namespace rastik::swizzle {
namespace {

// The split into even and odd entries is only right if the even walk row
// takes exactly the even entries of its piece and the odd row the odd ones,
// each entry once.
constexpr bool OrdersSplitEvenAndOdd() {
  for (int swapped = 0; swapped < 2; ++swapped) {
    bool evenSeen[32] = {}, oddSeen[32] = {};
    for (std::int32_t x = 0; x < 16; ++x) {
      const SwizzlePlace e = SwizzleMap(16, x, 4 * swapped);
      const SwizzlePlace o = SwizzleMap(16, x, 4 * swapped + 1);
      const std::int64_t ei = e.index - 64 * swapped;
      const std::int64_t oi = o.index - 64 * swapped;
      if (ei < 0 || ei >= 32 || ei % 2 != 0 || evenSeen[ei]) return false;
      if (oi < 0 || oi >= 32 || oi % 2 != 1 || oddSeen[oi]) return false;
      if (e.x < 0 || e.x >= 16 || o.x < 0 || o.x >= 16) return false;
      evenSeen[ei] = oddSeen[oi] = true;
    }
  }
  return true;
}
static_assert(OrdersSplitEvenAndOdd());

// The wide orders: every group of four columns must find its four entries in
// one word, in order.
constexpr bool GroupsFillWords() {
  for (int swapped = 0; swapped < 2; ++swapped)
    for (int group = 0; group < 4; ++group) {
      const int even = SplitPosition(EvenEntry(swapped, 4 * group));
      const int odd = SplitPosition(OddEntry(swapped, 4 * group));
      if (even % 4 != 0 || odd % 4 != 0) return false;
      for (int j = 1; j < 4; ++j)
        if (SplitPosition(EvenEntry(swapped, 4 * group + j)) != even + j ||
            SplitPosition(OddEntry(swapped, 4 * group + j)) != odd + j)
          return false;
    }
  return true;
}
static_assert(GroupsFillWords());

// The nibble fields: in each column the odd row shows the byte that the even
// row shows four columns away.
constexpr bool OddRowIsEvenRowHalvesSwapped() {
  for (int swapped = 0; swapped < 2; ++swapped)
    for (int c = 0; c < 16; ++c)
      if (kOrders.odd[swapped][c] != kOrders.even[swapped][c ^ 4]) return false;
  return true;
}
static_assert(OddRowIsEvenRowHalvesSwapped());

}  // namespace
}  // namespace rastik::swizzle
