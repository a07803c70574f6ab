#pragma once

#include <cstdint>

#include "texture/view_state.h"

namespace rastik {

// The steps the View menu takes through an archive while the user searches
// for a texture: the offset by a byte, a row, a whole texture, h100 or h800;
// the width and height doubled, halved or by 16; the depth between 4 and 8.
enum class ViewStep {
  kOffsetBack,
  kOffsetOn,
  kRowBack,
  kRowOn,
  kTextureBack,
  kTextureOn,
  kPageBack,    // h100
  kPageOn,
  kBlockBack,   // h800
  kBlockOn,
  kWidthDouble,
  kWidthHalve,
  kWidthMore,   // + 16
  kWidthLess,   // - 16
  kHeightDouble,
  kHeightHalve,
  kOtherDepth,
};

// The view after one step. Nothing goes below offset 0 or below a size of 1,
// nor past the signed 32-bit range; a view whose size or depth the user left
// unusable (a width of -1, say) steps from those floors. A row is width x
// depth / 8 bytes and a texture the bytes the view decodes, each at least 1.
ViewState SteppedView(const ViewState& view, ViewStep step);

// The palette offset one palette back or on: 64 bytes at 4 bits, 1024 at 8.
std::int32_t SteppedPaletteOffset(std::int32_t offset, std::int32_t bpp, bool on);

}  // namespace rastik
