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
// colours it has matched, and per cell of colour space the few entries that
// can be nearest to any colour in that cell. Answers are those of a full scan.
class ColourMatcher {
 public:
  // Matches among entries 0 to entries - 1 (clamped to 1 to 256).
  explicit ColourMatcher(const Palette& table, std::int32_t entries = kPaletteEntries);

  // rgb is 0xRRGGBB; the top byte is ignored.
  std::uint8_t Match(std::uint32_t rgb);

 private:
  struct Entry {
    std::uint8_t index;
    std::uint8_t red, green, blue;
  };
  struct Memo {
    std::uint32_t rgb;
    std::uint8_t index;
  };
  static constexpr int kCellBits = 3;  // 8 x 8 x 8 cells of 32 levels a side
  static constexpr int kCells = 1 << (3 * kCellBits);
  static constexpr int kMemoBits = 12;
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;  // no 0xRRGGBB value

  const std::vector<Entry>& CellEntries(std::uint32_t rgb);
  std::uint8_t Nearest(std::uint32_t rgb);

  std::vector<Entry> distinct_;  // first entry of each distinct colour, by index
  std::array<std::vector<Entry>, kCells> cells_;
  std::array<bool, kCells> cellReady_{};
  std::vector<Memo> memo_;
  std::uint32_t lastRgb_ = kNoColour;
  std::uint8_t lastIndex_ = 0;
};

}  // namespace rastik
