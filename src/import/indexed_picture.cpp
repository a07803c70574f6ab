#include "import/indexed_picture.h"

#include <new>

#include "common/error.h"

namespace rastik {

IndexedPicture::IndexedPicture(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return;
  const std::int64_t count = static_cast<std::int64_t>(width) * height;
  if (static_cast<std::uint64_t>(count) > indices_.max_size()) throw Error(kOutOfMemory);
  try {
    indices_.assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  width_ = width;
  height_ = height;
}

std::uint8_t IndexedPicture::Index(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

void IndexedPicture::SetIndex(std::int32_t x, std::int32_t y, std::uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = index;
}

std::uint32_t IndexedPicture::Pixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return colours_[Row(y)[x]];
}

}  // namespace rastik
