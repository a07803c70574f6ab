#pragma once

// What the tile kernels share: how the tiles cut a texture, the shape they
// walk, the one loop that walks it, and the set of four kernels that makes a
// codec path. The scalar kernels live in swizzle_tiles.cpp, the x86 ones in
// swizzle_tiles_x86.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "texture/swizzle_tables.h"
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

// How the tiles cut a walk of width w >= 16 and height h. Walk rows 2k and
// 2k + 1 make row pair k, whose entries start at 2k * w for every width: the
// map's row term is (y - y % 2) * w. Piece g of a pair, its entries 32g to
// 32g + 31, serves columns 16g to 16g + 15 exactly as at a width of 16n, so
// the kernels serve a ragged size pair by pair. The `edge` columns past the
// whole pieces take one more piece, of which only they are inside the walk;
// its entries run 32 - 2 * edge into the next pair's first piece, which that
// pair, coming later in the walk, overwrites. The last pair lacks its odd
// walk row when h is odd, and a pair's picture rows can lie past h.
struct TileCut {
  std::int32_t pieces;  // whole pieces of each row pair: w / 16
  std::int32_t edge;    // columns past them: w % 16
  std::int32_t pairs;   // row pairs that hold a walk row: (h + 1) / 2
  // Entries from the start of a pair that its pieces reach.
  std::int64_t Reach() const { return 32 * std::int64_t{pieces} + (edge > 0 ? 32 : 0); }
};

constexpr TileCut CutOf(std::int32_t w, std::int32_t h) { return {w / 16, w % 16, h / 2 + h % 2}; }

// The shape every kernel walks: `pairs` buffer row pairs from `firstPair`
// on, each `pairBytes` texture bytes after the one before, of `pieces` whole
// pieces and, when `edge` is not 0, the piece that holds the last `edge`
// columns. A piece is 32 entries of a row pair: 16 columns of two picture
// rows. Picture rows from `height` on are outside the picture: they go to
// `spare`, 16 * (pieces + 1) pixels, which a decode may scribble on and which
// an encode reads as 0.
template <typename Pixel>
struct Tiles {
  std::int32_t pieces;
  std::int32_t edge;
  std::int32_t firstPair;
  std::int32_t pairs;
  std::ptrdiff_t pairBytes;
  Pixel* top;
  std::ptrdiff_t stride;
  std::int32_t height;
  Pixel* spare;
  Pixel* Row(std::int32_t y) const { return y < height ? top + y * stride : spare; }
};

// Copies n < 16 pixels with at most two moves of a fixed size; n is the same
// for every pair of a texture, so the branches are predicted.
RASTIK_ALWAYS_INLINE void CopyFew(std::uint8_t* to, const std::uint8_t* from, std::int32_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *to = *from;
  }
}

// The edge piece goes through two 16-pixel rows of its own. kEdgeKeep clears
// the pixels whose walk column lies outside the walk: a decode shows 0 there,
// which no walk position reaches, and an encode reads 0, as past the edge, so
// that the entries of walk columns outside the walk come out 0.
struct EdgeRows {
  alignas(16) std::uint8_t even[16];
  alignas(16) std::uint8_t odd[16];

  RASTIK_ALWAYS_INLINE void KeepOnly(const Order& keep) {
    for (int c = 0; c < 16; ++c) {
      even[c] &= keep[c];
      odd[c] &= keep[c];
    }
  }
};

template <std::int32_t PieceBytes, std::int32_t Width, typename Step, typename Texture, typename Pixel,
          std::size_t... k>
RASTIK_ALWAYS_INLINE void TakeRun(const Step& step, Texture* texture, Pixel* evenRow, Pixel* oddRow,
                                  std::index_sequence<k...>) {
  (step(std::integral_constant<std::int32_t, Width>{}, texture + PieceBytes * Width * static_cast<std::int32_t>(k),
        evenRow + 16 * Width * static_cast<std::int32_t>(k), oddRow + 16 * Width * static_cast<std::int32_t>(k)),
   ...);
}

// `Times` steps of `Width` pieces one after another, written out rather than
// looped, when that many pieces remain; whether they did.
template <std::int32_t PieceBytes, std::int32_t Width, std::int32_t Times, typename Step, typename Texture,
          typename Pixel>
