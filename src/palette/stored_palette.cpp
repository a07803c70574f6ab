/*
 * Converts a palette between its two byte layouts by copying it with red and blue exchanged, and
 * separately reorders the blocks of a 256-entry table in place.
 */
#include "palette/stored_palette.h"

#include <algorithm>

namespace rastik {
namespace {

std::array<std::uint8_t, kPaletteBytes> SwapRedAndBlue(const std::array<std::uint8_t, kPaletteBytes>& in) {
  std::array<std::uint8_t, kPaletteBytes> out = in;
  for (int i = 0; i < kPaletteEntries; ++i) std::swap(out[4 * i], out[4 * i + 2]);
  return out;
}

}  // namespace

StoredPalette ToStoredForm(const Palette& palette) { return SwapRedAndBlue(palette); }

Palette FromStoredForm(const StoredPalette& stored) { return SwapRedAndBlue(stored); }

void SwapPaletteBlocks(std::span<std::uint8_t, kPaletteBytes> table) {
  constexpr std::size_t kRun = 8 * 4;  // eight entries
  for (std::size_t group = 0; group < 8; ++group) {
    // Group 1 starts at byte 128, so `first` is byte 160: entries 40 to 47 trade with 48 to 55.
    auto first = table.begin() + static_cast<std::ptrdiff_t>(group * 4 * kRun + kRun);
    std::swap_ranges(first, first + kRun, first + kRun);
  }
}

}  // namespace rastik
