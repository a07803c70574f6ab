#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "texture/texture_layout.h"

namespace rastik {

// Where near some place of the archive a texture of a known depth and
// layout starts, and how wide and high it is: the start, width and height
// whose pixels look most like a picture (picture_measure.h), with a sharp
// break to the bytes before and after it.

// Bytes that no texture takes (the palettes between them), from `begin` to
// before `end`.
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

struct FitSearch {
  std::int32_t bpp = 8;
  TextureLayout layout = TextureLayout::kSwizzled;
  // The starts tried: from `first` to `last`, each a multiple of `step`.
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int32_t step = 16;
  std::vector<std::int32_t> widths;  // those that do not fit the layout are passed over
  std::int32_t minHeight = 8;
  std::int32_t maxHeight = 1024;
  // No texture reaches past `end`, nor into one of `passOver` (sorted by begin).
  std::int64_t end = std::numeric_limits<std::int64_t>::max();
  std::vector<ByteRange> passOver;
  // How many of the best-looking alignments a cheap look at the tops of
  // every start and width picks for the whole measure: of each width, and
  // of all others.
  std::size_t alignmentsOfEachWidth = 3;
  std::size_t alignments = 12;
};

struct TextureFit {
  std::int32_t offset = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // a multiple of 8 rows
  double score = -std::numeric_limits<double>::infinity();  // beyond chance, all pixels together

  bool Found() const { return width > 0; }
  bool operator==(const TextureFit&) const = default;
};

// The widths textures are made at, powers of two from 16 to 1024 and the
// common sizes between them, that fit the layout at the depth, with
// `extra` among them when it fits too.
std::vector<std::int32_t> TextureWidths(TextureLayout layout, std::int32_t bpp, std::int32_t extra = 0);
bool WidthFits(TextureLayout layout, std::int32_t bpp, std::int32_t width);

// The best fit of each alignment looked at, best first; none when no start
// and width can be tried.
std::vector<TextureFit> FitTextures(std::span<const std::uint8_t> archive, const FitSearch& search);

// The height that fits best for a texture that starts at `offset` and is
// `width` wide, with its score; nothing found when the width does not fit
// the layout or no rows can be had there. The search's starts and widths
// play no part.
TextureFit FitAt(std::span<const std::uint8_t> archive, const FitSearch& search, std::int32_t offset,
                 std::int32_t width);

}  // namespace rastik
