#pragma once

#include <cstdint>
#include <span>

#include "texture/colour_table.h"
#include "texture/texture_buffer.h"

namespace rastik {

// The palette stored at `offset` in the archive, as Get palette installs it:
// up to 1024 bytes are read there (the buffer's position moves on past them);
// a 4-bit view takes 16 entries and any other depth 256; entries the read did
// not reach, and entries past 16 at 4 bits, are 0. Only an 8-bit view undoes
// the block order. Never fails: near or past the end fewer bytes arrive.
Palette ReadArchivePalette(TextureBuffer& buffer, std::int32_t offset, std::int32_t viewBpp);

// The same palette from the archive's bytes, with no position to move, so
// that a worker thread can show a place before the user applies it there.
Palette ArchivePaletteAt(std::span<const std::uint8_t> archive, std::int32_t offset, std::int32_t viewBpp);

// The first `entries` entries of 2 bytes (at most 256) stored at `offset`:
// each 5-bit component widened to 8 bits (31 is 255) and, as the fourth
// byte, 128 for a set top bit and 0 for a clear one, as the console's
// 32-bit palettes keep 128 for opaque; the block order undone when the view
// is exactly 8 bits deep, as Get palette undoes it. Entries past those, and
// any past the archive's end, are 0.
Palette SixteenBitPaletteAt(std::span<const std::uint8_t> archive, std::int64_t offset, std::int32_t entries,
                            std::int32_t viewBpp);

}  // namespace rastik
