// Find textures in archives without headers: textures among filler and
// padding, each with its palette stored after it.
#include "import/raw_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "common/hex_unit.h"
#include "demo/smooth_textures.h"
#include "palette/archive_palette.h"
#include "palette/stored_palette.h"
#include "texture/texture_codec.h"
#include "texture/texture_fit.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A ramp between two random colours, opaque, as stored: 16 entries at 4
// bits, 256 in the block order at 8.
Bytes StoredRamp(std::int32_t bpp, std::mt19937& rng) {
  Palette p{};
  int from[3], to[3];
  for (int c = 0; c < 3; ++c) from[c] = int(rng() % 256), to[c] = int(rng() % 256);
  to[0] = (from[0] + 128) % 256;  // a ramp of many colours, as the palette finder wants
  const int entries = bpp == 4 ? 16 : 256;
  for (int i = 0; i < entries; ++i) {
    for (int c = 0; c < 3; ++c) p[4 * i + c] = std::uint8_t(from[c] + (to[c] - from[c]) * i / entries);
    p[4 * i + 3] = 0x80;
  }
  StoredPalette stored = ToStoredForm(p);
  if (bpp == 8) SwapPaletteBlocks(stored);
  return {stored.begin(), stored.begin() + 4 * entries};
}

struct Fixture {
  Bytes bytes;
  std::vector<ViewState> textures;
  std::vector<std::int32_t> palettes;  // where each texture's palette starts
};

// Textures of every kind and of 32 to 256 pixels a side at 16-byte
// boundaries, each followed by its palette; random filler or zero padding
// between them, as archives without headers have them.
Fixture MakeFixture(std::int32_t bpp, TextureLayout layout, int count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Fixture f;
  const std::int32_t sides[] = {32, 64, 128, 256};
  for (int i = 0; i < count; ++i) {
    const std::size_t gap = 256 + rng() % 3840;
    const std::size_t from = f.bytes.size();
    // Graphics memory keeps the console's 4-bit arrangement in blocks of 256 bytes.
    const std::size_t align = layout == TextureLayout::kNative4 ? 256 : 16;
    f.bytes.resize((from + gap + align - 1) / align * align);
    if (rng() % 3 != 0) demo::FillRandom(f.bytes, from, f.bytes.size(), rng);  // zeros otherwise
    ViewState view{static_cast<std::int32_t>(f.bytes.size()), sides[rng() % 4], sides[rng() % 4], bpp, layout};
    // Textures of the console's 4-bit arrangement whole pages, which hold nothing else.
    if (layout == TextureLayout::kNative4) view.width = std::max(view.width, 128), view.height = std::max(view.height, 128);
    demo::StoreTexture(demo::SmoothPicture(static_cast<demo::SmoothKind>(i % 3), view.width, view.height,
                                           bpp == 4 ? 16 : 256, rng),
                       view, f.bytes);
    f.textures.push_back(view);
    f.bytes.resize((f.bytes.size() + 64 + 15) / 16 * 16);
    demo::FillRandom(f.bytes, f.bytes.size() - 64, f.bytes.size(), rng);
    f.palettes.push_back(static_cast<std::int32_t>(f.bytes.size()));
    const Bytes palette = StoredRamp(bpp, rng);
    f.bytes.insert(f.bytes.end(), palette.begin(), palette.end());
  }
  f.bytes.resize(f.bytes.size() + 2048);
  demo::FillRandom(f.bytes, f.bytes.size() - 2048, f.bytes.size(), rng);
  return f;
}

struct FinderCase {
  const char* name;
  std::int32_t bpp;
  TextureLayout layout;
};

class RawTextureFinder : public ::testing::TestWithParam<FinderCase> {};

