// Where a texture starts, how wide and how high it is, from its bytes alone.
#include "texture/texture_fit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "demo/smooth_textures.h"
#include "texture/blank_bytes.h"
#include "texture/picture_regions.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct WidthCase {
  TextureLayout layout;
  std::int32_t bpp;
  std::int32_t width;
  bool fits;
};

class Widths : public ::testing::TestWithParam<WidthCase> {};

// Swizzled textures are whole pieces of 16 (8-bit) or 32 (4-bit) columns,
// the console's 4-bit arrangement whole blocks of 32, plain rows any
// multiple of 8 from 16.
TEST_P(Widths, FitTheLayout) {
  const WidthCase c = GetParam();
  EXPECT_EQ(WidthFits(c.layout, c.bpp, c.width), c.fits);
  const std::vector<std::int32_t> widths = TextureWidths(c.layout, c.bpp, c.width);
  EXPECT_EQ(std::count(widths.begin(), widths.end(), c.width), c.fits ? 1 : 0);
  for (std::int32_t w : widths) EXPECT_TRUE(WidthFits(c.layout, c.bpp, w)) << w;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Widths,
    ::testing::Values(WidthCase{TextureLayout::kSwizzled, 8, 16, true}, WidthCase{TextureLayout::kSwizzled, 8, 8, false},
                      WidthCase{TextureLayout::kSwizzled, 8, 40, false}, WidthCase{TextureLayout::kSwizzled, 8, 48, true},
                      WidthCase{TextureLayout::kSwizzled, 4, 16, false}, WidthCase{TextureLayout::kSwizzled, 4, 48, false},
                      WidthCase{TextureLayout::kSwizzled, 4, 96, true}, WidthCase{TextureLayout::kLinear, 8, 24, true},
                      WidthCase{TextureLayout::kLinear, 4, 20, false}, WidthCase{TextureLayout::kNative4, 4, 32, true},
                      WidthCase{TextureLayout::kNative4, 4, 48, false},
                      // The block arrangement serves a 4-bit view whose layout needs 4 bits.
                      WidthCase{TextureLayout::kNative4, 8, 48, true}, WidthCase{TextureLayout::kSwizzled, 8, 0, false},
                      WidthCase{TextureLayout::kSwizzled, 8, -16, false}));

FitSearch SearchFor(const ViewState& view) {
  FitSearch s;
  s.bpp = view.bpp;
  s.layout = view.layout;
  s.widths = TextureWidths(view.layout, view.bpp);
  s.maxHeight = 512;
  return s;
}

// A texture of value noise between random filler, at a 16-byte boundary.
struct Placed {
  Bytes bytes;
  ViewState view;
};

Placed NoiseTextureAt(ViewState view, std::size_t before, std::size_t after, std::mt19937& rng) {
  Placed placed{Bytes(before), view};
  placed.view.offset = static_cast<std::int32_t>(before);
  demo::FillRandom(placed.bytes, 0, before, rng);
  demo::StoreTexture(demo::SmoothPicture(demo::SmoothKind::kValueNoise, view.width, view.height, view.bpp == 4 ? 16 : 256, rng),
                     placed.view, placed.bytes);
  const std::size_t end = placed.bytes.size();
  placed.bytes.resize(end + after);
  demo::FillRandom(placed.bytes, end, end + after, rng);
  return placed;
}

// From its start and width, a texture's height is where its picture ends:
// before random filler, and before blank padding.
TEST(FitAt, HeightFromTheBytes) {
  for (const ViewState layout : {ViewState{0, 64, 96, 8, TextureLayout::kSwizzled}, ViewState{0, 64, 96, 4, TextureLayout::kSwizzled},
                                 ViewState{0, 64, 96, 8, TextureLayout::kLinear}, ViewState{0, 128, 96, 4, TextureLayout::kNative4}})
    for (bool padded : {false, true}) {
      std::mt19937 rng(11);
      Placed placed = NoiseTextureAt(layout, 4096, 4096, rng);
      const ViewState truth = placed.view;
      const std::int64_t end = truth.offset + TextureByteCount(truth);
      if (padded) std::fill(placed.bytes.begin() + end, placed.bytes.begin() + end + 2048, 0);
      const TextureFit fit = FitAt(placed.bytes, SearchFor(truth), truth.offset, truth.width);
      const std::string what = std::string(LayoutWord(truth.layout)) + " " + std::to_string(truth.bpp) + (padded ? " padded" : "");
      EXPECT_EQ(fit.offset, truth.offset) << what;
      EXPECT_EQ(fit.width, truth.width) << what;
      EXPECT_EQ(fit.height, truth.height) << what;
      EXPECT_GT(fit.score, 0) << what;
    }
}

