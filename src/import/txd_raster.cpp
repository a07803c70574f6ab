/*
 * Turns a texture's raster header into the places of its mipmap levels and its palette by
 * arithmetic alone, touching no pixel or palette byte. ReadRasterHeader decodes the fields;
 * PlaceRaster then checks size, format and depth, picks the layout, walks the levels and last
 * places the palette. Each step relies on the checks before it. The texture is written only after
 * the last check passes, so a returned problem leaves it as it was.
 */
#include "import/txd_raster.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/hex_unit.h"
#include "common/little_endian.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// The two palette flags exclude each other; the 0x0F00 bits say how an entry is stored.
constexpr std::uint16_t kPalette8 = 0x2000;
constexpr std::uint16_t kPalette4 = 0x4000;
constexpr std::uint16_t kEntryFormat = 0x0F00;
constexpr std::uint64_t kTransferHeaderBytes = 0x50;
// Far beyond what the console's graphics memory holds; it also keeps a
// level's bytes, at most 2^28 pixels of 4 bytes, inside a signed 32-bit count.
constexpr std::int32_t kMaxSide = 1 << 14;
// Libraries up to this version stored 4-bit pixels plain even where the
// raster version says the levels go with transfer headers.
constexpr std::uint32_t kLastPlainFourBitVersion = 0x31000;

std::optional<TxdProblem> Problem(TxdFault fault, std::string reason) {
  return TxdProblem{fault, std::move(reason)};
}

std::string FormatText(std::uint16_t format) {
  return "raster format " + FormatHexOffset(format);
}

std::string SizeText(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Bytes per palette entry of an indexed raster format; 0 for entries this
// reader does not take. The console's palettes are 32 or 16 bits an entry,
// so 888 entries lie in 32 bits as 8888 ones do.
std::int32_t EntryBytes(std::uint16_t format) {
  // Format 0x2500 masks to 0x0500 and gives 4 bytes an entry; 0x4100 masks to 0x0100 and gives 2.
  switch (format & kEntryFormat) {
    case 0x0500:
    case 0x0600: return 4;
    case 0x0100: return 2;
    default: return 0;
  }
}

// Swizzled levels are stored padded to whole columns of the arrangement.
TxdLevel LevelOf(const TxdRasterHeader& header, int n, TextureLayout layout) {
  TxdLevel level;
  // The shift can reach 0 on the shorter side first: level 4 of a 64 x 8 texture is 4 x 1.
  level.width = std::max(1, header.width >> n);
  level.height = std::max(1, header.height >> n);
  level.storedWidth = level.width;
  level.storedHeight = level.height;
  if (layout == TextureLayout::kSwizzled) {
    // An 8 x 8 level is stored as 32 x 8 at 4 bits and as 16 x 8 at 8 bits; sides already large
    // enough stay as they are.
    level.storedWidth = std::max(level.width, header.depth == 4 ? 32 : 16);
    level.storedHeight = std::max(level.height, 4);
  }
  return level;
}

}  // namespace

TxdRasterHeader ReadRasterHeader(const std::uint8_t* p) {
  TxdRasterHeader h;
  // A stored side above 2^31 - 1 turns negative here, and PlaceRaster's lower bound refuses it.
  h.width = static_cast<std::int32_t>(ReadLE32(p));
  h.height = static_cast<std::int32_t>(ReadLE32(p + 4));
  h.depth = static_cast<std::int32_t>(ReadLE32(p + 8));
  h.format = ReadLE16(p + 12);
  h.version = ReadLE16(p + 14);
  h.tex1Low = ReadLE32(p + 28);
  h.pixelSize = ReadLE32(p + 48);
  h.paletteSize = ReadLE32(p + 52);
  return h;
}

