/*
 * Checks the import of a TIM2 picture into one view of a texture archive by comparing the archive
 * and the surface before and after the call. ImportTim2 is handed a ready Tim2Picture, while
 * ImportTim2Data starts from the bytes of a file that Tim2Fixture builds. The import looks in the
 * archive for the stored form of the surface's current palette; where it is found, the picture's
 * palette replaces it there and on the surface. The pixels go to the view's offset either way. A
 * test that wants the palette replaced must therefore put the surface's own palette into the
 * archive first.
 */
#include "import/tim2_import.h"

#include <gtest/gtest.h>

#include <random>

#include "common/error.h"
#include "palette/stored_palette.h"
#include "texture/swizzle_map.h"
#include "texture/texture_codec.h"
#include "tim2_fixture.h"

namespace rastik {
namespace {

using testing::Tim2Fixture;
using testing::Tim2Rows;
using Bytes = std::vector<std::uint8_t>;

// The same seed gives the same bytes on each run, so a failure can be repeated. A range of 16
// keeps the values within one 4-bit pixel.
Bytes RandomBytes(std::size_t n, unsigned seed, int range = 256) {
  std::mt19937 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng() % range);
  return v;
}

Palette RandomPalette(unsigned seed) {
  const Bytes b = RandomBytes(kPaletteBytes, seed);
  Palette p;
  std::copy(b.begin(), b.end(), p.begin());
  return p;
}

// The colour table is filled before ApplyPalette, so ColourTable() and AppliedTable() start out
// equal; the tests compare both with the palette passed in here.
TDIB MakeSurface(std::int32_t w, std::int32_t h, const Palette& palette = GreyRamp()) {
  TDIB s;
  s.SetBitCount(8);
  s.ChangeWidth(w);
  s.ChangeHeight(h);
  s.ColourTable() = palette;
  s.ApplyPalette();
  return s;
}

TextureBuffer Buffer(Bytes bytes) {
  TextureBuffer b;
  b.Assign(std::move(bytes));
  return b;
}

// A copy, so that it can be compared with the buffer after a later import has changed it.
Bytes Contents(const TextureBuffer& b) { return Bytes(b.Data(), b.Data() + b.Size()); }

// Pixels take one byte each even at 4 bits, with values 0 to 15. The palette gets the next seed
// and has all 256 entries at either depth. plainOrder keeps its default unless the test sets it.
Tim2Picture Picture(int bits, int width, int height, unsigned seed) {
  Tim2Picture p;
  p.bitCount = bits;
  p.width = width;
  p.height = height;
  p.pixels = RandomBytes(static_cast<std::size_t>(width) * height, seed, bits == 4 ? 16 : 256);
  p.palette = RandomPalette(seed + 1);
  return p;
}

// The view's pixel (x, y) after the import: the picture keeps its bottom-left
// corner, and what it does not cover is 0.
std::uint8_t Expected(const Tim2Picture& p, const ViewState& view, int x, int y) {
  // The difference in height lines up the bottom rows. For a 40x13 picture in a 32x8 view, view
  // row 0 shows picture row 5 and view row 7 shows row 12. For an 8x2 picture in a 16x4 view, view
  // rows 0 and 1 give -2 and -1, which lie above the picture and read as 0.
  const int py = y + (p.height - view.height);
  if (x >= p.width || py < 0 || py >= p.height) return 0;
  return p.pixels[static_cast<std::size_t>(py) * p.width + x];
}

// Decodes into a fresh surface, so the result rests on the bytes in the archive and not on what
// the import did to its own surface. An ASSERT here leaves this helper but not the calling test.
void ExpectViewShows(const TextureBuffer& buffer, const ViewState& view, const Tim2Picture& p) {
  TDIB shown = MakeSurface(view.width, view.height);
  DecodeView(buffer, view, shown);
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x)
      ASSERT_EQ(shown.ReadPixel(x, y), Expected(p, view, x, y)) << "pixel " << x << ", " << y;
}

struct FitCase {
  int bits;     // of the picture
  int viewBpp;
  int width;    // of the picture
  int height;
  int viewWidth;
  int viewHeight;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.bits << "-bit " << c.width << "x" << c.height << " into " << c.viewBpp << "-bit " << c.viewWidth
      << "x" << c.viewHeight;
}

