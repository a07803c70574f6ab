#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "texture/colour_table.h"

namespace rastik {

// Finds the colour-table entry nearest to a colour by red, green and blue
// (squared distance); the reserved byte plays no part, an exact match wins and
// among equally near entries the lowest index wins.
//
// Built once per table and asked once per sampled pixel, so it remembers:
// the colours it has matched, and for cells of colour space the few entries
// that can be nearest to (or tie for) some colour of the cell. Cells of 64,
// 32 and 16 levels a side each take their list from the cell around them,
// and the cells of 8 levels a side that answer the questions take theirs
// from those; a cell is filled when first asked. Answers are those of a
// full scan.
class ColourMatcher {
 public:
  // How candidates are weighed: with SSE2 where the build has it, or in plain
  // C++ as on processors without it. Both give the same answers.
  enum class Weighing { kBest, kPortable };

  // Matches among entries 0 to entries - 1 (clamped to 1 to 256).
  explicit ColourMatcher(const Palette& table, std::int32_t entries = kPaletteEntries,
                         Weighing weighing = Weighing::kBest);

  // rgb is 0xRRGGBB; the top byte is ignored.
  std::uint8_t Match(std::uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    if (rgb == lastRgb_) return lastIndex_;
    const std::uint32_t memo = memo_[MemoSlot(rgb)];
    lastRgb_ = rgb;
    lastIndex_ = (memo >> 8) == rgb ? static_cast<std::uint8_t>(memo) : Remember(rgb);
    return lastIndex_;
  }

 private:
  struct Entry {
    std::uint8_t index;
    std::uint8_t red, green, blue;
  };
  struct Span {  // a list in ids_
    std::uint32_t first;
    std::uint32_t count;
  };
  struct Leaf {
    std::uint8_t count;   // 0: not filled yet; kSpilled: the list is in ids_
    std::uint8_t ids[7];  // padded with ids[0]; spilled: first (4 bytes), count (2 bytes)
  };
  static constexpr std::array<int, 3> kListBits = {2, 3, 4};  // 64, 32, 16 levels a side
  static constexpr int kLeafBits = 5;                         // 8 levels a side
  static constexpr std::uint32_t kNotFilled = 0xFFFFFFFFu;
  static constexpr std::uint8_t kSpilled = 0xFF;
  static constexpr int kMemoBits = 13;

  static std::uint32_t MemoSlot(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> (32 - kMemoBits); }
  std::uint8_t Remember(std::uint32_t rgb);
  std::uint8_t Nearest(std::uint32_t rgb);
  std::size_t Prune(const std::uint8_t* from, std::size_t count, std::uint32_t rgb, int cellBits,
                    std::uint8_t* into) const;
  Span ListOf(std::size_t level, std::uint32_t rgb);
  const Leaf& FillLeaf(std::uint32_t rgb);

  // The first entry of each distinct colour, in index order, so that a lower
  // position also means a lower index; lists hold positions in it.
  std::array<Entry, kPaletteEntries> distinct_{};
  std::array<std::uint64_t, kPaletteEntries> lanes_{};  // red, green, blue as 16-bit lanes
  std::uint32_t distinctCount_ = 0;
  std::vector<std::uint8_t> ids_;
  std::array<std::vector<Span>, kListBits.size()> lists_;
  std::vector<Leaf> leaves_;
  std::vector<std::uint32_t> memo_;  // colour << 8 | index
  std::uint32_t lastRgb_ = 0xFFFFFFFFu;
  std::uint8_t lastIndex_ = 0;
  [[maybe_unused]] Weighing weighing_;  // read only where SSE2 is built in
};

}  // namespace rastik
