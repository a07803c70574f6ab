/*
 * Keeps a picture's pixel bytes, geometry, colour tables and channel format in step, and turns
 * them into BMP bytes. SetBitCount, ChangeWidth and ChangeHeight supply missing dimensions and
 * hand over to Resize, which fills a separate store and moves it in after its checks and
 * allocation have passed. Pixel access relies on width_, height_ and rowStride_ matching the
 * store, so these must change together. Edits to colourTable_ reach saved files once ApplyPalette,
 * or a Resize that rebuilds the store, copies them into applied_.
 */
#include "texture/tdib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/error.h"
#include "common/file_io.h"
#include "common/little_endian.h"

namespace rastik {
namespace {

// Comparing masks is enough for formats from MakeChannelFormat, since the masks fix the widths and
// shifts too.
bool MasksEqual(const ChannelFormat& a, const ChannelFormat& b) {
  return a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask;
}

// A store knows these depths; the program itself uses 4 and 8.
void CheckStoreFormat(std::int32_t bitCount, const ChannelFormat& format) {
  switch (bitCount) {
    case 1: case 4: case 8: case 24: case 32:
      // SetChannelFormat accepts a format untested; it is checked here when Resize rebuilds the
      // store. A 5-6-5 format therefore passes at 16 bits but throws at 8.
      if (!MasksEqual(format, MakeChannelFormat(8, 8, 8))) throw Error("Invalid DIB pixel format.");
      return;
    case 16:
      if (!MasksEqual(format, MakeChannelFormat(5, 5, 5)) &&
          !MasksEqual(format, MakeChannelFormat(5, 6, 5)))
        throw Error("Invalid DIB pixel format.");
      return;
    default:
      throw Error("Invalid DIB bit count (" + std::to_string(bitCount) + ").");
  }
}

}  // namespace

ChannelFormat MakeChannelFormat(std::int32_t red, std::int32_t green, std::int32_t blue) {
  if (red < 1 || red > 8 || green < 1 || green > 8 || blue < 1 || blue > 8)
    throw Error("Invalid DIB pixel format.");
  // For 5-6-5, redMask is 31 << 11 = 0xF800, greenMask 63 << 5 = 0x07E0 and blueMask 0x1F;
  // redShift is 16 - 8 = 8, greenShift 11 - 8 = 3 and blueShift 8 - 5 = 3.
  return {.redMask = ((1 << red) - 1) << (green + blue),
          .greenMask = ((1 << green) - 1) << blue,
          .blueMask = (1 << blue) - 1,
          .redWidth = red,
          .greenWidth = green,
          .blueWidth = blue,
          .redShift = red + green + blue - 8,
          .greenShift = green + blue - 8,
          .blueShift = 8 - blue,
          .redComplement = 8 - red,
          .greenComplement = 8 - green,
          .blueComplement = 8 - blue};
}

// storeFormat_ copies channelFormat_, so the class must go on declaring channelFormat_ first:
// members initialise in declaration order.
TDIB::TDIB()
    : colourTable_(GreyRamp()),
      applied_(GreyRamp()),
      channelFormat_(MakeChannelFormat(8, 8, 8)),
      storeFormat_(channelFormat_) {}

// The channel format survives emptying and applies to the next store.
void TDIB::MakeEmpty() {
  store_.clear();
  store_.shrink_to_fit();
  width_ = height_ = bitCount_ = rowStride_ = 0;
  colourTable_ = GreyRamp();
  applied_ = GreyRamp();
}

void TDIB::SetBitCount(std::int32_t bitCount) {
  if (bitCount <= 0) return MakeEmpty();
  // An empty surface has width and height 0, so giving it a depth makes a 1 x 1 picture.
  if (IsEmpty()) return Resize(std::max(width_, 1), std::max(height_, 1), bitCount);
  Resize(width_, height_, bitCount);
}

void TDIB::ChangeWidth(std::int32_t width) {
  if (width <= 0) return MakeEmpty();
  // With no earlier depth to keep, an empty surface becomes 8-bit and one row high.
  if (IsEmpty()) return Resize(width, std::max(height_, 1), 8);
  Resize(width, height_, bitCount_);
}

void TDIB::ChangeHeight(std::int32_t height) {
  if (height <= 0) return MakeEmpty();
  if (IsEmpty()) return Resize(std::max(width_, 1), height, 8);
  Resize(width_, height, bitCount_);
}

void TDIB::Resize(std::int32_t width, std::int32_t height, std::int32_t bitCount) {
  // The formats are compared because SetChannelFormat changes only channelFormat_; a call with the
  // same size must then still rebuild. Returning here leaves colour table edits unapplied.
  if (width == width_ && height == height_ && bitCount == bitCount_ &&
      channelFormat_ == storeFormat_)
    return;
  if (width <= 0 || height <= 0) return MakeEmpty();
  CheckStoreFormat(bitCount, channelFormat_);

  // Rows round up to 4-byte words: 9 pixels at 4 bits are 36 bits, (36 + 31) / 32 = 2 words, so 8
  // bytes.
  std::int64_t stride = StrideFor(width, bitCount);
  std::int64_t bytes = stride * height;
  if (stride > INT32_MAX || bytes > INT32_MAX) throw Error(kOutOfMemory);
  PixelStore store;
  try {
    store.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  // Pixels carry over only at an unchanged depth; otherwise the new store stays all 0, as nothing
  // here converts them.
  if (bitCount == bitCount_) {
    // Stored row 0 is the bottom row, so copying stored rows from 0 up keeps
    // the bottom-left corner in place.
    std::int32_t rows = std::min(height_, height);
    // The span counts whole strides, padding included. Narrowing 8 pixels to 5 at 8 bits keeps a
    // stride of 8, so old columns 5 to 7 remain as padding bytes.
    std::size_t span = static_cast<std::size_t>(std::min<std::int64_t>(rowStride_, stride));
    for (std::int32_t k = 0; k < rows; ++k)
      std::memcpy(store.data() + static_cast<std::size_t>(k) * stride,
                  store_.data() + static_cast<std::size_t>(k) * rowStride_, span);
  }
  store_ = std::move(store);
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  rowStride_ = static_cast<std::int32_t>(stride);
  storeFormat_ = channelFormat_;
  applied_ = colourTable_;
}

void TDIB::ApplyPalette() { applied_ = colourTable_; }

const std::uint8_t* TDIB::Scanline(std::int32_t row) const {
  if (row < 0 || row >= height_)
    throw Error("Scanline index out of bounds (" + std::to_string(row) + ")");
  // Picture rows run opposite to stored rows: at height 4, row 0 starts 3 strides in and row 3 at
  // the store's first byte.
  return store_.data() + static_cast<std::size_t>(height_ - 1 - row) * rowStride_;
}

std::uint8_t* TDIB::Scanline(std::int32_t row) {
  return const_cast<std::uint8_t*>(static_cast<const TDIB&>(*this).Scanline(row));
}

std::uint32_t TDIB::ReadPixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* row = store_.data() + static_cast<std::size_t>(height_ - 1 - y) * rowStride_;
  switch (bitCount_) {
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    // The leftmost pixel is bit 7: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default: {
      std::uint32_t v = 0;
      int size = bitCount_ / 8;
      for (int i = 0; i < size; ++i)
        v |= static_cast<std::uint32_t>(row[static_cast<std::size_t>(x) * size + i]) << (8 * i);
      return v;
    }
  }
}

