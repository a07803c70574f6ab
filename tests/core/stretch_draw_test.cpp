/*
 * Draws small pictures onto palette surfaces and reads back which entry each pixel received. The
 * picture's colours are taken from the same formula as the surface's table, so a pixel's entry
 * number tells which picture pixel was sampled. The expected sample comes from Centre, a
 * floating-point version of the rule that SourceIndex is first tested against on its own. Further
 * tests cover row padding, empty pictures and surfaces, and which table entries may be chosen.
 */
#include "import/stretch_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error.h"

namespace rastik {
namespace {

TDIB MakeSurface(std::int32_t bits, std::int32_t w, std::int32_t h) {
  TDIB d;
  d.SetBitCount(bits);
  d.ChangeWidth(w);
  d.ChangeHeight(h);
  return d;
}

// Entry i gets colour ColourOf(i): distinct for every i, reserved byte set.
std::uint32_t ColourOf(int i) { return static_cast<std::uint32_t>(0x010203 * i) ^ 0x00305070u; }

void UseDistinctColours(TDIB& d) {
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = ColourOf(i);
    d.ColourTable()[4 * i + 0] = static_cast<std::uint8_t>(c);
    d.ColourTable()[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
    d.ColourTable()[4 * i + 2] = static_cast<std::uint8_t>(c >> 16);
    d.ColourTable()[4 * i + 3] = 0xA5;
  }
  // Drawing matches colours against the applied table, so without this call the new colours would
  // play no part.
  d.ApplyPalette();
}

// Pixel (x, y) shows entry (y * w + x) mod 256.
TrueColourPicture NumberedPicture(std::int32_t w, std::int32_t h) {
  TrueColourPicture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.SetPixel(x, y, ColourOf((y * w + x) % 256));
  return p;
}

int Centre(int x, int source, int destination) {
  // Half a pixel is added to reach the centre before scaling. From 5 pixels to 3, x = 1 gives 1.5
  // * 5 / 3 = 2.5, so source pixel 2.
  return static_cast<int>(std::floor((x + 0.5) * source / destination));
}

TEST(SourceIndex, SamplesThePixelUnderTheCentre) {
  for (int size : {1, 2, 3, 16, 511, 512, 2048})
    for (int x = 0; x < size; ++x) ASSERT_EQ(SourceIndex(x, size, size), x) << "equal sizes map 1:1";
  struct Case {
    int source, destination;
  };
  for (Case c : {Case{1, 7}, Case{2, 4}, Case{4, 2}, Case{3, 5}, Case{5, 3}, Case{2048, 512},
                 Case{512, 2048}, Case{7, 1}}) {
    for (int x = 0; x < c.destination; ++x) {
      const int s = SourceIndex(x, c.source, c.destination);
      ASSERT_EQ(s, Centre(x, c.source, c.destination)) << c.source << " -> " << c.destination << " at " << x;
      ASSERT_GE(s, 0);
      ASSERT_LT(s, c.source);
    }
  }
  // No overflow at the ends of the 32-bit range.
  EXPECT_EQ(SourceIndex(INT32_MAX - 1, INT32_MAX, INT32_MAX), INT32_MAX - 1);
  EXPECT_EQ(SourceIndex(0, INT32_MAX, 1), INT32_MAX / 2);
}

TEST(StretchDraw, EqualSizeCopiesEachPixelsEntry) {
  // The picture has 15 pixels, so its entries stay below 16 and the same expectation holds at both
  // depths.
  for (int bits : {8, 4}) {
    TDIB d = MakeSurface(bits, 5, 3);
    UseDistinctColours(d);
    StretchDraw(NumberedPicture(5, 3), d);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(d.ReadPixel(x, y), static_cast<std::uint32_t>(y * 5 + x)) << bits << " bits, " << x << "," << y;
  }
}

TEST(StretchDraw, ScalesEachAxisOnItsOwnToTheWholeSurface) {
  struct Case {
    int pw, ph, sw, sh;
  };
  for (Case c : {Case{2, 1, 4, 1}, Case{4, 4, 2, 2}, Case{3, 5, 16, 4}, Case{16, 4, 3, 7},
                 Case{1, 1, 6, 2}, Case{13, 11, 13, 3}}) {
    TDIB d = MakeSurface(8, c.sw, c.sh);
    UseDistinctColours(d);
    StretchDraw(NumberedPicture(c.pw, c.ph), d);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) {
        // From 4 x 4 to 2 x 2, pixel (1, 0) samples column 3 of row 1, which is entry 1 * 4 + 3 =
        // 7.
        const int px = Centre(x, c.pw, c.sw), py = Centre(y, c.ph, c.sh);
        ASSERT_EQ(d.ReadPixel(x, y), static_cast<std::uint32_t>((py * c.pw + px) % 256))
            << c.pw << "x" << c.ph << " onto " << c.sw << "x" << c.sh << " at " << x << "," << y;
      }
  }
}

TEST(StretchDraw, LeavesRowPaddingAlone) {
  struct Case {
    int bits, width;
  };
  for (Case c : {Case{8, 3}, Case{8, 5}, Case{4, 3}, Case{4, 9}}) {
    TDIB d = MakeSurface(c.bits, c.width, 2);
    UseDistinctColours(d);
    // Both nibbles are E, while the 2 x 2 picture uses entries 0 to 3 only, so a pixel drawn into
    // the padding cannot pass for the fill.
    d.FillPixels(0xEE);
    StretchDraw(NumberedPicture(2, 2), d);
    const int usedBits = c.width * c.bits;
    for (int row = 0; row < 2; ++row) {
      const std::uint8_t* line = d.Scanline(row);
      // Starts at the first bit after the drawn pixels and goes on by nibbles, the high one first.
      // Three 4-bit pixels end at bit 12, so the low nibble of byte 1 is already padding.
      for (int bit = usedBits; bit < d.RowStride() * 8; bit += 4) {
        const int nibble = (line[bit / 8] >> (bit % 8 == 0 ? 4 : 0)) & 0xF;
        EXPECT_EQ(nibble, 0xE) << c.bits << " bits, width " << c.width << ", bit " << bit;
      }
    }
  }
}

TEST(StretchDraw, EmptyPictureDrawsNothing) {
  TDIB d = MakeSurface(8, 4, 4);
  d.FillPixels(7);
  const std::vector<std::uint8_t> before(d.Bits(), d.Bits() + d.StoreSize());
  StretchDraw(TrueColourPicture(), d);
  StretchDraw(TrueColourPicture(0, 5), d);
  EXPECT_EQ(std::vector<std::uint8_t>(d.Bits(), d.Bits() + d.StoreSize()), before);
}

TEST(StretchDraw, EmptySurfaceCannotBeDrawnOn) {
  TDIB d;
  try {
    StretchDraw(NumberedPicture(2, 2), d);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Canvas does not allow drawing");
  }
}

TEST(StretchDraw, UsesTheAppliedTableAndOnlyTheEntriesTheDepthShows) {
  TDIB d = MakeSurface(8, 1, 1);
  d.ColourTable().fill(0);
  d.ColourTable()[4 * 5 + 2] = 90;
  d.ColourTable()[4 * 200 + 2] = 100;
  d.ApplyPalette();
  // Entry 7 now matches the wanted red exactly and comes before 200, so a search of the edited
  // table could stop at it.
  d.ColourTable()[4 * 7 + 2] = 100;  // edited, not applied
  TrueColourPicture p(1, 1);
  p.SetPixel(0, 0, 100u << 16);
  StretchDraw(p, d);
  EXPECT_EQ(d.ReadPixel(0, 0), 200u);

  TDIB four = MakeSurface(4, 2, 1);
  // The applied table lacks the edit to entry 7. With entry 200 out of reach at 4 bits, entry 5 is
  // nearest: its red is 10 away from 100, while the black entries are 100 away.
  four.ColourTable() = d.AppliedTable();
  four.ApplyPalette();
  StretchDraw(p, four);
  EXPECT_EQ(four.ReadPixel(0, 0), 5u) << "a 4-bit surface shows entries 0 to 15 only";
}

}  // namespace
}  // namespace rastik
