/*
 * Checks that ColourMatcher picks the palette entry nearest to a colour by squared red, green and
 * blue distance, with the lowest index winning a tie. Small palettes with known answers come
 * first, then seeded random ones on which Match is compared with NaiveNearest, a full scan that
 * serves as the reference. SetEntry and Pack bridge two layouts: palette entries are blue, green,
 * red, reserved, while queries are 0xRRGGBB. The parameterised tests at the end repeat the
 * comparison for both Weighing values passed to the constructor.
 */
#include "import/colour_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace rastik {
namespace {

struct Rgb {
  int r, g, b;
};

// Channels must be 0 to 255, since the casts keep just the low eight bits. Entry 3 of a palette,
// for example, fills bytes 12 to 15, with blue at 12 and red at 14.
void SetEntry(Palette& p, int i, Rgb c, std::uint8_t reserved = 0) {
  p[4 * i + 0] = static_cast<std::uint8_t>(c.b);
  p[4 * i + 1] = static_cast<std::uint8_t>(c.g);
  p[4 * i + 2] = static_cast<std::uint8_t>(c.r);
  p[4 * i + 3] = reserved;
}

std::uint32_t Pack(Rgb c) { return static_cast<std::uint32_t>((c.r << 16) | (c.g << 8) | c.b); }

// The plain rule: every entry in turn, a strictly nearer one replaces the best.
int NaiveNearest(const Palette& p, int entries, std::uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // -1 marks that no entry has been weighed yet, so entry 0 is taken whatever its distance; it is
  // also the result when entries is zero or less.
  int best = -1;
  long bestDistance = 0;
  for (int i = 0; i < entries; ++i) {
    const long dr = p[4 * i + 2] - r, dg = p[4 * i + 1] - g, db = p[4 * i] - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

TEST(ColourMatcher, ExactMatchTakesTheLowestIndexAndIgnoresTheReservedByte) {
  Palette p{};
  // Entry 0 keeps this grey, and so does every entry but 1, 3 and 7, which makes the last query
  // below a tie won by index 0.
  for (int i = 0; i < 256; ++i) SetEntry(p, i, {200, 200, 200});
  SetEntry(p, 1, {10, 20, 31});      // near, not exact
  SetEntry(p, 3, {10, 20, 30}, 0x11);
  SetEntry(p, 7, {10, 20, 30}, 0x00);  // same colour, other reserved byte
  ColourMatcher m(p);
  EXPECT_EQ(m.Match(Pack({10, 20, 30})), 3);
  EXPECT_EQ(m.Match(0xFF000000u | Pack({10, 20, 30})), 3) << "the top byte of the colour is ignored";
  EXPECT_EQ(m.Match(Pack({200, 200, 200})), 0);
}

TEST(ColourMatcher, EquallyNearEntriesGoToTheLowestIndex) {
  struct Case {
    Rgb first, second, query;
    int expected;
  };
  // Swapping the two colours in the second row shows that the index decides a tie, not the colour.
  // In the last row the squared distances are 48387 to white, 48642 to the filler and 49152 to
  // black, so entry 20 wins.
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0},
      {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0},
      {{0, 0, 0}, {0, 2, 0}, {0, 1, 0}, 0},
      {{100, 100, 100}, {100, 100, 102}, {100, 100, 101}, 0},
      {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, 1},  // not a tie: 128 is nearer 255
  };
  for (const Case& c : cases) {
    Palette p{};
    for (int i = 0; i < 256; ++i) SetEntry(p, i, {255, 0, 255});  // far from every query
    SetEntry(p, 10, c.first);
    SetEntry(p, 20, c.second);
    ColourMatcher m(p);
    EXPECT_EQ(m.Match(Pack(c.query)), c.expected == 0 ? 10 : 20)
        << "query " << c.query.r << "," << c.query.g << "," << c.query.b;
  }
}

TEST(ColourMatcher, LimitsTheSearchToTheFirstEntries) {
  Palette p{};
  for (int i = 0; i < 256; ++i) SetEntry(p, i, {0, 0, 0});
  SetEntry(p, 5, {90, 90, 90});
  SetEntry(p, 200, {100, 100, 100});
  // Entry 200 matches exactly but lies past the limit of 16, so entry 5 at squared distance 300
  // beats black at 30000. With a limit of 1 just entry 0 is left.
  EXPECT_EQ(ColourMatcher(p, 16).Match(Pack({100, 100, 100})), 5);
  EXPECT_EQ(ColourMatcher(p, 256).Match(Pack({100, 100, 100})), 200);
  EXPECT_EQ(ColourMatcher(p, 1).Match(Pack({100, 100, 100})), 0);
}

// Palettes drawn from few levels repeat colours and put many queries exactly
// between two entries; the matcher must answer as the full scan does.
TEST(ColourMatcher, AgreesWithAFullScanOnRandomPalettes) {
  std::mt19937 rng(1234);
  struct Kind {
    std::vector<int> levels;  // empty: any level
    int entries;
  };
  const Kind kinds[] = {
      {{0, 64, 128, 192, 255}, 256}, {{0, 2, 4, 250, 252, 254}, 256}, {{}, 256},
      {{0, 255}, 256},               {{}, 16},                          {{10, 20, 30}, 16},
      {{}, 2},
  };
  for (const Kind& kind : kinds) {
    for (int round = 0; round < 4; ++round) {
      Palette p{};
      auto level = [&] {
        return kind.levels.empty() ? static_cast<int>(rng() % 256)
                                   : kind.levels[rng() % kind.levels.size()];
      };
      // The full table is filled even when kind.entries is 16 or 2, so a matcher that looked past
      // its limit would meet real colours there and could disagree with the scan.
      for (int i = 0; i < 256; ++i)
        SetEntry(p, i, {level(), level(), level()}, static_cast<std::uint8_t>(rng()));
      ColourMatcher m(p, kind.entries);
      std::vector<std::uint32_t> queries;
      for (int k = 0; k < 4000; ++k) queries.push_back(rng() & 0xFFFFFF);
      for (int k = 0; k < 2000; ++k) queries.push_back(Pack({level(), level(), level()}));
      // Midpoints between entries, where ties are.
      for (int k = 0; k < 2000; ++k) {
        const int a = static_cast<int>(rng() % 256), b = static_cast<int>(rng() % 256);
        // The division rounds down: levels 0 and 64 meet at 32, an exact tie, while 0 and 255 give
        // 127, which is one step nearer to 0.
        const int r = (p[4 * a + 2] + p[4 * b + 2]) / 2, g = (p[4 * a + 1] + p[4 * b + 1]) / 2,
                  bl = (p[4 * a] + p[4 * b]) / 2;
        queries.push_back(Pack({r, g, bl}));
      }
      // Twice over, so remembered answers are checked as well.
      for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t q : queries) {
          ASSERT_EQ(m.Match(q), NaiveNearest(p, kind.entries, q))
              << "colour " << std::hex << q << ", pass " << pass << ", entries " << std::dec
              << kind.entries;
        }
      }
    }
  }
}

