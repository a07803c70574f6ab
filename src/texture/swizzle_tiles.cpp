// The reference kernels, in plain C++ for every processor, and the choice of
// the kernels decode and encode run.
#include "texture/swizzle_tiles.h"

#include "texture/swizzle_kernels.h"
#include "texture/swizzle_tables.h"

namespace rastik {
namespace {

using swizzle::PairRows;
using swizzle::RowsOfPair;
using swizzle::Order;
using swizzle::kOrders;
using swizzle::TileKernels;
using swizzle::Tiles;

void Decode8Scalar(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.even[rows.swapped];
    const Order& odd = kOrders.odd[rows.swapped];
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      for (int c = 0; c < 16; ++c) {
        evenRow[c] = bytes[2 * even[c]];
        oddRow[c] = bytes[2 * odd[c] + 1];
      }
    }
  }
}

void Decode4Scalar(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.even[rows.swapped];
    const Order& odd = kOrders.odd[rows.swapped];
    std::uint8_t* evenRow = t.Row(rows.even);
    std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16) {
      for (int c = 0; c < 16; ++c) {
        evenRow[c] = bytes[even[c]] & 0x0F;
        oddRow[c] = bytes[odd[c]] >> 4;
      }
    }
  }
}

void Encode8Scalar(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.evenInverse[rows.swapped];
    const Order& odd = kOrders.oddInverse[rows.swapped];
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 32, evenRow += 16, oddRow += 16) {
      for (int k = 0; k < 16; ++k) {
        bytes[2 * k] = evenRow[even[k]];
        bytes[2 * k + 1] = oddRow[odd[k]];
      }
    }
  }
}

void Encode4Scalar(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  for (std::int32_t pair = 0; pair < t.pairs; ++pair) {
    const PairRows rows = RowsOfPair(pair);
    const Order& even = kOrders.evenInverse[rows.swapped];
    const Order& odd = kOrders.oddInverse[rows.swapped];
    const std::uint8_t* evenRow = t.Row(rows.even);
    const std::uint8_t* oddRow = t.Row(rows.odd);
    for (std::int32_t piece = 0; piece < t.pieces; ++piece, bytes += 16, evenRow += 16, oddRow += 16) {
      for (int k = 0; k < 16; ++k)
        bytes[k] = static_cast<std::uint8_t>(evenRow[even[k]] | (oddRow[odd[k]] << 4));
    }
  }
}

constexpr TileKernels kScalar{Decode8Scalar, Decode4Scalar, Encode8Scalar, Encode4Scalar};

// The kernels of a tile path, or null where this build or this processor
// has none.
const TileKernels* KernelsOf(CodecPath path) {
  if (path == CodecPath::kScalarTiles) return &kScalar;
#ifdef RASTIK_X86_KERNELS
  return swizzle::X86Kernels(path);
#else
  return nullptr;
#endif
}

const TileKernels& KernelsFor(CodecPath path) {
  if (path == CodecPath::kBest) {
    for (CodecPath widest : {CodecPath::kAvx512Tiles, CodecPath::kAvx2Tiles, CodecPath::kSsse3Tiles})
      if (const TileKernels* k = KernelsOf(widest)) return *k;
  }
  const TileKernels* k = KernelsOf(path);
  return k ? *k : kScalar;
}

CodecPath g_path = CodecPath::kBest;

}  // namespace

void DecodeTiles(const std::uint8_t* bytes, bool fourBit, std::int32_t w, std::int32_t h, std::uint8_t* top,
                 std::ptrdiff_t stride) {
  const TileKernels& k = KernelsFor(g_path);
  (fourBit ? k.decode4 : k.decode8)(bytes, Tiles<std::uint8_t>{w / 16, h / 2, top, stride});
}

void EncodeTiles(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t w, std::int32_t h, bool fourBit,
                 std::uint8_t* bytes) {
  const TileKernels& k = KernelsFor(g_path);
  (fourBit ? k.encode4 : k.encode8)(Tiles<const std::uint8_t>{w / 16, h / 2, top, stride}, bytes);
}

bool CodecPathRuns(CodecPath path) {
  return path == CodecPath::kBest || path == CodecPath::kPerPixel || KernelsOf(path) != nullptr;
}

void SetCodecPath(CodecPath path) { g_path = path; }

CodecPath ChosenCodecPath() { return g_path; }

}  // namespace rastik