// No fit reaches into bytes passed over, nor past the search's end, nor
// starts off its steps; a width that does not fit finds nothing.
TEST(FitTextures, KeepsToTheSearch) {
  std::mt19937 rng(5);
  const demo::RawTextureArchive archive = demo::MakeRawTextureArchive({{0, 64, 128, 8, TextureLayout::kSwizzled}}, 4096, 4096, rng);
  const ViewState truth = archive.textures[0].view;
  FitSearch s = SearchFor(truth);
  s.first = truth.offset - 1024;
  s.last = truth.offset + 1024;
  EXPECT_EQ(FitTextures(archive.bytes, s).front(), FitAt(archive.bytes, s, truth.offset, truth.width));
  EXPECT_EQ(FitTextures(archive.bytes, s).front().height, 128);

  const std::int64_t cut = truth.offset + 64 * 96;
  s.passOver = {{cut, cut + 1024}};
  for (const TextureFit& fit : FitTextures(archive.bytes, s)) {
    const std::int64_t end = fit.offset + TextureByteCount({fit.offset, fit.width, fit.height, 8, s.layout});
    EXPECT_TRUE(end <= cut || fit.offset >= cut + 1024) << fit.offset << " " << fit.width << "x" << fit.height;
    EXPECT_EQ(fit.offset % 16, 0);
  }
  s.passOver.clear();
  s.end = cut;
  EXPECT_EQ(FitAt(archive.bytes, s, truth.offset, truth.width).height, 96);
  EXPECT_FALSE(FitAt(archive.bytes, s, truth.offset, 40).Found());
  EXPECT_FALSE(FitAt(archive.bytes, s, -16, truth.width).Found());
}

// Zeros in runs of 128 or more are blank; a run the stretch cuts counts whole.
TEST(BlankBytes, RunsOfZeros) {
  Bytes bytes(1024, 7);
  std::fill(bytes.begin() + 100, bytes.begin() + 227, 0);  // 127 zeros
  std::fill(bytes.begin() + 400, bytes.begin() + 528, 0);  // 128
  const BlankBytes whole(bytes, 0, 1024);
  EXPECT_EQ(whole.Count(0, 1024), 128);
  EXPECT_EQ(whole.Count(100, 227), 0);
  const BlankBytes cut(bytes, 450, 1000);
  EXPECT_EQ(cut.Count(0, 1024), 78);  // 450 to 528
  TDIB grid;
  EXPECT_FALSE(whole.Decode({0, 16, 8, 8}, grid));
  ASSERT_TRUE(whole.Decode({400, 16, 8, 8}, grid));
  EXPECT_NE(grid.Scanline(0)[0], 0);
}

// Textures among noise and blank padding: each region covers one of them,
// to a piece; stopped, the scan says so.
TEST(PictureRegions, TexturesAmongFiller) {
  std::mt19937 rng(2);
  demo::RawTextureArchive archive = demo::MakeRawTextureArchive(
      {{0, 128, 64, 8, TextureLayout::kSwizzled}, {0, 64, 64, 8, TextureLayout::kSwizzled}}, 3000, 5000, rng);
  const ViewState second = archive.textures[1].view;
  std::fill(archive.bytes.begin() + second.offset - 1024, archive.bytes.begin() + second.offset, 0);
  const PictureRegions found = FindPictureRegions(archive.bytes, 8, TextureLayout::kSwizzled, 0, std::int64_t(archive.bytes.size()));
  EXPECT_TRUE(found.complete);
  ASSERT_EQ(found.regions.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ViewState& t = archive.textures[i].view;
    EXPECT_NEAR(double(found.regions[i].begin), double(t.offset), double(kPictureChunk)) << i;
    EXPECT_NEAR(double(found.regions[i].end), double(t.offset + TextureByteCount(t)), double(kPictureChunk)) << i;
  }
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(FindPictureRegions(archive.bytes, 8, TextureLayout::kSwizzled, 0, std::int64_t(archive.bytes.size()),
                                  {stop.get_token(), {}})
                   .complete);
}

// Textures of other widths with little filler between them are each
// fitted in their own region; a start more than a piece from the region's
// is not looked at.
TEST(FitRegion, EachTextureInItsRegion) {
  std::mt19937 rng(9);
  Placed first = NoiseTextureAt({0, 128, 64, 8, TextureLayout::kSwizzled}, 4096, 1024, rng);
  ViewState next{static_cast<std::int32_t>(first.bytes.size()), 64, 128, 8, TextureLayout::kSwizzled};
  demo::StoreTexture(demo::SmoothPicture(demo::SmoothKind::kValueNoise, 64, 128, 256, rng), next, first.bytes);
  first.bytes.resize(first.bytes.size() + 4096);
  demo::FillRandom(first.bytes, first.bytes.size() - 4096, first.bytes.size(), rng);
  const FitSearch s = SearchFor(next);
  const PictureRegions found = FindPictureRegions(first.bytes, 8, TextureLayout::kSwizzled, 0, std::int64_t(first.bytes.size()));
  ASSERT_EQ(found.regions.size(), 2u);
  for (const auto& [region, truth] : {std::pair{found.regions[0], first.view}, std::pair{found.regions[1], next}}) {
    const std::vector<TextureFit> fits = FitRegion(first.bytes, s, region, region.end);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0], FitAt(first.bytes, s, truth.offset, truth.width));
    EXPECT_EQ(fits[0].height, truth.height);
  }
  EXPECT_TRUE(FitRegion(first.bytes, s, found.regions[1], found.regions[1].begin - 2 * kPictureChunk).empty());
}

}  // namespace
}  // namespace rastik
