#pragma once

// Whole blocks of the console's 4-bit arrangement (see native4_map.h): 256
// bytes, 4 columns of 64, to 32 x 16 pixels and back, a byte a pixel. The
// kernels take the first `across` blocks of block rows firstRow to endRow - 1
// of a page whose bytes start at `page` and whose pixel row y starts at
// top + y * stride (a single block is the top left block of a page that
// starts at it). Decoding sets
// their pixels; encoding writes all their bytes from the pixels' low nibbles.

#include <cstddef>
#include <cstdint>

#include "texture/swizzle_tiles.h"

namespace rastik {

inline constexpr std::int32_t kNative4BlockWidth = 32;
inline constexpr std::int32_t kNative4BlockHeight = 16;
inline constexpr std::int32_t kNative4BlockBytes = 256;

// Calls block(byte offset in the page, first pixel's offset from top) for
// the first `across` blocks of block rows firstRow to endRow - 1 of a page.
template <typename Block>
inline void ForEachNative4BlockOfPage(std::int32_t across, std::int32_t firstRow, std::int32_t endRow, std::ptrdiff_t stride, Block block) {
  for (std::int32_t by = firstRow; by < endRow; ++by)
    for (std::int32_t bx = 0; bx < across; ++bx)
      block(256 * ((by & 1) | (bx & 1) << 1 | (by & 2) << 1 | (bx & 2) << 2 | (by & 4) << 2),
            by * kNative4BlockHeight * stride + bx * kNative4BlockWidth);
}

struct Native4BlockKernels {
  void (*decode)(const std::uint8_t* page, std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across,
                 std::int32_t firstRow, std::int32_t endRow);
  void (*encode)(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across, std::int32_t firstRow, std::int32_t endRow,
                 std::uint8_t* page);
};

// The kernels a codec path takes: kBest the widest the processor runs, the
// tile paths those of their instruction set where they run; null for
// kPerPixel, which walks the map pixel by pixel.
const Native4BlockKernels* Native4KernelsFor(CodecPath path);

namespace native4 {
#ifdef RASTIK_X86_KERNELS
// The SSSE3, AVX2 or AVX-512 kernels, or null where the processor lacks the set.
const Native4BlockKernels* X86Kernels(CodecPath path);
#endif
}  // namespace native4

}  // namespace rastik
