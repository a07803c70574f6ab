/*
 * Turns bytes stored in an archive into a 256-entry palette. Two readers, one moving a buffer's
 * position and one over a plain span, fill a zeroed block with what is there and share one
 * conversion, while the 16-bit reader builds its colours directly.
 */
#include "palette/archive_palette.h"

#include <algorithm>

#include "common/little_endian.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

// `stored` holds what the read delivered, zeros after it, so bytes it did
// not deliver give black entries.
Palette FromArchiveBytes(const StoredPalette& stored, std::int32_t viewBpp) {
  const int entries = viewBpp == 4 ? kFourBitPaletteEntries : kPaletteEntries;
  StoredPalette taken{};
  // At 4 bits only the first 64 bytes are copied, so whatever follows them in the archive cannot
  // leak into entries 16 to 255.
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
  // The range test must precede the subtraction, which would otherwise wrap to a huge length. At
  // offset 900 of 1000 bytes, 100 are copied.
  if (offset >= 0 && static_cast<std::size_t>(offset) < archive.size())
    std::copy_n(archive.begin() + offset, std::min<std::size_t>(kPaletteBytes, archive.size() - offset),
                stored.begin());
  return FromArchiveBytes(stored, viewBpp);
}

Palette SixteenBitPaletteAt(std::span<const std::uint8_t> archive, std::int64_t offset, std::int32_t entries,
                            std::int32_t viewBpp) {
  const auto widened = [](std::uint16_t entry, int shift) {
    const auto c = static_cast<std::uint8_t>((entry >> shift) & 31);
    // Repeating the top bits below makes the range reach 255: 31 gives 248 | 7, and 16 gives 132.
    return static_cast<std::uint8_t>(c << 3 | c >> 2);
  };
  Palette colours{};
  for (std::int32_t i = 0; i < entries && i < kPaletteEntries; ++i) {
    const std::int64_t at = offset + 2 * i;
    // A negative offset stops at the first entry, leaving everything 0, and an odd last byte is
    // ignored.
    if (at < 0 || at + 2 > static_cast<std::int64_t>(archive.size())) break;
    const std::uint16_t entry = ReadLE16(archive.data() + at);
    colours[4 * i + 0] = widened(entry, 10);
    colours[4 * i + 1] = widened(entry, 5);
    colours[4 * i + 2] = widened(entry, 0);
    colours[4 * i + 3] = entry & 0x8000 ? 128 : 0;
  }
  if (viewBpp == 8) SwapPaletteBlocks(colours);
  return colours;
}

}  // namespace rastik
