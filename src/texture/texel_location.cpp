#include "texture/texel_location.h"

#include "texture/native4_map.h"
#include "texture/swizzle_map.h"

namespace rastik {
namespace {

// Rows in plain order, and the console's 4-bit arrangement.
std::optional<TexelLocation> LocateInLayout(const ViewState& view, std::int32_t x, std::int32_t y) {
  using Nibble = TexelLocation::Nibble;
  if (view.Layout() == TextureLayout::kNative4) {
    const Native4Place at = Native4Map(Native4PagesAcross(view.width), x, y);
    return TexelLocation{view.offset + at.byte, at.high ? Nibble::kHigh : Nibble::kLow};
  }
  const std::int64_t entry = std::int64_t{y} * view.width + x;
  if (view.bpp != 4) return TexelLocation{view.offset + entry, Nibble::kWholeByte};
  const std::int64_t byte = entry >> 1;
  if (byte >= std::int64_t{view.width / 2} * view.height) return std::nullopt;
  const bool high = ((entry & 1) != 0) != (view.Layout() == TextureLayout::kLinearHighFirst);
  return TexelLocation{view.offset + byte, high ? Nibble::kHigh : Nibble::kLow};
}

}  // namespace

std::optional<TexelLocation> LocateTexel(const ViewState& view, std::int32_t x, std::int32_t y) {
  const std::int32_t w = view.width;
  const std::int32_t h = view.height;
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) return std::nullopt;
  if (view.IsPadded()) return LocateTexel(view.Stored(), x, y);
  if (view.Layout() != TextureLayout::kSwizzled) return LocateInLayout(view, x, y);

  // Both steps of the map undo themselves (rows 1 and 2 of a band of four
  // trade places, and so do neighbouring groups of four columns), and a walk
  // row lies in the same band of four as its picture row, so applying them to
  // the pixel gives the walk position that lands on it.
  const std::int32_t walkY = y + kSwizzleSteps[y & 3];
  const bool columnsSwap = ((walkY >> 2) & 1) != 0;
  const std::int32_t walkX = columnsSwap ? x + kSwizzleSteps[4 + ((x >> 2) & 1)] : x;
  // The walk covers only w x h positions: past them no position lands here.
  if (walkX >= w || walkY >= h) return std::nullopt;

  const std::int64_t entry = SwizzleMap(w, walkX, walkY).index;
  if (entry >= std::int64_t{w} * h) return std::nullopt;
  if (view.bpp != 4) return TexelLocation{view.offset + entry, TexelLocation::Nibble::kWholeByte};
  const std::int64_t byte = entry >> 1;
  if (byte >= std::int64_t{w / 2} * h) return std::nullopt;
  return TexelLocation{view.offset + byte,
                       (entry & 1) ? TexelLocation::Nibble::kHigh : TexelLocation::Nibble::kLow};
}

}  // namespace rastik
