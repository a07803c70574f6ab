/*
 * Tests the palette surface through its public calls: set-up, resizing, pixel and row access,
 * channel formats, copying and the BMP bytes. Two facts run through the expectations: rows are
 * addressed from the top but stored from the bottom, each padded to a multiple of 4 bytes, and
 * edits to ColourTable stay pending until ApplyPalette, a real resize or a copy applies them.
 * Failing calls are checked for their exact message and, where it matters, for what remains of the
 * surface.
 */
#include "texture/tdib.h"

#include <gtest/gtest.h>

#include <array>

#include "common/error.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using testing::LE32;
using testing::ReadBytes;
using testing::TempDir;

// The depth comes first: it turns an empty surface into one of 1 x 1, which the two changes then
// stretch one side at a time.
TDIB MakeSurface(std::int32_t bits, std::int32_t w, std::int32_t h) {
  TDIB d;
  d.SetBitCount(bits);
  d.ChangeWidth(w);
  d.ChangeHeight(h);
  return d;
}

// Fills the pixels with their row-major number so moves are visible.
void Number(TDIB& d) {
  // The factor is 16 whatever the width, so the high hex digit names the row: pixel (3, 2) holds
  // 35, or 0x23. This works for widths up to 16 and needs 8 bits a pixel.
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) d.WritePixel(x, y, static_cast<std::uint32_t>(y * 16 + x));
}

TEST(TDIB, SetUpAndRowStride) {
  TDIB d;
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(d.ColourTable(), GreyRamp());
  d.SetBitCount(8);
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 1);
  EXPECT_EQ(d.RowStride(), 4);
  d.ChangeWidth(512);
  d.ChangeHeight(512);
  EXPECT_EQ(d.Width(), 512);
  EXPECT_EQ(d.BitCount(), 8);
  EXPECT_EQ(d.RowStride(), 512);

  struct Case { int bits, width, stride; };
  // The stride is the row's bits rounded up to whole 32-bit units: 9 pixels of 4 bits make 36
  // bits, hence 8 bytes.
  for (Case c : {Case{8, 510, 512}, Case{4, 10, 8}, Case{8, 2, 4}, Case{4, 9, 8}, Case{4, 1, 4}})
    EXPECT_EQ(MakeSurface(c.bits, c.width, 1).RowStride(), c.stride) << c.bits << " bpp, width " << c.width;
}

TEST(TDIB, ResizeKeepsTheBottomLeftCorner) {
  TDIB d = MakeSurface(8, 4, 2);
  Number(d);  // rows 0 and 1
  // The two new rows go in at the top, so old row 0 is read as row 2, and the 17 at (1, 1) moves
  // to (1, 3).
  d.Resize(4, 4, 8);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(d.ReadPixel(x, 0), 0u);
    EXPECT_EQ(d.ReadPixel(x, 1), 0u);
    EXPECT_EQ(d.ReadPixel(x, 2), static_cast<std::uint32_t>(x));
    EXPECT_EQ(d.ReadPixel(x, 3), static_cast<std::uint32_t>(16 + x));
  }

  TDIB e = MakeSurface(8, 4, 4);
  Number(e);
  e.Resize(4, 2, 8);  // loses its top rows
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(e.ReadPixel(x, 0), static_cast<std::uint32_t>(32 + x));
    EXPECT_EQ(e.ReadPixel(x, 1), static_cast<std::uint32_t>(48 + x));
  }

  TDIB f = MakeSurface(8, 4, 1);
  Number(f);
  f.Resize(8, 1, 8);  // wider: zeros at the right
  EXPECT_EQ(f.ReadPixel(3, 0), 3u);
  EXPECT_EQ(f.ReadPixel(4, 0), 0u);
  f.Resize(2, 1, 8);
  EXPECT_EQ(f.ReadPixel(1, 0), 1u);
  EXPECT_EQ(f.Width(), 2);

  TDIB g = MakeSurface(8, 4, 4);
  Number(g);
  g.Resize(4, 4, 4);  // a new depth keeps no pixels
  EXPECT_EQ(g.BitCount(), 4);
  EXPECT_EQ(g.ReadPixel(3, 3), 0u);
}

TEST(TDIB, ResizeToTheSameSizeChangesNothing) {
  TDIB d = MakeSurface(8, 4, 4);
  d.WritePixel(1, 1, 9);
  d.ColourTable()[20] = 77;  // edited, not applied
  // An unchanged size and depth must leave even the pending table edit pending.
  d.Resize(4, 4, 8);
  EXPECT_EQ(d.ReadPixel(1, 1), 9u);
  EXPECT_EQ(d.AppliedTable()[20], GreyRamp()[20]);
  d.Resize(4, 5, 8);  // a real resize takes the edit along
  EXPECT_EQ(d.AppliedTable()[20], 77);
}

