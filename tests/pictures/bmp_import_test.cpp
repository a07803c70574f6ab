/*
 * Checks how a picture is turned into texture bytes inside an archive, at 4 and 8 bits per pixel.
 * The tests build a surface for a view, give it a palette, call ImportPicture and then look either
 * at the raw archive bytes or at the pixels decoded back from them. ApplyPalette is called after
 * each change of ColourTable and before the import, and several tests compare both ColourTable and
 * AppliedTable afterwards. Random data comes from generators with fixed seeds, so each run sees
 * the same input.
 */
#include "import/bmp_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "common/error.h"
#include "pictures/bmp_reader.h"
#include "import_test_helpers.h"
#include "test_helpers.h"
#include "texture/swizzle_map.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// Entries 0 to distinct - 1 get different colours; the rest are random and
// may repeat them. Reserved bytes are random throughout.
Palette RandomPalette(std::mt19937& rng, int distinct) {
  Palette p{};
  std::set<std::uint32_t> used;
  for (int i = 0; i < kPaletteEntries; ++i) {
    // A colour drawn for an entry below distinct is redrawn until the set accepts it. From
    // distinct on, the test on i stops the loop before the insert, so those entries can repeat any
    // colour.
    std::uint32_t c = rng() & 0xFFFFFF;
    while (i < distinct && !used.insert(c).second) c = rng() & 0xFFFFFF;
    SetEntry(p, i, c, static_cast<std::uint8_t>(rng()));
  }
  return p;
}

// The view's pixels as decoded from the archive.
std::vector<std::uint32_t> DecodedPixels(const TextureBuffer& t, const ViewState& view) {
  TDIB d = ViewSurface(view);
  DecodeView(t, view, d);
  std::vector<std::uint32_t> out;
  // Row by row from the top, so pixel (x, y) ends up at y * width + x, which is how the callers
  // index the result.
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) out.push_back(d.ReadPixel(x, y));
  return out;
}

// Exporting a view and importing the file unchanged writes back the same
// bytes, when the entries in play have different colours.
TEST(BmpImport, SaveThenImportWritesBackTheSameBytes) {
  struct Case {
    std::int32_t bpp, width, height;
  };
  std::mt19937 rng(77);
  TempDir dir;
  for (Case c : {Case{8, 16, 4}, Case{8, 32, 8}, Case{8, 48, 12}, Case{4, 16, 4}, Case{4, 32, 8},
                 Case{4, 64, 20}}) {
    const ViewState view{7, c.width, c.height, c.bpp};
    // Seven bytes stand before the view and nine after it, so the comparison of the whole archive
    // also catches a write outside the texture. The view's offset of 7 matches the bytes in front.
    const Bytes original = RandomBytes(rng, static_cast<std::size_t>(7 + TextureByteCount(view) + 9));
    TDIB surface = ViewSurface(view);
    // A 4-bit pixel can only name entries 0 to 15, so only those need different colours. With a
    // repeated colour, the import could pick another index and the bytes would differ.
    surface.ColourTable() = RandomPalette(rng, c.bpp == 4 ? 16 : 256);
    surface.ApplyPalette();
    const Palette table = surface.ColourTable();
    DecodeView(Archive(original), view, surface);
    surface.WriteBmpFile(dir.File("view.bmp"));

    // The import gets its own archive with the original bytes, while the surface still holds the
    // decoded view and the palette it was saved with.
    TextureBuffer archive = Archive(original);
    ImportPicture(ReadBmpFile(dir.File("view.bmp")), view, surface, archive);
    EXPECT_EQ(Contents(archive), original) << c.bpp << " bits, " << c.width << " x " << c.height;
    EXPECT_EQ(surface.ColourTable(), table);
    EXPECT_EQ(surface.AppliedTable(), table);
  }
}

// Entries that differ only in the fourth byte show one colour: a pixel of
// that colour keeps whichever of them the texture holds there, and gets the
// lower one where the texture holds another index.
TEST(BmpImport, EntriesThatDifferOnlyInTheFourthByteAreOneColour) {
  std::mt19937 rng(5);
  const ViewState view{0, 16, 4, 8};
  TDIB surface = ViewSurface(view);
  Palette p = RandomPalette(rng, 256);
  // Entry 9 takes the colour of entry 5. The XOR with 0xFF flips every bit of the fourth byte, so
  // the two entries are sure to differ there.
  SetEntry(p, 9, EntryColour(p, 5), static_cast<std::uint8_t>(p[4 * 5 + 3] ^ 0xFF));
  surface.ColourTable() = p;
  surface.ApplyPalette();

  Bytes original = RandomBytes(rng, 64);
  original[0] = 9;  // make sure entries 9 and 5 are in play
  original[1] = 5;
  DecodeView(Archive(original), view, surface);
  TDIB exported;
  exported.CopySurface(surface);
  TrueColourPicture picture(view.width, view.height);
  // The picture carries colours and no indices, so indices 5 and 9 reach the import as one and the
  // same colour.
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) picture.SetPixel(x, y, EntryColour(p, static_cast<int>(exported.ReadPixel(x, y))));

  TextureBuffer archive = Archive(original);
  ImportPicture(picture, view, surface, archive);
  EXPECT_EQ(Contents(archive), original);

  // Over a texture of index 0, which no other entry's colour shares.
  TextureBuffer zeros = Archive(Bytes(64, 0));
  ImportPicture(picture, view, surface, zeros);
  // Here the old index is 0 everywhere, so it cannot settle the choice between 5 and 9. The lower
  // one wins: byte 0 turns from 9 to 5, and byte 1 stays 5.
  Bytes expected = original;
  for (auto& b : expected)
    if (b == 9) b = 5;
  EXPECT_EQ(Contents(zeros), expected);
}

