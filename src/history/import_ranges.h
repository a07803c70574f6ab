#pragma once

#include <vector>

#include "history/archive_change.h"
#include "texture/colour_table.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// The archive bytes an import into the view may write, for its undo step:
// the view's texture (also past the archive's end), and for a TIM2 import
// the stored palette it replaces, where the surface's palette is found.
std::vector<ArchiveRange> PictureImportRanges(const ViewState& view);
std::vector<ArchiveRange> Tim2ImportRanges(const TextureBuffer& buffer, const Palette& surfacePalette,
                                           const ViewState& view);

}  // namespace rastik
