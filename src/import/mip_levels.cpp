/*
 * Recognises a dictionary texture by the view that shows its first level, and remakes its smaller
 * levels once that level has changed. RebuildLevels turns the first level into colours, averages
 * them for each pixel of the further levels and writes a level back only when some average differs
 * from the one `before` gives. LevelView describes a level to decoding and encoding alike. The
 * `before` indices must be taken ahead of the change, since the buffer holds only the new ones.
 */
#include "import/mip_levels.h"

#include <vector>

#include "import/colour_matcher.h"
#include "import/txd_bookmarks.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

TDIB Indices(std::int32_t w, std::int32_t h) {
  TDIB d;
  d.Resize(w, h, 8);
  return d;
}

// A level's pixels as colours, 0xRRGGBB, through the palette.
std::vector<std::uint32_t> Colours(const TDIB& indices, const Palette& palette) {
  std::vector<std::uint32_t> colours;
  colours.reserve(static_cast<std::size_t>(indices.Width()) * static_cast<std::size_t>(indices.Height()));
  for (std::int32_t y = 0; y < indices.Height(); ++y)
    for (std::int32_t x = 0; x < indices.Width(); ++x) {
      // An entry is four bytes, blue first; the mask keeps the index within 256 entries.
      const std::size_t e = 4 * (indices.ReadPixel(x, y) & 0xFF);
      colours.push_back(std::uint32_t{palette[e + 2]} << 16 | std::uint32_t{palette[e + 1]} << 8 | palette[e]);
    }
  return colours;
}

// Pixel (x, y) of a w x h shrink of a W x H picture: the average colour of
// the pixels of the picture it covers.
std::uint32_t AverageOver(const std::vector<std::uint32_t>& colours, std::int32_t W, std::int32_t H, std::int32_t w,
                          std::int32_t h, std::int32_t x, std::int32_t y) {
  // Each range ends where the next begins, so no source pixel is skipped or counted twice: 5
  // columns shrunk to 2 split into 0-1 and 2-4. This needs w <= W and h <= H, or a range can be
  // empty and n, the divisor below, 0.
  const std::int64_t x0 = std::int64_t{x} * W / w, x1 = std::int64_t{x + 1} * W / w;
  const std::int64_t y0 = std::int64_t{y} * H / h, y1 = std::int64_t{y + 1} * H / h;
  std::uint64_t red = 0, green = 0, blue = 0;
  for (std::int64_t sy = y0; sy < y1; ++sy)
    for (std::int64_t sx = x0; sx < x1; ++sx) {
      const std::uint32_t c = colours[static_cast<std::size_t>(sy * W + sx)];
      red += c >> 16 & 0xFF;
      green += c >> 8 & 0xFF;
      blue += c & 0xFF;
    }
  const std::uint64_t n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
  // Adding half of n rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3, not 2.
  auto mean = [n](std::uint64_t sum) { return static_cast<std::uint32_t>((sum + n / 2) / n); };
  return mean(red) << 16 | mean(green) << 8 | mean(blue);
}

}  // namespace

std::optional<TxdTexture> TextureWithLevelsAt(std::span<const std::uint8_t> archive, const ViewState& view) {
  const TxdScan scan = FindTextureDictionaries(archive);
  for (const TxdDictionary& dictionary : scan.dictionaries)
    for (const TxdTexture& t : dictionary.textures) {
      // The level count is tested first, so levels[0] exists in the lines below.
      if (t.directColour || t.levels.size() < 2 || !t.palette) continue;
      if (t.levels[0].offset != view.offset || t.depth != view.bpp || t.layout != view.Layout()) continue;
      const bool ownSize = view.width == t.width && view.height == t.height;
      const bool storedSize = view.width == t.levels[0].storedWidth && view.height == t.levels[0].storedHeight;
      if (ownSize || storedSize) return t;
    }
  return std::nullopt;
}

ViewState LevelView(const TxdTexture& texture, std::size_t level) {
  const TxdLevel& l = texture.levels[level];
  // One padded side passes both stored sizes: 100 x 64 stored as 128 x 64 gives 128, 64, while an
  // unpadded level gives 0, 0.
  const bool padded = l.storedWidth > l.width || l.storedHeight > l.height;
  return {l.offset, l.width, l.height, texture.depth, texture.layout, padded ? l.storedWidth : 0,
          padded ? l.storedHeight : 0};
}

std::int32_t RebuildLevels(TextureBuffer& buffer, const TxdTexture& texture, const TDIB& before) {
  if (!texture.palette || texture.levels.size() < 2) return 0;
  const Palette palette = TxdPaletteColours(buffer.Bytes(), *texture.palette, texture.depth);
  const ViewState first = LevelView(texture, 0);
  TDIB now = Indices(first.width, first.height);
  DecodeView(buffer, first, now);
  const std::vector<std::uint32_t> nowColours = Colours(now, palette);
  const bool beforeFits = before.Width() == first.width && before.Height() == first.height;
  // Both pictures go through the palette as it is now, so only changed indices can make averages
  // differ. When `before` has another size, nothing is compared and each pixel is matched anew.
  const std::vector<std::uint32_t> beforeColours = beforeFits ? Colours(before, palette) : std::vector<std::uint32_t>{};
  // A 4-bit index cannot name an entry past 15.
  ColourMatcher matcher(palette, texture.depth == 4 ? 16 : kPaletteEntries);
  std::int32_t written = 0;
  for (std::size_t n = 1; n < texture.levels.size(); ++n) {
    const ViewState level = LevelView(texture, n);
    TDIB pixels = Indices(level.width, level.height);
    // Decoded first because the pixels skipped below must keep their present indices when the
    // level is encoded whole.
    DecodeView(buffer, level, pixels);
    bool changed = false;
    for (std::int32_t y = 0; y < level.height; ++y)
      for (std::int32_t x = 0; x < level.width; ++x) {
        // Averaged from the first level, not the level above, so rounding does not build up.
        const std::uint32_t colour = AverageOver(nowColours, first.width, first.height, level.width, level.height, x, y);
        // Where the first level gives this pixel as it gave it before, the
        // level keeps its own, made however the game made it.
        if (beforeFits &&
            colour == AverageOver(beforeColours, first.width, first.height, level.width, level.height, x, y))
          continue;
        pixels.Scanline(y)[x] = matcher.Match(colour);
        changed = true;
      }
    if (!changed) continue;
    WriteEncodedView(pixels, level, buffer);
    ++written;
  }
  return written;
}

}  // namespace rastik
