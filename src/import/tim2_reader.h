#pragma once

#include <cstdint>
#include <optional>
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
  // How many palettes the picture holds: its colours in sets of 16 at 4 bits
  // and 256 at 8 bits, a partial last set counted, as far as its palette
  // data goes; at least 1, for a picture whose palette is the grey ramp.
  std::int32_t palettes = 1;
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

// What the file header says: how many pictures follow and where the first
// picture header starts (16, or 128 with a non-zero alignment byte).
struct Tim2FileHeader {
  std::int32_t pictures = 1;  // 1 to 65535
  std::uint64_t firstPicture = 16;
};

// The file header's checks of ReadTim2Header, with its refusals: the magic,
// a version this program reads (3 or 4), and at least one picture.
std::variant<Tim2FileHeader, Tim2Refusal> ReadTim2FileHeader(std::span<const std::uint8_t> file);

// Any picture of a TIM2 file, from its picture header at `start`: checked as
// ReadTim2Header checks the first one, with the same refusals, and palette
// number `palette` (0 for the first) in `palette` of the result. A picture's
// palettes lie one after the other in its palette data, 16 entries apart at
// 4 bits and 256 at 8; each is read as the first is, up to 256 entries from
// its first one, and entries past the picture's palette data keep the grey
// ramp. ReadTim2Header(file) is ReadTim2PictureHeader(file, first picture, 0).
std::variant<Tim2Header, Tim2Refusal> ReadTim2PictureHeader(std::span<const std::uint8_t> file,
                                                            std::uint64_t start, std::int32_t palette = 0);

// Where the picture after the one at `start` begins: `start` plus its total
// size, when that size holds the picture's header, pixel data and palette
// data and the picture ends inside `file`. None otherwise: the file's later
// pictures cannot be told apart from other bytes.
std::optional<std::uint64_t> NextTim2Picture(std::span<const std::uint8_t> file, std::uint64_t start);

}  // namespace rastik