class Tim2Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Tim2Fit, PixelsLandBottomLeftAndTheRestIsUntouched) {
  const FitCase c = GetParam();
  Tim2Picture picture = Picture(c.bits, c.width, c.height, static_cast<unsigned>(c.width * 100 + c.height));
  // The file holds no nibble for an odd last pixel.
  if (c.bits == 4 && c.width % 2 == 1)
    for (int y = 0; y < c.height; ++y) picture.pixels[static_cast<std::size_t>(y) * c.width + c.width - 1] = 0;
  // The view starts at the odd offset 101, with 50 bytes left after it, so a write outside the
  // view's own bytes shows up on either side.
  const ViewState view{101, c.viewWidth, c.viewHeight, c.viewBpp};
  const std::int64_t textureBytes = TextureByteCount(view);
  const Bytes before = RandomBytes(static_cast<std::size_t>(101 + textureBytes + 50), 9);
  TextureBuffer buffer = Buffer(before);
  // The surface has the grey ramp, which the random archive does not hold. The palette search
  // finds nothing, and the case is about the pixels alone.
  TDIB surface = MakeSurface(c.viewWidth, c.viewHeight);

  const Tim2ImportResult result = ImportTim2(picture, view, surface, buffer);
  EXPECT_EQ(result.palettePosition, std::nullopt);
  ExpectViewShows(buffer, view, picture);
  const Bytes after = Contents(buffer);
  // The sizes must match before the tails are compared, since both tails are counted back from the
  // end.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 101, after.begin()));
  EXPECT_TRUE(std::equal(before.end() - 50, before.end(), after.end() - 50));
  EXPECT_EQ(surface.ColourTable(), GreyRamp());
}

// Covers pictures of the same size as the view, larger, smaller and of odd width. An 8-bit picture
// in a 4-bit view is left to its own test, because its values do not come back unchanged.
INSTANTIATE_TEST_SUITE_P(Sizes, Tim2Fit,
                         ::testing::Values(FitCase{8, 8, 16, 4, 16, 4}, FitCase{8, 8, 32, 8, 32, 8},
                                           FitCase{4, 4, 16, 4, 16, 4}, FitCase{4, 4, 48, 12, 48, 12},
                                           FitCase{8, 8, 40, 13, 32, 8}, FitCase{8, 8, 8, 2, 16, 4},
                                           FitCase{4, 4, 37, 9, 32, 8}, FitCase{4, 4, 5, 3, 16, 8},
                                           FitCase{4, 8, 16, 4, 16, 4}, FitCase{4, 8, 20, 6, 32, 4}),
                         [](const auto& info) {
                           // The name is built apart from PrintTo because GoogleTest does not take
                           // the spaces and hyphens of that text in a test name. Each case needs a
                           // different name.
                           const FitCase& c = info.param;
                           return std::to_string(c.bits) + "bit" + std::to_string(c.width) + "x" +
                                  std::to_string(c.height) + "_into_" + std::to_string(c.viewBpp) + "bit" +
                                  std::to_string(c.viewWidth) + "x" + std::to_string(c.viewHeight);
                         });

TEST(ImportTim2, FourBitPicturesWriteOneByteAPixelIntoAnEightBitView) {
  const Tim2Picture picture = Picture(4, 16, 4, 3);
  const ViewState view{0, 16, 4, 8};
  // The 64 bytes start as 0xFF, so a byte the import leaves unwritten fails the check for values
  // below 16.
  TextureBuffer buffer = Buffer(Bytes(64, 0xFF));
  TDIB surface = MakeSurface(16, 4);
  ImportTim2(picture, view, surface, buffer);
  for (std::uint8_t b : Contents(buffer)) ASSERT_LT(b, 16);
  ExpectViewShows(buffer, view, picture);
}

