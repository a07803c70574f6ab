/*
 * Turns a dictionary's textures into bookmarks, one per level, and counts the textures of a file
 * that is itself a dictionary. TextureBookmarks has TxdPaletteColours build the colour table once,
 * and each level's bookmark gets a copy. TexturesOfDictionaryFile stands apart and runs the
 * dictionary search itself.
 */
#include "import/txd_bookmarks.h"

#include <string>

#include "common/little_endian.h"
#include "palette/archive_palette.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

// The top bits are repeated in the low three, so the scale reaches both ends: 16 becomes 128 | 4 =
// 132.
std::uint8_t Widened(std::uint16_t entry, int shift) {
  const auto c = static_cast<std::uint8_t>((entry >> shift) & 31);
  return static_cast<std::uint8_t>(c << 3 | c >> 2);
}

Palette FromSixteenBitEntries(std::span<const std::uint8_t> archive, const TxdPalette& palette) {
  Palette colours{};
  for (std::int32_t i = 0; i < palette.entries && i < kPaletteEntries; ++i) {
    // Worked out in 64 bits, so an offset near the 32-bit limit cannot overflow.
    const std::int64_t at = std::int64_t{palette.offset} + 2 * i;
    if (at < 0 || at + 2 > static_cast<std::int64_t>(archive.size())) break;
    const std::uint16_t entry = ReadLE16(archive.data() + at);
    colours[4 * i + 0] = Widened(entry, 10);
    colours[4 * i + 1] = Widened(entry, 5);
    colours[4 * i + 2] = Widened(entry, 0);
    colours[4 * i + 3] = entry & 0x8000 ? 128 : 0;
  }
  return colours;
}

}  // namespace

Palette TxdPaletteColours(std::span<const std::uint8_t> archive, const TxdPalette& palette, std::int32_t depth) {
  if (palette.entryBytes != 2) return ArchivePaletteAt(archive, palette.offset, depth);
  Palette colours = FromSixteenBitEntries(archive, palette);
  if (depth == 8) SwapPaletteBlocks(colours);
  return colours;
}

std::vector<TBookmarkNode> TextureBookmarks(std::span<const std::uint8_t> archive, const TxdTexture& texture) {
  std::vector<TBookmarkNode> bookmarks;
  if (texture.directColour || !texture.palette) return bookmarks;
  const Palette colours = TxdPaletteColours(archive, *texture.palette, texture.depth);
  for (std::size_t n = 0; n < texture.levels.size(); ++n) {
    const TxdLevel& level = texture.levels[n];
    std::string name = texture.name;
    if (n > 0) name += ", level " + std::to_string(n + 1);
    TBookmarkNode bookmark(std::move(name), level.offset, level.width, level.height, texture.depth);
    bookmark.Palette = colours;
    bookmark.Layout = texture.layout;
    // Set only when the level is stored larger in either direction; otherwise the bookmark keeps
    // what its constructor gave.
    if (level.storedWidth > level.width || level.storedHeight > level.height) {
      bookmark.StoredWidth = level.storedWidth;
      bookmark.StoredHeight = level.storedHeight;
    }
    bookmarks.push_back(std::move(bookmark));
  }
  return bookmarks;
}

std::optional<std::int32_t> TexturesOfDictionaryFile(std::span<const std::uint8_t> file) {
  // Only a file that starts as a dictionary chunk is walked.
  if (file.size() < 4 || file[0] != 0x16 || file[1] != 0 || file[2] != 0 || file[3] != 0) return std::nullopt;
  const TxdScan scan = FindTextureDictionaries(file);
  // The search may reject the chunk at byte 0 and still list a dictionary further on; such a file
  // gives nothing.
  if (scan.dictionaries.empty() || scan.dictionaries.front().offset != 0) return std::nullopt;
  // Textures the search passed over are kept in a list of their own and do not count.
  return static_cast<std::int32_t>(scan.dictionaries.front().textures.size());
}

}  // namespace rastik
