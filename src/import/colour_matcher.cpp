#include "import/colour_matcher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rastik {
namespace {

constexpr std::int32_t Square(std::int32_t v) { return v * v; }

// Nearest and farthest squared distance from level v to the levels lo..hi,
// without branches: which side v lies on is anyone's guess.
std::int32_t MinToRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return Square(std::max(lo - v, 0) + std::max(v - hi, 0));
}
std::int32_t MaxToRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return Square(std::max(v - lo, hi - v));
}

std::uint32_t CellOf(std::uint32_t rgb, int bits) {
  const int shift = 8 - bits;
  return (((rgb >> 16) & 0xFF) >> shift) << (2 * bits) | (((rgb >> 8) & 0xFF) >> shift) << bits |
         ((rgb & 0xFF) >> shift);
}

constexpr std::uint64_t Lanes(std::int32_t r, std::int32_t g, std::int32_t b) {
  return static_cast<std::uint64_t>(r) | static_cast<std::uint64_t>(g) << 16 |
         static_cast<std::uint64_t>(b) << 32;
}

}  // namespace

ColourMatcher::ColourMatcher(const Palette& table, std::int32_t entries, Weighing weighing)
    : leaves_(std::size_t{1} << (3 * kLeafBits), Leaf{}),
      memo_(std::size_t{1} << kMemoBits),
      weighing_(weighing) {
  for (std::size_t level = 0; level < kListBits.size(); ++level)
    lists_[level].assign(std::size_t{1} << (3 * kListBits[level]), Span{kNotFilled, 0});
  entries = std::clamp(entries, 1, kPaletteEntries);
  // A colour that repeats can never beat its first entry, which ties and is lower.
  for (std::int32_t i = 0; i < entries; ++i) {
    const Entry e{static_cast<std::uint8_t>(i), table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    const Entry* begin = distinct_.data();
    if (std::any_of(begin, begin + distinctCount_,
                    [&](const Entry& d) { return d.red == e.red && d.green == e.green && d.blue == e.blue; }))
      continue;
    lanes_[distinctCount_] = Lanes(e.red, e.green, e.blue);
    distinct_[distinctCount_++] = e;
  }
  // Each slot starts with a colour of another slot, which no lookup there can match.
  for (std::uint32_t slot = 0; slot < memo_.size(); ++slot) {
    std::uint32_t rgb = 0;
    while (MemoSlot(rgb) == slot) ++rgb;
    memo_[slot] = rgb << 8;
  }
}

// Keeps the entries of `from` that can be nearest or tie somewhere in the
// cell of rgb: an entry whose nearest point of the cell is farther than
// some entry's farthest point is strictly farther from every colour of the
// cell, so it can neither win nor tie there. A cell inside another keeps a
// subset of the outer cell's list, so lists can be made from lists.
std::size_t ColourMatcher::Prune(const std::uint8_t* from, std::size_t count, std::uint32_t rgb, int cellBits,
                                 std::uint8_t* into) const {
  const int shift = 8 - cellBits;
  const std::int32_t span = (1 << shift) - 1;
  const auto r0 = static_cast<std::int32_t>(((rgb >> 16) & 0xFF) >> shift << shift);
  const auto g0 = static_cast<std::int32_t>(((rgb >> 8) & 0xFF) >> shift << shift);
  const auto b0 = static_cast<std::int32_t>((rgb & 0xFF) >> shift << shift);
  std::int32_t nearest[kPaletteEntries];
  std::int32_t bound = INT32_MAX;
  for (std::size_t k = 0; k < count; ++k) {
    const Entry& e = distinct_[from[k]];
    nearest[k] = MinToRange(e.red, r0, r0 + span) + MinToRange(e.green, g0, g0 + span) +
                 MinToRange(e.blue, b0, b0 + span);
    bound = std::min(bound, MaxToRange(e.red, r0, r0 + span) + MaxToRange(e.green, g0, g0 + span) +
                                MaxToRange(e.blue, b0, b0 + span));
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < count; ++k) {
    into[kept] = from[k];
    kept += nearest[k] <= bound;
  }
  return kept;
}

ColourMatcher::Span ColourMatcher::ListOf(std::size_t level, std::uint32_t rgb) {
  Span& span = lists_[level][CellOf(rgb, kListBits[level])];
  if (span.first != kNotFilled) return span;
  std::uint8_t list[kPaletteEntries];
  std::size_t kept;
  if (level == 0) {
    std::uint8_t all[kPaletteEntries];
    for (std::uint32_t k = 0; k < distinctCount_; ++k) all[k] = static_cast<std::uint8_t>(k);
    kept = Prune(all, distinctCount_, rgb, kListBits[level], list);
  } else {
    const Span outer = ListOf(level - 1, rgb);
    kept = Prune(ids_.data() + outer.first, outer.count, rgb, kListBits[level], list);
  }
  span = Span{static_cast<std::uint32_t>(ids_.size()), static_cast<std::uint32_t>(kept)};
  ids_.insert(ids_.end(), list, list + kept);
  return span;
}

const ColourMatcher::Leaf& ColourMatcher::FillLeaf(std::uint32_t rgb) {
  const Span outer = ListOf(kListBits.size() - 1, rgb);
  std::uint8_t list[kPaletteEntries];
  const std::size_t kept = Prune(ids_.data() + outer.first, outer.count, rgb, kLeafBits, list);
  Leaf& leaf = leaves_[CellOf(rgb, kLeafBits)];
  if (kept <= sizeof leaf.ids) {
    leaf.count = static_cast<std::uint8_t>(kept);
    for (std::size_t k = 0; k < sizeof leaf.ids; ++k) leaf.ids[k] = list[k < kept ? k : 0];
  } else {
    const auto first = static_cast<std::uint32_t>(ids_.size());
    const auto count = static_cast<std::uint16_t>(kept);
    ids_.insert(ids_.end(), list, list + kept);
    leaf.count = kSpilled;
    std::memcpy(leaf.ids, &first, sizeof first);
    std::memcpy(leaf.ids + sizeof first, &count, sizeof count);
  }
  return leaf;
}

// Each candidate is weighed as (squared distance << 8 | position), so the
// smallest weight is the nearest entry and, among equally near ones, the
// lowest index.
std::uint8_t ColourMatcher::Nearest(std::uint32_t rgb) {
  const Leaf* leaf = &leaves_[CellOf(rgb, kLeafBits)];
  if (leaf->count == 0) leaf = &FillLeaf(rgb);
  const std::uint8_t* ids = leaf->ids;
  std::uint32_t count = leaf->count;
  if (count == kSpilled) {
    std::uint32_t first = 0;
    std::uint16_t spilled = 0;
    std::memcpy(&first, leaf->ids, sizeof first);
    std::memcpy(&spilled, leaf->ids + sizeof first, sizeof spilled);
    ids = ids_.data() + first;
    count = spilled;
  }

  const auto r = static_cast<std::int32_t>((rgb >> 16) & 0xFF);
  const auto g = static_cast<std::int32_t>((rgb >> 8) & 0xFF);
  const auto b = static_cast<std::int32_t>(rgb & 0xFF);
  const auto weight = [&](std::uint8_t id) {
    const Entry& e = distinct_[id];
    return static_cast<std::uint32_t>(Square(e.red - r) + Square(e.green - g) + Square(e.blue - b)) << 8 | id;
  };
  // Every list holds at least four ids (short ones repeat their first).
  std::uint32_t best;
#if defined(__SSE2__)
  if (weighing_ == Weighing::kBest) {
    const auto pair = [&](std::uint8_t first, std::uint8_t second) {
      const __m128i both =
          _mm_set_epi64x(static_cast<long long>(lanes_[second]), static_cast<long long>(lanes_[first]));
      const __m128i d = _mm_sub_epi16(both, _mm_set1_epi64x(static_cast<long long>(Lanes(r, g, b))));
      const __m128i sums = _mm_madd_epi16(d, d);  // red² + green², blue² for each
      return _mm_add_epi32(sums, _mm_srli_epi64(sums, 32));
    };
    const __m128i distances =
        _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(pair(ids[0], ids[1])),
                                        _mm_castsi128_ps(pair(ids[2], ids[3])), _MM_SHUFFLE(2, 0, 2, 0)));
    std::int32_t four;
    std::memcpy(&four, ids, sizeof four);
    const __m128i zero = _mm_setzero_si128();
    const __m128i positions = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    // Weights stay below 2^31, so the signed comparison orders them.
    const auto lesser = [](__m128i a, __m128i b) {
      const __m128i less = _mm_cmplt_epi32(a, b);
      return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
    };
    __m128i m = _mm_or_si128(_mm_slli_epi32(distances, 8), positions);
    m = lesser(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = lesser(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    best = static_cast<std::uint32_t>(_mm_cvtsi128_si32(m));
  } else
#endif
  {
    best = std::min(std::min(weight(ids[0]), weight(ids[1])), std::min(weight(ids[2]), weight(ids[3])));
  }
  for (std::uint32_t k = 4; k < count; ++k) best = std::min(best, weight(ids[k]));
  return distinct_[best & 0xFF].index;
}

std::uint8_t ColourMatcher::Remember(std::uint32_t rgb) {
  const std::uint8_t index = Nearest(rgb);
  memo_[MemoSlot(rgb)] = rgb << 8 | index;
  return index;
}

}  // namespace rastik