void TDIB::WritePixel(std::int32_t x, std::int32_t y, std::uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* row = store_.data() + static_cast<std::size_t>(height_ - 1 - y) * rowStride_;
  switch (bitCount_) {
    case 8: row[x] = static_cast<std::uint8_t>(value); return;
    case 4: {
      // The byte is shared with a neighbour, whose nibble must survive: writing 5 into 0xAB gives
      // 0xA5 for odd x and 0x5B for even x.
      std::uint8_t& b = row[x >> 1];
      if (x & 1)
        b = static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F));
      else
        b = static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
      return;
    }
    case 1: {
      std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = (value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      return;
    }
    default: {
      int size = bitCount_ / 8;
      for (int i = 0; i < size; ++i)
        row[static_cast<std::size_t>(x) * size + i] = static_cast<std::uint8_t>(value >> (8 * i));
      return;
    }
  }
}

void TDIB::FillPixels(std::uint8_t value) {
  // The value fills bytes, not pixels, and covers row padding. At 4 bits, 0x03 gives alternating
  // pixels 0 and 3; all 3s need 0x33.
  std::fill(store_.begin(), store_.end(), value);
}

void TDIB::CopySurface(const TDIB& source) {
  if (&source == this) return;
  PixelStore store;
  try {
    // Copying into a local first means a failed allocation leaves this surface untouched.
    store = source.store_;
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  store_ = std::move(store);
  channelFormat_ = source.channelFormat_;
  storeFormat_ = source.storeFormat_;
  width_ = source.width_;
  height_ = source.height_;
  bitCount_ = source.bitCount_;
  rowStride_ = source.rowStride_;
  colourTable_ = source.colourTable_;
  // The copy puts the source's edited table into effect, even where the source has not applied it
  // yet.
  applied_ = source.colourTable_;
}

std::vector<std::uint8_t> TDIB::BmpFileBytes() const {
  if (IsEmpty()) return {};
  // At 4 bits this gives 16 colours, infoSize 40 + 64 = 104 and pixelOffset 118; above 8 bits
  // there is no table and pixels start at 54.
  const std::uint32_t colours = bitCount_ <= 8 ? (1u << bitCount_) : 0u;
  const std::uint32_t infoSize = 40 + 4 * colours;
  const std::uint32_t pixelOffset = 14 + infoSize;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(store_.size());
  std::vector<std::uint8_t> out;
  try {
    // Header fields not written below rely on this zero fill, among them compression (0 is
    // uncompressed) and colours used (0 is the full table for the depth).
    out.assign(static_cast<std::size_t>(pixelOffset) + store_.size(), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  out[0] = 'B';
  out[1] = 'M';
  WriteLE32(out.data() + 2, pixelOffset + imageSize);
  WriteLE32(out.data() + 10, pixelOffset);
  WriteLE32(out.data() + 14, 40);
  WriteLE32(out.data() + 18, static_cast<std::uint32_t>(width_));
  // A positive height marks a BMP as bottom-up with 4-byte row padding, which is how the store
  // lies, so the pixels go out in one copy.
  WriteLE32(out.data() + 22, static_cast<std::uint32_t>(height_));
  WriteLE16(out.data() + 26, 1);
  WriteLE16(out.data() + 28, static_cast<std::uint16_t>(bitCount_));
  WriteLE32(out.data() + 34, imageSize);
  std::memcpy(out.data() + 54, applied_.data(), 4 * colours);
  std::memcpy(out.data() + pixelOffset, store_.data(), store_.size());
  return out;
}

void TDIB::WriteBmpFile(const std::string& path) const {
  WriteWholeFile(path, BmpFileBytes());
}

}  // namespace rastik
