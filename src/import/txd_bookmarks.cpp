/*
 * Turns the textures a dictionary scan lists into bookmarks, one per mipmap level with the same
 * colours in each, and counts the textures of a file that is itself a dictionary.
 */
#include "import/txd_bookmarks.h"

#include <string>

#include "palette/archive_palette.h"

namespace rastik {

Palette TxdPaletteColours(std::span<const std::uint8_t> archive, const TxdPalette& palette, std::int32_t depth) {
  if (palette.entryBytes != 2) return ArchivePaletteAt(archive, palette.offset, depth);
  return SixteenBitPaletteAt(archive, palette.offset, palette.entries, depth);
}

std::vector<TBookmarkNode> TextureBookmarks(std::span<const std::uint8_t> archive, const TxdTexture& texture) {
  std::vector<TBookmarkNode> bookmarks;
  // The palette is dereferenced below, so a texture without one must leave here.
  if (texture.directColour || !texture.palette) return bookmarks;
  const Palette colours = TxdPaletteColours(archive, *texture.palette, texture.depth);
  for (std::size_t n = 0; n < texture.levels.size(); ++n) {
    const TxdLevel& level = texture.levels[n];
    std::string name = texture.name;
    if (n > 0) name += ", level " + std::to_string(n + 1);
    TBookmarkNode bookmark(std::move(name), level.offset, level.width, level.height, texture.depth);
    bookmark.Palette = colours;
    bookmark.Layout = texture.layout;
    // Padding on either side sets both fields: a 16 x 16 level stored as 32 x 16 gets 32 and 16.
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
  // The scan goes on after a dictionary at 0 fails, so the lowest one listed may start later.
  if (scan.dictionaries.empty() || scan.dictionaries.front().offset != 0) return std::nullopt;
  // Textures the scan passed over are in `skipped` and do not count.
  return static_cast<std::int32_t>(scan.dictionaries.front().textures.size());
}

}  // namespace rastik
