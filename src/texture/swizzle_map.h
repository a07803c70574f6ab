#pragma once

#include <cstdint>

namespace rastik {

// The console's 8-bit texture block arrangement. Each run of 32 entries of
// the index buffer holds 16 neighbouring pixels of two picture rows that lie
// two rows apart, interleaved; rows 1 and 2 of every band of four trade
// places, and in rows 4 to 7 of every band of eight neighbouring groups of
// four columns trade places. One definition serves decoding and encoding.

inline constexpr std::uint8_t kSwizzleOffsets[8] = {0, 16, 2, 18, 17, 1, 19, 3};
// Two tables in one array; neither the zeros nor the split are slack.
// [0..3], indexed by y & 3, is the row step: rows 1 and 2 of every band of
// four trade places (+1, -1), rows 0 and 3 stay (0). [4..5], indexed by
// 4 + ((x >> 2) & 1) and taken only in rows 4 to 7 of a band of eight, is
// the column step: an even group of four columns moves 4 right, an odd one
// 4 left.
inline constexpr std::int32_t kSwizzleSteps[6] = {0, 1, -1, 0, 4, -4};

struct SwizzlePlace {
  std::int64_t index;  // entry of the index buffer (the archive's byte order)
  std::int32_t x;      // picture column
  std::int32_t y;      // picture row
};

// For row width w >= 1 and walk position (x, y) with x, y >= 0. The index is
// 64-bit because the walk of a ragged size can run past w * h, and w * h
// itself need not fit 32 bits; callers compare it with the buffer's length.
constexpr SwizzlePlace SwizzleMap(std::int32_t w, std::int32_t x, std::int32_t y) {
  const std::int32_t p = y & 1;
  const std::int32_t q = (y >> 2) & 1;
  const std::int32_t g = x >> 4;
  const std::int32_t k = (x >> 2) & 3;
  const std::int32_t s = x & 3;
  const std::int64_t index = static_cast<std::int64_t>(y - p) * w + 32 * static_cast<std::int64_t>(g) +
                             4 * s + kSwizzleOffsets[4 * p + k];
  const std::int32_t px = q ? x + kSwizzleSteps[4 + ((x >> 2) & 1)] : x;
  const std::int32_t py = y + kSwizzleSteps[y & 3];
  return {index, px, py};
}

}  // namespace rastik
