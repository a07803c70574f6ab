#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "import/txd_dictionary.h"
#include "texture/colour_table.h"

namespace rastik {

// The colour table a surface of `depth` bits takes from a dictionary
// texture's palette. Entries of 4 bytes are what Get palette reads at the
// palette's offset. Entries of 2 bytes get each 5-bit component widened to 8
// bits (31 is 255) and, as the fourth byte, 128 for a set alpha bit and 0 for
// a clear one, as the console's 32-bit palettes keep 128 for opaque. The
// block order is undone at 8 bits, as Get palette undoes it; entries past
// those that count, and any past the archive's end, are 0.
Palette TxdPaletteColours(std::span<const std::uint8_t> archive, const TxdPalette& palette, std::int32_t depth);

// A bookmark for each level of a 4- or 8-bit texture: the first named as the
// texture, the next "<name>, level 2" and so on, each at its level's pixels
// at its own size with the size it is stored at, the texture's depth,
// layout and palette. None for a
// direct-colour texture, which the view cannot show.
std::vector<TBookmarkNode> TextureBookmarks(std::span<const std::uint8_t> archive, const TxdTexture& texture);

// The number of textures listed in the dictionary that the whole file is
// (one that starts at its first byte), or nothing when it is not one.
std::optional<std::int32_t> TexturesOfDictionaryFile(std::span<const std::uint8_t> file);

}  // namespace rastik
