// The texture dictionary listing on any archive: every place that starts
// like a dictionary is listed, passed over with a reason, or lies inside a
// dictionary listed before it; everything listed lies inside the archive and
// inside its dictionary, with byte counts of its stored sizes; the bookmarks
// point where the levels are, at their own sizes with their stored ones,
// with the palette Get palette reads.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/little_endian.h"
#include "import/txd_bookmarks.h"
#include "import/txd_dictionary.h"
#include "palette/archive_palette.h"
#include "texture/texture_codec.h"

using namespace rastik;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Inside(std::int64_t at, std::int64_t bytes, std::int64_t from, std::int64_t to) {
  return bytes >= 0 && at >= from && at + bytes <= to;
}

void CheckTexture(std::span<const std::uint8_t> archive, const TxdDictionary& d, const TxdTexture& t) {
  const std::int64_t end = std::int64_t{d.offset} + d.size;
  Check(t.offset > d.offset && t.offset < end);
  Check(t.width >= 1 && t.height >= 1 && t.storedWidth >= t.width && t.storedHeight >= t.height);
  Check(t.layout == TextureLayout::kSwizzled || t.layout == TextureLayout::kLinear);
  Check(t.directColour == !t.palette);
  Check(t.directColour ? (t.depth == 16 || t.depth == 32) : (t.depth == 4 || t.depth == 8));
  Check(!t.levels.empty() && t.levels.size() <= 8);
  Check(t.levels[0].storedWidth == t.storedWidth && t.levels[0].storedHeight == t.storedHeight);
  for (const TxdLevel& level : t.levels) {
    Check(Inside(level.offset, level.bytes, t.offset, end));
    const std::int64_t bytes =
        t.directColour ? std::int64_t{level.storedWidth} * level.storedHeight * (t.depth / 8)
                       : TextureByteCount({0, level.storedWidth, level.storedHeight, t.depth, t.layout});
    Check(level.bytes == bytes);
  }
  if (t.palette) {
    Check(t.palette->entries == (t.depth == 4 ? 16 : 256));
    Check(t.palette->entryBytes == 4 || t.palette->entryBytes == 2);
    Check(t.palette->blockOrder == (t.depth == 8));
    Check(Inside(t.palette->offset, std::int64_t{t.palette->entries} * t.palette->entryBytes, t.offset, end));
  }
  const std::vector<TBookmarkNode> bookmarks = TextureBookmarks(archive, t);
  Check(bookmarks.size() == (t.directColour ? 0 : t.levels.size()));
  for (std::size_t n = 0; n < bookmarks.size(); ++n) {
    const TBookmarkNode& b = bookmarks[n];
    // At the level's own size, and its bytes those of its stored size.
    const TxdLevel& level = t.levels[n];
    Check(b.Offset == level.offset && b.Width == level.width && b.Height == level.height && b.Bpp == t.depth &&
          b.Layout == t.layout && ViewOf(b).Stored().width == level.storedWidth &&
          ViewOf(b).Stored().height == level.storedHeight && TextureByteCount(ViewOf(b)) == level.bytes);
    if (t.palette->entryBytes == 4) Check(b.Palette == ArchivePaletteAt(archive, t.palette->offset, t.depth));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> archive(data, size);
  const TxdScan scan = FindTextureDictionaries(archive);
  Check(scan.complete);
  std::size_t listed = 0, skipped = 0;
  std::int64_t listedEnd = 0;  // of the last dictionary listed so far
  // The definition: every 4-byte place, lowest first.
  for (std::size_t at = 0; at + 28 <= size; at += 4) {
    const std::uint8_t* p = data + at;
    const bool starts = ReadLE32(p) == 0x16 && ReadLE32(p + 12) == 1 && ReadLE32(p + 16) == 4 &&
                        ReadLE32(p + 20) == ReadLE32(p + 8);
    if (!starts) continue;
    if (listed < scan.dictionaries.size() && scan.dictionaries[listed].offset == static_cast<std::int32_t>(at)) {
      const TxdDictionary& d = scan.dictionaries[listed++];
      Check(Inside(d.offset, d.size, 0, static_cast<std::int64_t>(size)));
      for (const TxdTexture& t : d.textures) CheckTexture(archive, d, t);
      for (const TxdSkip& s : d.skipped) Check(s.offset > d.offset && !s.reason.empty());
      listedEnd = std::int64_t{d.offset} + d.size;
    } else if (skipped < scan.skipped.size() && scan.skipped[skipped].offset == static_cast<std::int32_t>(at)) {
      Check(!scan.skipped[skipped++].reason.empty());
    } else {
      Check(static_cast<std::int64_t>(at) < listedEnd);
    }
  }
  Check(listed == scan.dictionaries.size() && skipped == scan.skipped.size());
  return 0;
}
