#pragma once

#include <cstddef>
#include <cstdint>

namespace rastik {

// The block swizzle map by whole 16 x 4 tiles, for textures at least 16
// pixels wide. Each 32-entry piece of a buffer row pair fills 16 pixels of
// two picture rows: the even walk row takes the piece's even entries, the
// odd walk row its odd ones, each in a fixed order that only depends on
// whether the band of eight rows is in its second half, where groups of four
// columns trade places. Where the width is not a multiple of 16 or the height
// not one of 4, the tiles take the columns and rows past the whole tiles as
// well, and the results are those of the plain walk: pixels that no walk
// position reaches decode to 0, entries that none reaches encode to 0, and
// entries the walk sends past the texture are read as 0 and not written.
//
// The picture has one byte a pixel; its row y starts at top + y * stride (a
// TDIB's rows go bottom-up, so its stride is negative). Texture bytes are
// w x h at 8 bits and (w div 2) x h at 4 bits.

// How decode and encode walk the picture. kBest uses the tiles where they
// apply, with the widest byte shuffles the processor runs (AVX-512 here
// means its byte permutation, VBMI, too); the others exist so that tests can
// hold each path against the plain walk. The x86 paths exist only in a
// build for x86. A tile path that does not run falls back to the scalar
// tiles.
enum class CodecPath { kBest, kPerPixel, kScalarTiles, kSsse3Tiles, kAvx2Tiles, kAvx512Tiles };

// Every entry of the texture to its pixel. Only the first `present` texture
// bytes are read; the entries of the others read as 0. Throws std::bad_alloc
// before writing a pixel.
void DecodeTiles(const std::uint8_t* bytes, std::int64_t present, bool fourBit, std::int32_t w, std::int32_t h,
                 std::uint8_t* top, std::ptrdiff_t stride, CodecPath path);

// Every pixel to its entry of the texture, and every texture byte written.
// At 4 bits each byte is (even entry OR odd entry x 16) kept to 8 bits,
// exactly as nibble packing makes it, so pixel values above 15 spill over.
// Throws std::bad_alloc before writing a byte.
void EncodeTiles(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t w, std::int32_t h, bool fourBit,
                 std::uint8_t* bytes, CodecPath path);

// Whether DecodeTiles and EncodeTiles serve a w x h texture on the path: at
// least one whole piece a row pair, and a path other than the plain walk.
bool TilesServe(std::int32_t w, std::int32_t h, CodecPath path);

// Whether this build and processor can take the path.
bool CodecPathRuns(CodecPath path);

// The path kBest takes on this processor, and a path's name for reports.
CodecPath BestCodecPath();
const char* CodecPathName(CodecPath path);

}  // namespace rastik
