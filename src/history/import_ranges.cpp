/*
 * Works out which archive spans an import may overwrite, as offset and length pairs: the texture
 * first, then, for TIM2, the stored palette if the search finds one.
 */
#include "history/import_ranges.h"

#include "palette/find_palette.h"
#include "palette/stored_palette.h"
#include "texture/texture_codec.h"

namespace rastik {

std::vector<ArchiveRange> PictureImportRanges(const ViewState& view) {
  return {{view.offset, TextureByteCount(view)}};
}

// The palette step looks where the import itself looks, before it writes.
std::vector<ArchiveRange> Tim2ImportRanges(const TextureBuffer& buffer, const Palette& surfacePalette,
                                           const ViewState& view) {
  std::vector<ArchiveRange> ranges = PictureImportRanges(view);
  if (view.bpp != 4 && view.bpp != 8) return ranges;
  const int count = view.bpp == 4 ? kFourBitPaletteEntries : kPaletteEntries;
  // Each entry takes four bytes, so 256 entries make a span of 1024. Without a match only the
  // texture's span is returned.
  if (const auto at = FindPalette(buffer, surfacePalette, count, view.bpp)) ranges.push_back({*at, 4 * count});
  return ranges;
}

}  // namespace rastik
