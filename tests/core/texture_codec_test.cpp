/*
 * The tests check how texture bytes in an archive buffer map to the pixels of a surface and back,
 * for 8-bit and 4-bit textures. SwizzleMap is pinned first by worked numbers, and the decode tests
 * then either state the expected pixels outright or derive them from that map. Encoding is checked
 * as the inverse of decoding: bytes are decoded, encoded and written back, and must come out the
 * same. The rest cover the edges: offsets outside the archive, sizes of zero or less, ragged
 * sizes, and views that show only part of a larger stored texture.
 */
#include "texture/texture_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "texture/swizzle_map.h"
#include "texture/texel_location.h"

namespace rastik {
namespace {

// The bit count is the surface's own depth, not the texture's: 4-bit textures are decoded into
// 8-bit surfaces too, one index a pixel.
TDIB Surface(std::int32_t w, std::int32_t h, std::int32_t bits = 8) {
  TDIB d;
  d.SetBitCount(bits);
  d.ChangeWidth(w);
  d.ChangeHeight(h);
  return d;
}

TextureBuffer Buffer(std::vector<std::uint8_t> bytes) {
  TextureBuffer b;
  b.Assign(std::move(bytes));
  return b;
}

std::vector<std::uint8_t> Row(const TDIB& d, int y) {
  std::vector<std::uint8_t> r;
  for (int x = 0; x < d.Width(); ++x) r.push_back(static_cast<std::uint8_t>(d.ReadPixel(x, y)));
  return r;
}

// Each byte equals its own offset (wrapping after 255), so a decoded pixel tells which byte it
// came from.
std::vector<std::uint8_t> Iota(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
  return v;
}

TEST(SwizzleMap, WorkedExampleForAWidthOfSixteenMultiple) {
  // The buffer index at picture (x, y) for the first 16 x 8 block, W = 64.
  const std::int32_t W = 64;
  // The map goes from a step of the walk to a picture place, so the table is filled by scattering.
  // An entry still at -1 is a place that no step reached.
  std::vector<std::int64_t> at(16 * 8, -1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      SwizzlePlace p = SwizzleMap(W, x, y);
      // A row of 8 or more would put the write below past the table's 128 entries, so the test
      // stops here instead.
      ASSERT_LT(p.y, 8);
      at[p.y * 16 + p.x] = p.index;
    }
  // Row 4 starts at at[64]. With W = 64 its first pixel has index 4 * 64 + 16 = 272, and its fifth
  // goes back to 256: in this row the second four pixels come from lower indices than the first
  // four.
  const std::vector<std::int64_t> row4 = {4 * W + 16, 4 * W + 20, 4 * W + 24, 4 * W + 28,
                                          4 * W + 0,  4 * W + 4,  4 * W + 8,  4 * W + 12,
                                          4 * W + 18, 4 * W + 22, 4 * W + 26, 4 * W + 30,
                                          4 * W + 2,  4 * W + 6,  4 * W + 10, 4 * W + 14};
  EXPECT_EQ(std::vector<std::int64_t>(at.begin() + 64, at.begin() + 80), row4);
  const std::vector<std::int64_t> row7 = {6 * W + 1,  6 * W + 5,  6 * W + 9,  6 * W + 13,
                                          6 * W + 17, 6 * W + 21, 6 * W + 25, 6 * W + 29,
                                          6 * W + 3,  6 * W + 7,  6 * W + 11, 6 * W + 15,
                                          6 * W + 19, 6 * W + 23, 6 * W + 27, 6 * W + 31};
  EXPECT_EQ(std::vector<std::int64_t>(at.begin() + 112, at.end()), row7);
  // A group is 16 pixels wide but 32 indices long, because two picture rows share the same
  // stretch, one taking the even indices and the other the odd ones.
  EXPECT_EQ(SwizzleMap(W, 16, 0).index, 32);   // next group of 16: plus 32
  EXPECT_EQ(SwizzleMap(W, 0, 8).index, 8 * W);  // next band of 8: plus 8W
}

TEST(DecodeView, SixteenByFourEightBit) {
  TextureBuffer buffer = Buffer(Iota(64));
  TDIB s = Surface(16, 4);
  DecodeView(buffer, {0, 16, 4, 8}, s);
  // Rows 0 and 2 divide bytes 0 to 31 between them, and rows 1 and 3 divide bytes 32 to 63. Row 0
  // takes the even ones in steps of 4, then starts again at 2; row 2 takes the odd ones with
  // neighbouring groups of four swapped, so it begins at 17 and not at 1.
  EXPECT_EQ(Row(s, 0), (std::vector<std::uint8_t>{0, 4, 8, 12, 16, 20, 24, 28, 2, 6, 10, 14, 18, 22, 26, 30}));
  EXPECT_EQ(Row(s, 1), (std::vector<std::uint8_t>{32, 36, 40, 44, 48, 52, 56, 60, 34, 38, 42, 46, 50, 54, 58, 62}));
  EXPECT_EQ(Row(s, 2), (std::vector<std::uint8_t>{17, 21, 25, 29, 1, 5, 9, 13, 19, 23, 27, 31, 3, 7, 11, 15}));
  EXPECT_EQ(Row(s, 3), (std::vector<std::uint8_t>{49, 53, 57, 61, 33, 37, 41, 45, 51, 55, 59, 63, 35, 39, 43, 47}));
  // Any depth other than 4 decodes as 8.
  TDIB t = Surface(16, 4);
  DecodeView(buffer, {0, 16, 4, 16}, t);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Row(t, y), Row(s, y));
}

TEST(DecodeView, FourBitLowNibbleFirst) {
  std::vector<std::uint8_t> bytes(32, 0);
  // The low nibble, 1, is entry 0 and the high nibble, 2, is entry 1. Entry 1 belongs at (4, 2),
  // where the 8-bit test above has the value 1.
  bytes[0] = 0x21;
  TextureBuffer buffer = Buffer(bytes);
  TDIB s = Surface(16, 4);
  DecodeView(buffer, {0, 16, 4, 4}, s);
  EXPECT_EQ(s.ReadPixel(0, 0), 1u);
  EXPECT_EQ(s.ReadPixel(4, 2), 2u);
}

TEST(DecodeView, ShortTextureAndNegativeOffsetReadAsZero) {
  // A texture that begins 100 bytes before the end shows only those bytes.
  std::vector<std::uint8_t> bytes(1000, 0);
  // The factor runs from 1 to 15, so the bytes run from 0x11 to 0xFF and neither nibble is ever
  // zero. The count of nonzero pixels below depends on that.
  for (int i = 900; i < 1000; ++i) bytes[i] = static_cast<std::uint8_t>(0x11 * (1 + i % 15));
  TextureBuffer buffer = Buffer(bytes);
  for (int bpp : {8, 4}) {
    TDIB s = Surface(32, 32);
    DecodeView(buffer, {900, 32, 32, bpp}, s);
    // The 100 bytes left hold 100 entries at 8 bits and 200 at 4 bits, out of the 1024 the view
    // asks for.
    const std::int64_t shown = bpp == 4 ? 200 : 100;
    std::int64_t nonZero = 0;
    for (int wy = 0; wy < 32; ++wy)
      for (int wx = 0; wx < 32; ++wx) {
        const SwizzlePlace p = SwizzleMap(32, wx, wy);
        const std::uint32_t v = s.ReadPixel(p.x, p.y);
        std::uint32_t expected = 0;
        if (p.index < shown) {
          // At 4 bits, entry 5 is the high nibble of byte 900 + 2. That byte is 0x11 * 3 = 0x33,
          // so the pixel is 3.
          const std::uint8_t byte = bytes[900 + (bpp == 4 ? p.index / 2 : p.index)];
          expected = bpp == 4 ? ((p.index & 1) ? byte >> 4 : byte & 15) : byte;
        }
        EXPECT_EQ(v, expected) << "entry " << p.index;
        nonZero += v != 0;
      }
    // The count must match exactly, which also shows that every entry present landed on a pixel of
    // its own.
    EXPECT_EQ(nonZero, shown) << bpp << " bpp";
  }

  TDIB s = Surface(16, 4);
  // The fill leaves old content behind, so the zeros below prove that the decode cleared it. An
  // offset of -1 gives a blank picture even though 63 of the texture's bytes lie inside the
  // buffer.
  s.FillPixels(7);
  DecodeView(Buffer(Iota(64)), {-1, 16, 4, 8}, s);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Row(s, y), std::vector<std::uint8_t>(16, 0));
  // Adding an entry's index to this offset would overflow 32 bits.
  DecodeView(Buffer(Iota(64)), {INT32_MAX, 16, 4, 8}, s);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Row(s, y), std::vector<std::uint8_t>(16, 0));
}

