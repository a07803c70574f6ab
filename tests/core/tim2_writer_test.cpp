/*
 * Builds TIM2 files in memory from random surfaces and compares them byte by byte with the
 * expected layout: 16 bytes of file header, 48 of picture header, the pixels, then the palette.
 * The parameterised test works the expected sizes and positions out from depth, width and height,
 * and reads the surface back for the pixel and colour values. Two further tests cover the sizes
 * that are refused and a save that fails part way. Both reuse the in-memory writer, the last as
 * the reference for what a completed save puts on disk.
 */
#include "export/tim2_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "export/picture_export.h"
#include "import_test_helpers.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RandomSurface;
using testing::LE32;

// Low byte first, so 0x34 0x12 reads as 0x1234. There is no bounds check: the caller must have
// established that at + 1 lies inside b.
std::uint32_t LE16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// The plain entry that block-order position s holds: in each group of 32,
// the runs 8-15 and 16-23 trade places.
int PlainEntryAt(int s) {
  // For s = 40, r is 8 and the result is 40 - 8 + 16 = 48; for s = 48, r is 16 and the result is
  // 40. The mapping is its own inverse, so it serves in either direction.
  const int r = s % 32;
  return s - r + (r >= 8 && r < 16 ? r + 8 : r >= 16 && r < 24 ? r - 8 : r);
}

struct LayoutCase {
  std::int32_t bpp, width, height;
};

class Tim2Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Tim2Layout, OnePictureOfTheViewsDepthWith32BitEntries) {
  const LayoutCase c = GetParam();
  const TDIB surface = RandomSurface(c.width, c.height, static_cast<unsigned>(c.width * c.height + c.bpp));
  const Bytes f = Tim2FileBytes(surface, c.bpp);
  const bool fourBit = c.bpp == 4;
  const std::size_t rowBytes = fourBit ? c.width / 2 : c.width;
  const std::size_t pixelBytes = rowBytes * c.height;
  const std::size_t entries = fourBit ? 16 : 256;

  // Fatal on purpose, since the checks below index f without looking at its size. An 8-bit 16 x 4
  // picture gives 16 + 48 + 64 + 1024 = 1152 bytes.
  ASSERT_EQ(f.size(), 16 + 48 + pixelBytes + 4 * entries);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "TIM2");
  EXPECT_EQ(f[4], 4);  // version
  EXPECT_EQ(f[5], 0);  // picture header at 16
  EXPECT_EQ(LE16(f, 6), 1u);
  EXPECT_EQ(LE32(f, 16), 48 + pixelBytes + 4 * entries);
  EXPECT_EQ(LE32(f, 20), 4 * entries);
  EXPECT_EQ(LE32(f, 24), pixelBytes);
  EXPECT_EQ(LE16(f, 28), 48u);
  EXPECT_EQ(LE16(f, 30), entries);
  EXPECT_EQ(f[34] & 0x0F, 3) << "32-bit entries";
  EXPECT_EQ(f[34] >> 4, 0) << "the reader takes the order from the depth and this flag";
  EXPECT_EQ(f[35], fourBit ? 4 : 5);
  EXPECT_EQ(LE16(f, 36), static_cast<std::uint32_t>(c.width));
  EXPECT_EQ(LE16(f, 38), static_cast<std::uint32_t>(c.height));

  for (int y = 0; y < c.height; ++y)
    for (std::size_t j = 0; j < rowBytes; ++j) {
      const std::uint8_t b = f[64 + y * rowBytes + j];
      const int x = static_cast<int>(j);
      // The left pixel of a pair sits in the low half of the byte: pixels 3 and 10 give 0xA3.
      if (fourBit)
        ASSERT_EQ(b, (surface.ReadPixel(2 * x, y) & 15) | (surface.ReadPixel(2 * x + 1, y) & 15) << 4) << x << "," << y;
      else
        ASSERT_EQ(b, surface.ReadPixel(x, y)) << x << "," << y;
    }

  const Palette& p = surface.AppliedTable();
  for (std::size_t s = 0; s < entries; ++s) {
    // Only the 256-entry palette is stored in block order; the 16 entries of a 4-bit one stay
    // where they are.
    const std::size_t i = fourBit ? s : static_cast<std::size_t>(PlainEntryAt(static_cast<int>(s)));
    const std::uint8_t* e = &f[64 + pixelBytes + 4 * s];
    // The surface's table has blue first and the file has red first, so bytes 0 and 2 change
    // places.
    ASSERT_EQ(Bytes(e, e + 4), (Bytes{p[4 * i + 2], p[4 * i + 1], p[4 * i], p[4 * i + 3]})) << "entry " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Tim2Layout,
                         ::testing::Values(LayoutCase{8, 16, 4}, LayoutCase{4, 16, 4}, LayoutCase{8, 7, 3},
                                           LayoutCase{4, 5, 3}, LayoutCase{16, 32, 8}, LayoutCase{4, 1, 2}));

TEST(Tim2Writer, RefusesWhatTheFormatCannotHold) {
  struct Case {
    std::int32_t width, height;
    const char* message;
  };
  for (Case c : {Case{4, 0, kNothingToExport}, Case{65536, 1, kTim2TooLarge}, Case{1, 65536, kTim2TooLarge}}) {
    TDIB surface = RandomSurface(c.width, c.height, 1);
    try {
      Tim2FileBytes(surface, 8);
      ADD_FAILURE() << c.width << " x " << c.height << ": no refusal";
    } catch (const Refusal& e) {
      EXPECT_STREQ(e.what(), c.message) << c.width << " x " << c.height;
    }
  }
  // 65535 is the largest value the 16-bit size fields hold, so it must still pass.
  EXPECT_NO_THROW(Tim2FileBytes(RandomSurface(65535, 1, 2), 4));
}

TEST(Tim2Writer, FailedSaveLeavesTheOldFile) {
  testing::TempDir dir;
  const std::string path = dir.File("old.tm2");
  testing::WriteBytes(path, {1, 2, 3});
  // The file would take 1152 bytes, so a limit of 100 makes the write fail.
  EXPECT_THROW(WriteTim2File(path, RandomSurface(16, 4, 3), 8, WriteLimit{100}), WriteError);
  EXPECT_EQ(testing::ReadBytes(path), (Bytes{1, 2, 3}));
  WriteTim2File(path, RandomSurface(16, 4, 3), 8);
  EXPECT_EQ(testing::ReadBytes(path), Tim2FileBytes(RandomSurface(16, 4, 3), 8));
}

}  // namespace
}  // namespace rastik