TEST(TDIB, ZeroOrLessEmptiesAndResetsThePalette) {
  TDIB d = MakeSurface(8, 8, 8);
  d.ColourTable()[4] = 200;
  d.ApplyPalette();
  d.ChangeWidth(0);
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(d.Width(), 0);
  EXPECT_EQ(d.ColourTable(), GreyRamp());
  EXPECT_EQ(d.AppliedTable(), GreyRamp());
  // The depth outlives the emptying. Giving an empty surface one side sets the other to 1.
  d.ChangeHeight(4);
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 4);
  EXPECT_EQ(d.BitCount(), 8);
  d.ChangeHeight(-7);
  EXPECT_TRUE(d.IsEmpty());
}

TEST(TDIB, SizesThatCannotBeStoredFailAndLeaveTheSurface) {
  struct Case { std::int32_t w, h; };
  // Which call fails depends on the case. For 65536 x 65536 the width still fits with 4 rows and
  // the height then asks for 2^32 bytes; for a width of INT32_MAX the first call already fails.
  for (Case c : {Case{65536, 65536}, Case{INT32_MAX, 1}, Case{1, INT32_MAX}, Case{INT32_MAX, INT32_MAX}}) {
    TDIB d = MakeSurface(8, 16, 4);
    d.WritePixel(3, 2, 42);
    try {
      d.ChangeWidth(c.w);
      d.ChangeHeight(c.h);
      FAIL() << c.w << " x " << c.h << " was accepted";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Out of memory");
    }
    // The first change may have succeeded, so only a size that can be stored is required here, not
    // the old one.
    EXPECT_EQ(d.Width() * std::int64_t{d.Height()} <= INT32_MAX, true);
    EXPECT_EQ(d.BitCount(), 8);
  }
  TDIB d = MakeSurface(8, 16, 4);
  d.WritePixel(3, 2, 42);
  // With a single failing call the old width and pixels can be checked exactly.
  EXPECT_THROW(d.ChangeWidth(INT32_MAX), Error);
  EXPECT_EQ(d.Width(), 16);
  EXPECT_EQ(d.ReadPixel(3, 2), 42u);
}

TEST(TDIB, PixelAccessAtTheEdges) {
  TDIB d = MakeSurface(8, 4, 2);
  d.WritePixel(4, 0, 5);
  // Without a range check this would land on pixel (3, 1), the last byte of the row stored just
  // before row 0.
  d.WritePixel(-1, 0, 5);
  d.WritePixel(0, 2, 5);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.ReadPixel(x, y), 0u);
  EXPECT_EQ(d.ReadPixel(-1, 0), 0u);
  EXPECT_EQ(d.ReadPixel(4, 0), 0u);
  // A value too wide for the depth keeps its low bits, here 0xFF.
  d.WritePixel(1, 1, 0x1FF);
  EXPECT_EQ(d.ReadPixel(1, 1), 0xFFu);

  TDIB n = MakeSurface(4, 4, 1);
  // The left pixel of a pair has the high nibble. 0x1A is cut to A, and writing 3 beside it must
  // keep it, giving 0xA3.
  n.WritePixel(0, 0, 0x1A);
  n.WritePixel(1, 0, 3);
  EXPECT_EQ(n.Scanline(0)[0], 0xA3);
  EXPECT_EQ(n.ReadPixel(0, 0), 10u);
  EXPECT_EQ(n.ReadPixel(1, 0), 3u);

  TDIB empty;
  EXPECT_EQ(empty.ReadPixel(0, 0), 0u);
  empty.WritePixel(0, 0, 1);
  empty.FillPixels(0);
}

TEST(TDIB, ScanlineIsTopDownAndChecked) {
  TDIB d = MakeSurface(8, 4, 3);
  d.WritePixel(0, 0, 1);
  EXPECT_EQ(d.Scanline(0)[0], 1);
  EXPECT_EQ(d.Bits() + 2 * d.RowStride(), d.Scanline(0));  // stored bottom-up
  for (std::int32_t row : {3, -1}) {
    try {
      d.Scanline(row);
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Scanline index out of bounds (" + std::to_string(row) + ")");
    }
  }
}

// The named fields in the order masks, widths, shifts, complements.
std::array<std::int32_t, 12> Fields(const ChannelFormat& f) {
  return {f.redMask,  f.greenMask,  f.blueMask,  f.redWidth,      f.greenWidth,      f.blueWidth,
          f.redShift, f.greenShift, f.blueShift, f.redComplement, f.greenComplement, f.blueComplement};
}

