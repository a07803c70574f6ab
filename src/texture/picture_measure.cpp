/*
 * Turns pairs of neighbouring pixel indices into counts and the counts into a score. The Tally
 * methods add to a PairTally and do not reset it, so a caller can gather many rows before Score
 * weighs the sum. Across and down tallies go through SSE2 byte counters when the build has them,
 * the caller asks for kBest and the row has 16 pixels or more; otherwise a scalar loop counts the
 * same pairs. TallyGrid combines both directions, while TallyRuns works alone and is what fills
 * the flat count.
 */
#include "texture/picture_measure.h"

#include <algorithm>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rastik {
namespace {

// A pair within steps[k] of each other earns weights[k] for each such k,
// and every pair pays kBase: at 8 bits 4, 3, 1.5, -0.5 and -2 for the bands
// 0, 1-2, 3-8, 9-32 and beyond; at 4 bits 2, 1, -1 and -2 for 0, 1, 2 and
// beyond.
constexpr std::array<std::int32_t, kLikenessSteps> kSteps8 = {0, 2, 8, 32};
// The bands nest, so a pair collects the weight of its own step and of those after it: 5 apart at
// 8 bits earns 2.0 + 1.5, less kBase, which is 1.5.
constexpr std::array<double, kLikenessSteps> kWeights8 = {1.0, 1.5, 2.0, 1.5};
// The fourth step only fills the array: at 4 bits three steps are active, so within[3] stays 0.
constexpr std::array<std::int32_t, kLikenessSteps> kSteps4 = {0, 1, 2, 255};
constexpr std::array<double, kLikenessSteps> kWeights4 = {1.0, 2.0, 1.0, 0.0};
constexpr double kBase = 2.0;

// Refers to the measure's own step array without copying it, so it must not outlive that measure.
struct Steps {
  const std::array<std::int32_t, kLikenessSteps>& at;
  int active;
};

// The counts are cumulative: at 8 bits d = 5 raises within[2] and within[3] but not the first two.
void Count(int d, bool flat, const Steps& steps, PairTally& tally) {
  ++tally.pairs;
  for (int k = 0; k < steps.active; ++k) tally.within[k] += d <= steps.at[k];
  tally.flat += flat;
}

// The pairs (p[i], q[i]) for i from `from` to before n, but those where
// bp[i] or bq[i] is set when they are given.
void PairsScalar(const std::uint8_t* p, const std::uint8_t* q, const std::uint8_t* bp, const std::uint8_t* bq,
                 std::int32_t from, std::int32_t n, const Steps& steps, PairTally& tally) {
  for (std::int32_t i = from; i < n; ++i)
    if (!bp || (bp[i] | bq[i]) == 0) Count(std::abs(int{p[i]} - int{q[i]}), false, steps, tally);
}

#ifdef __SSE2__
// Counts the pairs of the lanes that `keep` sets, and their differences
// `d`, into byte counters, which Flush adds up before they can pass 255.
class Counters {
 public:
  explicit Counters(const Steps& steps) : steps_(steps) {
    for (int k = 0; k < steps.active; ++k) step_[k] = _mm_set1_epi8(static_cast<char>(steps.at[k]));
  }
  // Lanes of `keep` must be 0xFF or 0: subtracting 0xFF adds one to a byte counter. SSE2 has no
  // unsigned byte compare, so d <= step is tested as min(d, step) == d.
  void Add(__m128i d, __m128i keep) {
    for (int k = 0; k < steps_.active; ++k)
      within_[k] = _mm_sub_epi8(within_[k], _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(d, step_[k]), d), keep));
    pairs_ = _mm_sub_epi8(pairs_, keep);
    // A lane grows by at most one per call, so after 255 calls it may be full and one more would
    // wrap it to 0.
    if (++added_ == 255) Flush();
  }
  void Flush() {
    for (int k = 0; k < steps_.active; ++k) total_[k] += Sum(within_[k]), within_[k] = _mm_setzero_si128();
    totalPairs_ += Sum(pairs_);
    pairs_ = _mm_setzero_si128();
    added_ = 0;
  }
  // Flushes what the byte counters still hold, then adds the totals without clearing them, so it
  // is called once, after the last Add.
  void Into(PairTally& tally) {
    Flush();
    tally.pairs += totalPairs_;
    for (int k = 0; k < steps_.active; ++k) tally.within[k] += total_[k];
  }

 private:
  // The sum of absolute differences from zero leaves one sum per 8 bytes, at most 8 * 255 = 2040,
  // so the low 32 bits of each half suffice.
  static std::int64_t Sum(__m128i counter) {
    const __m128i sums = _mm_sad_epu8(counter, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }

  const Steps& steps_;
  __m128i step_[kLikenessSteps];
  __m128i within_[kLikenessSteps] = {};
  __m128i pairs_ = _mm_setzero_si128();
  std::int64_t total_[kLikenessSteps] = {};
  std::int64_t totalPairs_ = 0;
  int added_ = 0;
};

__m128i Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
// Saturating subtraction gives 0 in one direction and the distance in the other: for 3 and 10, 0 |
// 7 = 7.
__m128i Distance(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }

// Lanes `from` and up of 16.
__m128i LanesFrom(int from) {
  alignas(16) std::uint8_t lanes[16];
  for (int i = 0; i < 16; ++i) lanes[i] = i >= from ? 0xFF : 0;
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}
#endif

}  // namespace

PictureMeasure::PictureMeasure(std::int32_t bpp)
    : activeSteps_(bpp == 4 ? 3 : 4), steps_(bpp == 4 ? kSteps4 : kSteps8), weights_(bpp == 4 ? kWeights4 : kWeights8) {
  // Equal indices are within each active step, so such a pair earns all the weights: 4 at 8 bits,
  // 2 at 4 bits.
  equalScore_ = -kBase;
  for (int k = 0; k < activeSteps_; ++k) equalScore_ += weights_[k];
}

