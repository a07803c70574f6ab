#pragma once

#include "texture/colour_table.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// What Go to and the selection of a bookmark do to the shown surface: it
// takes the view's size (emptied for a size of 0 or less), and a palette,
// when one is given, is installed and applied. Throws the surface's errors
// for a size it cannot take.
void FitSurface(TDIB& surface, const ViewState& view, const Palette* palette);

// A new 8-bit surface fitted to the view with the palette applied, its
// pixels all 0: what an import of a place that is not shown matches against.
TDIB SurfaceForView(const ViewState& view, const Palette& palette);

// The view decoded onto such a surface: what the window shows, and its
// exports write, after a bookmark with this place and palette is selected.
TDIB DecodedSurface(const TextureBuffer& buffer, const ViewState& view, const Palette& palette);

}  // namespace rastik
