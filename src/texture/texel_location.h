#pragma once

#include <cstdint>
#include <optional>

#include "texture/view_state.h"

namespace rastik {

// The archive byte behind one pixel of the decoded view.
struct TexelLocation {
  // At 4 bits a byte holds two entries, the earlier one in the low nibble.
  enum class Nibble { kWholeByte, kLow, kHigh };

  std::int64_t offset;  // the view's offset plus the byte's place in the texture
  Nibble nibble;

  bool operator==(const TexelLocation&) const = default;
};

// Which byte decoding reads for picture pixel (x, y) of the view: the walk
// position of the block swizzle map that lands on the pixel gives the entry
// of the index buffer, and the entry its byte. None for a pixel outside the
// view, one that no walk position reaches, or one whose entry has no texture
// byte (past width x height, or the last entries of an odd 4-bit width): such
// a pixel always shows index 0. The offset is not held against the archive:
// where it lies before its start or past its end the pixel shows 0 as well.
std::optional<TexelLocation> LocateTexel(const ViewState& view, std::int32_t x, std::int32_t y);

}  // namespace rastik