TEST(ImportTim2, EightBitPicturesIntoAFourBitViewPackPairsAndSpill) {
  const Tim2Picture picture = Picture(8, 16, 4, 4);
  const ViewState view{0, 16, 4, 4};
  TextureBuffer buffer = Buffer(Bytes(32, 0));
  TDIB surface = MakeSurface(16, 4);
  ImportTim2(picture, view, surface, buffer);
  // The index buffer in the archive's order, then two entries a byte.
  Bytes entries(64, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) {
      // The map gives, for each step, the place in the index buffer and the picture's pixel that
      // belongs there.
      const SwizzlePlace s = SwizzleMap(16, x, y);
      entries[static_cast<std::size_t>(s.index)] = picture.pixels[static_cast<std::size_t>(s.y) * 16 + s.x];
    }
  Bytes expected;
  // The entries are not cut to 4 bits first, so the high nibble of the even entry mixes into the
  // odd one. Entries 0x15 and 0x32 give 0x15 | 0x320 = 0x335, stored as 0x35: the low nibble is 5
  // and the high one is 1 | 2 = 3.
  for (int k = 0; k < 32; ++k) expected.push_back(static_cast<std::uint8_t>(entries[2 * k] | (entries[2 * k + 1] << 4)));
  EXPECT_EQ(Contents(buffer), expected);
}

// The archive holds the surface's palette at an odd place; the picture brings
// its own.
struct PaletteCase {
  std::int32_t viewBpp;
  int pictureBits;
  bool plainOrder;
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
  *os << c.viewBpp << "-bit view, " << c.pictureBits << "-bit picture, " << (c.plainOrder ? "plain" : "block")
      << " order";
}

class Tim2Palette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(Tim2Palette, ReplacesTheStoredPaletteInPlace) {
  const PaletteCase c = GetParam();
  const Palette current = RandomPalette(20);
  // A 4-bit view has 16 entries, 64 bytes in the archive; an 8-bit view has 256 entries, 1024
  // bytes.
  const int count = c.viewBpp == 8 ? 256 : 16;
  StoredPalette stored = ToStoredForm(current);
  // An 8-bit view's palette lies in the archive with its blocks swapped, a 4-bit view's does not.
  // With the wrong form the search would find nothing.
  if (c.viewBpp == 8) SwapPaletteBlocks(stored);
  const std::int32_t at = 1001;
  Bytes before = RandomBytes(3000, 21);
  std::copy(stored.begin(), stored.begin() + 4 * count, before.begin() + at);
  TextureBuffer buffer = Buffer(before);
  // The returned place counts from the start of the archive. Counted from position 17 it would be
  // 984 and not 1001.
  buffer.SetPosition(17);
  TDIB surface = MakeSurface(16, 4, current);

  Tim2Picture picture = Picture(c.pictureBits, 16, 4, 22);
  picture.plainOrder = c.plainOrder;
  // The palette ends at 2025 at the latest, well before the view at 2500, so the pixels cannot
  // overwrite it.
  const ViewState view{2500, 16, 4, c.viewBpp};
  const Tim2ImportResult result = ImportTim2(picture, view, surface, buffer);
  ASSERT_EQ(result.palettePosition, at);

  // The surface takes the picture's palette in plain order, all 256 entries.
  Palette plain = picture.palette;
  // Blocks are put in plain order just for an 8-bit view. The case with a 4-bit view and a
  // block-order picture expects the palette as the picture holds it.
  if (c.viewBpp == 8 && !c.plainOrder) SwapPaletteBlocks(plain);
  EXPECT_EQ(surface.ColourTable(), plain);
  EXPECT_EQ(surface.AppliedTable(), plain);

  // The archive receives its stored form over the old one, and nothing else moves.
  StoredPalette replacement = ToStoredForm(plain);
  // The surface keeps plain order, so the swap is made again on the way into an 8-bit archive.
  if (c.viewBpp == 8) SwapPaletteBlocks(replacement);
  Bytes expected = before;
  std::copy(replacement.begin(), replacement.begin() + 4 * count, expected.begin() + at);
  const Bytes after = Contents(buffer);
  ASSERT_EQ(after.size(), expected.size());
  // Compared up to the view's offset; the bytes from 2500 on hold the new pixels and are checked
  // by decoding.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 2500, expected.begin()));
  // Left out for an 8-bit picture in a 4-bit view, where values above 15 spill into the
  // neighbouring pixel.
  if (c.pictureBits <= c.viewBpp) ExpectViewShows(buffer, view, picture);
  EXPECT_EQ(buffer.Size(), 3000);
}

