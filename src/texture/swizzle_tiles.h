#pragma once

#include <cstddef>
#include <cstdint>

namespace rastik {

// Whole 16 x 4 tiles of the block swizzle map, for textures whose width is a
// multiple of 16 and height a multiple of 4. There the map pairs entries and
// pixels one to one, and each 32-entry piece of a buffer row pair fills 16
// pixels of two picture rows: the even walk row takes the piece's even
// entries, the odd walk row its odd ones, each in a fixed order that only
// depends on whether the band of eight rows is in its second half, where
// groups of four columns trade places.
//
// The picture has one byte a pixel; its row y starts at top + y * stride (a
// TDIB's rows go bottom-up, so its stride is negative). Texture bytes are
// w x h at 8 bits and w / 2 x h at 4 bits.

// Every entry of the texture to its pixel.
void DecodeTiles(const std::uint8_t* bytes, bool fourBit, std::int32_t w, std::int32_t h, std::uint8_t* top,
                 std::ptrdiff_t stride);

// Every pixel to its entry of the texture. At 4 bits each byte is (even
// entry OR odd entry x 16) kept to 8 bits, exactly as nibble packing makes
// it, so pixel values above 15 spill over.
void EncodeTiles(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t w, std::int32_t h, bool fourBit,
                 std::uint8_t* bytes);

// How decode and encode walk the picture. kBest uses the tiles where they
// apply, with the widest byte shuffles the processor runs (AVX-512 here
// means its byte permutation, VBMI, too); the others exist so that tests can
// hold each path against the plain walk. The x86 paths exist only in a
// build for x86.
enum class CodecPath { kBest, kPerPixel, kScalarTiles, kSsse3Tiles, kAvx2Tiles, kAvx512Tiles };

// Whether DecodeTiles and EncodeTiles serve a w x h texture: whole tiles,
// where the map pairs all entries and pixels one to one, every pixel is
// written, and an 8-bit row has no padding; and a path other than the plain
// walk.
bool TilesServe(std::int32_t w, std::int32_t h);

// Whether this build and processor can take the path.
bool CodecPathRuns(CodecPath path);

// The test seam: the path decode and encode take from now on (kBest at
// start), so that a test can hold each path against the plain walk. A path
// that does not run falls back to the scalar tiles.
void SetCodecPathForTesting(CodecPath path);

}  // namespace rastik