TEST(DecodeView, HeightSixLeavesRowFiveZero) {
  std::vector<std::uint8_t> bytes(16 * 6, 0xEE);
  TDIB s = Surface(16, 6);
  DecodeView(Buffer(bytes), {0, 16, 6, 8}, s);
  EXPECT_EQ(Row(s, 5), std::vector<std::uint8_t>(16, 0));
  // Row 4 takes indices 4 * 16 + 0 to 4 * 16 + 30, all within the 96 bytes, so it is shown whole.
  EXPECT_EQ(Row(s, 4), std::vector<std::uint8_t>(16, 0xEE));
}

TEST(DecodeView, SizeOfZeroOrLessDecodesNothing) {
  TDIB s = Surface(4, 4);
  // A width of 0 still clears the surface: the 3s must become 0, not stay.
  s.FillPixels(3);
  DecodeView(Buffer(Iota(64)), {0, 0, 4, 8}, s);
  EXPECT_EQ(s.ReadPixel(0, 0), 0u);
  TDIB empty;
  DecodeView(Buffer(Iota(64)), {0, -16, 4, 8}, empty);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(DecodeView, ViewLargerThanTheSurfaceStaysInside) {
  // The surface kept its old size because the new one could not be made; the
  // decode must still stay within the surface and the buffer.
  TDIB s = Surface(16, 4);
  // The product of these sides does not fit in 32 bits, so the size has to be worked out in 64.
  DecodeView(Buffer(Iota(64)), {0, INT32_MAX, INT32_MAX, 8}, s);
  EXPECT_EQ(s.ReadPixel(0, 0), 0u);
  // Entry 17 opens row 2 whatever the width, since rows 0 and 2 share the first stretch of the
  // texture.
  EXPECT_EQ(s.ReadPixel(0, 2), 17u);
}

// Ragged sizes: the walk runs past w x h or off the picture; nothing outside
// any buffer may be touched (the sanitizer build checks this) and the
// results stay defined.
TEST(DecodeView, RaggedSizesStayInBounds) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> bytes(4096);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  TextureBuffer buffer = Buffer(bytes);
  for (int w : {1, 2, 3, 5, 7, 8, 9, 12, 15, 17, 20, 24, 33}) {
    for (int h : {1, 2, 3, 5, 6, 7, 9}) {
      for (int bpp : {4, 8}) {
        TDIB s = Surface(w, h);
        // The archive ends about half way through the texture at 8 bits: for 33 x 9, 148 of 297
        // bytes are there. At 4 bits the same offset leaves room for the whole texture, 16 * 9 =
        // 144 bytes.
        DecodeView(buffer, {static_cast<int>(bytes.size()) - w * h / 2, w, h, bpp}, s);
        std::vector<std::uint8_t> packed = EncodeView(s, {0, w, h, bpp});
        // The width is halved before multiplying, so an odd last pixel of a row adds no byte: 5 x
        // 3 at 4 bits gives 2 * 3 = 6 bytes, not 7.
        EXPECT_EQ(packed.size(), static_cast<std::size_t>(bpp == 4 ? (w / 2) * h : w * h));
      }
    }
  }
}

