#pragma once

#include "import/indexed_picture.h"
#include "import/picture.h"
#include "import/true_colour_picture.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// Puts a picture over the texture the view points at: the picture is fitted
// to a canvas of the surface's size (each axis scaled on its own, nearest
// neighbour), its pixels become entries of the surface's applied table, and
// the canvas is encoded for the view and written into the archive at the
// view's offset. At 4 bits only entries 0 to 15 may be chosen.
//
// An index is kept wherever the picture shows it unchanged, so that a
// texture exported and imported untouched comes back byte for byte even when
// its palette holds a colour twice (games fade or animate such entries):
// - an indexed picture: index j stays j when its colour equals entry j of the
//   table; any other index becomes the entry nearest to its colour;
// - a true-colour picture of exactly the view's size: a pixel whose colour
//   equals that of the index the texture already holds there keeps that index;
//   any other pixel becomes the entry nearest to its colour;
// - any other true-colour picture: every pixel becomes the nearest entry.
// Nearest is by red, green and blue: an exact colour wins, ties go to the
// lowest index.
//
// Of the surface only its size and applied table are used: the caller
// decodes the view again, which shows the written pixels after a success,
// while a failure leaves the surface showing what the archive still holds.
// Throws "Canvas does not allow drawing" for an empty surface and "Out of
// memory" / "Out of memory while expanding memory stream" when the texture
// or the archive cannot be had; the archive is then unchanged.
//
// IndexRule::kNearestColour leaves the indices aside: every pixel, of
// either kind of picture, becomes the entry nearest to its colour.
enum class IndexRule { kKeepIndices, kNearestColour };
void ImportPicture(const TrueColourPicture& picture, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer, IndexRule rule = IndexRule::kKeepIndices);
void ImportPicture(const IndexedPicture& picture, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer, IndexRule rule = IndexRule::kKeepIndices);
void ImportPicture(const Picture& picture, const ViewState& view, const TDIB& surface, TextureBuffer& buffer,
                   IndexRule rule = IndexRule::kKeepIndices);

// How many distinct colours of the picture no entry in play for this view
// holds exactly, so that ImportPicture gave them the nearest entry. Counted
// over the whole picture: a colour that scaling leaves out counts too.
std::size_t ColoursNotInPalette(const Picture& picture, const ViewState& view, const TDIB& surface);

}  // namespace rastik
