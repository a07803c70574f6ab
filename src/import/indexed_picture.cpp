/*
 * Keeps the indices in an 8-bit surface and joins them with the colour table only when a pixel's
 * colour is asked for.
 */
#include "import/indexed_picture.h"

namespace rastik {

IndexedPicture::IndexedPicture(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return;
  indices_.SetBitCount(8);
  indices_.ChangeWidth(width);
  indices_.ChangeHeight(height);
}

std::uint8_t IndexedPicture::Index(std::int32_t x, std::int32_t y) const {
  return static_cast<std::uint8_t>(indices_.ReadPixel(x, y));
}

void IndexedPicture::SetIndex(std::int32_t x, std::int32_t y, std::uint8_t index) {
  indices_.WritePixel(x, y, index);
}

std::uint32_t IndexedPicture::Pixel(std::int32_t x, std::int32_t y) const {
  // Tested before the lookup because Index gives 0 outside, and entry 0 can hold a colour.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return colours_[Index(x, y)];
}

}  // namespace rastik
