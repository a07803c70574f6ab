// Every way decode and encode can take must give the bytes of the plain
// walk: build the index buffer, then visit each walk position with the map.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "texture/swizzle_map.h"
#include "texture/swizzle_tiles.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

TDIB Picture(std::int32_t w, std::int32_t h, std::int32_t bits) {
  TDIB d;
  d.SetBitCount(bits);
  d.ChangeWidth(w);
  d.ChangeHeight(h);
  return d;
}

// Copies all StoreSize() bytes, so comparisons cover the whole store and not only the pixels that
// can be read back.
Bytes Store(const TDIB& d) { return Bytes(d.Bits(), d.Bits() + d.StoreSize()); }

Bytes RandomBytes(std::size_t n, std::mt19937& rng) {
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

// The index buffer as the definition builds it: read what the buffer holds
// at the offset, then expand nibbles at 4 bits.
Bytes IndexBuffer(const TextureBuffer& source, const ViewState& view) {
  // Widened before multiplying, so that a large view does not overflow 32 bits.
  const std::int64_t count = static_cast<std::int64_t>(view.width) * view.height;
  Bytes entries(static_cast<std::size_t>(count), 0);
  // Works on a copy because reading moves the position, and the decode test checks that the
  // caller's buffer is still at 0.
  TextureBuffer buffer = source;
  buffer.SetPosition(view.offset);
  if (view.bpp == 4) {
    // Half the width is rounded down before multiplying by the height. A view of 17 x 2 therefore
    // reads 16 bytes and fills 32 of its 34 entries; the last two stay 0, as does whatever a short
    // read does not reach.
    Bytes bytes(static_cast<std::size_t>(view.width / 2) * view.height, 0);
    buffer.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      // The low nibble comes first: byte 0x3A gives entry 0xA and then entry 3.
      entries[2 * k] = bytes[k] & 0x0F;
      entries[2 * k + 1] = bytes[k] >> 4;
    }
  } else {
    buffer.Read(entries.data(), static_cast<std::int32_t>(entries.size()));
  }
  return entries;
}

void PlainDecode(const TextureBuffer& buffer, const ViewState& view, TDIB& surface) {
  const Bytes entries = IndexBuffer(buffer, view);
  surface.FillPixels(0);
  for (std::int32_t y = 0; y < surface.Height(); ++y)
    for (std::int32_t x = 0; x < surface.Width(); ++x) {
      // x and y count steps of the walk here; the map turns them into the pixel to write and the
      // entry to take. An index past the buffer gives 0 instead of a read outside it.
      const SwizzlePlace p = SwizzleMap(surface.Width(), x, y);
      const std::int64_t n = static_cast<std::int64_t>(entries.size());
      surface.WritePixel(p.x, p.y, p.index < n ? entries[static_cast<std::size_t>(p.index)] : 0);
    }
}

// The reverse of PlainDecode: each walk position takes a pixel and stores it at the mapped index.
// The map goes by the picture's width while the buffer has the view's size, so an index can lie
// past the end and is then dropped.
Bytes PlainEncode(const TDIB& picture, const ViewState& view) {
  Bytes entries(static_cast<std::size_t>(view.width) * view.height, 0);
  for (std::int32_t y = 0; y < picture.Height(); ++y)
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const SwizzlePlace p = SwizzleMap(picture.Width(), x, y);
      if (p.index < static_cast<std::int64_t>(entries.size()))
        entries[static_cast<std::size_t>(p.index)] = static_cast<std::uint8_t>(picture.ReadPixel(p.x, p.y));
    }
  if (view.bpp != 4) return entries;
  Bytes packed(static_cast<std::size_t>(view.width / 2) * view.height);
  // Entries are not masked, so bits above the low nibble are merged into the second one: 0x14 and
  // 0x02 pack to 0x14 | 0x20 = 0x34, where the second nibble reads 3 and not 2. The fast paths
  // have to reproduce this exactly.
  for (std::size_t k = 0; k < packed.size(); ++k)
    packed[k] = static_cast<std::uint8_t>(entries[2 * k] | (entries[2 * k + 1] << 4));
  return packed;
}

class CodecPaths : public ::testing::TestWithParam<CodecPath> {
 protected:
  // Skipping in SetUp keeps the test body from running, so instructions the processor lacks are
  // never executed and the path is reported as skipped, not passed.
  void SetUp() override {
    if (!CodecPathRuns(GetParam())) GTEST_SKIP() << "this build or processor cannot run this path";
  }
};

// Every column count past the whole pieces (16 to 31, and past two pieces),
// every row of a band of eight and the heights past it; below 16 columns the
// plain walk serves.
const std::int32_t kWidths[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  26,  27,  28,  29, 30, 31,
                                32, 33, 38, 45, 47, 48, 64, 80, 100, 112, 127, 144, 1,  2,  8,  15};
const std::int32_t kHeights[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 36};

