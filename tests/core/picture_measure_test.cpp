#include "texture/picture_measure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "demo/smooth_textures.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Random(std::size_t n, std::uint32_t below, std::mt19937& rng) {
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng() % below);
  return b;
}

// The SSE2 loops count what the plain loop counts, for rows shorter than
// one stretch of 16, ragged ones and long ones, with and without blank pixels.
TEST(PictureMeasure, PathsAgree) {
  std::mt19937 rng(7);
  for (std::int32_t bpp : {4, 8})
    for (std::int32_t w : {1, 2, 15, 16, 17, 31, 32, 33, 100, 257, 4100}) {
      const PictureMeasure measure(bpp);
      const std::int32_t h = 5;
      // Indices near each other, so that every step of distance is met.
      Bytes grid(static_cast<std::size_t>(w) * h);
      for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<std::uint8_t>((i * 7 + rng() % 40) % (bpp == 4 ? 16 : 256));
      const Bytes blank = Random(grid.size(), 2, rng);
      for (const Bytes* mask : {static_cast<const Bytes*>(nullptr), &blank}) {
        const std::uint8_t* marks = mask ? mask->data() : nullptr;
        const PairTally best = measure.TallyGrid(grid.data(), marks, w, w, h, TallyPath::kBest);
        const PairTally plain = measure.TallyGrid(grid.data(), marks, w, w, h, TallyPath::kScalar);
        EXPECT_EQ(best, plain) << "bpp " << bpp << ", width " << w << (mask ? ", blank pixels" : "");
        if (!mask) {
          EXPECT_EQ(plain.pairs, std::int64_t{h} * (w - 1) + std::int64_t{h - 1} * w);
        }
      }
    }
}

// What one pair scores, by how far apart its indices are.
struct PairCase {
  std::int32_t bpp;
  std::uint8_t a, b;
  double score;
};

class PairScore : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairScore, ByDistance) {
  const PairCase c = GetParam();
  const PictureMeasure measure(c.bpp);
  const std::uint8_t row[2] = {c.a, c.b};
  PairTally tally;
  measure.TallyAcross(row, nullptr, 2, tally);
  EXPECT_DOUBLE_EQ(measure.Score(tally), c.score);
}

INSTANTIATE_TEST_SUITE_P(Distances, PairScore,
                         ::testing::Values(PairCase{8, 9, 9, 4}, PairCase{8, 9, 11, 3}, PairCase{8, 11, 3, 1.5},
                                           PairCase{8, 0, 32, -0.5}, PairCase{8, 200, 167, -2},
                                           PairCase{8, 0, 255, -2}, PairCase{4, 5, 5, 2}, PairCase{4, 5, 6, 1},
                                           PairCase{4, 7, 5, -1}, PairCase{4, 0, 15, -2}));

double Mean(const PictureMeasure& measure, const Bytes& grid, std::int32_t w, std::int32_t h) {
  const PairTally tally = measure.TallyGrid(grid.data(), nullptr, w, w, h);
  return measure.Score(tally) / static_cast<double>(tally.pairs);
}

// Noise scores well below zero a pair, smooth pictures well above, at both depths.
TEST(PictureMeasure, NoiseBelowPicturesAbove) {
  std::mt19937 rng(3);
  for (std::int32_t bpp : {4, 8}) {
    const PictureMeasure measure(bpp);
    const std::int32_t levels = bpp == 4 ? 16 : 256;
    EXPECT_LT(Mean(measure, Random(128 * 128, levels, rng), 128, 128), -1.2) << bpp;
    for (demo::SmoothKind kind : {demo::SmoothKind::kGradient, demo::SmoothKind::kShapes, demo::SmoothKind::kValueNoise})
      EXPECT_GT(Mean(measure, demo::SmoothPicture(kind, 128, 128, levels, rng), 128, 128), 0.8)
          << bpp << " kind " << int(kind);
  }
}

// Pairs with a blank pixel count for nothing, not even as pairs.
TEST(PictureMeasure, BlankPixelsCountForNothing) {
  const PictureMeasure measure(8);
  const Bytes row = {1, 1, 1, 200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  Bytes blank(row.size(), 0);
  blank[3] = 0xFF;
  PairTally tally;
  measure.TallyAcross(row.data(), blank.data(), static_cast<std::int32_t>(row.size()), tally);
  EXPECT_EQ(tally.pairs, std::int64_t(row.size()) - 3);
  EXPECT_DOUBLE_EQ(measure.Score(tally), 4.0 * tally.pairs);
}

// Runs never bridge, and an equal pair whose run goes on the same at both
// sides is flat: ContentScore leaves it out, Score counts it.
TEST(PictureMeasure, RunsAndFlatPairs) {
  const PictureMeasure measure(8);
  const Bytes row = {1, 1, 1, 1, 5, 5, 9, 9};  // runs of 4: [1 1 1 1] [5 5 9 9]
  PairTally tally;
  measure.TallyRuns(row.data(), 8, 4, tally);
  EXPECT_EQ(tally.pairs, 6);
  EXPECT_EQ(tally.flat, 3);  // those of the first run; 5 5 and 9 9 have other indices beside them
  EXPECT_DOUBLE_EQ(measure.Score(tally), 3 * 4 + 4 + 1.5 + 4);
  EXPECT_DOUBLE_EQ(measure.ContentScore(tally), 4 + 1.5 + 4);
}

}  // namespace
}  // namespace rastik
