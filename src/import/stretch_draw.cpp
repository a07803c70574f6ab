/*
 * Paints a true-colour picture onto an indexed surface, taking one source pixel for each
 * destination pixel and matching its colour to a table entry. The column picks are worked out once
 * and reused for each row, and one matcher serves the whole draw, so repeated colours profit from
 * what it remembers.
 */
#include "import/stretch_draw.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/error.h"
#include "import/colour_matcher.h"

namespace rastik {

// Doubling keeps the half pixel in whole numbers: 4 pixels drawn on 2 take columns 1 and 3. The
// last x still gives less than `source`.
std::int32_t SourceIndex(std::int32_t x, std::int32_t source, std::int32_t destination) {
  // (2x + 1) * source stays below 2^63 for every pair of 32-bit sizes.
  return static_cast<std::int32_t>((2 * static_cast<std::int64_t>(x) + 1) * source /
                                   (2 * static_cast<std::int64_t>(destination)));
}

std::vector<std::int32_t> SourceColumns(std::int32_t source, std::int32_t destination) {
  std::vector<std::int32_t> columns;
  try {
    columns.resize(static_cast<std::size_t>(std::max(destination, 0)));
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  for (std::int32_t x = 0; x < destination; ++x) columns[x] = SourceIndex(x, source, destination);
  return columns;
}

void StretchDraw(const TrueColourPicture& picture, TDIB& surface) {
  // Tested ahead of the picture, so an empty surface throws even with nothing to draw.
  if (surface.IsEmpty()) throw Error(kCanvasNotDrawable);
  if (picture.IsEmpty()) return;

  const std::int32_t w = surface.Width();
  const std::int32_t h = surface.Height();
  const std::vector<std::int32_t> columns = SourceColumns(picture.Width(), w);

  // Deeper stores are never drawn onto; a 1- or 4-bit one shows only its
  // first 2^BitCount entries.
  const std::int32_t depth = surface.BitCount();
  ColourMatcher matcher(surface.AppliedTable(), depth < 8 ? 1 << depth : kPaletteEntries);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint32_t* row = picture.Row(SourceIndex(y, picture.Height(), h));
    for (std::int32_t x = 0; x < w; ++x) surface.WritePixel(x, y, matcher.Match(row[columns[x]]));
  }
}

}  // namespace rastik