// Where the texture lies: whole, cut short by the end of the buffer, or
// outside it on either side.
std::vector<std::int32_t> Offsets(std::int32_t size, std::int64_t texture) {
  const std::int32_t t = static_cast<std::int32_t>(texture);
  // Neighbouring offsets probe each limit: size - t is the last place where the texture fits
  // whole, one more cuts off a single byte, size - 1 leaves a single byte and size leaves none.
  // The two extreme values catch a path that adds the texture's length to the offset in 32 bits.
  return {0,    3,        size - t, size - t + 1, size - t / 3, size - 1,
          size, size + 5, -1,       -t / 2,       INT32_MIN,    INT32_MAX};
}

TEST_P(CodecPaths, DecodeGivesThePlainWalksPixels) {
  std::mt19937 rng(11);
  for (std::int32_t w : kWidths)
    for (std::int32_t h : kHeights)
      for (std::int32_t bpp : {8, 4}) {
        const ViewState shape{0, w, h, bpp};
        const std::int64_t texture = TextureByteCount(shape);
        TextureBuffer buffer;
        buffer.Assign(RandomBytes(static_cast<std::size_t>(texture) + 40, rng));
        for (std::int32_t offset : Offsets(buffer.Size(), texture)) {
          const ViewState view{offset, w, h, bpp};
          TDIB expected = Picture(w, h, 8);
          PlainDecode(buffer, view, expected);
          TDIB actual = Picture(w, h, 8);
          // The plain walk starts from a cleared surface, so a pixel that the tested path fails to
          // write keeps 0xA5 and shows up in the comparison.
          actual.FillPixels(0xA5);  // what the last view left
          DecodeView(buffer, view, actual, GetParam());
          ASSERT_EQ(Store(actual), Store(expected))
              << w << " x " << h << ", " << bpp << " bits, offset " << offset;
          EXPECT_EQ(buffer.Position(), 0);
        }
      }
}

// Sizes the user meets while searching: a width stepped by one, an odd
// bookmark, a texture cut short by the end of the archive.
const std::pair<std::int32_t, std::int32_t> kLargeSizes[] = {{512, 512}, {1024, 1024}, {500, 300}, {520, 512},
                                                             {512, 510}, {2047, 516}, {1023, 77}};

TEST_P(CodecPaths, DecodeOfLargeViews) {
  std::mt19937 rng(12);
  for (std::int32_t bpp : {8, 4})
    for (auto [w, h] : kLargeSizes)
      for (std::int32_t cut : {0, 1000}) {
        // Starting at offset 7 puts the texture off any even boundary, which paths that load many
        // bytes at once must cope with.
        const ViewState view{7, w, h, bpp};
        TextureBuffer buffer;
        // With a cut of 0 the texture ends exactly at the buffer's last byte, leaving no slack
        // behind it for wide loads. With 1000 the missing tail has to decode as 0.
        buffer.Assign(RandomBytes(static_cast<std::size_t>(TextureByteCount(view)) + 7 - cut, rng));
        TDIB expected = Picture(w, h, 8);
        PlainDecode(buffer, view, expected);
        TDIB actual = Picture(w, h, 8);
        actual.FillPixels(0xA5);
        DecodeView(buffer, view, actual, GetParam());
        ASSERT_EQ(Store(actual), Store(expected)) << w << " x " << h << ", " << bpp << " bits, " << cut << " short";
      }
}

TEST_P(CodecPaths, EncodeGivesThePlainWalksBytes) {
  std::mt19937 rng(13);
  for (std::int32_t w : kWidths)
    for (std::int32_t h : kHeights)
      for (std::int32_t pictureBits : {8, 4})
        for (std::int32_t bpp : {8, 4}) {
          TDIB picture = Picture(w, h, pictureBits);
          // Values above 15 at 4 bits spill into the neighbour's nibble.
          for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) picture.WritePixel(x, y, rng());
          const ViewState view{0, w, h, bpp};
          const Bytes expected = PlainEncode(picture, view);
          ASSERT_EQ(EncodeView(picture, view, GetParam()), expected)
              << w << " x " << h << ", picture " << pictureBits << " bits, texture " << bpp << " bits";
          Bytes into(expected.size(), 0xA5);  // what the archive held there
          // The old contents must not show through, so both forms of encoding have to agree even
          // for entries that no pixel maps to.
          EncodeViewInto(picture, view, into, GetParam());
          ASSERT_EQ(into, expected) << w << " x " << h << ", picture " << pictureBits << " bits, into";
        }
}

TEST_P(CodecPaths, EncodeOfLargeViews) {
  std::mt19937 rng(14);
  for (std::int32_t bpp : {8, 4})
    for (auto [w, h] : kLargeSizes) {
      TDIB picture = Picture(w, h, 8);
      // Fills the store directly, which is quicker than setting pixels one by one at these sizes.
      for (std::size_t i = 0; i < picture.StoreSize(); ++i)
        picture.Bits()[i] = static_cast<std::uint8_t>(rng());
      const ViewState view{0, w, h, bpp};
      ASSERT_EQ(EncodeView(picture, view, GetParam()), PlainEncode(picture, view))
          << w << " x " << h << ", " << bpp << " bits";
    }
}

