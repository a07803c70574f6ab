// The reference kernels, in plain C++ for every processor, and the choice of
// the kernels decode and encode run.
#include "texture/swizzle_tiles.h"

#include <algorithm>
#include <vector>

#include "texture/swizzle_kernels.h"
#include "texture/swizzle_tables.h"

namespace rastik {
namespace {

using swizzle::CutOf;
using swizzle::DecodeKernel;
using swizzle::ForEachPiece;
using swizzle::kOrders;
using swizzle::TileCut;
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

// Pairs from the first on whose pieces stay inside the first `limit`
// entries, at most `pairs`.
std::int32_t PairsInside(const TileCut& cut, std::int64_t limit, std::int32_t w) {
  if (limit < cut.Reach()) return 0;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(cut.pairs, (limit - cut.Reach()) / (2 * std::int64_t{w}) + 1));
}

}  // namespace

bool TilesServe(std::int32_t w, std::int32_t h, CodecPath path) {
  return w >= 16 && h > 0 && path != CodecPath::kPerPixel;
}

// The pairs whose pieces lie inside the bytes read straight from them; the
// pairs that reach past them read a copy with zeros past what the texture
// holds, and the pairs that start past them read zeros alone, one pair's
// worth, so that a view far past a small archive costs no copy of its size.
// Picture rows that a pair's walk rows send past the picture go to the spare
// row. At a height of 4n + 2 the walk reaches picture row h - 1 from no
// position.
void DecodeTiles(const std::uint8_t* bytes, std::int64_t present, bool fourBit, std::int32_t w, std::int32_t h,
                 std::uint8_t* top, std::ptrdiff_t stride, CodecPath path) {
  const TileKernels& k = KernelsFor(path);
  const DecodeKernel decode = fourBit ? k.decode4 : k.decode8;
  const TileCut cut = CutOf(w, h);
  const int perByte = fourBit ? 1 : 0;  // entries to bytes: a shift
  const std::int64_t pairEntries = 2 * std::int64_t{w};
  const std::int32_t inside = PairsInside(cut, present << perByte, w);
  const auto zerosFrom = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      ((present << perByte) + pairEntries - 1) / pairEntries, inside, cut.pairs));
  const std::int64_t first = inside * pairEntries;
  std::vector<std::uint8_t> padded, zeros, spare;
  if (inside < zerosFrom) {
    const std::int64_t end = (zerosFrom - 1) * pairEntries + cut.Reach();
    padded.assign(static_cast<std::size_t>((end - first) >> perByte), 0);
    const std::int64_t from = first >> perByte;
    const std::int64_t to = std::min(present, end >> perByte);
    if (to > from) std::copy(bytes + from, bytes + to, padded.begin());
  }
  if (zerosFrom < cut.pairs) zeros.assign(static_cast<std::size_t>(cut.Reach() >> perByte) + 1, 0);
  if (h % 4 != 0) spare.assign(16 * (static_cast<std::size_t>(cut.pieces) + 1), 0);

  Tiles<std::uint8_t> t{cut.pieces, cut.edge, 0, inside, std::ptrdiff_t{w} << (1 - perByte),
                        top,        stride,   h, spare.data()};
  if (inside > 0) decode(bytes, t);
  if (inside < zerosFrom) {
    t.firstPair = inside;
    t.pairs = zerosFrom - inside;
    decode(padded.data(), t);
  }
  t.pairs = 1;
  for (t.firstPair = zerosFrom; t.firstPair < cut.pairs; ++t.firstPair) decode(zeros.data(), t);
  if (h % 4 == 2) std::fill_n(top + (h - 1) * stride, w, 0);
}

// Later walk positions win where two share an entry, and those are only the
// edge piece of one pair and the first piece of the next, which overwrites
// it. So the pairs that write inside the bytes go straight there, pair
// after pair; the rest go through entries of a byte each, with zeros past
// the texture, from a pair that writes all of its first piece, so that
// nothing written before reaches into them. At an odd height the last pair
// has only its even walk row: it is encoded apart and only its even entries
// are taken, while its odd ones keep what the pair before left there; at 4
// bits those entries are packed last, as nibble packing packs them. At 4
// bits and an even height the rest need no entries: the kernel packs them
// into bytes of their own, as it packs the pairs before.
void EncodeTiles(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t w, std::int32_t h, bool fourBit,
                 std::uint8_t* bytes, CodecPath path) {
  const TileKernels& k = KernelsFor(path);
  const TileCut cut = CutOf(w, h);
  const std::int32_t bothRows = h / 2;  // pairs that have both walk rows
  const std::int64_t entries = fourBit ? 2 * std::int64_t{w / 2} * h : std::int64_t{w} * h;
  std::int32_t inside = std::min(PairsInside(cut, entries, w), bothRows);
  if (inside == bothRows && inside < cut.pairs && inside > 0 && cut.edge > 0) --inside;
  const std::int64_t first = 2 * std::int64_t{inside} * w;
  const std::int64_t end = 2 * std::int64_t{cut.pairs - 1} * w + cut.Reach();
  // With no lone walk row at 4 bits, the rest are packed by the kernel.
  const bool packRest = fourBit && bothRows == cut.pairs;
  std::vector<std::uint8_t> rest, lone, spare;
  if (inside < cut.pairs) rest.assign(static_cast<std::size_t>((end - first) >> (packRest ? 1 : 0)), 0);
  if (bothRows < cut.pairs) lone.assign(static_cast<std::size_t>(cut.Reach()), 0);
  if (h % 4 != 0) spare.assign(16 * (static_cast<std::size_t>(cut.pieces) + 1), 0);

  auto run = [&](bool packed, std::uint8_t* to, std::int32_t firstPair, std::int32_t pairs) {
    const std::ptrdiff_t pairBytes = packed ? w : 2 * std::ptrdiff_t{w};
    (packed ? k.encode4 : k.encode8)({cut.pieces, cut.edge, firstPair, pairs, pairBytes, top, stride, h,
                                      spare.data()},
                                     to);
  };
  if (inside > 0) run(fourBit, bytes, 0, inside);
  if (inside == cut.pairs) return;
  if (packRest) {
    run(true, rest.data(), inside, cut.pairs - inside);
    std::copy_n(rest.begin(), static_cast<std::size_t>((entries - first) / 2), bytes + first / 2);
    return;
  }
  run(false, rest.data(), inside, bothRows - inside);
  if (bothRows < cut.pairs) {
    run(false, lone.data(), bothRows, 1);
    std::uint8_t* at = rest.data() + (2 * std::int64_t{bothRows} * w - first);
    for (std::size_t i = 0; i < lone.size(); i += 2) at[i] = lone[i];
  }
  const auto count = static_cast<std::size_t>(entries - first);
  if (!fourBit) {
    std::copy_n(rest.begin(), count, bytes + first);
    return;
  }
  std::uint8_t* out = bytes + first / 2;
  for (std::size_t i = 0; i < count / 2; ++i)
    out[i] = static_cast<std::uint8_t>(rest[2 * i] | (rest[2 * i + 1] << 4));
}

bool CodecPathRuns(CodecPath path) {
  return path == CodecPath::kBest || path == CodecPath::kPerPixel || KernelsOf(path) != nullptr;
}

CodecPath BestCodecPath() {
  for (CodecPath widest : {CodecPath::kAvx512Tiles, CodecPath::kAvx2Tiles, CodecPath::kSsse3Tiles})
    if (KernelsOf(widest)) return widest;
  return CodecPath::kScalarTiles;
}

const char* CodecPathName(CodecPath path) {
  switch (path) {
    case CodecPath::kBest:
      return "best";
    case CodecPath::kPerPixel:
      return "per pixel";
    case CodecPath::kScalarTiles:
      return "portable tiles";
    case CodecPath::kSsse3Tiles:
      return "SSSE3 tiles";
    case CodecPath::kAvx2Tiles:
      return "AVX2 tiles";
    case CodecPath::kAvx512Tiles:
      return "AVX-512 (VBMI) tiles";
  }
  return "?";
}

}  // namespace rastik