TEST(BmpImport, PictureOfAnotherSizeIsStretchedToTheView) {
  std::mt19937 rng(11);
  struct Case {
    int pw, ph;
    ViewState view;
  };
  // The sizes mix growing and shrinking: 3 x 5 becomes 16 x 4, wider but lower, and 40 x 2 becomes
  // 32 x 8, narrower but higher. The view's fields are offset, width, height and bits.
  for (Case c : {Case{3, 5, {0, 16, 4, 8}}, Case{40, 2, {3, 32, 8, 8}}, Case{7, 7, {0, 16, 12, 4}}}) {
    const Palette p = RandomPalette(rng, 256);
    TrueColourPicture picture(c.pw, c.ph);
    // Taking the entry modulo 16 keeps the expected index within what a 4-bit texture can hold.
    for (int y = 0; y < c.ph; ++y)
      for (int x = 0; x < c.pw; ++x) picture.SetPixel(x, y, EntryColour(p, (y * c.pw + x) % 16));
    TDIB surface = ViewSurface(c.view);
    surface.ColourTable() = p;
    surface.ApplyPalette();
    TextureBuffer archive;
    ImportPicture(picture, c.view, surface, archive);

    const std::vector<std::uint32_t> pixels = DecodedPixels(archive, c.view);
    for (int y = 0; y < c.view.height; ++y)
      for (int x = 0; x < c.view.width; ++x) {
        // Each view pixel takes the picture pixel under its centre. From 3 to 16 columns, x = 4
        // gives 4.5 * 3 / 16 = 0.84, column 0, and x = 5 gives 1.03, column 1. From 5 to 4 rows,
        // the rows taken are 0, 1, 3 and 4.
        const int px = static_cast<int>(std::floor((x + 0.5) * c.pw / c.view.width));
        const int py = static_cast<int>(std::floor((y + 0.5) * c.ph / c.view.height));
        ASSERT_EQ(pixels[static_cast<std::size_t>(y * c.view.width + x)],
                  static_cast<std::uint32_t>((py * c.pw + px) % 16))
            << c.pw << "x" << c.ph << " at " << x << "," << y;
      }
  }
}

// At 4 bits the nearest colour is sought among entries 0 to 15 only, even
// when a higher entry holds the very colour; those entries come back intact.
TEST(BmpImport, FourBitsMatchAmongTheFirstSixteenEntries) {
  std::mt19937 rng(3);
  for (std::int32_t bpp : {4, 8}) {
    const ViewState view{0, 16, 4, bpp};
    const Palette p = RandomPalette(rng, 256);
    TrueColourPicture picture(view.width, view.height);
    // The colours come from entries 16 to 255. At 8 bits each is found exactly; at 4 bits the
    // import has to settle for the nearest of the first sixteen.
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) picture.SetPixel(x, y, EntryColour(p, 16 + static_cast<int>(rng() % 240)));
    TDIB surface = ViewSurface(view);
    surface.ColourTable() = p;
    surface.ApplyPalette();
    TextureBuffer archive;
    ImportPicture(picture, view, surface, archive);

    const std::vector<std::uint32_t> pixels = DecodedPixels(archive, view);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x)
        ASSERT_EQ(pixels[static_cast<std::size_t>(y * view.width + x)],
                  static_cast<std::uint32_t>(NearestAmong(p, bpp == 4 ? 16 : 256, picture.Pixel(x, y))))
            << bpp << " bits at " << x << "," << y;
    EXPECT_EQ(surface.ColourTable(), p);
    EXPECT_EQ(surface.AppliedTable(), p);
  }
}

