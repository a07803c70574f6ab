#pragma once

#include <algorithm>
#include <cstdint>

namespace rastik {

// The console's own arrangement of a 4-bit texture in graphics memory, as
// the memory holds it after the texture was uploaded as 32-bit words:
//  - pages of 128 x 128 pixels, 8 KiB each, page after page along each row
//    of pages, as many pages to a row as the width needs;
//  - in a page, 8 rows of 4 blocks of 32 x 16 pixels, 256 bytes each, in
//    the console's block order: the block number takes its bits from the
//    block's row and column in turn (row bit 0, column bit 0, row bit 1,
//    column bit 1, row bit 2), so that the first rows read 0 2 8 10 and
//    1 3 9 11;
//  - in a block, 4 columns of 32 x 4 pixels, 64 bytes (16 words) each, one
//    after another;
//  - in a column, the pixels of each group of eight share the byte that the
//    group's place in the row (x / 8) picks within a word; the word is picked
//    by x % 8 and the row's parity, as 0 1 4 5 8 9 12 13 for the first row
//    and two more for the second; the last two rows take the words of the
//    first two with their halves swapped (word ^ 8) and the high nibbles.
//    Every other column (the odd ones of a block) swaps the halves as well.
struct Native4Place {
  std::int64_t byte;  // from the texture's start
  bool high;          // the pixel is the byte's high nibble
};

inline constexpr std::int32_t kNative4PageSide = 128;
inline constexpr std::int32_t kNative4PageBytes = 8192;

// The number of the block at block column bx (0 to 3) and block row by
// (0 to 7) of a page.
constexpr std::int32_t Native4Block(std::int32_t bx, std::int32_t by) {
  return (by & 1) | (bx & 1) << 1 | (by & 2) << 1 | (bx & 2) << 2 | (by & 4) << 2;
}

// For a texture `pagesAcross` pages wide and pixel (x, y) with x, y >= 0.
constexpr Native4Place Native4Map(std::int32_t pagesAcross, std::int32_t x, std::int32_t y) {
  const std::int64_t page = std::int64_t{y / kNative4PageSide} * pagesAcross + x / kNative4PageSide;
  const std::int32_t px = x % kNative4PageSide, py = y % kNative4PageSide;
  const std::int32_t block = Native4Block(px / 32, py / 16);
  const std::int32_t column = (py % 16) / 4;
  const std::int32_t cx = px % 32, cy = py % 4;
  const std::int32_t halves = ((cy >> 1) ^ column) & 1;
  const std::int32_t word = ((cx & 1) | ((cx >> 1) & 3) << 2 | (cy & 1) << 1) ^ (halves << 3);
  const std::int64_t byte = page * kNative4PageBytes + block * 256 + column * 64 + word * 4 + cx / 8;
  return {byte, (cy >> 1) != 0};
}

// Pages a row of pages holds for a texture `width` pixels wide.
constexpr std::int32_t Native4PagesAcross(std::int32_t width) {
  return static_cast<std::int32_t>((std::int64_t{width} + kNative4PageSide - 1) / kNative4PageSide);
}

// The bytes a w x h texture reaches, from its start to its last byte: the
// pages before the last one, and in the last page (the bottom right one)
// the blocks up to the one of its last pixel, whose columns count up to
// that pixel's row. 0 for sizes of 0 or less.
constexpr std::int64_t Native4ByteCount(std::int32_t w, std::int32_t h) {
  if (w <= 0 || h <= 0) return 0;
  const std::int64_t across = Native4PagesAcross(w);
  const std::int64_t down = (std::int64_t{h} + kNative4PageSide - 1) / kNative4PageSide;
  const std::int32_t lastW = static_cast<std::int32_t>(w - (across - 1) * kNative4PageSide);
  const std::int32_t lastH = static_cast<std::int32_t>(h - (down - 1) * kNative4PageSide);
  const std::int32_t bx = (lastW - 1) / 32, by = (lastH - 1) / 16;
  const std::int32_t columns = (lastH - 16 * by + 3) / 4;
  return ((down - 1) * across + across - 1) * kNative4PageBytes + Native4Block(bx, by) * 256 + columns * 64;
}

}  // namespace rastik
