#pragma once

#include <cstdint>
#include <span>

#include "texture/tdib.h"
#include "texture/swizzle_tiles.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// Decoding and encoding of the layouts beside the block arrangement (rows
// in plain order, either nibble first, and the console's own 4-bit
// arrangement). The walk covers the surface or picture given; the view
// gives the bytes. Pixels whose bytes the texture does not hold read as 0.

// Decodes the view (its layout is not the block arrangement) into the
// 8-bit surface: every pixel is set, the padding of each row to 0. The
// path picks the kernels of the console's 4-bit arrangement (kPerPixel: the
// map, pixel by pixel), so that tests can hold each against the map.
void DecodeLayout(std::span<const std::uint8_t> archive, const ViewState& view, TDIB& surface,
                  CodecPath path = CodecPath::kBest);

// Encodes the picture (4 or 8 bits) into `bytes`, TextureByteCount(view)
// long. Rows in plain order set every byte; the console's 4-bit
// arrangement sets only the nibbles of the picture's pixels, and `bytes`
// keeps what it held between them.
void EncodeLayout(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes,
                  CodecPath path = CodecPath::kBest);

// Whether encoding the view writes only its pixels' nibbles, so that its
// bytes must first hold what the archive holds there.
bool LayoutKeepsBytesBetween(const ViewState& view);

}  // namespace rastik
