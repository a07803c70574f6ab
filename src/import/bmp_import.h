#pragma once

#include "import/true_colour_picture.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// Puts a picture over the texture the view points at: the picture is drawn
// onto `surface` (the view-sized 8-bit surface) with its colours matched to
// the surface's palette, encoded for the view and written into the archive
// at the view's offset. At 4 bits only entries 0 to 15 may be chosen, so for
// the draw entries 16 to 255 become copies of entry 0; the palette is put
// back afterwards whether or not the draw succeeds.
//
// Leaves the pixels of `surface` as drawn; the caller decodes the view again.
// Throws "Canvas does not allow drawing" for an empty surface (the archive is
// then unchanged) and "Out of memory" / "Out of memory while expanding memory
// stream" when the texture or the archive cannot be had.
void ImportPicture(const TrueColourPicture& picture, TDIB& surface, TextureBuffer& buffer,
                   const ViewState& view);

}  // namespace rastik
