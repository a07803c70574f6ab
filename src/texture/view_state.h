#pragma once

#include <cstdint>

#include "texture/texture_layout.h"

namespace rastik {

// Where the shown texture lies in the archive and what shape it has. Nothing
// limits the values: every user of them copes with sizes of zero or less,
// negative offsets and depths other than 4 or 8 (decoded as 8). The layout
// is how the pixels lie in the bytes; a view whose depth does not fit its
// layout is read and written in the block arrangement.
struct ViewState {
  std::int32_t offset = 0;
  std::int32_t width = 512;
  std::int32_t height = 512;
  std::int32_t bpp = 4;
  TextureLayout layout = TextureLayout::kSwizzled;

  bool operator==(const ViewState&) const = default;
  // The layout the view is read and written in.
  TextureLayout Layout() const { return EffectiveLayout(layout, bpp); }
};

}  // namespace rastik