INSTANTIATE_TEST_SUITE_P(Views, Tim2Palette,
                         ::testing::Values(PaletteCase{8, 8, false}, PaletteCase{8, 8, true},
                                           PaletteCase{8, 4, true}, PaletteCase{4, 4, true},
                                           PaletteCase{4, 8, false}),
                         [](const auto& info) {
                           const PaletteCase& c = info.param;
                           return std::to_string(c.viewBpp) + "bitView_" + std::to_string(c.pictureBits) +
                                  "bitPicture_" + (c.plainOrder ? "plain" : "block");
                         });

// With the flag clear, the blocks are swapped once for the surface and once more for the archive.
// The two swaps cancel out, and the archive gets the file's bytes as they were. With the flag set
// there is just the swap for the archive.
TEST(ImportTim2, FlagClearGivesTheArchiveTheFilesOwnOrder) {
  // A 32-bit palette as the file holds it (red, green, blue, fourth byte).
  Tim2Fixture f;
  f.pixelData = RandomBytes(64, 30);
  f.paletteData = RandomBytes(1024, 31);
  const Palette current = RandomPalette(32);
  StoredPalette stored = ToStoredForm(current);
  SwapPaletteBlocks(stored);
  Bytes archive(64, 0);
  archive.insert(archive.end(), stored.begin(), stored.end());

  // The two types differ in bit 0x80 alone, so the same palette bytes are read in both orders.
  for (const std::uint8_t type : {0x03, 0x83}) {
    f.paletteType = type;
    TextureBuffer buffer = Buffer(archive);
    TDIB surface = MakeSurface(16, 4, current);
    ASSERT_NO_THROW(ImportTim2Data(f.Bytes(), {0, 16, 4, 8}, surface, buffer));
    const Bytes written(buffer.Data() + 64, buffer.Data() + 64 + 1024);
    Bytes fileOrder = f.paletteData;
    Bytes reordered = f.paletteData;
    SwapPaletteBlocks(std::span<std::uint8_t, kPaletteBytes>(reordered.data(), kPaletteBytes));
    EXPECT_EQ(written, type == 0x03 ? fileOrder : reordered) << std::hex << int(type);
    // Entry 8 of the surface is the file's entry 16 when the flag is clear.
    const int from = type == 0x03 ? 16 : 8;
    // The colour table holds blue first and red third, while the file holds red first. Byte 2 of a
    // surface entry is therefore byte 0 of the file's entry.
    EXPECT_EQ(surface.ColourTable()[4 * 8 + 2], f.paletteData[4 * from]) << std::hex << int(type);
  }
}

TEST(ImportTim2, AShortPaletteFillsTheRestWithGreyEverywhere) {
  Tim2Fixture f;
  f.paletteType = 2;
  f.pixelData = RandomBytes(64, 40);
  // 48 bytes at 3 bytes an entry make 16 entries; entries 16 to 255 have to come from the grey
  // ramp.
  f.paletteData = RandomBytes(48, 41);
  const Palette current = RandomPalette(42);
  StoredPalette stored = ToStoredForm(current);
  SwapPaletteBlocks(stored);
  TextureBuffer buffer = Buffer(Bytes(stored.begin(), stored.end()));
  TDIB surface = MakeSurface(16, 4, current);
  ImportTim2Data(f.Bytes(), {2000, 16, 4, 8}, surface, buffer);
  const Palette& p = surface.ColourTable();
  // Block order undone: plain entries 8 to 15 came from file entries 16 to 23, which are grey.
  for (int i : {8, 15, 16 + 8, 100, 255}) {
    // In each group of 32, entries 8 to 15 change places with 16 to 23. The list 8, 15, 24, 100,
    // 255 comes from file entries 16, 23, 24, 100, 255. A grey entry's value is its own number,
    // which shows where it came from.
    const int fileEntry = (i % 32 >= 8 && i % 32 < 16) ? i + 8 : (i % 32 >= 16 && i % 32 < 24) ? i - 8 : i;
    if (fileEntry < 16) continue;
    EXPECT_EQ(p[4 * i], fileEntry) << i;
    EXPECT_EQ(p[4 * i + 3], 0) << i;
  }
  // The archive gets the file's order: 16 entries with fourth byte 128, then grey.
  for (int e = 0; e < 16; ++e) {
    EXPECT_EQ(buffer.Data()[4 * e], f.paletteData[3 * e]);
    EXPECT_EQ(buffer.Data()[4 * e + 3], 128);
  }
  for (int e = 16; e < 256; ++e) ASSERT_EQ(buffer.Data()[4 * e], e);
}

