#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "import/bmp_import.h"
#include "import/stretch_draw.h"
#include "import_test_helpers.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// Random colours where every third entry repeats the colour of an entry
// below it, with its own fourth byte or the same one, inside 0 to 15 too.
Palette PaletteWithRepeats(std::mt19937& rng) {
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    const bool repeat = i > 0 && i % 3 == 0;
    const std::uint32_t rgb = repeat ? EntryColour(p, static_cast<int>(rng() % i)) : rng() & 0xFFFFFF;
    SetEntry(p, i, rgb, static_cast<std::uint8_t>(i % 2 ? rng() : 128));
  }
  return p;
}

// The archive expected when `canvas` is written at the view.
Bytes WithTexture(Bytes archive, const ViewState& view, const TDIB& canvas) {
  const Bytes texture = EncodeView(canvas, view);
  std::copy(texture.begin(), texture.end(), archive.begin() + view.offset);
  return archive;
}

enum class Table { kExported, kOther, kEdited, kSixteen };

struct IndexedCase {
  const char* name;
  std::int32_t bpp;
  std::int32_t viewWidth, viewHeight;
  std::int32_t width, height;  // of the picture
  Table table;
};

class IndexedImport : public ::testing::TestWithParam<IndexedCase> {};

// Index j stays j where its colour is the surface's entry j (at 4 bits only
// below 16); any other index gets the nearest entry; then the indices are
// scaled by nearest neighbour.
TEST_P(IndexedImport, KeepsIndicesWhoseColourIsTheSurfaces) {
  const IndexedCase c = GetParam();
  std::mt19937 rng(static_cast<unsigned>(c.width * 131 + c.height * 7 + c.bpp + static_cast<int>(c.table)));
  const ViewState view{5, c.viewWidth, c.viewHeight, c.bpp};
  const Palette surfacePalette = PaletteWithRepeats(rng);
  const TDIB surface = ViewSurface(view, surfacePalette);

  IndexedPicture picture(c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      picture.SetIndex(x, y, static_cast<std::uint8_t>(rng() % (c.table == Table::kSixteen ? 16 : 256)));
  for (int j = 0; j < kPaletteEntries; ++j) {
    std::uint32_t& colour = picture.Colours()[static_cast<std::size_t>(j)];
    colour = EntryColour(surfacePalette, j);
    if (c.table == Table::kOther || (c.table == Table::kEdited && j % 5 == 0)) colour = rng() & 0xFFFFFF;
    if (c.table == Table::kSixteen && j >= 16) colour = 0;
  }

  const int entries = c.bpp == 4 ? 16 : 256;
  TDIB canvas = ViewSurface(view, surfacePalette);
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) {
      const int j = picture.Index(SourceIndex(x, c.width, view.width), SourceIndex(y, c.height, view.height));
      const std::uint32_t colour = picture.Colours()[static_cast<std::size_t>(j)];
      canvas.WritePixel(x, y, j < entries && EntryColour(surfacePalette, j) == colour ? j : NearestAmong(surfacePalette, entries, colour));
    }

  const Bytes original = RandomBytes(rng, static_cast<std::size_t>(5 + TextureByteCount(view) + 3));
  TextureBuffer archive = Archive(original);
  ImportPicture(Picture(picture), view, surface, archive);
  EXPECT_EQ(Contents(archive), WithTexture(original, view, canvas));
  EXPECT_EQ(surface.AppliedTable(), surfacePalette);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexedImport,
    ::testing::Values(IndexedCase{"exported_8bit", 8, 32, 8, 32, 8, Table::kExported},
                      IndexedCase{"exported_4bit", 4, 32, 8, 32, 8, Table::kExported},
                      IndexedCase{"other_palette_8bit", 8, 32, 8, 32, 8, Table::kOther},
                      IndexedCase{"other_palette_4bit", 4, 32, 8, 32, 8, Table::kOther},
                      IndexedCase{"edited_palette_8bit", 8, 16, 4, 16, 4, Table::kEdited},
                      IndexedCase{"edited_palette_4bit", 4, 16, 4, 16, 4, Table::kEdited},
                      IndexedCase{"sixteen_entries_8bit", 8, 16, 8, 16, 8, Table::kSixteen},
                      IndexedCase{"sixteen_entries_4bit", 4, 16, 8, 16, 8, Table::kSixteen},
                      IndexedCase{"smaller_picture", 8, 32, 8, 7, 3, Table::kExported},
                      IndexedCase{"larger_picture", 4, 16, 4, 45, 21, Table::kEdited},
                      IndexedCase{"same_height_other_width", 8, 16, 4, 40, 4, Table::kExported},
                      IndexedCase{"ragged_view", 8, 19, 5, 19, 5, Table::kExported}),
    [](const auto& info) { return std::string(info.param.name); });

// The texture itself as an indexed picture with the surface's palette: every
// index comes back, the ones whose colour another entry repeats too.
TEST(IndexedImport, ExportedTextureComesBackUnchanged) {
  std::mt19937 rng(9);
  for (std::int32_t bpp : {8, 4}) {
    const ViewState view{3, 64, 16, bpp};
    const Palette palette = PaletteWithRepeats(rng);
    TDIB surface = ViewSurface(view, palette);
    const Bytes original = RandomBytes(rng, static_cast<std::size_t>(3 + TextureByteCount(view) + 8));
    DecodeView(Archive(original), view, surface);
    IndexedPicture picture(view.width, view.height);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) picture.SetIndex(x, y, static_cast<std::uint8_t>(surface.ReadPixel(x, y)));
    for (int j = 0; j < kPaletteEntries; ++j) picture.Colours()[static_cast<std::size_t>(j)] = EntryColour(palette, j);

    TextureBuffer archive = Archive(original);
    ImportPicture(picture, view, surface, archive);
    EXPECT_EQ(Contents(archive), original) << bpp << " bits";
  }
}