std::optional<TxdProblem> PlaceRaster(const TxdRasterHeader& header, std::uint32_t dictionaryVersion,
                                      std::uint64_t dataStart, std::uint64_t dataEnd, TxdTexture& texture) {
  // This comes before all else because LevelOf shifts the sides and the byte counts multiply them.
  if (header.width < 1 || header.height < 1 || header.width > kMaxSide || header.height > kMaxSide)
    return Problem(TxdFault::kRasterHeader, "a size of " + SizeText(header.width, header.height));
  const std::uint16_t paletteFlags = header.format & (kPalette8 | kPalette4);
  if (paletteFlags == (kPalette8 | kPalette4))
    return Problem(TxdFault::kRasterHeader, FormatText(header.format) + " has both palette flags");
  const bool indexed = paletteFlags != 0;
  if (indexed && header.depth != (paletteFlags == kPalette4 ? 4 : 8))
    return Problem(TxdFault::kRasterHeader,
                   "depth " + std::to_string(header.depth) + " does not go with " + FormatText(header.format));
  if (!indexed && header.depth != 16 && header.depth != 32)
    return Problem(TxdFault::kRasterHeader,
                   "depth " + std::to_string(header.depth) + " without a palette in " + FormatText(header.format));
  // Past the two depth checks, depth is 4 or 8 with a palette and 16 or 32 without one, so the
  // code below can tell the cases apart by depth.
  const std::int32_t entryBytes = indexed ? EntryBytes(header.format) : 0;
  if (indexed && entryBytes == 0)
    return Problem(TxdFault::kRasterHeader, "the palette entries of " + FormatText(header.format) + " are not read");

  const bool transfers = header.version >= 2;
  // 8-bit levels are swizzled from raster version 1 on, 4-bit ones only from version 2 and in a
  // dictionary later than 0x31000. A 4-bit raster of version 2 in a 0x31000 dictionary is
  // therefore linear and still has transfer headers.
  const bool swizzled = (header.depth == 8 && header.version >= 1) ||
                        (header.depth == 4 && transfers && dictionaryVersion > kLastPlainFourBitVersion);
  const TextureLayout layout = swizzled ? TextureLayout::kSwizzled : TextureLayout::kLinear;
  // Unsigned, so dataEnd must not lie before dataStart.
  const std::uint64_t dataBytes = dataEnd - dataStart;
  // Checked before the levels and the palette: it keeps pixelsEnd within the data, and dataBytes -
  // header.pixelSize further down cannot wrap.
  if (header.pixelSize > dataBytes)
    return Problem(TxdFault::kLevelDoesNotFit, "the declared pixel size (" + std::to_string(header.pixelSize) +
                                                   " bytes) is more than the data holds (" +
                                                   std::to_string(dataBytes) + " bytes)");
  const std::uint64_t pixelsEnd = dataStart + header.pixelSize;

  // Three bits hold 0 to 7, so there are 1 to 8 levels; a tex1Low of 0x0C gives 3 + 1 = 4.
  const int levels = static_cast<int>((header.tex1Low >> 2) & 7) + 1;
  std::vector<TxdLevel> placed;
  std::uint64_t at = dataStart;
  for (int n = 0; n < levels; ++n) {
    TxdLevel level = LevelOf(header, n, layout);
    const std::int64_t bytes =
        indexed ? TextureByteCount({0, level.storedWidth, level.storedHeight, header.depth, layout})
                : std::int64_t{level.storedWidth} * level.storedHeight * (header.depth / 8);
    // Skipped before the fit check, so the header counts against the declared pixel size and
    // level.offset points at pixels. With dataStart 0x1000 and a first level of 0x200 bytes, that
    // level lies at 0x1050, at moves on to 0x1250, and the second level lies at 0x12A0.
    if (transfers) at += kTransferHeaderBytes;
    // Only the level's own bytes need to fit: the last one's rounding may
    // lie past what the header declares.
    if (at + static_cast<std::uint64_t>(bytes) > pixelsEnd)
      return Problem(TxdFault::kLevelDoesNotFit,
                     "level " + std::to_string(n + 1) + " (" + SizeText(level.storedWidth, level.storedHeight) +
                         ", " + std::to_string(bytes) + " bytes) reaches past the declared pixel size (" +
                         std::to_string(header.pixelSize) + " bytes)");
    // The check above keeps at within dataEnd, so the cast holds as long as the data's range lies
    // within a signed 32-bit offset.
    level.offset = static_cast<std::int32_t>(at);
    level.bytes = static_cast<std::int32_t>(bytes);
    // Rounding up keeps the next transfer header at a multiple of 16 from this level's pixels: 40
    // bytes advance by 48. Without transfer headers the levels touch.
    at += transfers ? (static_cast<std::uint64_t>(bytes) + 15) / 16 * 16 : static_cast<std::uint64_t>(bytes);
    placed.push_back(level);
  }

  std::optional<TxdPalette> palette;
  if (indexed) {
    // The declared palette size is only held against the data; the bytes that must be there follow
    // from the entry count below.
    if (header.paletteSize > dataBytes - header.pixelSize)
      return Problem(TxdFault::kPaletteDoesNotFit,
                     "the declared palette size (" + std::to_string(header.paletteSize) +
                         " bytes) is more than the data holds past the pixels (" +
                         std::to_string(dataBytes - header.pixelSize) + " bytes)");
    palette = TxdPalette{};
    palette->entries = header.depth == 4 ? 16 : 256;
    palette->entryBytes = entryBytes;
    palette->blockOrder = header.depth == 8;
    // The declared pixel size places the palette, not the levels: files
    // declare room for more levels than their mipmap count says.
    const std::uint64_t paletteAt = pixelsEnd + (transfers ? kTransferHeaderBytes : 0);
    // 16 entries of 4 bytes need 64 bytes, 256 entries of 2 bytes need 512. The stored 4-bit
    // entries past the 16th need not fit.
    const std::uint64_t paletteBytes = static_cast<std::uint64_t>(palette->entries) * entryBytes;
    if (paletteAt + paletteBytes > dataEnd)
      return Problem(TxdFault::kPaletteDoesNotFit, "the palette (" + std::to_string(paletteBytes) + " bytes at " +
                                                       FormatHexOffset(static_cast<std::int32_t>(paletteAt)) +
                                                       ") reaches past the data's end");
    palette->offset = static_cast<std::int32_t>(paletteAt);
  }

  texture.width = header.width;
  texture.height = header.height;
  texture.depth = header.depth;
  texture.storedWidth = placed.front().storedWidth;
  texture.storedHeight = placed.front().storedHeight;
  texture.layout = layout;
  texture.rasterFormat = header.format;
  texture.rasterVersion = header.version;
  texture.directColour = !indexed;
  texture.levels = std::move(placed);
  // Empty for direct colour, which also clears a palette the texture held before.
  texture.palette = palette;
  return std::nullopt;
}

}  // namespace rastik