RASTIK_ALWAYS_INLINE bool TakeBlock(const Step& step, std::int32_t pieces, std::int32_t& piece, Texture*& texture,
                                    Pixel*& evenRow, Pixel*& oddRow) {
  constexpr std::int32_t n = Width * Times;
  if (piece + n > pieces) return false;
  TakeRun<PieceBytes, Width>(step, texture, evenRow, oddRow, std::make_index_sequence<Times>{});
  piece += n;
  texture += PieceBytes * n;
  evenRow += 16 * n;
  oddRow += 16 * n;
  return true;
}

// Every step of `Width` pieces that fits: blocks of 8 while they fit, then a
// block of 4, of 2 and a single step where each fits. A row pair is only a
// few steps long, and a loop that ends after a few turns, pair after pair,
// has its exit mispredicted often enough to cost a fifth of the time; so the
// steps go in written-out blocks chosen by tests that come out the same for
// every pair of a texture: a row of up to 15 steps of a width turns no loop
// more than once.
template <std::int32_t PieceBytes, std::int32_t Width, typename Step, typename Texture, typename Pixel>
RASTIK_ALWAYS_INLINE void TakePieces(const Step& step, std::int32_t pieces, std::int32_t& piece,
                                     Texture*& texture, Pixel*& evenRow, Pixel*& oddRow) {
  while (TakeBlock<PieceBytes, Width, 8>(step, pieces, piece, texture, evenRow, oddRow)) {
  }
  TakeBlock<PieceBytes, Width, 4>(step, pieces, piece, texture, evenRow, oddRow);
  TakeBlock<PieceBytes, Width, 2>(step, pieces, piece, texture, evenRow, oddRow);
  TakeBlock<PieceBytes, Width, 1>(step, pieces, piece, texture, evenRow, oddRow);
}

// The loop of every kernel, decode and encode alike. For each row pair,
// `startPair(swapped)` loads what the pair needs and returns its step;
// step(width, texture, evenRow, oddRow) handles `width` pieces (an
// integral_constant): PieceBytes * width texture bytes and 16 * width pixels
// of each row. The widths go widest first, each while that many pieces of the
// pair remain, so the last one is 1; the edge piece takes the last one too.
//
// A kernel with a target attribute also carries `flatten`, and its lambdas
// the same target (a lambda does not inherit it): so the loop and the steps
// are compiled into the kernel, for its instruction set.
template <std::int32_t PieceBytes, std::int32_t... Widths, typename Texture, typename Pixel,
          typename StartPair>
RASTIK_ALWAYS_INLINE void ForEachPiece(Texture* texture, Tiles<Pixel> t, StartPair startPair) {
  constexpr std::int32_t widths[] = {Widths...};
  static_assert(widths[sizeof...(Widths) - 1] == 1, "the last step takes one piece");
  constexpr bool encode = std::is_const_v<Pixel>;
  const std::array<Order, 2>& keep = kEdgeKeep[t.edge];
  for (std::int32_t n = 0; n < t.pairs; ++n) {
    const PairRows rows = RowsOfPair(t.firstPair + n);
    const auto step = startPair(rows.swapped);
    Pixel* evenRow = t.Row(rows.even);
    Pixel* oddRow = t.Row(rows.odd);
    Texture* in = texture + n * t.pairBytes;
    // An encode copies its edge pixels in before the whole pieces and reads
    // them back whole after them, so that the wide loads find the narrow
    // stores done instead of waiting on them.
    EdgeRows edge;
    if constexpr (encode) {
      if (t.edge > 0) {
        edge = {};
        CopyFew(edge.even, evenRow + 16 * t.pieces, t.edge);
        CopyFew(edge.odd, oddRow + 16 * t.pieces, t.edge);
      }
    }
    std::int32_t piece = 0;
    (TakePieces<PieceBytes, Widths>(step, t.pieces, piece, in, evenRow, oddRow), ...);
    if (t.edge == 0) continue;
    if constexpr (encode) {
      edge.KeepOnly(keep[rows.swapped]);
      step(std::integral_constant<std::int32_t, 1>{}, in, static_cast<const std::uint8_t*>(edge.even),
           static_cast<const std::uint8_t*>(edge.odd));
    } else {
      step(std::integral_constant<std::int32_t, 1>{}, in, edge.even, edge.odd);
      edge.KeepOnly(keep[rows.swapped]);
      CopyFew(evenRow, edge.even, t.edge);
      CopyFew(oddRow, edge.odd, t.edge);
    }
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