// Nine in ten textures are listed at their exact place, width and height,
// as bookmarks of their depth and layout with the palette stored after
// them, and nothing is listed twice or overlaps another.
TEST_P(RawTextureFinder, ListsTheTextures) {
  const FinderCase c = GetParam();
  const Fixture f = MakeFixture(c.bpp, c.layout, 30, 17);
  const RawTextureScan scan = FindRawTextures(f.bytes, c.bpp, c.layout);
  ASSERT_TRUE(scan.complete);
  int exact = 0, ownPalette = 0;
  std::string misses;
  for (std::size_t i = 0; i < f.textures.size(); ++i) {
    const ViewState& t = f.textures[i];
    const auto found = std::find_if(scan.textures.begin(), scan.textures.end(), [&](const FoundRawTexture& r) {
      return r.bookmark.Offset == t.offset && r.bookmark.Width == t.width && r.bookmark.Height == t.height;
    });
    if (found == scan.textures.end()) {
      misses += " " + FormatHexOffset(t.offset) + " " + std::to_string(t.width) + "x" + std::to_string(t.height);
      continue;
    }
    ++exact;
    EXPECT_EQ(found->bookmark.Name, "Texture at " + FormatHexOffset(t.offset));
    EXPECT_EQ(found->bookmark.Bpp, c.bpp);
    EXPECT_EQ(found->bookmark.Layout, c.layout);
    if (found->paletteOffset == f.palettes[i]) {
      ++ownPalette;
      EXPECT_EQ(found->bookmark.Palette, ArchivePaletteAt(f.bytes, f.palettes[i], c.bpp));
    }
  }
  std::printf("%s: %d of %zu found exactly, %d with their own palette, %zu listed\n", c.name, exact, f.textures.size(),
              ownPalette, scan.textures.size());
  EXPECT_GE(exact * 10, int(f.textures.size()) * 9) << "missed:" << misses;
  EXPECT_GE(ownPalette * 10, exact * 9);
  EXPECT_LE(scan.textures.size(), f.textures.size() + 3);
  for (std::size_t i = 0; i < scan.textures.size(); ++i) {
    const TBookmarkNode& a = scan.textures[i].bookmark;
    EXPECT_TRUE(WidthFits(c.layout, c.bpp, a.Width));
    if (i > 0) {
      EXPECT_GE(scan.textures[i - 1].score, scan.textures[i].score);
    }
    for (std::size_t j = 0; j < i; ++j) {
      const TBookmarkNode& b = scan.textures[j].bookmark;
      const bool apart = a.Offset + TextureByteCount(ViewOf(a)) <= b.Offset || b.Offset + TextureByteCount(ViewOf(b)) <= a.Offset;
      EXPECT_TRUE(apart) << FormatHexOffset(a.Offset) << " and " << FormatHexOffset(b.Offset);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RawTextureFinder,
                         ::testing::Values(FinderCase{"swizzled8", 8, TextureLayout::kSwizzled},
                                           FinderCase{"swizzled4", 4, TextureLayout::kSwizzled},
                                           FinderCase{"linear8", 8, TextureLayout::kLinear}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the console's 4-bit arrangement, textures of whole pages at block
// boundaries are found at their starts with all their bytes; one of several
// pages may be listed with its pages side by side rather than one below the
// other (128 x 256 as 256 x 128), which the bytes alone rarely tell apart.
TEST(RawTextureFinder, PagesOfTheConsoles4BitArrangement) {
  const Fixture f = MakeFixture(4, TextureLayout::kNative4, 30, 17);
  const RawTextureScan scan = FindRawTextures(f.bytes, 4, TextureLayout::kNative4);
  int found = 0, exact = 0;
  for (const ViewState& t : f.textures) {
    const auto it = std::find_if(scan.textures.begin(), scan.textures.end(),
                                 [&](const FoundRawTexture& r) { return r.bookmark.Offset == t.offset; });
    if (it == scan.textures.end() || TextureByteCount(ViewOf(it->bookmark)) != TextureByteCount(t)) continue;
    ++found;
    exact += it->bookmark.Width == t.width;
  }
  std::printf("native4: %d of %zu found with all their bytes, %d of them at their own width\n", found,
              f.textures.size(), exact);
  EXPECT_GE(found * 10, int(f.textures.size()) * 9);
  EXPECT_GE(exact * 10, int(f.textures.size()) * 7);
}

// Palettes, noise and padding are no textures, at either depth.
TEST(RawTextureFinder, PalettesAndFillerAreNone) {
  std::mt19937 rng(8);
  Bytes archive(1 << 16);
  demo::FillRandom(archive, 0, archive.size() / 2, rng);
  for (std::size_t at = archive.size() / 2; at + 2048 <= archive.size(); at += 4096) {
    const Bytes palette = StoredRamp(8, rng);
    std::copy(palette.begin(), palette.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
  }
  for (std::int32_t bpp : {4, 8}) EXPECT_TRUE(FindRawTextures(archive, bpp, TextureLayout::kSwizzled).textures.empty()) << bpp;
  EXPECT_TRUE(FindRawTextures({}, 8, TextureLayout::kSwizzled).textures.empty());
}

// The scan reports its progress up to the end, and stops when asked.
TEST(RawTextureFinder, ProgressAndStop) {
  const Fixture f = MakeFixture(8, TextureLayout::kSwizzled, 4, 3);
  std::vector<double> seen;
  const RawTextureScan whole = FindRawTextures(f.bytes, 8, TextureLayout::kSwizzled, {{}, [&](double d) { seen.push_back(d); }});
  EXPECT_TRUE(whole.complete);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  std::stop_source stop;
  stop.request_stop();
  const RawTextureScan stopped = FindRawTextures(f.bytes, 8, TextureLayout::kSwizzled, {stop.get_token(), {}});
  EXPECT_FALSE(stopped.complete);
  EXPECT_TRUE(stopped.textures.empty());
}

}  // namespace
}  // namespace rastik