TEST(ColourMatcher, AgreesWithAFullScanAcrossColourSpace) {
  std::mt19937 rng(99);
  Palette p{};
  for (int i = 0; i < 256; ++i)
    SetEntry(p, i, {static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                    static_cast<int>(rng() % 256)});
  ColourMatcher m(p);
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 5) {
        const std::uint32_t q = Pack({r, g, b});
        ASSERT_EQ(m.Match(q), NaiveNearest(p, 256, q)) << r << "," << g << "," << b;
      }
}

}  // namespace
}  // namespace rastik

namespace rastik {
namespace {

// Both ways of weighing candidates (SSE2 and portable), on palettes that
// fill the cell lists in every way: few levels (repeats, ties), dense
// clusters (long lists that do not fit a leaf), one colour, any colour.
using Weighing = ColourMatcher::Weighing;
class ColourMatcherWays : public ::testing::TestWithParam<Weighing> {};

TEST_P(ColourMatcherWays, AgreesWithAFullScan) {
  std::mt19937 rng(4321);
  struct Kind {
    const char* name;
    int lo, hi, step;  // levels lo, lo + step, ... up to hi
    int entries;
  };
  const Kind kinds[] = {
      {"any level", 0, 255, 1, 256},     {"five levels", 0, 255, 64, 256},  {"two levels", 0, 255, 255, 256},
      {"cluster", 100, 111, 1, 256},     {"tight cluster", 120, 123, 1, 256}, {"one colour", 77, 77, 1, 256},
      {"any level, 16", 0, 255, 1, 16},  {"cluster, 16", 200, 207, 1, 16},  {"any level, 1", 0, 255, 1, 1},
      {"even levels near black", 0, 14, 2, 256},
  };
  for (const Kind& kind : kinds) {
    // Counts the steps from lo that stay within hi: 0 to 14 by 2 gives 8 levels, and 77 to 77
    // gives 1, so the modulus below is at least 1.
    const int levels = (kind.hi - kind.lo) / kind.step + 1;
    auto level = [&] { return kind.lo + kind.step * static_cast<int>(rng() % levels); };
    Palette p{};
    for (int i = 0; i < 256; ++i) SetEntry(p, i, {level(), level(), level()}, static_cast<std::uint8_t>(rng()));
    ColourMatcher m(p, kind.entries, GetParam());
    std::vector<std::uint32_t> queries;
    for (int k = 0; k < 3000; ++k) queries.push_back(rng() & 0xFFFFFF);
    for (int k = 0; k < 2000; ++k) {
      // Near and between entries, where ties are.
      const int a = static_cast<int>(rng() % 256), b = static_cast<int>(rng() % 256);
      // Shifts red alone by -2 to 2, so that queries fall just beside a midpoint as well as on it.
      // The clamp below is needed because Pack does not mask its channels: a red of -2 would
      // otherwise arrive as 254 in the red byte.
      const int jitter = static_cast<int>(rng() % 5) - 2;
      queries.push_back(Pack({std::clamp((p[4 * a + 2] + p[4 * b + 2]) / 2 + jitter, 0, 255),
                              std::clamp((p[4 * a + 1] + p[4 * b + 1]) / 2, 0, 255), (p[4 * a] + p[4 * b]) / 2}));
    }
    for (int pass = 0; pass < 2; ++pass)
      for (std::uint32_t q : queries)
        ASSERT_EQ(m.Match(q), NaiveNearest(p, kind.entries, q))
            << kind.name << ", colour " << std::hex << q << std::dec << ", pass " << pass;
  }
}

TEST_P(ColourMatcherWays, AgreesWithAFullScanOnEveryCellCorner) {
  std::mt19937 rng(8);
  Palette p{};
  for (int i = 0; i < 256; ++i)
    SetEntry(p, i, {static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256)});
  // Reds go up by 7, which shares no factor with 8, so they take each remainder modulo 8, while
  // blue stays on multiples of 8. The greens include neighbours such as 127 and 128, on both sides
  // of such a multiple.
  ColourMatcher m(p, 256, GetParam());
  // The corners of the smallest cells, and the colours next to them.
  for (int r = 0; r < 256; r += 7)
    for (int g : {0, 7, 8, 63, 64, 127, 128, 200, 255})
      for (int b = 0; b < 256; b += 8) {
        const std::uint32_t q = Pack({r, g, b});
        ASSERT_EQ(m.Match(q), NaiveNearest(p, 256, q)) << r << "," << g << "," << b;
      }
}

INSTANTIATE_TEST_SUITE_P(Ways, ColourMatcherWays, ::testing::Values(Weighing::kBest, Weighing::kPortable),
                         [](const auto& info) {
                           return std::string(info.param == Weighing::kBest ? "Best" : "Portable");
                         });

}  // namespace
}  // namespace rastik