TEST(BmpImport, FourBitEntriesOneAndTwoPackIntoOneByte) {
  const ViewState view{3, 16, 4, 4};
  TDIB surface = ViewSurface(view);
  const Palette& p = surface.AppliedTable();  // grey ramp
  TrueColourPicture picture(view.width, view.height);
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) {
      // The picture positions that index-buffer entries 0 and 1 take their pixels from.
      const SwizzlePlace place = SwizzleMap(view.width, x, y);
      // Index-buffer entry 0 gets palette entry 1, entry 1 gets 2 and the rest 0. Going through
      // the swizzle map puts the colours where the import will fetch them for the first byte.
      const int entry = place.index == 0 ? 1 : place.index == 1 ? 2 : 0;
      picture.SetPixel(place.x, place.y, EntryColour(p, entry));
    }
  TextureBuffer archive = Archive(Bytes(40, 0xCC));
  ImportPicture(picture, view, surface, archive);
  // The first entry fills the low half of the byte and the second the high half: 2 * 16 + 1 =
  // 0x21. Byte 2 lies before the view and keeps its 0xCC; byte 4 holds two entries of 0.
  EXPECT_EQ(archive.Data()[3], 0x21);
  EXPECT_EQ(archive.Data()[2], 0xCC);
  EXPECT_EQ(archive.Data()[4], 0x00);
}

TEST(BmpImport, EmptyArchiveAtOffsetZeroHoldsExactlyTheTexture) {
  std::mt19937 rng(8);
  for (std::int32_t bpp : {8, 4}) {
    const ViewState view{0, 32, 8, bpp};
    const Palette p = RandomPalette(rng, 256);
    TrueColourPicture picture(view.width, view.height);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) picture.SetPixel(x, y, EntryColour(p, static_cast<int>(rng() % 16)));
    TDIB surface = ViewSurface(view);
    surface.ColourTable() = p;
    surface.ApplyPalette();
    TextureBuffer archive;
    ImportPicture(picture, view, surface, archive);

    // The archive starts empty, so the import has to grow it to the size of the texture and no
    // further.
    ASSERT_EQ(archive.Size(), TextureByteCount(view)) << bpp << " bits";
    const std::vector<std::uint32_t> pixels = DecodedPixels(archive, view);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x)
        ASSERT_EQ(EntryColour(p, static_cast<int>(pixels[static_cast<std::size_t>(y * view.width + x)])),
                  picture.Pixel(x, y))
            << bpp << " bits at " << x << "," << y;
  }
}

TEST(BmpImport, EmptyPictureTurnsTheWholeTextureToZero) {
  std::mt19937 rng(21);
  TempDir dir;
  testing::WriteBytes(dir.File("empty.bmp"), {});
  for (std::int32_t bpp : {8, 4}) {
    const ViewState view{5, 16, 8, bpp};
    const std::size_t bytes = static_cast<std::size_t>(TextureByteCount(view));
    const Bytes original = RandomBytes(rng, 5 + bytes + 5);
    TDIB surface = ViewSurface(view);
    TextureBuffer archive = Archive(original);
    ImportPicture(ReadBmpFile(dir.File("empty.bmp")), view, surface, archive);
    Bytes expected = original;
    // Only the view's own bytes become 0; the five random bytes on either side must survive.
    std::fill_n(expected.begin() + 5, bytes, 0);
    EXPECT_EQ(Contents(archive), expected) << bpp << " bits";
  }
}

TEST(BmpImport, EmptySurfaceFailsAndChangesNothing) {
  for (std::int32_t bpp : {4, 8}) {
    // A height of 0 is what makes the surface empty.
    const ViewState view{0, 4, 0, bpp};
    TDIB surface = ViewSurface(view);
    ASSERT_TRUE(surface.IsEmpty());
    Palette p{};
    for (int i = 0; i < kPaletteEntries; ++i) SetEntry(p, i, static_cast<std::uint32_t>(i * 0x030507), 0x42);
    surface.ColourTable() = p;
    surface.ApplyPalette();
    TextureBuffer archive = Archive(Bytes(16, 0x5A));
    TrueColourPicture picture(2, 2);
    try {
      ImportPicture(picture, view, surface, archive);
      // Reached only when the import returns without throwing.
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Canvas does not allow drawing");
    }
    EXPECT_EQ(Contents(archive), Bytes(16, 0x5A));
    EXPECT_EQ(surface.ColourTable(), p) << bpp << " bits: the palette is put back";
    EXPECT_EQ(surface.AppliedTable(), p);
  }
}

TEST(BmpImport, NegativeOffsetLeavesTheArchiveAlone) {
  const ViewState view{-4, 16, 4, 8};
  TDIB surface = ViewSurface(view);
  TextureBuffer archive = Archive(Bytes(100, 0x33));
  TrueColourPicture picture(4, 4);
  // The picture is white all over, so pixels written by mistake would not pass for the 0x33
  // filling.
  for (int i = 0; i < 16; ++i) picture.SetPixel(i % 4, i / 4, 0xFFFFFF);
  ImportPicture(picture, view, surface, archive);
  EXPECT_EQ(Contents(archive), Bytes(100, 0x33));
}

}  // namespace
}  // namespace rastik
