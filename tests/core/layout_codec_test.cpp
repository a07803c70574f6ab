// Decoding and encoding of the layouts beside the block arrangement, and the
// byte behind each pixel in them.
#include "texture/layout_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "texture/native4_map.h"
#include "texture/texel_location.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

TDIB Picture(std::int32_t w, std::int32_t h, std::int32_t bpp, unsigned seed) {
  TDIB picture;
  picture.SetBitCount(8);
  picture.ChangeWidth(w);
  picture.ChangeHeight(h);
  std::mt19937 rng(seed);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) picture.WritePixel(x, y, rng() % (bpp == 4 ? 16 : 256));
  return picture;
}

Bytes Pixels(const TDIB& picture) {
  Bytes pixels;
  for (std::int32_t y = 0; y < picture.Height(); ++y)
    for (std::int32_t x = 0; x < picture.Width(); ++x)
      pixels.push_back(static_cast<std::uint8_t>(picture.ReadPixel(x, y)));
  return pixels;
}

TDIB Decoded(const TextureBuffer& buffer, const ViewState& view) {
  TDIB surface;
  surface.SetBitCount(8);
  surface.ChangeWidth(view.width);
  surface.ChangeHeight(view.height);
  DecodeView(buffer, view, surface);
  return surface;
}

struct LayoutCase {
  TextureLayout layout;
  std::int32_t bpp;
  std::int32_t width, height;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << LayoutWord(c.layout) << " " << c.width << "x" << c.height << "@" << c.bpp;
}

class LayoutRoundTrip : public ::testing::TestWithParam<LayoutCase> {};

