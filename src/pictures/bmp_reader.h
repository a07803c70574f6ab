#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "import/picture.h"

namespace rastik {

inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

// Pictures announcing more pixels than this are refused before anything is
// allocated for them: 16384 x 16384, far beyond any texture. Uncompressed
// pixels must also be in the file, so a small file cannot ask for much.
inline constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} << 28;
// RLE data of a few bytes can announce any size, so run-length pictures get
// a lower bound: 4096 x 4096.
inline constexpr std::int64_t kMaxRunLengthPixels = std::int64_t{1} << 24;

// Reads a Windows BMP file in any of the standard forms: 1, 4, 8, 16, 24 and
// 32 bits per pixel, RLE4 and RLE8, bit-field masks, rows top-down or
// bottom-up, and the info headers of 12 (OS/2 core), 40, 64, 108 and 124 bytes.
// 1-, 4- and 8-bit files keep their indices and colour table (IndexedPicture),
// the others give their colours. A file of 0 bytes is the empty picture.
// Throws Error:
//   "Cannot open file \"%s\". %s"  the file cannot be opened or read
//   kBitmapNotValid                it is not a BMP file, or a form not listed
//                                  above, or larger than the bounds above
//   "Stream read error"            it ends before its header, colour table or
//                                  pixel data does
Picture ReadBmpFile(const std::string& path);

// The same for the bytes of a whole file.
Picture DecodeBmp(std::span<const std::uint8_t> file);

}  // namespace rastik
