#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "import/txd_dictionary.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// The dictionary texture whose first level the view shows: a 4- or 8-bit
// texture of more than one level, at the view's offset and depth, shown at
// its own size or its stored one, in its layout.
std::optional<TxdTexture> TextureWithLevelsAt(std::span<const std::uint8_t> archive, const ViewState& view);

// The view of a level of a dictionary texture: its own size, stored padded.
ViewState LevelView(const TxdTexture& texture, std::size_t level);

// Makes the levels past the first again from the first, as the archive holds
// it now: each pixel of level n is the average colour of the 2^n x 2^n
// pixels of level 0 it covers (fewer at an odd edge), matched to the
// texture's palette as an import matches. A level whose picture the first
// level as it was before (`before`, its indices at its own size) gives as
// well is left as it is, bytes and all. Returns how many levels it wrote.
std::int32_t RebuildLevels(TextureBuffer& buffer, const TxdTexture& texture, const TDIB& before);

}  // namespace rastik
