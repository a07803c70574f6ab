/*
 * Builds small texture dictionaries, scans them, turns the listed texture into bookmarks and
 * checks those against the bytes that went in. ListedTexture does the first two steps for each
 * test, and its result carries both the archive and the texture, because offsets in the one refer
 * to the other. The parameterised test covers names, offsets, sizes, layout and palette for
 * textures with several levels. The others cover the conversion of 16-bit palette entries and
 * textures that have no palette.
 */
#include "import/txd_bookmarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/dictionary_builder.h"
#include "palette/archive_palette.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

using demo::BuildDictionary;
using demo::BuiltDictionary;
using demo::BuiltTexture;
using Bytes = std::vector<std::uint8_t>;

// Values wrap at 256. With step 3 the bytes run 1, 4, 7 and so on; another step gives another
// sequence, which lets a test tell one level's bytes from the next.
Bytes Ramp(std::size_t n, unsigned step) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * step + 1);
  return b;
}

// Keep the two together: the texture's offsets count from the start of this archive.
struct Listed {
  Bytes archive;
  TxdTexture texture;
};

// The texture, alone in a dictionary that lies at 8 in the archive.
Listed ListedTexture(const BuiltTexture& texture, std::uint32_t stamp = demo::kStamp3603) {
  BuiltDictionary built;
  built.stamp = stamp;
  built.textures = {texture};
  // The eight leading bytes make an offset counted from the dictionary differ from one counted
  // from the archive, so mixing the two up shows in the tests.
  Listed listed{Bytes(8, 0xAA), {}};
  const Bytes d = BuildDictionary(built).bytes;
  listed.archive.insert(listed.archive.end(), d.begin(), d.end());
  const TxdScan scan = FindTextureDictionaries(listed.archive);
  // When the scan lists anything other than one dictionary with one texture, the texture stays
  // default-constructed. Callers therefore assert on its contents before they use it.
  if (scan.dictionaries.size() == 1 && scan.dictionaries[0].textures.size() == 1)
    listed.texture = scan.dictionaries[0].textures[0];
  return listed;
}

