#include "texture/native4_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace rastik {
namespace {

struct Address {
  std::int32_t pagesAcross, x, y;
  std::int64_t byte;
  bool high;
};

// Worked out by hand from the arrangement: page, block order, column, word
// order and nibble.
TEST(Native4Map, HandCheckedAddresses) {
  const Address table[] = {
      {1, 0, 0, 0, false},      // the first word's first byte
      {1, 1, 0, 4, false},      // word 1
      {1, 2, 0, 16, false},     // word 4
      {1, 8, 0, 1, false},      // the second group of eight: byte 1 of word 0
      {1, 24, 0, 3, false},
      {1, 0, 1, 8, false},      // the second row: word 2
      {1, 0, 2, 32, true},      // the third row: word 0 ^ 8, high nibble
      {1, 0, 3, 40, true},      // word 2 ^ 8
      {1, 31, 3, 31, true},     // word 15 ^ 8 = 7, byte 3
      {1, 0, 4, 96, false},     // column 1, an odd one: halves swapped, word 8
      {1, 0, 6, 64, true},      // and swapped back in its last rows
      {1, 0, 12, 224, false},   // column 3
      {1, 32, 0, 512, false},   // block 2
      {1, 0, 16, 256, false},   // block 1
      {1, 32, 16, 768, false},  // block 3
      {1, 64, 0, 2048, false},  // block 8
      {1, 0, 64, 4096, false},  // block 16
      {1, 127, 127, 8191, true},
      {2, 128, 0, 8192, false},  // the second page of a row
      {2, 0, 128, 16384, false},  // the first page of the second row
      {3, 130, 129, 4 * 8192 + 24, false},  // page 4; in it (2, 1): word 6
  };
  for (const Address& a : table) {
    const Native4Place place = Native4Map(a.pagesAcross, a.x, a.y);
    EXPECT_EQ(place.byte, a.byte) << a.x << ", " << a.y;
    EXPECT_EQ(place.high, a.high) << a.x << ", " << a.y;
  }
}

// Every nibble of whole pages is some pixel's, once; a texture's byte count
// is where its last byte ends.
TEST(Native4Map, PagesAreFilledOnceAndCountsEndAtTheLastByte) {
  std::vector<int> seen(2 * 8 * kNative4PageBytes, 0);  // 2 rows of 4 pages, two nibbles a byte
  for (std::int32_t y = 0; y < 256; ++y)
    for (std::int32_t x = 0; x < 512; ++x) {
      const Native4Place p = Native4Map(4, x, y);
      ASSERT_LT(p.byte, 8 * kNative4PageBytes);
      ++seen[static_cast<std::size_t>(2 * p.byte + p.high)];
    }
  for (int s : seen) ASSERT_EQ(s, 1);

  for (const auto& [w, h] : {std::pair{32, 16}, {16, 16}, {64, 32}, {128, 128}, {200, 130}, {33, 5}, {1, 1},
                             {256, 17}, {130, 300}, {512, 512}, {96, 48}}) {
    std::int64_t end = 0;
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x)
        end = std::max(end, Native4Map(Native4PagesAcross(w), x, y).byte + 1);
    // Whole columns: a column's nibbles are spread over all its 64 bytes.
    EXPECT_EQ(Native4ByteCount(w, h), (end + 63) / 64 * 64) << w << " x " << h;
  }
  EXPECT_EQ(Native4ByteCount(32, 16), 256);
  EXPECT_EQ(Native4ByteCount(128, 128), kNative4PageBytes);
  EXPECT_EQ(Native4ByteCount(0, 5), 0);
  EXPECT_EQ(Native4ByteCount(5, -1), 0);
}

}  // namespace
}  // namespace rastik
