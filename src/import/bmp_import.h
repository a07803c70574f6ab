#pragma once

#include "import/true_colour_picture.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// Puts a picture over the texture the view points at: the picture is drawn
// onto a canvas of the surface's size with its colours matched to the
// surface's palette, encoded for the view and written into the archive at
// the view's offset. At 4 bits only entries 0 to 15 may be chosen.
//
// The surface itself is not touched: the caller decodes the view again,
// which gives the drawn pixels after a success, and a failure leaves the
// surface showing what the archive still holds.
// Throws "Canvas does not allow drawing" for an empty surface and "Out of
// memory" / "Out of memory while expanding memory stream" when the texture
// or the archive cannot be had; the archive is then unchanged.
void ImportPicture(const TrueColourPicture& picture, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer);

}  // namespace rastik
