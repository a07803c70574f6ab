#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "texture/colour_table.h"

namespace rastik {

inline constexpr const char* kGraphicDataNotFound = "Graphic data not found.";
inline constexpr const char* kGraphicDataDepth = "Graphic data must be 4 or 8 bpp.";

// What a TIM2 file's headers say of its first picture, checked against the
// file: its rows and palette entries lie inside it.
struct Tim2Header {
  std::int32_t bitCount = 8;  // 4 or 8
  std::int32_t width = 0;     // 1 to 65535
  std::int32_t height = 0;    // 1 to 65535
  // The file's entries first; the rest keep the grey ramp.
  Palette palette = GreyRamp();
  // Clear when the file's entries lie in the console's palette block order.
  bool plainOrder = false;
  // Where the pixel rows start, from the start of the file.
  std::uint32_t pixelStart = 0;
};

// The first picture of a TIM2 file, unpacked.
struct Tim2Picture : Tim2Header {
  // One index per pixel, width x height, top row first.
  std::vector<std::uint8_t> pixels;
};

// Why a file gives no picture. An empty message means the file is dropped
// without a word (not a TIM2 file, or a version this program does not read).
struct Tim2Refusal {
  std::string message;
};

// Reads the first picture of a TIM2 file: 4- or 8-bit indexed, with a 16-,
// 24- or 32-bit palette or none. Nothing outside `file` is read: a file whose
// header, pixel rows or palette entries run past its end, or whose picture has
// a width or height of 0, gets "Graphic data not found.". Throws "Out of
// memory" only when the pixels cannot be held.
std::variant<Tim2Picture, Tim2Refusal> ReadTim2(std::span<const std::uint8_t> file);

// The checks and the header of ReadTim2, with the same refusals, but no
// pixels unpacked: cheap enough to try at every place an archive holds "TIM2".
std::variant<Tim2Header, Tim2Refusal> ReadTim2Header(std::span<const std::uint8_t> file);

}  // namespace rastik
