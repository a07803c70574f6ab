#pragma once

// What the tile kernels share: the shape they walk, the one loop that walks
// it, and the set of four kernels that makes a codec path. The scalar
// kernels live in swizzle_tiles.cpp, the x86 ones in swizzle_tiles_x86.cpp.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "texture/swizzle_tiles.h"

#define RASTIK_ALWAYS_INLINE inline __attribute__((always_inline))

namespace rastik::swizzle {

// Buffer row pair k holds walk rows 2k and 2k + 1. Through the row step,
// walk rows y, y + 1 of a band of four fill picture rows y, y + 2 and walk
// rows y + 2, y + 3 fill picture rows y + 1, y + 3.
struct PairRows {
  std::int32_t even;  // picture row of the even walk row
  std::int32_t odd;   // picture row of the odd walk row
  bool swapped;       // walk rows 4 to 7 of a band of eight
};

constexpr PairRows RowsOfPair(std::int32_t pair) {
  const std::int32_t band = pair >> 1;
  const std::int32_t y = 4 * band + (pair & 1);
  return {y, y + 2, (band & 1) != 0};
}

// The shape every kernel walks: `pairs` buffer row pairs of `pieces` pieces.
// A piece is 32 entries of a row pair: 16 columns of two picture rows.
template <typename Pixel>
struct Tiles {
  std::int32_t pieces;
  std::int32_t pairs;
  Pixel* top;
  std::ptrdiff_t stride;
  Pixel* Row(std::int32_t y) const { return top + y * stride; }
};

template <std::int32_t PieceBytes, std::int32_t Width, typename Step, typename Texture, typename Pixel>
RASTIK_ALWAYS_INLINE void TakePieces(const Step& step, std::int32_t pieces, std::int32_t& piece,
                                     Texture*& texture, Pixel*& evenRow, Pixel*& oddRow) {
  for (; piece + Width <= pieces;
       piece += Width, texture += PieceBytes * Width, evenRow += 16 * Width, oddRow += 16 * Width)
    step(std::integral_constant<std::int32_t, Width>{}, texture, evenRow, oddRow);
}

// The loop of every kernel, decode and encode alike. For each row pair,
// `startPair(swapped)` loads what the pair needs and returns its step;
// step(width, texture, evenRow, oddRow) handles `width` pieces (an
// integral_constant): PieceBytes * width texture bytes and 16 * width pixels
// of each row. The widths go widest first, each while that many pieces of the
// pair remain, so the last one is 1.
//
// A kernel with a target attribute also carries `flatten`, and its lambdas
// the same target (a lambda does not inherit it): so the loop and the steps
// are compiled into the kernel, for its instruction set.
template <std::int32_t PieceBytes, std::int32_t... Widths, typename Texture, typename Pixel,
          typename StartPair>
RASTIK_ALWAYS_INLINE void ForEachPiece(Texture* texture, Tiles<Pixel> t, StartPair startPair) {
  constexpr std::int32_t widths[] = {Widths...};
  static_assert(widths[sizeof...(Widths) - 1] == 1, "the last step takes one piece");
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const auto step = startPair(rows.swapped);
    Pixel* evenRow = t.Row(rows.even);
    Pixel* oddRow = t.Row(rows.odd);
    std::int32_t piece = 0;
    (TakePieces<PieceBytes, Widths>(step, t.pieces, piece, texture, evenRow, oddRow), ...);
  }
}

using DecodeKernel = void (*)(const std::uint8_t*, Tiles<std::uint8_t>);
using EncodeKernel = void (*)(Tiles<const std::uint8_t>, std::uint8_t*);

// The kernels of one codec path.
struct TileKernels {
  DecodeKernel decode8, decode4;
  EncodeKernel encode8, encode4;
};

#ifdef RASTIK_X86_KERNELS
// The kernels of an x86 path, or null where the processor cannot run it.
const TileKernels* X86Kernels(CodecPath path);
#endif

}  // namespace rastik::swizzle