// A true-colour picture of the view's size: where a pixel shows the colour
// of the index the texture holds there, that index stays, even when a lower
// entry has the same colour; other pixels get the nearest entry.
TEST(TrueColourImport, ViewSizedPictureKeepsTheTexturesIndexWhereItsColourIsUnchanged) {
  std::mt19937 rng(12);
  for (std::int32_t bpp : {8, 4}) {
    const ViewState view{0, 32, 8, bpp};
    const int entries = bpp == 4 ? 16 : 256;
    const Palette palette = PaletteWithRepeats(rng);
    TDIB surface = ViewSurface(view, palette);
    const Bytes original = RandomBytes(rng, static_cast<std::size_t>(TextureByteCount(view)));
    DecodeView(Archive(original), view, surface);

    TrueColourPicture picture(view.width, view.height);
    TDIB expected = ViewSurface(view, palette);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) {
        const auto held = static_cast<int>(surface.ReadPixel(x, y));
        std::uint32_t colour = EntryColour(palette, held);
        switch (rng() % 4) {
          case 0: colour = EntryColour(palette, static_cast<int>(rng() % entries)); break;  // often a repeat
          case 1: colour = rng() & 0xFFFFFF; break;
          default: break;  // unchanged
        }
        picture.SetPixel(x, y, colour);
        expected.WritePixel(x, y, EntryColour(palette, held) == colour ? held : NearestAmong(palette, entries, colour));
      }

    TextureBuffer archive = Archive(original);
    ImportPicture(picture, view, surface, archive);
    EXPECT_EQ(Contents(archive), WithTexture(original, view, expected)) << bpp << " bits";
  }
}

// IndexRule::kNearestColour: the texture exported and imported untouched,
// as an indexed and as a true-colour picture, comes back with every pixel
// the lowest entry of its colour, repeats or not.
TEST(NearestColourImport, EveryPixelTakesTheNearestEntry) {
  std::mt19937 rng(31);
  for (std::int32_t bpp : {8, 4}) {
    const ViewState view{2, 32, 8, bpp};
    const int entries = bpp == 4 ? 16 : 256;
    const Palette palette = PaletteWithRepeats(rng);
    TDIB surface = ViewSurface(view, palette);
    const Bytes original = RandomBytes(rng, static_cast<std::size_t>(2 + TextureByteCount(view)));
    DecodeView(Archive(original), view, surface);

    IndexedPicture indexed(view.width, view.height);
    TrueColourPicture trueColour(view.width, view.height);
    TDIB expected = ViewSurface(view, palette);
    for (int j = 0; j < kPaletteEntries; ++j) indexed.Colours()[static_cast<std::size_t>(j)] = EntryColour(palette, j);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) {
        const auto held = static_cast<int>(surface.ReadPixel(x, y));
        indexed.SetIndex(x, y, static_cast<std::uint8_t>(held));
        trueColour.SetPixel(x, y, EntryColour(palette, held));
        expected.WritePixel(x, y, NearestAmong(palette, entries, EntryColour(palette, held)));
      }
    const Bytes want = WithTexture(original, view, expected);
    ASSERT_NE(want, original) << "the palette's repeats must be in play";

    TextureBuffer fromIndexed = Archive(original);
    ImportPicture(indexed, view, surface, fromIndexed, IndexRule::kNearestColour);
    EXPECT_EQ(Contents(fromIndexed), want) << bpp << " bits, indexed";
    TextureBuffer fromTrueColour = Archive(original);
    ImportPicture(trueColour, view, surface, fromTrueColour, IndexRule::kNearestColour);
    EXPECT_EQ(Contents(fromTrueColour), want) << bpp << " bits, true colour";
  }
}

// Colours counted once each, whichever kind of picture holds them; an
// index the picture never uses does not count, and at 4 bits entries from 16
// up are not in play.
TEST(ColoursNotInPalette, CountsDistinctColoursNoEntryInPlayHolds) {
  Palette palette = GreyRamp();
  SetEntry(palette, 200, 0x123456, 0);  // held only above 15
  for (const std::int32_t bpp : {4, 8}) {
    const ViewState view{0, 4, 2, bpp};
    const TDIB surface = ViewSurface(view, palette);
    const std::size_t strange = bpp == 4 ? 3 : 2;  // 0x123456 is held at 8 bits only

    TrueColourPicture trueColour(4, 2);
    const std::uint32_t colours[8] = {0x000000, 0x123456, 0xABCDEF, 0xABCDEF, 0x010203, 0x010203, 0x000000, 0x010203};
    for (int i = 0; i < 8; ++i) trueColour.SetPixel(i % 4, i / 4, colours[i]);
    EXPECT_EQ(ColoursNotInPalette(Picture(trueColour), view, surface), strange) << bpp;

    IndexedPicture indexed(4, 2);
    indexed.Colours()[0] = 0x000000;
    indexed.Colours()[1] = 0x123456;
    indexed.Colours()[2] = 0xABCDEF;
    indexed.Colours()[3] = 0x010203;
    indexed.Colours()[4] = 0x010203;  // the same colour twice counts once
    indexed.Colours()[9] = 0x777777;  // not used
    for (int i = 0; i < 8; ++i) indexed.SetIndex(i % 4, i / 4, static_cast<std::uint8_t>(i % 5));
    EXPECT_EQ(ColoursNotInPalette(Picture(indexed), view, surface), strange) << bpp;
  }
}

}  // namespace
}  // namespace rastik
