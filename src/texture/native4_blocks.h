#pragma once

// Whole blocks of the console's 4-bit arrangement (see native4_map.h): 256
// bytes, 4 columns of 64, to 32 x 16 pixels and back, a byte a pixel. The
// kernels take the first `across` blocks (four to a page) of block row
// `blockRow` of a row of pages whose bytes start at `pages`, one page after
// another; the block row's pixel row y starts at top + y * stride. A single
// block is the first block of block row 0 of pages that start at it.
// Decoding sets their pixels; encoding writes all their bytes from the
// pixels' low nibbles.

#include <cstddef>
#include <cstdint>

#include "texture/native4_map.h"
#include "texture/swizzle_tiles.h"

namespace rastik {

inline constexpr std::int32_t kNative4BlockWidth = 32;
inline constexpr std::int32_t kNative4BlockHeight = 16;
inline constexpr std::int32_t kNative4BlockBytes = 256;

// Calls block(byte offset from `pages`, first pixel's x) for the first
// `across` blocks of block row `blockRow` of a row of pages.
template <typename Block>
inline void ForEachNative4BlockOfRow(std::int32_t across, std::int32_t blockRow, Block block) {
  for (std::int32_t bx = 0; bx < across; ++bx)
    block((bx / 4) * kNative4PageBytes + kNative4BlockBytes * Native4Block(bx % 4, blockRow), bx * kNative4BlockWidth);
}

struct Native4BlockKernels {
  void (*decode)(const std::uint8_t* pages, std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across,
                 std::int32_t blockRow);
  void (*encode)(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across, std::int32_t blockRow,
                 std::uint8_t* pages);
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
