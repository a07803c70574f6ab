// The reference kernels, in plain C++ for every processor, and the choice of
// the kernels decode and encode run.
#include "texture/swizzle_tiles.h"

#include "texture/swizzle_kernels.h"
#include "texture/swizzle_tables.h"

namespace rastik {
namespace {

using swizzle::ForEachPiece;
using swizzle::kOrders;
using swizzle::TileKernels;
using swizzle::Tiles;

// A piece at 8 bits is 32 bytes, one entry each; at 4 bits 16 bytes, with
// entry 2k in the low and entry 2k + 1 in the high nibble of byte k.
template <bool FourBit>
void DecodeScalar(const std::uint8_t* bytes, Tiles<std::uint8_t> t) {
  ForEachPiece<FourBit ? 16 : 32, 1>(bytes, t, [](bool swapped) {
    return [&even = kOrders.even[swapped], &odd = kOrders.odd[swapped]](auto, auto in, auto evenRow,
                                                                        auto oddRow) {
      for (int c = 0; c < 16; ++c) {
        if constexpr (FourBit) {
          evenRow[c] = in[even[c]] & 0x0F;
          oddRow[c] = in[odd[c]] >> 4;
        } else {
          evenRow[c] = in[2 * even[c]];
          oddRow[c] = in[2 * odd[c] + 1];
        }
      }
    };
  });
}

template <bool FourBit>
void EncodeScalar(Tiles<const std::uint8_t> t, std::uint8_t* bytes) {
  ForEachPiece<FourBit ? 16 : 32, 1>(bytes, t, [](bool swapped) {
    return [&even = kOrders.evenInverse[swapped], &odd = kOrders.oddInverse[swapped]](
               auto, auto out, auto evenRow, auto oddRow) {
      for (int k = 0; k < 16; ++k) {
        if constexpr (FourBit) {
          out[k] = static_cast<std::uint8_t>(evenRow[even[k]] | (oddRow[odd[k]] << 4));
        } else {
          out[2 * k] = evenRow[even[k]];
          out[2 * k + 1] = oddRow[odd[k]];
        }
      }
    };
  });
}

constexpr TileKernels kScalar{DecodeScalar<false>, DecodeScalar<true>, EncodeScalar<false>,
                              EncodeScalar<true>};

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

bool TilesServe(std::int32_t w, std::int32_t h) {
  return w > 0 && h > 0 && w % 16 == 0 && h % 4 == 0 && g_path != CodecPath::kPerPixel;
}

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

void SetCodecPathForTesting(CodecPath path) { g_path = path; }

}  // namespace rastik
