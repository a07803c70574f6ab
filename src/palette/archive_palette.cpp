/*
 * Makes a palette from archive bytes by two routes, a buffer's position or a span. Both fill a
 * zeroed block and share one conversion, so equal bytes give equal palettes.
 */
#include "palette/archive_palette.h"

#include <algorithm>

#include "palette/stored_palette.h"

namespace rastik {
namespace {

// `stored` holds what the read delivered, zeros after it, so bytes it did
// not deliver give black entries.
Palette FromArchiveBytes(const StoredPalette& stored, std::int32_t viewBpp) {
  const int entries = viewBpp == 4 ? kFourBitPaletteEntries : kPaletteEntries;
  StoredPalette taken{};
  // A 4-bit view copies 64 bytes; the zeros in taken replace what the archive holds after them.
  std::copy_n(stored.begin(), 4 * entries, taken.begin());
  Palette palette = FromStoredForm(taken);
  if (viewBpp == 8) SwapPaletteBlocks(palette);
  return palette;
}

}  // namespace

Palette ReadArchivePalette(TextureBuffer& buffer, std::int32_t offset, std::int32_t viewBpp) {
  StoredPalette stored{};
  buffer.SetPosition(offset);
  buffer.Read(stored.data(), kPaletteBytes);
  return FromArchiveBytes(stored, viewBpp);
}

Palette ArchivePaletteAt(std::span<const std::uint8_t> archive, std::int32_t offset, std::int32_t viewBpp) {
  StoredPalette stored{};
  // Tested first because archive.size() - offset would wrap for an offset past the end.
  if (offset >= 0 && static_cast<std::size_t>(offset) < archive.size())
    std::copy_n(archive.begin() + offset, std::min<std::size_t>(kPaletteBytes, archive.size() - offset),
                stored.begin());
  return FromArchiveBytes(stored, viewBpp);
}

}  // namespace rastik
