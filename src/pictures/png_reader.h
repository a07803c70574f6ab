#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "import/picture.h"

namespace rastik {

inline constexpr const char* kPngNotValid = "PNG image is not valid";
inline constexpr const char* kPngCutShort = "PNG image is cut short";

// Pictures announcing more pixels than this are refused before they are
// decoded, as BMP files are: 16384 x 16384, half that many at 16 bits a channel.
inline constexpr std::int64_t kMaxPngPixels = std::int64_t{1} << 28;

// Reads a PNG file in any form Qt's reader takes: palette, grey, grey with
// alpha, RGB or RGBA, 1 to 16 bits, interlaced or not. A palette file keeps
// its indices and PLTE colours (IndexedPicture); every other form gives its
// colours, alpha playing no part and 16-bit channels brought to 8 bits.
// Throws Error:
//   "Cannot open file \"%s\". %s"  the file cannot be opened or read
//   kPngCutShort                   the file ends before its IEND chunk does
//                                  (an empty file, or one that is being written)
//   kPngNotValid                   it is not a PNG file, its data is damaged,
//                                  or it is larger than the bound above
Picture ReadPngFile(const std::string& path);

// The same for the bytes of a whole file.
Picture DecodePng(std::span<const std::uint8_t> file);

}  // namespace rastik
