#include "import/colour_matcher.h"

#include <algorithm>

namespace rastik {
namespace {

constexpr std::int32_t Square(std::int32_t v) { return v * v; }

// Nearest and farthest squared distance from level v to the levels lo..hi.
std::int32_t MinToRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? Square(lo - v) : v > hi ? Square(v - hi) : 0;
}
std::int32_t MaxToRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return std::max(Square(v - lo), Square(hi - v));
}

}  // namespace

ColourMatcher::ColourMatcher(const Palette& table, std::int32_t entries)
    : memo_(std::size_t{1} << kMemoBits, Memo{kNoColour, 0}) {
  entries = std::clamp(entries, 1, kPaletteEntries);
  // A colour that repeats can never beat its first entry, which ties and is lower.
  for (std::int32_t i = 0; i < entries; ++i) {
    const Entry e{static_cast<std::uint8_t>(i), table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    bool seen = std::any_of(distinct_.begin(), distinct_.end(), [&](const Entry& d) {
      return d.red == e.red && d.green == e.green && d.blue == e.blue;
    });
    if (!seen) distinct_.push_back(e);
  }
}

// An entry whose nearest point of the cell is farther than some entry's
// farthest point is strictly farther from every colour of the cell than that
// entry, so it can neither win nor tie there.
const std::vector<ColourMatcher::Entry>& ColourMatcher::CellEntries(std::uint32_t rgb) {
  constexpr int kShift = 8 - kCellBits;
  constexpr std::int32_t kSide = 1 << kShift;
  const std::int32_t cr = static_cast<std::int32_t>((rgb >> 16) & 0xFF) >> kShift;
  const std::int32_t cg = static_cast<std::int32_t>((rgb >> 8) & 0xFF) >> kShift;
  const std::int32_t cb = static_cast<std::int32_t>(rgb & 0xFF) >> kShift;
  const std::size_t cell = static_cast<std::size_t>((cr << (2 * kCellBits)) | (cg << kCellBits) | cb);
  if (cellReady_[cell]) return cells_[cell];

  const std::int32_t r0 = cr * kSide, g0 = cg * kSide, b0 = cb * kSide;
  const std::int32_t r1 = r0 + kSide - 1, g1 = g0 + kSide - 1, b1 = b0 + kSide - 1;
  std::int32_t bound = INT32_MAX;
  for (const Entry& e : distinct_)
    bound = std::min(bound, MaxToRange(e.red, r0, r1) + MaxToRange(e.green, g0, g1) +
                                MaxToRange(e.blue, b0, b1));
  std::vector<Entry>& list = cells_[cell];
  for (const Entry& e : distinct_) {
    if (MinToRange(e.red, r0, r1) + MinToRange(e.green, g0, g1) + MinToRange(e.blue, b0, b1) <= bound)
      list.push_back(e);
  }
  cellReady_[cell] = true;
  return list;
}

std::uint8_t ColourMatcher::Nearest(std::uint32_t rgb) {
  const std::int32_t r = static_cast<std::int32_t>((rgb >> 16) & 0xFF);
  const std::int32_t g = static_cast<std::int32_t>((rgb >> 8) & 0xFF);
  const std::int32_t b = static_cast<std::int32_t>(rgb & 0xFF);
  std::int32_t best = INT32_MAX;
  std::uint8_t bestIndex = 0;
  // The list is in index order and only a strictly nearer entry replaces the
  // best, so ties keep the lowest index.
  for (const Entry& e : CellEntries(rgb)) {
    const std::int32_t d = Square(e.red - r) + Square(e.green - g) + Square(e.blue - b);
    if (d < best) {
      best = d;
      bestIndex = e.index;
      if (d == 0) break;
    }
  }
  return bestIndex;
}

std::uint8_t ColourMatcher::Match(std::uint32_t rgb) {
  rgb &= 0xFFFFFFu;
  if (rgb == lastRgb_) return lastIndex_;
  Memo& memo = memo_[(rgb * 0x9E3779B1u) >> (32 - kMemoBits)];
  if (memo.rgb != rgb) memo = Memo{rgb, Nearest(rgb)};
  lastRgb_ = rgb;
  lastIndex_ = memo.index;
  return lastIndex_;
}

}  // namespace rastik