struct RoundTripCase {
  int w, h, bpp;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, EncodeOfDecodeGivesTheBytesBack) {
  const auto [w, h, bpp] = GetParam();
  const std::size_t n = static_cast<std::size_t>(bpp == 4 ? w / 2 * h : w * h);
  std::mt19937 rng(static_cast<unsigned>(w * 1000 + h + bpp));
  // The 37 extra bytes go in front of the texture, which then ends exactly at the buffer's last
  // byte.
  std::vector<std::uint8_t> bytes(n + 37);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  TextureBuffer buffer = Buffer(bytes);
  const ViewState view{37, w, h, bpp};
  TDIB s = Surface(w, h);
  DecodeView(buffer, view, s);
  std::vector<std::uint8_t> encoded = EncodeView(s, view);
  EXPECT_EQ(encoded, std::vector<std::uint8_t>(bytes.begin() + 37, bytes.end()));

  // And writing them back into a copy leaves the archive as it was.
  TextureBuffer copy = Buffer(bytes);
  WriteTexture(copy, 37, encoded);
  // The whole buffer is compared, so a changed byte before offset 37 or a change of size fails as
  // well.
  EXPECT_EQ(std::vector<std::uint8_t>(copy.Data(), copy.Data() + copy.Size()), bytes);
}

