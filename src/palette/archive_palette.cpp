#include "palette/archive_palette.h"

#include <algorithm>

#include "palette/stored_palette.h"

namespace rastik {

Palette ReadArchivePalette(TextureBuffer& buffer, std::int32_t offset, std::int32_t viewBpp) {
  // Zeroed first, so bytes the read does not deliver give black entries.
  StoredPalette stored{};
  buffer.SetPosition(offset);
  buffer.Read(stored.data(), kPaletteBytes);

  const int entries = viewBpp == 4 ? kFourBitPaletteEntries : kPaletteEntries;
  StoredPalette taken{};
  std::copy_n(stored.begin(), 4 * entries, taken.begin());
  Palette palette = FromStoredForm(taken);
  if (viewBpp == 8) SwapPaletteBlocks(palette);
  return palette;
}

}  // namespace rastik
