/*
 * Turns the palette into its stored bytes and looks for the leading ones in the archive, byte for
 * byte.
 */
#include "palette/find_palette.h"

#include <span>

#include "common/byte_search.h"
#include "palette/stored_palette.h"

namespace rastik {

std::optional<std::int32_t> FindPalette(const TextureBuffer& buffer, const Palette& palette,
                                        int count, std::int32_t viewBpp) {
  if (count < 1 || count > kPaletteEntries) return std::nullopt;
  StoredPalette stored = ToStoredForm(palette);
  // Swapped whole, before the cut to `count`: at 16 entries the pattern's second eight are then
  // the palette's entries 16 to 23.
  if (viewBpp == 8) SwapPaletteBlocks(stored);
  const std::span<const std::uint8_t> pattern(stored.data(), 4 * static_cast<std::size_t>(count));
  const std::span<const std::uint8_t> archive(buffer.Data(), static_cast<std::size_t>(buffer.Size()));
  const std::optional<std::size_t> at = FindFirst(archive, pattern);
  if (!at) return std::nullopt;
  return static_cast<std::int32_t>(*at);
}

}  // namespace rastik
