#pragma once

#include <cstdint>
#include <vector>

namespace rastik {

// A picture of Width x Height pixels, each 0xRRGGBB, rows from the top.
// What a BMP file reads into before it is drawn onto an indexed surface.
// Sizes of 0 or less give the empty picture.
class TrueColourPicture {
 public:
  TrueColourPicture() = default;
  // All pixels 0. Throws "Out of memory" when the pixels cannot be had.
  TrueColourPicture(std::int32_t width, std::int32_t height);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool IsEmpty() const { return pixels_.empty(); }

  // Outside the picture: 0, and writes do nothing. The top byte is dropped.
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t rgb);

  // Row y (0 = top), Width pixels; y must lie inside the picture.
  std::uint32_t* Row(std::int32_t y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* Row(std::int32_t y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }

 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace rastik