// The widths are multiples of 16 and the heights multiples of 4. Getting every byte back needs
// each entry to have its own pixel, which ragged sizes do not promise.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         ::testing::Values(RoundTripCase{16, 4, 8}, RoundTripCase{16, 4, 4},
                                           RoundTripCase{32, 8, 8}, RoundTripCase{64, 64, 4},
                                           RoundTripCase{128, 32, 8}, RoundTripCase{48, 12, 4},
                                           RoundTripCase{512, 512, 4}, RoundTripCase{512, 512, 8},
                                           RoundTripCase{256, 64, 8}, RoundTripCase{64, 256, 4}),
                         [](const auto& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, as in "16x4_8bpp".
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
                                  "_" + std::to_string(info.param.bpp) + "bpp";
                         });

TEST(EncodeView, PacksPairsLowNibbleFirstAndSkipsOddTails) {
  TDIB s = Surface(16, 4);
  s.WritePixel(0, 0, 1);  // entry 0
  s.WritePixel(4, 2, 2);  // entry 1
  std::vector<std::uint8_t> bytes = EncodeView(s, {0, 16, 4, 4});
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], 0x21);

  TDIB odd = Surface(3, 2);
  // Each row of 3 pixels fills one byte and drops its last pixel, so two rows give 2 bytes.
  EXPECT_EQ(EncodeView(odd, {0, 3, 2, 4}).size(), 2u);
  EXPECT_TRUE(EncodeView(odd, {0, 0, 2, 4}).empty());
  // The product of -3 and -2 is a positive 6, so each side has to be checked by itself.
  EXPECT_TRUE(EncodeView(odd, {0, -3, -2, 8}).empty());
}

TEST(WriteTexture, NegativeOffsetWritesNothingAndThePastEndGrows) {
  TextureBuffer b = Buffer({1, 2});
  WriteTexture(b, -4, {9, 9});
  EXPECT_EQ(b.Size(), 2);
  // The buffer ends at 2 and the write begins at 4, so the gap is filled with two zeros and the
  // size becomes 6.
  WriteTexture(b, 4, {9, 8});
  EXPECT_EQ(std::vector<std::uint8_t>(b.Data(), b.Data() + b.Size()),
            (std::vector<std::uint8_t>{1, 2, 0, 0, 9, 8}));
}

struct PlaceCase {
  ViewState view;
  std::int64_t archiveSize;
  TexturePlace place;
};

// The texture of 16 x 4 at 8 bits is 64 bytes, at 4 bits 32; a width of 1
// at 4 bits holds no byte at all.
TEST(WhereTextureLies, AllInsideSomeOrNone) {
  // The cases sit on the borders. 36 + 32 = 68 just fits, while 1 + 64 = 65 is one byte too many
  // for 64. A texture at -64 ends exactly where the archive begins, so it is outside. INT32_MAX -
  // 63 + 64 is one more than INT32_MAX, so the end must be computed in 64 bits.
  const PlaceCase cases[] = {
      {{0, 16, 4, 8}, 64, TexturePlace::kInside},
      {{36, 16, 4, 4}, 68, TexturePlace::kInside},
      {{1, 16, 4, 8}, 64, TexturePlace::kPartly},
      {{-1, 16, 4, 8}, 100, TexturePlace::kPartly},
      {{-64, 16, 4, 8}, 100, TexturePlace::kOutside},
      {{64, 16, 4, 8}, 64, TexturePlace::kOutside},
      {{0, 16, 4, 8}, 0, TexturePlace::kOutside},
      {{INT32_MAX, 16, 4, 8}, INT32_MAX, TexturePlace::kOutside},
      {{INT32_MAX - 63, 16, 4, 8}, INT32_MAX, TexturePlace::kPartly},
      {{0, 0, 4, 8}, 64, TexturePlace::kEmpty},
      {{0, 16, -4, 8}, 64, TexturePlace::kEmpty},
      {{0, 1, 4, 4}, 64, TexturePlace::kEmpty},
  };
  for (const PlaceCase& c : cases)
    EXPECT_EQ(WhereTextureLies(c.view, c.archiveSize), c.place)
        << c.view.offset << ", " << c.view.width << " x " << c.view.height << " at " << c.view.bpp << " bits in "
        << c.archiveSize << " bytes";
}

}  // namespace
}  // namespace rastik

