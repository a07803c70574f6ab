#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rastik {

// How much a grid of pixel indices looks like a picture. Each pair of
// neighbours scores by how far apart its two indices are: at 8 bits 4 for
// equal ones, 3 up to 2 apart, 1.5 up to 8, -0.5 up to 32 and -2 beyond;
// at 4 bits 2 for equal, 1 for 1 apart, -1 for 2 and -2 beyond. Noise
// scores about -1.4 a pair, a picture well above zero.
//
// A flat fill scores as high as any picture. Where that matters (is there
// a picture here at all?) ContentScore lets an equal pair inside a flat
// stretch score nothing. Comparing starts and widths over the same bytes
// takes Score: a wrong width breaks flat stretches up, and their pieces
// would then score more than the whole.

// Which loop tallies the pairs: kBest the widest the build has (SSE2 on
// x86), kScalar the reference that tests hold it against.
enum class TallyPath { kBest, kScalar };

inline constexpr int kLikenessSteps = 4;

// Pairs of neighbours, counted by how far apart their indices are.
struct PairTally {
  std::int64_t pairs = 0;
  std::array<std::int64_t, kLikenessSteps> within{};  // pairs at most PictureMeasure::Step(k) apart
  std::int64_t flat = 0;                               // equal pairs inside a flat run (TallyRuns)

  PairTally& operator+=(const PairTally& other) {
    pairs += other.pairs;
    for (int k = 0; k < kLikenessSteps; ++k) within[k] += other.within[k];
    flat += other.flat;
    return *this;
  }
  bool operator==(const PairTally&) const = default;
};

class PictureMeasure {
 public:
  // 4: indices 0 to 15, as 4-bit textures decode; any other depth 0 to 255.
  explicit PictureMeasure(std::int32_t bpp);

  std::int32_t Step(int k) const { return steps_[k]; }
  // How many steps there are: a pair farther apart than Step(StepCount() - 1) is far.
  int StepCount() const { return activeSteps_; }

  // The sum of the pairs' scores.
  double Score(const PairTally& tally) const;
  // The same with the equal pairs inside flat stretches scoring nothing.
  double ContentScore(const PairTally& tally) const {
    return Score(tally) - equalScore_ * static_cast<double>(tally.flat);
  }

  // The pairs side by side in `row`, w pixels. Where `blank` is given (a
  // row of the same width), pairs with a pixel whose byte there is not 0
  // count for nothing: they come from blank bytes, which say nothing of
  // where a picture lies.
  void TallyAcross(const std::uint8_t* row, const std::uint8_t* blank, std::int32_t w, PairTally& tally,
                   TallyPath path = TallyPath::kBest) const;
  // The pairs one above the other of rows `upper` and `lower`, w pixels,
  // with their blank rows (both or neither).
  void TallyDown(const std::uint8_t* upper, const std::uint8_t* lower, const std::uint8_t* blankUpper,
                 const std::uint8_t* blankLower, std::int32_t w, PairTally& tally,
                 TallyPath path = TallyPath::kBest) const;
  // The pairs side by side in `row` that lie in one run of `run` pixels
  // from its start, where rows are not known to lie one above the other. A
  // pair is flat, for ContentScore, when the pixels beside it in its run
  // are the same index as it.
  void TallyRuns(const std::uint8_t* row, std::int32_t w, std::int32_t run, PairTally& tally) const;

  // Every pair of a w x h grid whose row y starts at top + y * stride, and
  // of its blank grid, laid out alike, where one is given.
  PairTally TallyGrid(const std::uint8_t* top, const std::uint8_t* blankTop, std::ptrdiff_t stride, std::int32_t w,
                      std::int32_t h, TallyPath path = TallyPath::kBest) const;

 private:
  int activeSteps_;
  std::array<std::int32_t, kLikenessSteps> steps_{};
  std::array<double, kLikenessSteps> weights_{};
  double equalScore_;  // the score of a pair of equal indices
};

}  // namespace rastik
