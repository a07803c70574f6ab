#include "texture/texel_location.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "texture/swizzle_map.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Nibble = TexelLocation::Nibble;

struct Size {
  std::int32_t width;
  std::int32_t height;
  std::int32_t bpp;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height << "@" << s.bpp; }

constexpr std::int32_t kOffset = 100;

// The byte behind each pixel as the map's definition gives it: walk every
// position, note the entry it sends to its picture pixel, and find the
// entry's byte as nibble expansion lays them out.
std::map<std::pair<int, int>, TexelLocation> Expected(const Size& s) {
  std::map<std::pair<int, int>, TexelLocation> out;
  const std::int64_t entries = std::int64_t{s.width} * s.height;
  for (std::int32_t y = 0; y < s.height; ++y)
    for (std::int32_t x = 0; x < s.width; ++x) {
      const SwizzlePlace p = SwizzleMap(s.width, x, y);
      if (p.x >= s.width || p.y >= s.height || p.index >= entries) continue;
      if (s.bpp != 4) {
        out[{p.x, p.y}] = {kOffset + p.index, Nibble::kWholeByte};
      } else if (p.index / 2 < std::int64_t{s.width / 2} * s.height) {
        out[{p.x, p.y}] = {kOffset + p.index / 2, p.index % 2 ? Nibble::kHigh : Nibble::kLow};
      }
    }
  return out;
}

TDIB Surface(const Size& s) {
  TDIB d;
  d.SetBitCount(8);
  d.ChangeWidth(s.width);
  d.ChangeHeight(s.height);
  return d;
}

class LocateTexelTest : public ::testing::TestWithParam<Size> {};

TEST_P(LocateTexelTest, EveryPixelAsTheMapPairsIt) {
  const Size s = GetParam();
  const ViewState view{kOffset, s.width, s.height, s.bpp};
  const auto expected = Expected(s);
  for (std::int32_t y = -1; y <= s.height; ++y)
    for (std::int32_t x = -1; x <= s.width; ++x) {
      const auto it = expected.find({x, y});
      const std::optional<TexelLocation> want =
          it == expected.end() ? std::nullopt : std::optional<TexelLocation>(it->second);
      ASSERT_EQ(LocateTexel(view, x, y), want) << "pixel " << x << ", " << y;
    }
}

// The decoder agrees: a byte (or nibble) marked at the place shows at the
// pixel, and a pixel with no place shows 0 with every byte marked.
TEST_P(LocateTexelTest, DecodingShowsTheMarkedByteThere) {
  const Size s = GetParam();
  const ViewState view{kOffset, s.width, s.height, s.bpp};
  const std::size_t size = static_cast<std::size_t>(kOffset + TextureByteCount(view));
  for (std::int32_t y = 0; y < s.height; ++y)
    for (std::int32_t x = 0; x < s.width; ++x) {
      const std::optional<TexelLocation> at = LocateTexel(view, x, y);
      std::vector<std::uint8_t> bytes(size, at ? 0 : 0xFF);
      std::uint8_t shows = 0;
      if (at) {
        bytes[static_cast<std::size_t>(at->offset)] = at->nibble == Nibble::kHigh  ? 0xF0
                                                      : at->nibble == Nibble::kLow ? 0x0F
                                                                                   : 0xFF;
        shows = at->nibble == Nibble::kWholeByte ? 0xFF : 0x0F;
      }
      TextureBuffer buffer;
      buffer.Assign(bytes);
      TDIB surface = Surface(s);
      DecodeView(buffer, view, surface);
      ASSERT_EQ(surface.ReadPixel(x, y), shows) << "pixel " << x << ", " << y;
    }
}

// Block edges of 16 x 4 tiles and the swapped halves of 8-row bands, whole
// and ragged: widths not a multiple of 16 or 8, odd widths at 4 bits, and
// heights with a half band.
INSTANTIATE_TEST_SUITE_P(Sizes, LocateTexelTest,
                         ::testing::Values(Size{16, 4, 8}, Size{16, 4, 4}, Size{32, 16, 8}, Size{32, 16, 4},
                                           Size{17, 6, 8}, Size{17, 6, 4}, Size{24, 10, 8}, Size{21, 9, 4},
                                           Size{5, 3, 8}, Size{1, 1, 4}));

TEST(LocateTexel, EmptyViewsHaveNoPixels) {
  for (const ViewState& view : {ViewState{0, 0, 4, 8}, ViewState{0, 16, 0, 4}, ViewState{0, -16, 4, 8}})
    EXPECT_EQ(LocateTexel(view, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace rastik
