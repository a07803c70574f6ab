/*
 * Checks SteppedView and SteppedPaletteOffset by value alone, with no window or archive. A table
 * holds a view, a step and the view expected from it; the one parameterised body runs for each row
 * and compares whole ViewStates, so a field that a step should leave alone is checked along with
 * the one it changes. The palette offsets are checked apart, by plain calls.
 */
#include "texture/view_step.h"

#include <gtest/gtest.h>

namespace rastik {
namespace {

// The name becomes the last part of the test's name, so it has to be unique in the table and made
// of letters, digits and underscores.
struct StepCase {
  const char* name;
  ViewState from;
  ViewStep step;
  ViewState to;
};

class SteppedViewTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(SteppedViewTest, GivesTheNextView) {
  const StepCase& c = GetParam();
  EXPECT_EQ(SteppedView(c.from, c.step), c.to);
}

// A row of this view is 100 bytes and the texture 6400; with kFour's 4 bits they are 50 and 3200.
constexpr ViewState kStart{0x1000, 100, 64, 8};
constexpr ViewState kFour{0x1000, 100, 64, 4};
// Shown as 16 x 16 but stored as 32 x 16. A row step goes by the shown width, 16 / 2 = 8 bytes, a
// texture step by the stored size, 32 * 16 / 2 = 256 bytes.
constexpr ViewState kIcon{0x1000, 16, 16, 4, TextureLayout::kSwizzled, 32, 16};

// Results stop at the ends of the range: 0x10 less 0x800 gives 0, and 0x7FFFFFF0 plus 6400 gives
// 0x7FFFFFFF with no wrap. Values below the range are raised before the step: offset -5 counts as
// 0 and goes to 1, width -1 counts as 1 and goes to 17. A row of one 4-bit pixel is half a byte
// but still moves by 1.
INSTANTIATE_TEST_SUITE_P(
    Steps, SteppedViewTest,
    ::testing::Values(
        StepCase{"byte_on", kStart, ViewStep::kOffsetOn, {0x1001, 100, 64, 8}},
        StepCase{"byte_back", kStart, ViewStep::kOffsetBack, {0xFFF, 100, 64, 8}},
        StepCase{"row_8bit", kStart, ViewStep::kRowOn, {0x1064, 100, 64, 8}},
        StepCase{"row_4bit", kFour, ViewStep::kRowBack, {0x1000 - 50, 100, 64, 4}},
        StepCase{"row_4bit_one_pixel_wide", {8, 1, 4, 4}, ViewStep::kRowBack, {7, 1, 4, 4}},
        StepCase{"texture_8bit", kStart, ViewStep::kTextureOn, {0x1000 + 6400, 100, 64, 8}},
        StepCase{"texture_4bit", kFour, ViewStep::kTextureOn, {0x1000 + 3200, 100, 64, 4}},
        StepCase{"page", kStart, ViewStep::kPageOn, {0x1100, 100, 64, 8}},
        StepCase{"block", kStart, ViewStep::kBlockBack, {0x800, 100, 64, 8}},
        StepCase{"stops_at_0", {0x10, 100, 64, 8}, ViewStep::kBlockBack, {0, 100, 64, 8}},
        StepCase{"negative_offset_steps_from_0", {-5, 100, 64, 8}, ViewStep::kOffsetOn, {1, 100, 64, 8}},
        StepCase{"stops_at_the_top", {0x7FFFFFF0, 100, 64, 8}, ViewStep::kTextureOn, {0x7FFFFFFF, 100, 64, 8}},
        StepCase{"width_double", kStart, ViewStep::kWidthDouble, {0x1000, 200, 64, 8}},
        StepCase{"width_halve", kStart, ViewStep::kWidthHalve, {0x1000, 50, 64, 8}},
        StepCase{"width_halve_stops_at_1", {0, 1, 64, 8}, ViewStep::kWidthHalve, {0, 1, 64, 8}},
        StepCase{"width_more", kStart, ViewStep::kWidthMore, {0x1000, 116, 64, 8}},
        StepCase{"width_less_stops_at_1", {0, 10, 64, 8}, ViewStep::kWidthLess, {0, 1, 64, 8}},
        StepCase{"rejected_width_steps_from_1", {0, -1, 64, 8}, ViewStep::kWidthMore, {0, 17, 64, 8}},
        StepCase{"width_double_stops_at_the_top", {0, 0x40000000, 4, 8}, ViewStep::kWidthDouble,
                 {0, 0x7FFFFFFF, 4, 8}},
        StepCase{"height_double", kStart, ViewStep::kHeightDouble, {0x1000, 100, 128, 8}},
        StepCase{"height_halve", {0, 16, 3, 8}, ViewStep::kHeightHalve, {0, 16, 1, 8}},
        StepCase{"depth_8_to_4", kStart, ViewStep::kOtherDepth, kFour},
        StepCase{"depth_4_to_8", kFour, ViewStep::kOtherDepth, kStart},
        StepCase{"depth_16_to_4", {0, 16, 4, 16}, ViewStep::kOtherDepth, {0, 16, 4, 4}},
        // A texture stored larger than shown: a texture on is its stored
        // bytes on, and a new shape leaves the stored size behind.
        StepCase{"texture_stored_larger", kIcon, ViewStep::kTextureOn,
                 {0x1000 + 256, 16, 16, 4, TextureLayout::kSwizzled, 32, 16}},
        StepCase{"row_keeps_the_stored_size", kIcon, ViewStep::kRowOn,
                 {0x1000 + 8, 16, 16, 4, TextureLayout::kSwizzled, 32, 16}},
        StepCase{"width_drops_the_stored_size", kIcon, ViewStep::kWidthDouble, {0x1000, 32, 16, 4}},
        StepCase{"depth_drops_the_stored_size", kIcon, ViewStep::kOtherDepth, {0x1000, 16, 16, 8}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// An entry takes 4 bytes, so a step is 256 * 4 = 0x400 at 8 bits and 16 * 4 = 64 at 4 bits. At 16
// bits it is 1024 too, and -1 steps from 0.
TEST(SteppedPaletteOffset, OnePaletteOfTheDepthAndNeverBelow0) {
  EXPECT_EQ(SteppedPaletteOffset(0x2000, 8, true), 0x2400);
  EXPECT_EQ(SteppedPaletteOffset(0x2000, 4, false), 0x2000 - 64);
  EXPECT_EQ(SteppedPaletteOffset(0x200, 8, false), 0);
  EXPECT_EQ(SteppedPaletteOffset(-1, 16, true), 1024);
  EXPECT_EQ(SteppedPaletteOffset(0x7FFFFFF0, 8, true), 0x7FFFFFFF);
}

}  // namespace
}  // namespace rastik