TEST(TDIB, ChannelFormat) {
  struct Case {
    std::int32_t red, green, blue;
    std::array<std::int32_t, 12> fields;
  };
  // Red and green shifts count how far right a mask moves for its top bit to reach bit 7, and are
  // negative if it lies lower: red tops at bit 15 in 5-6-5, giving 8, but at bit 5 in 1-2-3,
  // giving -2. Blue's shift counts to the left instead. Each complement is 8 minus the width.
  for (const Case& c : {Case{8, 8, 8, {0xFF0000, 0xFF00, 0xFF, 8, 8, 8, 16, 8, 0, 0, 0, 0}},
                        Case{5, 6, 5, {0xF800, 0x07E0, 0x1F, 5, 6, 5, 8, 3, 3, 3, 2, 3}},
                        Case{5, 5, 5, {0x7C00, 0x03E0, 0x1F, 5, 5, 5, 7, 2, 3, 3, 3, 3}},
                        Case{1, 2, 3, {0x20, 0x18, 0x7, 1, 2, 3, -2, -3, 5, 7, 6, 5}}})
    EXPECT_EQ(Fields(MakeChannelFormat(c.red, c.green, c.blue)), c.fields) << c.red << "," << c.green << "," << c.blue;
  // Each width must lie in 1 to 8; the bad one sits in a different channel each time.
  for (auto [red, green, blue] : {std::array{0, 8, 8}, std::array{8, 9, 8}, std::array{8, 8, -1}}) {
    try {
      MakeChannelFormat(red, green, blue);
      FAIL() << red << "," << green << "," << blue;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalid DIB pixel format.");
    }
  }

  TDIB d;
  // The 5-6-5 format is accepted here. That it does not go with 8 bits comes out in SetBitCount,
  // which must leave the surface empty.
  d.SetChannelFormat(MakeChannelFormat(5, 6, 5));
  try {
    d.SetBitCount(8);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid DIB pixel format.");
  }
  EXPECT_TRUE(d.IsEmpty());
  TDIB e;
  try {
    e.SetBitCount(7);
    FAIL();
  } catch (const Error& err) {
    EXPECT_STREQ(err.what(), "Invalid DIB bit count (7).");
  }
}

TEST(TDIB, CopySurface) {
  TDIB d = MakeSurface(4, 6, 3);
  d.WritePixel(5, 2, 9);
  d.ColourTable()[8] = 1;  // not applied: the copy applies it
  TDIB c;
  c.CopySurface(d);
  EXPECT_EQ(c.Width(), 6);
  EXPECT_EQ(c.Height(), 3);
  EXPECT_EQ(c.BitCount(), 4);
  EXPECT_EQ(c.ReadPixel(5, 2), 9u);
  EXPECT_EQ(c.AppliedTable()[8], 1);
  // Copying a surface onto itself must not drop the pixels before they are read.
  c.CopySurface(c);
  EXPECT_EQ(c.ReadPixel(5, 2), 9u);
}

TEST(TDIB, BmpFileLayout) {
  TempDir dir;
  TDIB d = MakeSurface(8, 2, 2);
  d.WritePixel(0, 0, 1);  // top row
  d.WritePixel(1, 1, 2);  // bottom row
  d.ColourTable()[4 * 5 + 0] = 10;
  d.ColourTable()[4 * 5 + 3] = 99;  // the fourth byte is written as held
  d.ApplyPalette();
  d.WriteBmpFile(dir.File("s.bmp"));
  std::vector<std::uint8_t> b = ReadBytes(dir.File("s.bmp"));
  // The size is 14 + 40 bytes of headers, 256 * 4 of palette and two rows of 4, so the pixels
  // start at 1078.
  ASSERT_EQ(b.size(), 1086u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(LE32(b, 2), 1086u);
  EXPECT_EQ(LE32(b, 6), 0u);
  EXPECT_EQ(LE32(b, 10), 1078u);
  EXPECT_EQ(LE32(b, 14), 40u);
  EXPECT_EQ(LE32(b, 18), 2u);
  EXPECT_EQ(LE32(b, 22), 2u);
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 8);
  EXPECT_EQ(LE32(b, 30), 0u);
  EXPECT_EQ(LE32(b, 34), 8u);
  for (std::size_t at : {38u, 42u, 46u, 50u}) EXPECT_EQ(LE32(b, at), 0u);
  EXPECT_EQ(b[74], 10);  // entry 5 at 74..77
  // Bytes 1 and 2 of entry 5 were not edited and still hold the grey ramp's 5.
  EXPECT_EQ(b[75], 5);
  EXPECT_EQ(b[76], 5);
  EXPECT_EQ(b[77], 99);
  // Bottom row first, 4-byte rows with 2 bytes of padding.
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 1078, b.end()),
            (std::vector<std::uint8_t>{0, 2, 0, 0, 1, 0, 0, 0}));

  EXPECT_EQ(MakeSurface(8, 512, 512).BmpFileBytes().size(), 263222u);
  TDIB four = MakeSurface(4, 3, 1);
  std::vector<std::uint8_t> f = four.BmpFileBytes();
  // At 4 bits the palette has 16 entries, so 104 is 40 + 64, and the three pixels fill one padded
  // row of 4 bytes.
  EXPECT_EQ(f.size(), 14u + 104u + 4u);
  EXPECT_EQ(LE32(f, 10), 118u);

  TDIB empty;
  empty.WriteBmpFile(dir.File("empty.bmp"));
  // ReadBytes also returns nothing for a file that does not exist, so existence is checked apart.
  EXPECT_TRUE(std::filesystem::exists(dir.File("empty.bmp")));
  EXPECT_TRUE(ReadBytes(dir.File("empty.bmp")).empty());
}

}  // namespace
}  // namespace rastik