// Ten pairs at 8 bits, four equal and six 5 apart, give within = 4, 4, 10, 10 and -20 + 4 + 6 + 20
// + 15 = 25. An empty tally scores zero.
double PictureMeasure::Score(const PairTally& tally) const {
  double score = -kBase * static_cast<double>(tally.pairs);
  for (int k = 0; k < activeSteps_; ++k) score += weights_[k] * static_cast<double>(tally.within[k]);
  return score;
}

void PictureMeasure::TallyAcross(const std::uint8_t* row, const std::uint8_t* blank, std::int32_t w, PairTally& tally,
                                 TallyPath path) const {
  const Steps steps{steps_, activeSteps_};
  const std::int32_t n = w - 1;  // pairs (x, x + 1)
  if (n <= 0) return;
#ifdef __SSE2__
  if (path == TallyPath::kBest && w >= 16) {
    Counters counters(steps);
    const __m128i all = _mm_set1_epi8(-1);
    auto unblank = [&](std::int32_t x) {  // the lanes of pairs (x + i, x + i + 1) with no blank pixel
      return blank ? _mm_cmpeq_epi8(_mm_or_si128(Load(blank + x), Load(blank + x + 1)), _mm_setzero_si128()) : all;
    };
    std::int32_t x = 0;
    // The second load ends at x + 16 <= n = w - 1, the row's last pixel.
    for (; x + 16 <= n; x += 16) counters.Add(Distance(Load(row + x), Load(row + x + 1)), unblank(x));
    if (x < n) {
      // The last pairs from the row's last 16 pixels, each with the one
      // after it: 15 pairs, those not yet counted.
      const std::int32_t at = w - 16;
      const __m128i v = Load(row + at);
      // With w = 20 the loop stops at x = 16 and `at` is 4: lanes 12 to 14 stay, for pairs 16 to
      // 18. Lane 15 goes because the byte shift gives it a zero instead of a neighbour.
      __m128i keep = _mm_and_si128(LanesFrom(x - at), _mm_srli_si128(all, 1));
      if (blank) {
        const __m128i b = Load(blank + at);
        keep = _mm_and_si128(keep, _mm_cmpeq_epi8(_mm_or_si128(b, _mm_srli_si128(b, 1)), _mm_setzero_si128()));
      }
      counters.Add(Distance(v, _mm_srli_si128(v, 1)), keep);
    }
    counters.Into(tally);
    return;
  }
#endif
  PairsScalar(row, row + 1, blank, blank ? blank + 1 : nullptr, 0, n, steps, tally);
}

void PictureMeasure::TallyDown(const std::uint8_t* upper, const std::uint8_t* lower, const std::uint8_t* blankUpper,
                               const std::uint8_t* blankLower, std::int32_t w, PairTally& tally, TallyPath path) const {
  const Steps steps{steps_, activeSteps_};
  if (w <= 0) return;
#ifdef __SSE2__
  if (path == TallyPath::kBest && w >= 16) {
    Counters counters(steps);
    auto unblank = [&](std::int32_t x) {
      return blankUpper ? _mm_cmpeq_epi8(_mm_or_si128(Load(blankUpper + x), Load(blankLower + x)), _mm_setzero_si128())
                        : _mm_set1_epi8(-1);
    };
    std::int32_t x = 0;
    for (; x + 16 <= w; x += 16) counters.Add(Distance(Load(upper + x), Load(lower + x)), unblank(x));
    if (x < w) {
      const std::int32_t at = w - 16;
      // Here lane 15 has its partner in the other row, so it counts: w = 20 keeps lanes 12 to 15,
      // columns 16 to 19.
      counters.Add(Distance(Load(upper + at), Load(lower + at)), _mm_and_si128(LanesFrom(x - at), unblank(at)));
    }
    counters.Into(tally);
    return;
  }
#endif
  PairsScalar(upper, lower, blankUpper, blankLower, 0, w, steps, tally);
}

void PictureMeasure::TallyRuns(const std::uint8_t* row, std::int32_t w, std::int32_t run, PairTally& tally) const {
  const Steps steps{steps_, activeSteps_};
  if (run < 2) return;
  for (std::int32_t start = 0; start + 1 < w; start += run) {
    const std::int32_t end = std::min(w, start + run);  // the run is [start, end)
    for (std::int32_t x = start; x + 1 < end; ++x) {
      // The run's ends count as matching, so no pixel outside the run is read. In a run 5 5 5 7
      // the first pair is flat; the second is not, as 7 follows it. In a run of two, an equal pair
      // is flat.
      const bool flat = row[x] == row[x + 1] && (x == start || row[x - 1] == row[x]) &&
                        (x + 2 >= end || row[x + 2] == row[x + 1]);
      Count(std::abs(int{row[x]} - int{row[x + 1]}), flat, steps, tally);
    }
  }
}

PairTally PictureMeasure::TallyGrid(const std::uint8_t* top, const std::uint8_t* blankTop, std::ptrdiff_t stride,
                                    std::int32_t w, std::int32_t h, TallyPath path) const {
  PairTally tally;
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = top + y * stride;
    const std::uint8_t* blank = blankTop ? blankTop + y * stride : nullptr;
    TallyAcross(row, blank, w, tally, path);
    // The last row has none below it. Without blanks a 4 x 3 grid gives 3 * 3 pairs across and 4 *
    // 2 down, 17 in all.
    if (y + 1 < h) TallyDown(row, row + stride, blank, blank ? blank + stride : nullptr, w, tally, path);
  }
  return tally;
}

}  // namespace rastik
