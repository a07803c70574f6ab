#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "texture/swizzle_tiles.h"
#include "texture/texture_codec.h"
#include "texture/view_state.h"

namespace rastik::fuzz {

// Takes values from the front of a fuzz input, little-endian; an input that
// runs out gives zeros. What is left is the file or the archive.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  std::int32_t TakeInt32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(TakeByte()) << (8 * i);
    return static_cast<std::int32_t>(v);
  }

  std::uint8_t TakeByte() {
    if (rest_.empty()) return 0;
    const std::uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }

  ViewState TakeView() {
    ViewState v;
    v.offset = TakeInt32();
    v.width = TakeInt32();
    v.height = TakeInt32();
    v.bpp = TakeInt32();
    return v;
  }

  std::span<const std::uint8_t> Rest() const { return rest_; }

 private:
  std::span<const std::uint8_t> rest_;
};

// The codec path an input takes, from its size: a path the processor cannot
// run falls back to the scalar tiles.
inline CodecPath PathFor(std::size_t size) {
  constexpr CodecPath kPaths[] = {CodecPath::kBest, CodecPath::kScalarTiles, CodecPath::kSsse3Tiles,
                                  CodecPath::kAvx2Tiles, CodecPath::kAvx512Tiles};
  return kPaths[size % std::size(kPaths)];
}

// A side of at most `cap` pixels: sizes of zero or less stay as they are.
inline std::int32_t FoldSide(std::int32_t side, std::int32_t cap) {
  return side <= 0 ? side : 1 + (side - 1) % cap;
}

// Views whose textures or surfaces the program would really allocate, but
// which take hundreds of megabytes, only cost a fuzz run time. Sizes whose
// pixel count passes the signed 32-bit range are refused before anything is
// allocated, and so stay; the ones in between are folded to small ones, and
// so are offsets that would grow the archive far past its end.
inline ViewState TameView(ViewState v, std::int64_t maxPixels, std::int32_t archiveSize) {
  const std::int64_t pixels = std::int64_t{v.width} * v.height;
  if (v.width > 0 && v.height > 0 && pixels > maxPixels && pixels <= INT32_MAX) {
    v.width = FoldSide(v.width, 64);
    v.height = FoldSide(v.height, 64);
  }
  const std::int64_t end = std::int64_t{v.offset} + TextureByteCount(v);
  if (v.offset > archiveSize + 4096 && end <= INT32_MAX) v.offset = archiveSize + v.offset % 4096;
  return v;
}

}  // namespace rastik::fuzz