// A picture that is not the view's size walks with its own width; only the
// entries inside the view's buffer count.
TEST_P(CodecPaths, EncodeOfAPictureOtherThanTheView) {
  std::mt19937 rng(15);
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{32, 8}, {16, 4}, {48, 4}, {16, 12}};
  for (auto [w, h] : sizes)
    for (std::int32_t bpp : {8, 4}) {
      TDIB picture = Picture(w, h, 8);
      for (std::size_t i = 0; i < picture.StoreSize(); ++i)
        picture.Bits()[i] = static_cast<std::uint8_t>(rng());
      // Both directions of mismatch occur. A 32 x 8 picture has 256 pixels for the 128 entries of
      // the 32 x 4 view, so some are dropped; a 16 x 4 picture can set at most 64 of the 512
      // entries of the 64 x 8 view, and the others stay 0.
      for (const ViewState view :
           {ViewState{0, 32, 4, bpp}, ViewState{0, 16, 8, bpp}, ViewState{0, 64, 8, bpp}})
        ASSERT_EQ(EncodeView(picture, view, GetParam()), PlainEncode(picture, view))
            << "picture " << w << " x " << h << ", view " << view.width << " x " << view.height;
    }
}

// Encoding straight into the archive leaves the bytes and the position that
// writing the encoded texture leaves, wherever the texture lies.
TEST_P(CodecPaths, WriteEncodedViewIsWriteTextureOfEncodeView) {
  std::mt19937 rng(16);
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{16, 4}, {64, 8}, {17, 5}, {48, 6}, {31, 3}, {100, 9}};
  for (auto [w, h] : sizes)
    for (std::int32_t bpp : {8, 4}) {
      TDIB picture = Picture(w, h, 8);
      for (std::size_t i = 0; i < picture.StoreSize(); ++i)
        picture.Bits()[i] = static_cast<std::uint8_t>(rng());
      const std::int32_t count = static_cast<std::int32_t>(TextureByteCount({0, w, h, bpp}));
      const Bytes archive = RandomBytes(static_cast<std::size_t>(count) + 10, rng);
      const std::int32_t size = static_cast<std::int32_t>(archive.size());
      // The archive is 10 bytes longer than the texture, so offsets 0, 7 and size - count (10)
      // hold it whole. The next one cuts off its last byte, size and size + 3 lie past the end,
      // and the negative ones start before the beginning.
      for (std::int32_t offset : {0, 7, size - count, size - count + 1, size, size + 3, -1, -count}) {
        const ViewState view{offset, w, h, bpp};
        TextureBuffer expected;
        expected.Assign(archive);
        // Both buffers start from the same position, so the final comparison shows whether the
        // direct write moves it, or leaves it, just as WriteTexture does.
        expected.SetPosition(123);
        WriteTexture(expected, offset, EncodeView(picture, view, GetParam()));
        TextureBuffer actual;
        actual.Assign(archive);
        actual.SetPosition(123);
        WriteEncodedView(picture, view, actual, GetParam());
        ASSERT_EQ(Bytes(actual.Data(), actual.Data() + actual.Size()),
                  Bytes(expected.Data(), expected.Data() + expected.Size()))
            << w << " x " << h << ", " << bpp << " bits, offset " << offset;
        EXPECT_EQ(actual.Position(), expected.Position()) << "offset " << offset;
      }
    }
}

TEST(EncodeViewInto, RefusesBytesOfAnotherSize) {
  const TDIB picture = Picture(16, 4, 8);
  // At 4 bits the view needs 16 / 2 * 4 = 32 bytes, so this is one short. The size has to match
  // exactly and a wrong one is reported by an exception.
  Bytes bytes(31);
  EXPECT_THROW(EncodeViewInto(picture, {0, 16, 4, 4}, bytes), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Paths, CodecPaths,
                         ::testing::Values(CodecPath::kBest, CodecPath::kPerPixel, CodecPath::kScalarTiles,
                                           CodecPath::kSsse3Tiles, CodecPath::kAvx2Tiles,
                                           CodecPath::kAvx512Tiles),
                         [](const auto& info) {
                           // GoogleTest needs a distinct name for every parameter. A path added to
                           // the list above needs its own case here, since two that fell through
                           // to "Unknown" would clash.
                           switch (info.param) {
                             case CodecPath::kBest:
                               return std::string("Best");
                             case CodecPath::kPerPixel:
                               return std::string("PerPixel");
                             case CodecPath::kScalarTiles:
                               return std::string("ScalarTiles");
                             case CodecPath::kSsse3Tiles:
                               return std::string("Ssse3Tiles");
                             case CodecPath::kAvx2Tiles:
                               return std::string("Avx2Tiles");
                             case CodecPath::kAvx512Tiles:
                               return std::string("Avx512Tiles");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace rastik
