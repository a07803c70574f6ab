#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "texture/colour_table.h"

namespace rastik {

// Stores start on a 64-byte boundary, so that rows of widths that are
// multiples of 64 do too and wide vector loads and stores never straddle
// two cache lines.
template <typename T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  CacheLineAllocator() = default;
  template <typename U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
  template <typename U>
  bool operator==(const CacheLineAllocator<U>&) const { return true; }
};
using PixelStore = std::vector<std::uint8_t, CacheLineAllocator<std::uint8_t>>;

// The channel layout of a store, red in the high bits and blue in the low.
// Shifting a pixel's channel right by redShift or greenShift, or left by
// blueShift, brings its top bit to bit 7; a complement is 8 - width, the bits
// a channel lacks of a whole byte.
struct ChannelFormat {
  std::int32_t redMask = 0, greenMask = 0, blueMask = 0;
  std::int32_t redWidth = 0, greenWidth = 0, blueWidth = 0;
  std::int32_t redShift = 0, greenShift = 0, blueShift = 0;
  std::int32_t redComplement = 0, greenComplement = 0, blueComplement = 0;
  bool operator==(const ChannelFormat&) const = default;
};

// Throws "Invalid DIB pixel format." for widths outside 1 to 8.
ChannelFormat MakeChannelFormat(std::int32_t red, std::int32_t green, std::int32_t blue);

// An indexed picture of Width x Height pixels at 4 or 8 bits per pixel, rows
// stored bottom-up and padded to whole 4-byte words, with a colour table that
// callers edit (ColourTable) and the table in effect (AppliedTable), which
// ApplyPalette brings up to date. Display, colour matching and saving use the
// applied table.
//
// Every operation either completes or throws rastik::Error and leaves the
// surface as it was. Sizes of zero or less empty the surface; stores of more
// than 2^31 - 1 bytes are refused with "Out of memory".
class TDIB {
 public:
  TDIB();

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t BitCount() const { return bitCount_; }
  std::int32_t RowStride() const { return rowStride_; }
  bool IsEmpty() const { return store_.empty(); }

  void SetBitCount(std::int32_t bitCount);
  void ChangeWidth(std::int32_t width);
  void ChangeHeight(std::int32_t height);
  void Resize(std::int32_t width, std::int32_t height, std::int32_t bitCount);

  Palette& ColourTable() { return colourTable_; }
  const Palette& ColourTable() const { return colourTable_; }
  const Palette& AppliedTable() const { return applied_; }
  void ApplyPalette();

  void SetChannelFormat(const ChannelFormat& format) { channelFormat_ = format; }

  // First byte of picture row `row` (0 = top). Throws
  // "Scanline index out of bounds (%d)" outside 0 to Height - 1.
  std::uint8_t* Scanline(std::int32_t row);
  const std::uint8_t* Scanline(std::int32_t row) const;

  // Pixel (x, y), y from the top. Outside the picture: 0, and writes do nothing.
  // At 4 bits an even x is the high nibble.
  std::uint32_t ReadPixel(std::int32_t x, std::int32_t y) const;
  void WritePixel(std::int32_t x, std::int32_t y, std::uint32_t value);
  void FillPixels(std::uint8_t value);

  void CopySurface(const TDIB& source);

  // The whole store, bottom row first, RowStride bytes a row.
  std::uint8_t* Bits() { return store_.data(); }
  const std::uint8_t* Bits() const { return store_.data(); }
  std::size_t StoreSize() const { return store_.size(); }

  // The BMP file bytes; empty for an empty surface.
  std::vector<std::uint8_t> BmpFileBytes() const;
  // Writes BmpFileBytes to path with a safe replace; an empty surface gives a
  // file of 0 bytes.
  void WriteBmpFile(const std::string& path) const;

  static std::int64_t StrideFor(std::int64_t width, std::int64_t bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
  }

 private:
  void MakeEmpty();

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t bitCount_ = 0;
  std::int32_t rowStride_ = 0;
  PixelStore store_;
  Palette colourTable_;
  Palette applied_;
  ChannelFormat channelFormat_;
  ChannelFormat storeFormat_;
};

}  // namespace rastik