TEST(ImportTim2, PaletteNotFoundChangesOnlyThePixels) {
  const Palette current = RandomPalette(50);
  for (std::int32_t bpp : {4, 8, 16}) {
    // The stored form of the wrong depth, so that the search fails at 4 and 8;
    // at 16 there is no search at all.
    StoredPalette stored = ToStoredForm(current);
    // The swapped form suits an 8-bit view, so it is the wrong one at 4 bits, as the plain form is
    // at 8.
    if (bpp == 4) SwapPaletteBlocks(stored);
    Bytes before(stored.begin(), stored.end());
    before.resize(2000, 0x33);
    TextureBuffer buffer = Buffer(before);
    TDIB surface = MakeSurface(16, 4, current);
    const Tim2Picture picture = Picture(8, 16, 4, 51);
    const ViewState view{1200, 16, 4, bpp};
    EXPECT_EQ(ImportTim2(picture, view, surface, buffer).palettePosition, std::nullopt) << bpp;
    EXPECT_EQ(surface.ColourTable(), current);
    EXPECT_EQ(surface.AppliedTable(), current);
    const Bytes after = Contents(buffer);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1200, after.begin())) << bpp;
    // An 8-bit picture does not come back unchanged from a 4-bit view, so that depth is left out.
    if (bpp != 4) ExpectViewShows(buffer, view, picture);
  }
}

TEST(ImportTim2, ImportingTwiceFindsThePaletteAtTheSamePlace) {
  Tim2Fixture f;
  f.pixelData = RandomBytes(64, 60);
  f.paletteData = RandomBytes(1024, 61);
  const Palette current = RandomPalette(62);
  StoredPalette stored = ToStoredForm(current);
  SwapPaletteBlocks(stored);
  Bytes archive = RandomBytes(5000, 63);
  std::copy(stored.begin(), stored.end(), archive.begin() + 3333);
  TextureBuffer buffer = Buffer(archive);
  TDIB surface = MakeSurface(16, 4, current);
  const ViewState view{100, 16, 4, 8};

  const auto first = ImportTim2Data(f.Bytes(), view, surface, buffer);
  const Bytes once = Contents(buffer);
  // The second import searches for the palette that the first one put on the surface. It finds it
  // only if the first wrote exactly that palette's stored form into the archive.
  const auto second = ImportTim2Data(f.Bytes(), view, surface, buffer);
  EXPECT_EQ(first.palettePosition, 3333);
  EXPECT_EQ(second.palettePosition, 3333);
  EXPECT_EQ(Contents(buffer), once);
}

TEST(ImportTim2, EmptyViewsAndNegativeOffsetsGetThePaletteButNoPixels) {
  const Palette current = RandomPalette(70);
  StoredPalette stored = ToStoredForm(current);
  // In turn: no width, a negative height, and a start before the archive. All are 4-bit, so the
  // search needs just the 64 bytes at the front, without a block swap.
  for (const ViewState view : {ViewState{0, 0, 4, 4}, ViewState{0, 16, -1, 4}, ViewState{-64, 16, 4, 4}}) {
    Bytes before(stored.begin(), stored.begin() + 64);
    before.resize(200, 0x44);
    TextureBuffer buffer = Buffer(before);
    TDIB surface = MakeSurface(16, 4, current);
    const Tim2Picture picture = Picture(4, 16, 4, 71);
    // Place 0 is a find at the very start and differs from nullopt, which means no palette was
    // found.
    EXPECT_EQ(ImportTim2(picture, view, surface, buffer).palettePosition, 0);
    EXPECT_EQ(surface.ColourTable(), picture.palette);
    const StoredPalette replaced = ToStoredForm(picture.palette);
    Bytes expected(replaced.begin(), replaced.begin() + 64);
    expected.resize(200, 0x44);
    EXPECT_EQ(Contents(buffer), expected);
  }
}

