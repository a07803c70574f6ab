#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "texture/colour_table.h"

namespace rastik {

// How a palette lies inside the archive: entries of red, green, blue and a
// fourth byte, which is the reserved byte of the Palette entry, unchanged.
// A 4-bit texture's palette is 16 entries in plain order; an 8-bit texture's
// is 256 entries in the console's block order (see SwapPaletteBlocks).
using StoredPalette = std::array<std::uint8_t, kPaletteBytes>;

inline constexpr int kFourBitPaletteEntries = 16;

// Both conversions exchange the first and third byte of every entry.
StoredPalette ToStoredForm(const Palette& palette);
Palette FromStoredForm(const StoredPalette& stored);

// The console's palette block order: in each of the 8 groups of 32 entries,
// entries 8 to 15 and 16 to 23 trade places. Moves whole 4-byte entries, so it
// works on either byte order, and is its own inverse.
void SwapPaletteBlocks(std::span<std::uint8_t, kPaletteBytes> table);

}  // namespace rastik
