// What the tile kernels take for granted about the map at any size, held
// against SwizzleMap position by position: they serve every row pair and
// every piece with the orders of a width of 16, from the pair's start at
// 2k * w, and treat the columns past the whole pieces, the rows past the
// picture and the entries two walk positions share in a few fixed ways.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "texture/swizzle_kernels.h"
#include "texture/swizzle_map.h"
#include "texture/swizzle_tables.h"

namespace rastik::swizzle {
namespace {

struct Walk {
  std::int32_t x, y;
};

// Every width from one piece to five, and every height to three bands of
// eight: every column count past the pieces, every row of a band of eight,
// odd heights and heights of 4n + 2 alike.
template <typename Check>
void ForEachSize(Check check) {
  for (std::int32_t w = 16; w <= 80; ++w)
    for (std::int32_t h = 1; h <= 24; ++h) {
      check(w, h);
      if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(TilesAtEverySize, EachWalkPositionIsItsPiecesEntryAtTheWidthOfSixteen) {
  ForEachSize([](std::int32_t w, std::int32_t h) {
    const TileCut cut = CutOf(w, h);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const SwizzlePlace place = SwizzleMap(w, x, y);
        const std::int32_t pair = y / 2, odd = y % 2, piece = x / 16;
        ASSERT_LT(pair, cut.pairs);
        const PairRows rows = RowsOfPair(pair);
        ASSERT_EQ(place.y, odd ? rows.odd : rows.even) << w << " x " << h << " at " << x << ", " << y;
        ASSERT_EQ(place.x / 16, piece) << w << " x " << h << " at " << x << ", " << y;
        const std::int32_t column = place.x % 16;
        const std::int64_t entry = odd ? OddEntry(rows.swapped, column) : EvenEntry(rows.swapped, column);
        ASSERT_EQ(place.index, 2 * std::int64_t{pair} * w + 32 * piece + entry)
            << w << " x " << h << " at " << x << ", " << y;
      }
  });
}

// The last pair of an odd height has no odd walk row; the picture row the
// kernels give it lies at h or more, so what they make of it goes to the
// spare row. Every pair's even walk row lies inside the picture.
TEST(TilesAtEverySize, RowsOfPairsPastTheWalkLieBelowThePicture) {
  ForEachSize([](std::int32_t w, std::int32_t h) {
    const TileCut cut = CutOf(w, h);
    for (std::int32_t pair = 0; pair < cut.pairs; ++pair) {
      const PairRows rows = RowsOfPair(pair);
      if (2 * pair + 1 >= h) {
        EXPECT_GE(rows.odd, h) << w << " x " << h << ", pair " << pair;
      }
      EXPECT_LT(rows.even, h) << w << " x " << h << ", pair " << pair;
    }
  });
}

// No two walk positions share a pixel, and the pixels none reaches are the
// edge columns kEdgeKeep clears and, at a height of 4n + 2, the last row.
TEST(TilesAtEverySize, PixelsNoWalkPositionReachesAreTheOnesTheTilesClear) {
  ForEachSize([](std::int32_t w, std::int32_t h) {
    const TileCut cut = CutOf(w, h);
    std::vector<int> reached(static_cast<std::size_t>(w) * h, 0);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const SwizzlePlace place = SwizzleMap(w, x, y);
        if (place.x < w && place.y < h) ++reached[static_cast<std::size_t>(place.y) * w + place.x];
      }
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const int count = reached[static_cast<std::size_t>(y) * w + x];
        ASSERT_LE(count, 1) << w << " x " << h << " at " << x << ", " << y;
        const bool lastOfFourNPlusTwo = h % 4 == 2 && y == h - 1;
        const bool swapped = (y / 4) % 2 == 1;
        const bool cleared = x >= 16 * cut.pieces && kEdgeKeep[cut.edge][swapped][x % 16] == 0;
        EXPECT_EQ(count == 0, lastOfFourNPlusTwo || cleared) << w << " x " << h << " at " << x << ", " << y;
      }
  });
}

// The encode writes pair after pair, each over what the pair before left:
// that gives the walk's "later wins" only if the positions that share an
// entry are an edge column of one pair and a column of the next pair's first
// piece, in walk rows of the same parity.
TEST(TilesAtEverySize, SharedEntriesAreAnEdgeAndTheNextPairsFirstPiece) {
  ForEachSize([](std::int32_t w, std::int32_t h) {
    const TileCut cut = CutOf(w, h);
    std::map<std::int64_t, std::vector<Walk>> byEntry;
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) byEntry[SwizzleMap(w, x, y).index].push_back({x, y});
    for (const auto& [entry, walks] : byEntry) {
      if (walks.size() == 1) continue;
      ASSERT_EQ(walks.size(), 2u) << w << " x " << h << ", entry " << entry;
      const Walk earlier = walks[0], later = walks[1];
      EXPECT_GE(earlier.x, 16 * cut.pieces) << w << " x " << h << ", entry " << entry;
      EXPECT_LT(later.x, 16) << w << " x " << h << ", entry " << entry;
      EXPECT_EQ(later.y / 2, earlier.y / 2 + 1) << w << " x " << h << ", entry " << entry;
      EXPECT_EQ(later.y % 2, earlier.y % 2) << w << " x " << h << ", entry " << entry;
    }
  });
}

}  // namespace
}  // namespace rastik::swizzle
