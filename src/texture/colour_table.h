#pragma once

#include <array>
#include <cstdint>

namespace rastik {

// A colour table: 256 entries of 4 bytes in the order blue, green, red,
// reserved. Entry i is the colour of pixel value i. The reserved byte is
// carried along untouched and plays no part in display or colour matching.
using Palette = std::array<std::uint8_t, 1024>;

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = 1024;

// Entry i = blue i, green i, red i, reserved 0: what every new surface starts with.
constexpr Palette GreyRamp() {
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    p[4 * i + 0] = static_cast<std::uint8_t>(i);
    p[4 * i + 1] = static_cast<std::uint8_t>(i);
    p[4 * i + 2] = static_cast<std::uint8_t>(i);
    p[4 * i + 3] = 0;
  }
  return p;
}

}  // namespace rastik