namespace rastik {
namespace {

// A texture stored larger than it is shown: the shown part is the top left
// of the stored one, and putting a picture in changes only that part.
struct PaddedCase {
  const char* name;
  ViewState view;           // offset, shown and stored size
  std::int32_t archiveCut;  // bytes of the texture the archive holds; -1: all
};

class PaddedView : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(PaddedView, ShowsAndTakesTheTopLeftAndKeepsThePadding) {
  const ViewState view = GetParam().view;
  const ViewState stored = view.Stored();
  ASSERT_TRUE(view.IsPadded());
  // The size in bytes follows the stored size: 16 x 16 stored as 32 x 16 at 4 bits takes 256
  // bytes, not 128.
  EXPECT_EQ(TextureByteCount(view), TextureByteCount(stored));
  const std::int64_t count = TextureByteCount(stored);
  const std::int64_t held = GetParam().archiveCut < 0 ? count : GetParam().archiveCut;
  std::mt19937 rng(7);
  // Nine bytes follow the texture only when the archive holds all of it. In the cut case the
  // archive must end inside the texture, at 20 + 300 = 320, where the whole would need 20 + 512.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(view.offset + held + (held < count ? 0 : 9)));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  TextureBuffer archive = Buffer(bytes);

  TDIB whole = Surface(stored.width, stored.height), shown = Surface(view.width, view.height);
  // This decode has to come before the write below, as it keeps the old padding to compare with.
  DecodeView(archive, stored, whole);
  DecodeView(archive, view, shown);
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) ASSERT_EQ(shown.ReadPixel(x, y), whole.ReadPixel(x, y)) << x << "," << y;

  // Each pixel's place is its place in the stored texture.
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) ASSERT_EQ(LocateTexel(view, x, y), LocateTexel(stored, x, y));
  // The stored texture has a pixel at this place, but it is padding, so the view gives no location
  // for it.
  EXPECT_FALSE(LocateTexel(view, view.width, 0));

  // At 4 bits an index above 15 could not be read back unchanged, so the random pixels are kept
  // within the depth.
  const int mask = view.bpp == 4 ? 15 : 255;
  TDIB picture = Surface(view.width, view.height);
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) picture.WritePixel(x, y, rng() & mask);
  WriteEncodedView(picture, view, archive);
  TDIB after = Surface(stored.width, stored.height);
  DecodeView(archive, stored, after);
  for (int y = 0; y < stored.height; ++y)
    for (int x = 0; x < stored.width; ++x) {
      const bool inside = x < view.width && y < view.height;
      ASSERT_EQ(after.ReadPixel(x, y), inside ? picture.ReadPixel(x, y) : whole.ReadPixel(x, y)) << x << "," << y;
    }
  // Nothing before the texture changed, nor after it.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + view.offset, archive.Data()));
  if (held == count) {
    EXPECT_TRUE(std::equal(bytes.end() - 9, bytes.end(), archive.Data() + archive.Size() - 9));
  }
}

// The arguments follow the member order of ViewState: the shown size comes before the layout, the
// stored size after it.
ViewState Padded(std::int32_t offset, std::int32_t w, std::int32_t h, std::int32_t bpp, TextureLayout layout,
                 std::int32_t storedW, std::int32_t storedH) {
  return {offset, w, h, bpp, layout, storedW, storedH};
}

// In the last case the 16 shown rows take the first 32 * 16 / 2 = 256 bytes, so a cut at 300 loses
// only padding.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PaddedView,
    ::testing::Values(
        PaddedCase{"icon_4bit_16x16_as_32x16", Padded(20, 16, 16, 4, TextureLayout::kSwizzled, 32, 16), -1},
        PaddedCase{"small_8bit_8x2_as_16x4", Padded(3, 8, 2, 8, TextureLayout::kSwizzled, 16, 4), -1},
        PaddedCase{"level_8bit_40x24_as_64x32", Padded(16, 40, 24, 8, TextureLayout::kSwizzled, 64, 32), -1},
        PaddedCase{"plain_4bit_7x5_as_8x8", Padded(1, 7, 5, 4, TextureLayout::kLinear, 8, 8), -1},
        PaddedCase{"native_4bit_16x16_as_32x16", Padded(0, 16, 16, 4, TextureLayout::kNative4, 32, 16), -1},
        PaddedCase{"archive_ends_in_the_padding", Padded(20, 16, 16, 4, TextureLayout::kSwizzled, 32, 32), 300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastik
