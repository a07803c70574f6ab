#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "import/txd_dictionary.h"

namespace rastik {

// The raster header of a PS2 texture, 64 bytes, little-endian:
//    0  i32 width, i32 height, i32 depth
//   12  u16 raster format, u16 raster version
//   16  u64 TEX0 (not read)
//   24  u32 palette offset (not read), u32 TEX1 low (bits 2-4: mipmap levels - 1)
//   32  u64 mipmap base pointers, twice (not read)
//   48  u32 pixel size, palette size, total size, mipmap value (the last two not read)
inline constexpr std::size_t kRasterHeaderBytes = 64;

struct TxdRasterHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  std::uint16_t format = 0;
  std::uint16_t version = 0;
  std::uint32_t tex1Low = 0;
  std::uint32_t pixelSize = 0;    // of the data given to the levels, transfer headers included
  std::uint32_t paletteSize = 0;  // of the data given to the palette
};

// Reads the 64 bytes at `header`, which the caller has checked lie in its buffer.
TxdRasterHeader ReadRasterHeader(const std::uint8_t* header);

struct TxdProblem {
  TxdFault fault;
  std::string reason;
};

// Sets the texture's size, depth, layout, levels and palette from its raster
// header and the place of its data, [dataStart, dataEnd) in the archive, in a
// dictionary of `dictionaryVersion` (ChunkVersion). The levels lie one after
// another from the data's start, within the declared pixel size; the palette
// lies past the declared pixel size. Nothing is read; a problem says what
// does not fit, and the texture is then to be passed over.
std::optional<TxdProblem> PlaceRaster(const TxdRasterHeader& header, std::uint32_t dictionaryVersion,
                                      std::uint64_t dataStart, std::uint64_t dataEnd, TxdTexture& texture);

}  // namespace rastik
