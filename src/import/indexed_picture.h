#pragma once

#include <array>
#include <cstdint>

#include "texture/tdib.h"

namespace rastik {

// A picture of Width x Height colour-table indices, rows from the top, with
// the table they index: what an indexed picture file (1-, 4- or 8-bit BMP,
// palette PNG) reads into, so that an import can take each index for what it
// is instead of for its colour, which other entries may share.
// Sizes of 0 or less give the empty picture.
class IndexedPicture {
 public:
  IndexedPicture() = default;
  // All indices 0, every table entry black. Throws "Out of memory" when the
  // indices cannot be had.
  IndexedPicture(std::int32_t width, std::int32_t height);

  std::int32_t Width() const { return indices_.Width(); }
  std::int32_t Height() const { return indices_.Height(); }
  bool IsEmpty() const { return indices_.IsEmpty(); }

  // Outside the picture: 0, and writes do nothing.
  std::uint8_t Index(std::int32_t x, std::int32_t y) const;
  void SetIndex(std::int32_t x, std::int32_t y, std::uint8_t index);
  // The colour of pixel (x, y), 0xRRGGBB; 0 outside the picture.
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;

  // Row y (0 = top), Width indices; y must lie inside the picture.
  std::uint8_t* Row(std::int32_t y) { return indices_.Scanline(y); }
  const std::uint8_t* Row(std::int32_t y) const { return indices_.Scanline(y); }

  // The indices as an 8-bit surface, which the texture encoder takes as it is.
  const TDIB& Indices() const { return indices_; }

  // 0xRRGGBB for each index. A file with a shorter table leaves the rest
  // black, which is also how such pixels are shown.
  std::array<std::uint32_t, 256>& Colours() { return colours_; }
  const std::array<std::uint32_t, 256>& Colours() const { return colours_; }

 private:
  TDIB indices_;
  std::array<std::uint32_t, 256> colours_{};
};

}  // namespace rastik
