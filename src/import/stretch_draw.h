#pragma once

#include <cstdint>
#include <vector>

#include "import/true_colour_picture.h"
#include "texture/tdib.h"

namespace rastik {

inline constexpr const char* kCanvasNotDrawable = "Canvas does not allow drawing";

// The source column (or row) that destination column x samples when a line
// of `source` pixels is stretched to `destination` pixels by nearest
// neighbour: the pixel under the centre of x, floor((x + 0.5) * source /
// destination). Equal sizes map 1:1; both sizes must be at least 1.
std::int32_t SourceIndex(std::int32_t x, std::int32_t source, std::int32_t destination);

// SourceIndex for every destination column 0 to destination - 1. Throws
// "Out of memory" when the list cannot be had.
std::vector<std::int32_t> SourceColumns(std::int32_t source, std::int32_t destination);

// Draws the picture onto the whole surface (0, 0, Width, Height), each axis
// scaled on its own by nearest neighbour, with no blending. Each pixel gets the
// index of the nearest colour of the surface's applied table (ColourMatcher),
// among the entries its depth can show. Only the pixels are written; row
// padding stays as it was. An empty picture draws nothing.
// Throws "Canvas does not allow drawing" for an empty surface.
void StretchDraw(const TrueColourPicture& picture, TDIB& surface);

}  // namespace rastik
