/*
 * Computes where one step leads from a view or a palette offset. SteppedView first raises unusable
 * values to their floors, measures a row and a texture from the floored view, and then changes a
 * copy of the view. Sums are made in 64 bits and pass through Clamp on their way back to 32.
 */
#include "texture/view_step.h"

#include <algorithm>
#include <cstdint>

#include "texture/texture_codec.h"

namespace rastik {
namespace {

// INT32_MAX + 1 still fits the 64-bit argument and comes back as INT32_MAX.
std::int32_t Clamp(std::int64_t value, std::int64_t low) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, low, INT32_MAX));
}

}  // namespace

ViewState SteppedView(const ViewState& view, ViewStep step) {
  ViewState v = view;
  const std::int64_t offset = std::max(view.offset, 0);
  const std::int64_t width = std::max(view.width, 1);
  const std::int64_t height = std::max(view.height, 1);
  const std::int64_t depth = view.bpp == 4 ? 4 : 8;
  // Width 1 at 4 bits gives 4 / 8 = 0; the floor of 1 keeps a row step from standing still.
  const std::int64_t row = std::max<std::int64_t>(width * depth / 8, 1);
  ViewState floored = view;
  floored.width = static_cast<std::int32_t>(width);
  floored.height = static_cast<std::int32_t>(height);
  const std::int64_t texture = std::max<std::int64_t>(TextureByteCount(floored), 1);
  // Only these steps write the offset, so a size or depth step leaves even a negative one as it
  // was.
  auto move = [&](std::int64_t by) { v.offset = Clamp(offset + by, 0); };
  switch (step) {
    case ViewStep::kOffsetBack: move(-1); break;
    case ViewStep::kOffsetOn: move(1); break;
    case ViewStep::kRowBack: move(-row); break;
    case ViewStep::kRowOn: move(row); break;
    case ViewStep::kTextureBack: move(-texture); break;
    case ViewStep::kTextureOn: move(texture); break;
    case ViewStep::kPageBack: move(-0x100); break;
    case ViewStep::kPageOn: move(0x100); break;
    case ViewStep::kBlockBack: move(-0x800); break;
    case ViewStep::kBlockOn: move(0x800); break;
    case ViewStep::kWidthDouble: v.width = Clamp(width * 2, 1); break;
    // Width 1 halves to 0, which Clamp raises to 1 again.
    case ViewStep::kWidthHalve: v.width = Clamp(width / 2, 1); break;
    case ViewStep::kWidthMore: v.width = Clamp(width + 16, 1); break;
    case ViewStep::kWidthLess: v.width = Clamp(width - 16, 1); break;
    case ViewStep::kHeightDouble: v.height = Clamp(height * 2, 1); break;
    case ViewStep::kHeightHalve: v.height = Clamp(height / 2, 1); break;
    case ViewStep::kOtherDepth: v.bpp = view.bpp == 4 ? 8 : 4; break;
  }
  // A new shape is no longer the stored texture's.
  if (v.width != view.width || v.height != view.height || v.bpp != view.bpp) v = v.Reshaped(v.width, v.height);
  return v;
}

std::int32_t SteppedPaletteOffset(std::int32_t offset, std::int32_t bpp, bool on) {
  const std::int64_t size = bpp == 4 ? 64 : 1024;
  return Clamp(std::int64_t{std::max(offset, 0)} + (on ? size : -size), 0);
}

}  // namespace rastik