// What an import writes, decoding gives back, pixel for pixel, wherever the
// texture lies: inside the archive, or reaching past its end.
TEST_P(LayoutRoundTrip, DecodeGivesBackWhatEncodeWrote) {
  const LayoutCase c = GetParam();
  const TDIB picture = Picture(c.width, c.height, c.bpp, 7);
  const ViewState view{100, c.width, c.height, c.bpp, c.layout};
  for (const std::int32_t archiveSize : {std::int32_t(100 + TextureByteCount(view) + 50), std::int32_t(120)}) {
    TextureBuffer buffer;
    buffer.Assign(Bytes(static_cast<std::size_t>(archiveSize), 0xAA));
    WriteEncodedView(picture, view, buffer);
    EXPECT_EQ(Pixels(Decoded(buffer, view)), Pixels(picture)) << archiveSize;
  }
  // A layout that does not fit the depth is the block arrangement.
  if (!LayoutFits(c.layout, c.bpp)) {
    const ViewState swizzled{100, c.width, c.height, c.bpp};
    EXPECT_EQ(EncodeView(picture, view), EncodeView(picture, swizzled));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutRoundTrip,
    ::testing::Values(LayoutCase{TextureLayout::kLinear, 8, 16, 4}, LayoutCase{TextureLayout::kLinear, 8, 33, 7},
                      LayoutCase{TextureLayout::kLinear, 4, 64, 32}, LayoutCase{TextureLayout::kLinear, 4, 6, 5},
                      LayoutCase{TextureLayout::kLinearHighFirst, 4, 67, 9},
                      LayoutCase{TextureLayout::kLinearHighFirst, 4, 64, 32},
                      LayoutCase{TextureLayout::kLinearHighFirst, 8, 16, 4},
                      LayoutCase{TextureLayout::kNative4, 4, 32, 16}, LayoutCase{TextureLayout::kNative4, 4, 16, 16},
                      LayoutCase{TextureLayout::kNative4, 4, 256, 256},
                      LayoutCase{TextureLayout::kNative4, 4, 130, 20}, LayoutCase{TextureLayout::kNative4, 8, 64, 32}));

// A texture that lies wholly outside the archive, after its end or before
// its start, reads as 0 in every layout.
TEST(LayoutCodec, TextureOutsideTheArchiveReadsAsZero) {
  TextureBuffer buffer;
  buffer.Assign(Bytes(64, 0xAA));
  for (const TextureLayout layout : kLayouts)
    for (const std::int32_t bpp : {4, 8})
      for (const std::int32_t offset : {64, 1000, -5000}) {
        const ViewState view{offset, 40, 6, bpp, layout};
        EXPECT_EQ(Pixels(Decoded(buffer, view)), Bytes(240, 0))
            << LayoutWord(layout) << " " << bpp << " bits at " << offset;
      }
}

// A view of no width over a surface of some size, as Go to leaves one for
// a width that is not a number: its rows would start before the texture,
// so nothing is read, and an import writes nothing.
TEST(LayoutCodec, AViewOfNoWidthReadsAndWritesNothing) {
  Bytes archive(4096, 0xAA);
  for (const TextureLayout layout : {TextureLayout::kLinear, TextureLayout::kLinearHighFirst})
    for (const std::int32_t bpp : {4, 8})
      for (const std::int32_t width : {0, -1, INT32_MIN}) {
        const ViewState view{2048, width, 8, bpp, layout};
        TDIB surface;
        surface.SetBitCount(8);
        surface.ChangeWidth(16);
        surface.ChangeHeight(8);
        surface.FillPixels(7);
        DecodeLayout(archive, view, surface);
        EXPECT_EQ(Pixels(surface), Bytes(128, 0)) << LayoutWord(layout) << " " << bpp << " bits, width " << width;
        const TDIB picture = Picture(16, 8, bpp, 3);
        EncodeLayout(picture, view, {archive.data() + 2048, 0});
      }
  EXPECT_EQ(archive, Bytes(4096, 0xAA));
}

// Rows in plain order, as a TIM2 picture keeps them: the first row first,
// and at 4 bits two pixels a byte, the earlier in the low (or high) nibble.
TEST(LayoutCodec, RowsInPlainOrder) {
  TDIB picture = Picture(4, 2, 4, 1);
  const Bytes p = Pixels(picture);
  const auto pack = [](std::uint8_t first, std::uint8_t second, bool highFirst) {
    return static_cast<std::uint8_t>(highFirst ? (first << 4 | second) : (first | second << 4));
  };
  for (bool highFirst : {false, true}) {
    const ViewState view{0, 4, 2, 4, highFirst ? TextureLayout::kLinearHighFirst : TextureLayout::kLinear};
    EXPECT_EQ(EncodeView(picture, view), (Bytes{pack(p[0], p[1], highFirst), pack(p[2], p[3], highFirst),
                                                pack(p[4], p[5], highFirst), pack(p[6], p[7], highFirst)}));
  }
  picture = Picture(3, 2, 8, 2);
  EXPECT_EQ(EncodeView(picture, ViewState{0, 3, 2, 8, TextureLayout::kLinear}), Pixels(picture));
}

// The console's 4-bit arrangement writes its pixels' nibbles alone: a
// texture narrower than a block leaves the rest of the block as it was.
TEST(LayoutCodec, Native4KeepsTheBytesBetweenItsPixels) {
  const ViewState view{0, 16, 16, 4, TextureLayout::kNative4};
  ASSERT_EQ(TextureByteCount(view), 256);
  TextureBuffer buffer;
  buffer.Assign(Bytes(256, 0xAA));
  WriteEncodedView(Picture(16, 16, 4, 3), view, buffer);
  std::vector<bool> ours(512, false);
  for (std::int32_t y = 0; y < 16; ++y)
    for (std::int32_t x = 0; x < 16; ++x) {
      const Native4Place at = Native4Map(1, x, y);
      ours[static_cast<std::size_t>(2 * at.byte + at.high)] = true;
    }
  for (std::size_t n = 0; n < 512; ++n) {
    if (ours[n]) continue;
    ASSERT_EQ((buffer.Data()[n / 2] >> (n % 2 ? 4 : 0)) & 0x0F, 0x0A) << n;
  }
}

// The byte and nibble the pixel inspector names are the ones decoding reads:
// changing them changes that pixel and no other.
TEST(LayoutCodec, EachPixelsByteIsTheOneDecodingReads) {
  for (const ViewState view : {ViewState{8, 6, 5, 4, TextureLayout::kLinear},
                               ViewState{8, 6, 5, 4, TextureLayout::kLinearHighFirst},
                               ViewState{8, 5, 3, 8, TextureLayout::kLinear},
                               ViewState{8, 40, 20, 4, TextureLayout::kNative4}}) {
    TextureBuffer buffer;
    buffer.Assign(Bytes(static_cast<std::size_t>(8 + TextureByteCount(view)), 0));
    const Bytes before = Pixels(Decoded(buffer, view));
    for (std::int32_t y = 0; y < view.height; ++y)
      for (std::int32_t x = 0; x < view.width; ++x) {
        const std::optional<TexelLocation> at = LocateTexel(view, x, y);
        ASSERT_TRUE(at) << x << ", " << y;
        const std::uint8_t flip = at->nibble == TexelLocation::Nibble::kHigh ? 0x50
                                  : at->nibble == TexelLocation::Nibble::kLow ? 0x05 : 0x55;
        buffer.Overwrite(static_cast<std::int32_t>(at->offset), 1)[0] ^= flip;
        Bytes expected = before;
        expected[static_cast<std::size_t>(y * view.width + x)] ^= view.bpp == 4 ? 0x05 : 0x55;
        ASSERT_EQ(Pixels(Decoded(buffer, view)), expected) << LayoutWord(view.layout) << " " << x << ", " << y;
        buffer.Overwrite(static_cast<std::int32_t>(at->offset), 1)[0] ^= flip;
      }
  }
}

// How far into `bytes` the first byte lies that is `lineOffset` bytes into a cache line.
std::size_t SkipToLineOffset(const std::uint8_t* bytes, std::int64_t lineOffset) {
  const auto at = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(bytes) % 64);
  return static_cast<std::size_t>((lineOffset - at + 64) % 64);
}

