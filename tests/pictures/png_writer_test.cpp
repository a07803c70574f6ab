/*
 * Exports small indexed surfaces to PNG and checks the result through a second reader, libpng, so
 * that a mistake in the writer cannot cancel itself out. The tests compare header, samples, PLTE
 * and tRNS with the surface, using its applied table. The last one covers the refusal of an empty
 * surface and a save that fails halfway. Surfaces come from seeded random data, so a failure
 * repeats.
 */
#include "pictures/png_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "export/picture_export.h"
#include "png_helpers.h"
#include "import_test_helpers.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RandomSurface;

struct Case {
  std::int32_t bpp, width, height;
};

class PngExport : public ::testing::TestWithParam<Case> {};

// Taken apart by libpng: the texture's indices at its depth, the applied
// table as PLTE, the fourth bytes as tRNS.
TEST_P(PngExport, IndexedAtTheViewsDepth) {
  const Case c = GetParam();
  const TDIB surface = RandomSurface(c.width, c.height, static_cast<unsigned>(c.width + c.bpp));
  const testing::PngImage png = testing::DecodePngWithLibpng(PngFileBytes(surface, c.bpp));
  const bool fourBit = c.bpp == 4;
  const int entries = fourBit ? 16 : 256;
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bitDepth, fourBit ? 4 : 8);
  EXPECT_FALSE(png.interlaced);
  ASSERT_EQ(png.width, c.width);
  ASSERT_EQ(png.height, c.height);
  // At 4 bits the comparison keeps only the low nibble of the surface's index, since a sample
  // there cannot exceed 15.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(png.samples[static_cast<std::size_t>(y * c.width + x)], surface.ReadPixel(x, y) & (fourBit ? 15 : 255))
          << x << "," << y;

  const Palette& p = surface.AppliedTable();
  ASSERT_EQ(png.palette.size(), 3u * entries);
  ASSERT_LE(png.trns.size(), static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    // The surface's table holds blue, green, red, fourth byte; PLTE wants red, green, blue, hence
    // offsets 2, 1, 0.
    EXPECT_EQ(Bytes(png.palette.begin() + 3 * i, png.palette.begin() + 3 * i + 3),
              (Bytes{p[4 * i + 2], p[4 * i + 1], p[4 * i]}))
        << "entry " << i;
    const int fourth = p[4 * i + 3];
    // tRNS may be shorter than the palette, and PNG treats the entries it leaves out as opaque.
    const int alpha = static_cast<std::size_t>(i) < png.trns.size() ? png.trns[static_cast<std::size_t>(i)] : 255;
    // Adding 64 before dividing by 128 rounds to the nearest: 1 gives 319 / 128 = 2, and 127 gives
    // 32449 / 128 = 253.
    EXPECT_EQ(alpha, fourth >= 128 ? 255 : (fourth * 255 + 64) / 128) << "entry " << i << ", fourth byte " << fourth;
  }
}

// Seven 4-bit pixels fill three and a half bytes, so those rows end inside a byte. The case with
// bpp 16 expects the same 256 entries and 8-bit samples as bpp 8.
INSTANTIATE_TEST_SUITE_P(Sizes, PngExport,
                         ::testing::Values(Case{8, 16, 4}, Case{4, 16, 4}, Case{8, 7, 3}, Case{4, 7, 3}, Case{16, 32, 8},
                                           Case{4, 1, 1}));

// 128 is the console's opaque; the scale is spread below it.
TEST(PngExportAlpha, FourthBytesAsTransparency) {
  struct Step {
    std::uint8_t fourth, alpha;
  };
  const Step steps[] = {{0, 0},     {1, 2},     {2, 4},     {63, 126},  {64, 128},
                        {127, 253}, {128, 255}, {129, 255}, {200, 255}, {255, 255}};
  TDIB surface = RandomSurface(16, 4, 5);
  for (std::size_t i = 0; i < std::size(steps); ++i) surface.ColourTable()[4 * i + 3] = steps[i].fourth;
  for (std::size_t i = std::size(steps); i < 16; ++i) surface.ColourTable()[4 * i + 3] = 128;
  surface.ApplyPalette();
  const testing::PngImage png = testing::DecodePngWithLibpng(PngFileBytes(surface, 4));
  // Entries 0 to 5 have fourth bytes below 128 and everything from entry 6 on is opaque, so six
  // alphas are enough.
  ASSERT_EQ(png.trns.size(), 6u) << "the opaque entries at the end are left out";
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const int alpha = i < png.trns.size() ? png.trns[i] : 255;
    EXPECT_EQ(alpha, steps[i].alpha) << "fourth byte " << static_cast<int>(steps[i].fourth);
  }

  // These fourth bytes run from 128 to 255, all opaque, so no tRNS is expected at all.
  for (int i = 0; i < 256; ++i) surface.ColourTable()[4 * i + 3] = static_cast<std::uint8_t>(128 + i / 2);
  surface.ApplyPalette();
  EXPECT_TRUE(testing::DecodePngWithLibpng(PngFileBytes(surface, 8)).trns.empty());

  // No fourth byte set anywhere (an .act palette, the grey ramp): opaque.
  for (int i = 0; i < 256; ++i) surface.ColourTable()[4 * i + 3] = 0;
  surface.ApplyPalette();
  EXPECT_TRUE(testing::DecodePngWithLibpng(PngFileBytes(surface, 8)).trns.empty());
  // One nonzero fourth byte ends the all-zero exception. The other entries now count as
  // transparent, the last one included, so all 256 alphas must be written.
  surface.ColourTable()[4 * 9 + 3] = 1;
  surface.ApplyPalette();
  EXPECT_EQ(testing::DecodePngWithLibpng(PngFileBytes(surface, 8)).trns.size(), 256u);
}

TEST(PngExportFile, EmptyViewIsRefusedAndAFailedSaveLeavesTheOldFile) {
  TDIB empty = RandomSurface(4, 0, 1);
  try {
    PngFileBytes(empty, 8);
    ADD_FAILURE() << "no refusal";
  } catch (const Refusal& e) {
    EXPECT_STREQ(e.what(), kNothingToExport);
  }

  testing::TempDir dir;
  const std::string path = dir.File("old.png");
  testing::WriteBytes(path, {1, 2, 3});
  const TDIB surface = RandomSurface(16, 4, 3);
  // The limit makes this save fail; the three old bytes must still be there afterwards.
  EXPECT_THROW(WritePngFile(path, surface, 8, WriteLimit{100}), WriteError);
  EXPECT_EQ(testing::ReadBytes(path), (Bytes{1, 2, 3}));
  WritePngFile(path, surface, 8);
  EXPECT_EQ(testing::ReadBytes(path), PngFileBytes(surface, 8));
}

}  // namespace
}  // namespace rastik