struct BookmarkCase {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  std::int32_t depth;
  std::uint16_t format;
  std::vector<std::int32_t> levelBytes;
  // Each bookmark's size, its level's own, and the size it is stored at
  // when that is larger (0 x 0 otherwise).
  std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
  std::vector<std::pair<std::int32_t, std::int32_t>> stored;
  std::uint32_t stamp = demo::kStamp3603;
  TextureLayout layout = TextureLayout::kSwizzled;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of a dump of the struct.
void PrintTo(const BookmarkCase& c, std::ostream* os) { *os << c.name; }

class TextureBookmark : public ::testing::TestWithParam<BookmarkCase> {};

// A bookmark a level, at its pixels, at its own size with the stored one, and with the
// palette Get palette reads at the palette's offset.
TEST_P(TextureBookmark, PointsAtEachLevelWithThePaletteGetPaletteReads) {
  const BookmarkCase& c = GetParam();
  BuiltTexture t;
  t.name = "wall";
  t.width = c.width;
  t.height = c.height;
  t.depth = c.depth;
  t.rasterFormat = c.format;
  for (std::size_t n = 0; n < c.levelBytes.size(); ++n)
    t.levels.push_back(Ramp(static_cast<std::size_t>(c.levelBytes[n]), static_cast<unsigned>(3 + n)));
  // 96 bytes are 24 stored entries of four bytes, of which a 4-bit texture uses 16; 1024 bytes are
  // 256 entries.
  t.palette = Ramp(c.depth == 4 ? 96 : 1024, 5);
  const Listed listed = ListedTexture(t, c.stamp);
  // This and the next check must be fatal: the code after them indexes the levels and dereferences
  // the palette.
  ASSERT_EQ(listed.texture.levels.size(), c.levelBytes.size());
  ASSERT_TRUE(listed.texture.palette);

  const std::vector<TBookmarkNode> bookmarks = TextureBookmarks(listed.archive, listed.texture);
  ASSERT_EQ(bookmarks.size(), c.levelBytes.size());
  // The expected palette comes from the separate archive reader at the same offset, so the test
  // demands that both routes agree rather than spelling out the colours.
  const Palette getPalette = ArchivePaletteAt(listed.archive, listed.texture.palette->offset, c.depth);
  for (std::size_t n = 0; n < bookmarks.size(); ++n) {
    const TBookmarkNode& b = bookmarks[n];
    // The first level carries the bare name and the count starts at one, so index 1 is "wall,
    // level 2".
    EXPECT_EQ(b.Name, n == 0 ? std::string("wall") : "wall, level " + std::to_string(n + 1));
    EXPECT_EQ(b.Offset, listed.texture.levels[n].offset);
    EXPECT_TRUE(std::equal(t.levels[n].begin(), t.levels[n].end(), listed.archive.begin() + b.Offset)) << n;
    EXPECT_EQ(std::pair(b.Width, b.Height), c.sizes[n]) << n;
    EXPECT_EQ(std::pair(b.StoredWidth, b.StoredHeight), c.stored[n]) << n;
    EXPECT_EQ(b.Bpp, c.depth);
    EXPECT_EQ(b.Layout, c.layout);
    EXPECT_EQ(b.Palette, getPalette) << n;
  }
}

constexpr std::uint16_t kPal8 = demo::kPalette8 | demo::kEntries8888 | demo::kMipmaps;
constexpr std::uint16_t kPal4 = demo::kPalette4 | demo::kEntries8888 | demo::kMipmaps;

// The byte counts follow the stored size, not the level's own. The 8-bit 8 x 4 level is stored as
// 16 x 4 and takes 64 bytes; the 4-bit 8 x 8 level is stored as 32 x 8 and takes 32 * 8 / 2 = 128.
// The plain 4-bit case needs no padding, so 16 x 8 takes 64.
INSTANTIATE_TEST_SUITE_P(
    Textures, TextureBookmark,
    ::testing::Values(BookmarkCase{"EightBitLevels", 32, 16, 8, kPal8, {512, 128, 64}, {{32, 16}, {16, 8}, {8, 4}},
                                   {{0, 0}, {0, 0}, {16, 4}}},
                      BookmarkCase{"FourBitIcon", 16, 16, 4, kPal4, {256, 128}, {{16, 16}, {8, 8}}, {{32, 16}, {32, 8}}},
                      BookmarkCase{"FourBitPlain",
                                   16,
                                   8,
                                   4,
                                   kPal4,
                                   {64, 16},
                                   {{16, 8}, {8, 4}},
                                   {{0, 0}, {0, 0}},
                                   demo::kStamp310,
                                   TextureLayout::kLinear}),
    [](const auto& info) { return std::string(info.param.name); });

// 16-bit entries: five bits a component, red lowest, the alpha bit on top;
// at 8 bits stored in the block order like 32-bit ones. A component is
// widened by repeating its top bits below it, so that 31 is 255 and 16 is 132.
TEST(TextureBookmarks, SixteenBitEntriesBecomeColoursInPlainOrder) {
  for (std::int32_t depth : {4, 8}) {
    const int entries = depth == 4 ? 16 : 256;
    // Zeroed because the final loop compares all 256 entries at both depths: at 4 bits, entries 16
    // to 255 must come out as zero.
    Palette expected{};  // plain order, blue, green, red, fourth byte
    std::vector<std::uint16_t> plain(256, 0);
    for (int i = 0; i < entries; ++i) {
      // The three components follow different sequences so that exchanged channels are noticed.
      // Entry 5 has red 5, green 35 % 32 = 3 and blue 26.
      const int r = i % 32, g = (i * 7) % 32, b = 31 - i % 32;
      const bool opaque = i % 3 != 0;
      // Entry 5 is opaque, since 5 % 3 is 2, and packs to 0xE865.
      plain[i] = static_cast<std::uint16_t>(r | g << 5 | b << 10 | (opaque ? 0x8000 : 0));
      const auto widened = [](int c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
      expected[4 * i + 0] = widened(b);
      expected[4 * i + 1] = widened(g);
      expected[4 * i + 2] = widened(r);
      // A set alpha bit becomes 128, not 255.
      expected[4 * i + 3] = opaque ? 128 : 0;
    }
    // The block order trades entries 8-15 and 16-23 of every 32.
    std::vector<std::uint16_t> stored = plain;
    // Only the 8-bit palette is shuffled; the 4-bit one is stored in plain order.
    if (depth == 8)
      for (int group = 0; group < 256; group += 32)
        for (int i = 8; i < 16; ++i) std::swap(stored[group + i], stored[group + i + 8]);
    BuiltTexture t;
    // Both shapes hold 64 bytes of pixels, 32 * 4 / 2 and 16 * 4, so one ramp serves either depth.
    t.width = depth == 4 ? 32 : 16;
    t.height = 4;
    t.depth = depth;
    t.rasterFormat = (depth == 4 ? demo::kPalette4 : demo::kPalette8) | demo::kEntries1555;
    t.levels = {Ramp(64, 1)};
    // At 4 bits the 16 used entries are followed by eight zero ones, as 24 are stored.
    for (int i = 0; i < (depth == 4 ? 24 : 256); ++i) {
      // Low byte first: 0xE865 is written as 0x65, 0xE8.
      t.palette.push_back(static_cast<std::uint8_t>(stored[i]));
      t.palette.push_back(static_cast<std::uint8_t>(stored[i] >> 8));
    }
    const Listed listed = ListedTexture(t);
    ASSERT_TRUE(listed.texture.palette) << depth;
    const std::vector<TBookmarkNode> bookmarks = TextureBookmarks(listed.archive, listed.texture);
    ASSERT_EQ(bookmarks.size(), 1u);
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(bookmarks[0].Palette[4 * i + k], expected[4 * i + k])
            << depth << " bits, entry " << i << ", byte " << k;
  }
}

TEST(TextureBookmarks, DirectColourTexturesHaveNone) {
  BuiltTexture t;
  t.depth = 32;
  t.rasterFormat = 0x0500;
  t.levels = {Ramp(16 * 4 * 4, 1)};
  const Listed listed = ListedTexture(t);
  // An empty result alone would not show why it is empty, so the texture must first be known to be
  // listed as direct colour.
  ASSERT_TRUE(listed.texture.directColour);
  EXPECT_TRUE(TextureBookmarks(listed.archive, listed.texture).empty());
}

}  // namespace
}  // namespace rastik