// The block kernels of the console's 4-bit arrangement give what the map
// gives, pixel for pixel and byte for byte: whole blocks, blocks cut by the
// picture's edges, and blocks past the bytes the archive holds; with the
// texture's bytes starting on a cache line and off it, as the widest kernels
// read them either way.
TEST(LayoutCodec, Native4KernelsAgreeWithTheMap) {
  for (const CodecPath path : {CodecPath::kBest, CodecPath::kScalarTiles, CodecPath::kSsse3Tiles,
                               CodecPath::kAvx2Tiles, CodecPath::kAvx512Tiles}) {
    if (!CodecPathRuns(path)) continue;
    for (const auto& [w, h] : {std::pair{32, 16}, std::pair{256, 128}, std::pair{160, 48}, std::pair{100, 37},
                              std::pair{640, 20}}) {
      const std::int64_t size = TextureByteCount(ViewState{0, w, h, 4, TextureLayout::kNative4});
      std::mt19937 rng(static_cast<unsigned>(w * h));
      Bytes archive(static_cast<std::size_t>(64 + size));
      for (auto& b : archive) b = static_cast<std::uint8_t>(rng());
      for (const std::int64_t lineOffset : {0, 3, 40}) {
        for (const std::int64_t missing : {std::int64_t{0}, size / 2 - 5}) {
          TextureBuffer buffer;
          buffer.Assign(Bytes(archive.begin(), archive.end() - missing));
          const auto offset = static_cast<std::int32_t>(SkipToLineOffset(buffer.Data(), lineOffset));
          const ViewState view{offset, w, h, 4, TextureLayout::kNative4};
          TDIB byPixel = Decoded(buffer, view), byBlock = Decoded(buffer, view);
          DecodeView(buffer, view, byPixel, CodecPath::kPerPixel);
          DecodeView(buffer, view, byBlock, path);
          ASSERT_EQ(Pixels(byBlock), Pixels(byPixel))
              << static_cast<int>(path) << " " << w << "x" << h << " at " << lineOffset << " missing " << missing;
        }
        // Pixels above 15 keep their low nibble alone.
        const ViewState view{0, w, h, 4, TextureLayout::kNative4};
        const TDIB picture = Picture(w, h, 8, 5);
        Bytes byPixel(archive.begin(), archive.end() - 64);
        EncodeViewInto(picture, view, byPixel, CodecPath::kPerPixel);
        Bytes room(archive.begin(), archive.end());
        const std::span<std::uint8_t> byBlock(room.data() + SkipToLineOffset(room.data(), lineOffset),
                                              static_cast<std::size_t>(size));
        std::copy(archive.begin(), archive.end() - 64, byBlock.begin());
        EncodeViewInto(picture, view, byBlock, path);
        ASSERT_EQ(Bytes(byBlock.begin(), byBlock.end()), byPixel)
            << static_cast<int>(path) << " " << w << "x" << h << " at " << lineOffset;
      }
    }
  }
}

}  // namespace
}  // namespace rastik