// Failures after the picture is read leave the archive and the surface as they were.
TEST(ImportTim2, ErrorsChangeNothing) {
  const Palette current = RandomPalette(80);
  StoredPalette stored = ToStoredForm(current);
  // The swapped form is the one an 8-bit view searches for. In the 8-bit cases the palette is
  // there to be found, so replacing it before the failure would show up below.
  SwapPaletteBlocks(stored);
  const Bytes before(stored.begin(), stored.end());
  struct Case {
    Tim2Picture picture;
    // 65536 x 65535 is 4294901760 entries, past 2^31, though at two a byte they take 2147450880
    // bytes, just under it. In the last case, the 64 bytes from INT32_MAX - 10 on run past
    // INT32_MAX.
    ViewState view;
    std::string message;
  };
  // A picture too large to be made; a view whose index buffer passes 2^31
  // entries, although its 4-bit picture would fit; an archive that would
  // grow past 2 GiB.
  for (const Case& c : {Case{Picture(8, 16, 4, 81), {0, 100000, 100000, 8}, kOutOfMemory},
                        Case{Picture(4, 16, 4, 81), {0, 65536, 65535, 4}, kOutOfMemory},
                        Case{Picture(8, 16, 4, 81), {INT32_MAX - 10, 16, 4, 8}, kOutOfMemoryStream}}) {
    const Tim2Picture& picture = c.picture;
    TextureBuffer buffer = Buffer(before);
    // Position 5 and the pixel value 9 are marks: both must still be there after the failure.
    buffer.SetPosition(5);
    TDIB surface = MakeSurface(16, 4, current);
    surface.FillPixels(9);
    try {
      ImportTim2(picture, c.view, surface, buffer);
      // Does not end the test, so the state is still checked when no error comes.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(Contents(buffer), before);
    EXPECT_EQ(buffer.Position(), 5);
    EXPECT_EQ(surface.ColourTable(), current);
    EXPECT_EQ(surface.AppliedTable(), current);
    EXPECT_EQ(surface.ReadPixel(3, 3), 9u);
  }
}

TEST(ImportTim2File, RefusedFilesChangeNothing) {
  Tim2Fixture valid;
  valid.pixelData = RandomBytes(64, 90);
  valid.paletteData = RandomBytes(1024, 91);
  const Bytes file = valid.Bytes();
  const Palette current = RandomPalette(92);
  StoredPalette stored = ToStoredForm(current);
  SwapPaletteBlocks(stored);
  const Bytes before(stored.begin(), stored.end());

  std::vector<std::pair<std::string, Bytes>> refused;
  // Each length from 0 to one byte short of the whole file, so the cuts fall in the headers, the
  // pixel rows and the palette.
  for (std::size_t size = 0; size < file.size(); ++size)
    refused.emplace_back("cut at " + std::to_string(size), Bytes(file.begin(), file.begin() + size));
  for (const std::uint8_t version : {2, 5}) {
    Bytes b = file;
    b[4] = version;
    refused.emplace_back("version " + std::to_string(version), b);
  }
  Bytes noPictures = file;
  // Byte 6 is the low half of the picture count; the high half is already 0.
  noPictures[6] = 0;
  refused.emplace_back("no pictures", noPictures);
  Bytes badType = file;
  badType[16 + 19] = 6;
  refused.emplace_back("image type 6", badType);

  for (const auto& [name, bytes] : refused) {
    TextureBuffer buffer = Buffer(before);
    TDIB surface = MakeSurface(16, 4, current);
    // The archive holds the surface's palette in the form an 8-bit view searches for, so a refusal
    // that came after the replacement would be noticed.
    ASSERT_THROW(ImportTim2Data(bytes, {0, 16, 4, 8}, surface, buffer), Refusal) << name;
    ASSERT_EQ(Contents(buffer), before) << name;
    ASSERT_EQ(surface.ColourTable(), current) << name;
  }
}

}  // namespace
}  // namespace rastik
