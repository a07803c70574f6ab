#pragma once

#include <algorithm>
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
  // The size the texture is stored at, when that is larger than the size it
  // is shown at: a dictionary keeps a 16 x 16 4-bit icon as 32 x 16 blocks.
  // Its bytes are those of the stored size; only the top left width x height
  // pixels are shown, exported and imported, and the rest keep their bytes.
  // 0, or no more than the shown size, means stored as shown.
  std::int32_t storedWidth = 0;
  std::int32_t storedHeight = 0;

  bool operator==(const ViewState&) const = default;
  // The layout the view is read and written in.
  TextureLayout Layout() const { return EffectiveLayout(layout, bpp); }
  bool IsPadded() const {
    return width > 0 && height > 0 && (storedWidth > width || storedHeight > height);
  }
  // The view of the whole stored texture, padding and all.
  ViewState Stored() const {
    ViewState whole = *this;
    whole.width = std::max(width, storedWidth);
    whole.height = std::max(height, storedHeight);
    whole.storedWidth = whole.storedHeight = 0;
    return whole;
  }
  // The same view with its size changed, which leaves the stored size behind.
  ViewState Reshaped(std::int32_t w, std::int32_t h) const {
    ViewState v = *this;
    v.width = w;
    v.height = h;
    v.storedWidth = v.storedHeight = 0;
    return v;
  }
};

}  // namespace rastik
