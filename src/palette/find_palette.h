#pragma once

#include <cstdint>
#include <optional>

#include "texture/colour_table.h"
#include "texture/texture_buffer.h"

namespace rastik {

// Where the archive stores the first `count` entries of `palette`: the lowest
// byte position (any alignment) holding their stored form, in block order
// when the view is exactly 8 bits deep. None when the archive does not hold
// it, is smaller than 4 x count bytes, or count lies outside 1 to 256. The
// buffer and its position are left alone.
std::optional<std::int32_t> FindPalette(const TextureBuffer& buffer, const Palette& palette,
                                        int count, std::int32_t viewBpp);

}  // namespace rastik
