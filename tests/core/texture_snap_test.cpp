// Snap to the texture: from a start up to 4 KiB away, with a wrong width,
// the exact offset and width of smooth textures stored after random filler.
#include "texture/texture_snap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "demo/smooth_textures.h"
#include "texture/texture_codec.h"
#include "texture/texture_fit.h"

namespace rastik {
namespace {

struct SnapCase {
  const char* name;
  std::int32_t bpp;
  TextureLayout layout;
};

class SnapHitRate : public ::testing::TestWithParam<SnapCase> {};

// Gradients, shapes on a plain ground and value noise, 32 to 256 pixels a
// side, after and before 8 to 12 KiB of random filler; the start lies up to
// 4 KiB before or after the texture, with a width of any size textures are
// made at and a height of 32 to 256.
TEST_P(SnapHitRate, FindsNineInTen) {
  const SnapCase c = GetParam();
  const std::int32_t sides[] = {32, 64, 128, 256};
  const std::vector<std::int32_t> widths = TextureWidths(c.layout, c.bpp);
  int hits = 0, tries = 0;
  std::string misses;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    ViewState truth{0, sides[rng() % 4], sides[rng() % 3], c.bpp, c.layout};
    const demo::RawTextureArchive archive = demo::MakeRawTextureArchive({truth}, 8192, 12288, rng);
    truth = archive.textures[0].view;
    ViewState start = truth;
    start.offset = truth.offset + static_cast<std::int32_t>(rng() % 8193) - 4096;
    start.width = widths[rng() % widths.size()];
    start.height = sides[rng() % 4];
    const SnapOutcome outcome = SnapView(archive.bytes, start);
    ++tries;
    if (outcome.view.offset == truth.offset && outcome.view.width == truth.width) {
      ++hits;
      continue;
    }
    misses += "\n  seed " + std::to_string(seed) + ": " + std::to_string(truth.width) + " x " +
              std::to_string(truth.height) + " at " + std::to_string(truth.offset) + ": " + SnapNote(outcome);
  }
  std::printf("%s: %d of %d found%s\n", c.name, hits, tries, misses.c_str());
  EXPECT_GE(hits * 10, tries * 9) << misses;
}

INSTANTIATE_TEST_SUITE_P(Layouts, SnapHitRate,
                         ::testing::Values(SnapCase{"swizzled8", 8, TextureLayout::kSwizzled},
                                           SnapCase{"swizzled4", 4, TextureLayout::kSwizzled},
                                           SnapCase{"linear8", 8, TextureLayout::kLinear},
                                           SnapCase{"linear4", 4, TextureLayout::kLinear},
                                           SnapCase{"linearHigh4", 4, TextureLayout::kLinearHighFirst},
                                           SnapCase{"native4", 4, TextureLayout::kNative4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 128 x 128 texture of value noise in plain rows among random filler.
demo::RawTextureArchive OneTexture() {
  std::mt19937 rng(21);
  return demo::MakeRawTextureArchive({{0, 128, 128, 8, TextureLayout::kLinear}}, 8192, 8192, rng);
}

TEST(SnapView, TellsWhatItChanged) {
  const demo::RawTextureArchive archive = OneTexture();
  const ViewState truth = archive.textures[0].view;
  ViewState start = truth.Reshaped(256, 64);
  start.offset = truth.offset - 0x230;
  const SnapOutcome outcome = SnapView(archive.bytes, start);
  EXPECT_EQ(outcome.kind, SnapOutcome::Kind::kSnapped);
  EXPECT_EQ(outcome.view, truth);
  EXPECT_EQ(SnapNote(outcome), "Snapped to h2000, 128 x 128 (was h1DD0, 256 x 64)");
}

// The view stays where it fits best already, and where nothing looks
// clearly more like a picture: one row lower loses a row of 128 in a
// texture of 128, less than the view must lose to be moved.
TEST(SnapView, StaysUnlessClearlyBetter) {
  const demo::RawTextureArchive archive = OneTexture();
  const ViewState truth = archive.textures[0].view;
  SnapOutcome outcome = SnapView(archive.bytes, truth.Reshaped(128, 256));
  EXPECT_EQ(outcome.kind, SnapOutcome::Kind::kAlreadyBest);
  EXPECT_EQ(outcome.view, truth.Reshaped(128, 256));
  EXPECT_EQ(SnapNote(outcome), "Snap: the view's offset and width fit the texture here best; the view stays");

  ViewState lower = truth;
  lower.offset += 128;
  outcome = SnapView(archive.bytes, lower);
  EXPECT_EQ(outcome.kind, SnapOutcome::Kind::kNothingBetter);
  EXPECT_EQ(outcome.view, lower);
  EXPECT_GT(outcome.score, outcome.viewScore);
  EXPECT_EQ(SnapNote(outcome),
            "Snap: nothing within h1000 bytes looks clearly more like a picture than the view; the view stays");
}

// Noise, zeros, an empty archive and views of no size find nothing, and
// the view stays as it was.
TEST(SnapView, NothingLikeAPicture) {
  std::mt19937 rng(4);
  std::vector<std::uint8_t> noise(64 << 10);
  demo::FillRandom(noise, 0, noise.size(), rng);
  std::vector<std::uint8_t> zeros(64 << 10, 0);
  for (const ViewState view : {ViewState{0x6000, 128, 128, 8}, ViewState{0x6000, 64, 64, 4}, ViewState{-5, 0, 0, 8},
                               ViewState{INT32_MAX, 128, 128, 8}, ViewState{0x6000, 512, 512, 4, TextureLayout::kNative4},
                               ViewState{0x6000, INT32_MAX, INT32_MAX, 8}, ViewState{0x6000, INT32_MIN, INT32_MIN, 4}})
    for (const std::vector<std::uint8_t>* bytes : {&noise, &zeros}) {
      const SnapOutcome outcome = SnapView(*bytes, view);
      EXPECT_EQ(outcome.kind, SnapOutcome::Kind::kNoPicture);
      EXPECT_EQ(outcome.view, view);
    }
  EXPECT_EQ(SnapView({}, {}).kind, SnapOutcome::Kind::kNoPicture);
  EXPECT_EQ(SnapNote(SnapView(noise, {0x6000, 128, 128, 8})),
            "Snap: nothing within h1000 bytes of h6000 looks like a picture; the view stays");
}

}  // namespace
}  // namespace rastik
