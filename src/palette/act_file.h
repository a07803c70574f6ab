#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "texture/colour_table.h"

namespace rastik {

// A Photoshop colour table: 256 entries of red, green, blue, entry 0 first.
inline constexpr int kActFileBytes = 768;

// Reads the first 768 bytes of an .act file (never more, however large the
// file) into a new palette: red, green and blue as stored, reserved 0, in the
// file's order. Entries a short file does not reach are black. Throws Error
// "Cannot open file \"%s\". %s" when the file cannot be opened or read.
Palette LoadActPalette(const std::string& path);

// The same conversion from bytes already read; bytes past 768 are ignored.
Palette ActPaletteFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace rastik
