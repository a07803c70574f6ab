#include "history/archive_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "history/import_ranges.h"
#include "import/tim2_import.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Contents(const TextureBuffer& b) { return Bytes(b.Data(), b.Data() + b.Size()); }

TextureBuffer Archive(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  TextureBuffer buffer;
  buffer.Assign(bytes);
  return buffer;
}

void WriteAt(TextureBuffer& buffer, std::int32_t offset, const Bytes& bytes) {
  buffer.SetPosition(offset);
  buffer.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

struct ChangeCase {
  const char* name;
  std::vector<ArchiveRange> ranges;
  std::function<void(TextureBuffer&)> command;  // writes only inside the ranges
};

class ArchiveChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Undo gives back the archive as it was, byte for byte and in size; redo
// the archive as the command left it.
TEST_P(ArchiveChangeTest, UndoAndRedoAreExact) {
  const ChangeCase& c = GetParam();
  TextureBuffer buffer = Archive(300);
  const Bytes before = Contents(buffer);
  ArchiveChange change = ArchiveChange::Before(buffer, c.ranges);
  c.command(buffer);
  change.After(buffer);
  const Bytes after = Contents(buffer);
  EXPECT_EQ(change.Empty(), before == after);
  change.Undo(buffer);
  EXPECT_EQ(Contents(buffer), before);
  change.Redo(buffer);
  EXPECT_EQ(Contents(buffer), after);
  change.Undo(buffer);
  EXPECT_EQ(Contents(buffer), before);
  // Only the ranges are kept, not the archive.
  std::int64_t ranged = 0;
  for (const ArchiveRange& r : c.ranges) ranged += std::max<std::int64_t>(r.size, 0);
  EXPECT_LE(change.Cost(), 512 + 2 * static_cast<std::size_t>(std::min<std::int64_t>(ranged, 1000)));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ArchiveChangeTest,
    ::testing::Values(
        ChangeCase{"inside", {{100, 16}}, [](TextureBuffer& b) { WriteAt(b, 100, Bytes(16, 0xAB)); }},
        ChangeCase{"unchanged", {{100, 16}}, [](TextureBuffer&) {}},
        ChangeCase{"same_bytes_again", {{0, 8}},
                   [](TextureBuffer& b) { WriteAt(b, 0, Bytes(b.Data(), b.Data() + 8)); }},
        ChangeCase{"across_the_end", {{290, 30}}, [](TextureBuffer& b) { WriteAt(b, 290, Bytes(30, 0x11)); }},
        ChangeCase{"past_the_end_with_a_gap", {{400, 20}},
                   [](TextureBuffer& b) { WriteAt(b, 400, Bytes(20, 0x22)); }},
        ChangeCase{"overlapping_ranges", {{50, 40}, {80, 20}},
                   [](TextureBuffer& b) {
                     WriteAt(b, 50, Bytes(40, 0x33));
                     WriteAt(b, 80, Bytes(20, 0x44));
                   }},
        ChangeCase{"negative_and_empty_ranges", {{-10, 20}, {5, 0}, {200, -3}},
                   [](TextureBuffer& b) { WriteAt(b, 0, Bytes(10, 0x55)); }},
        ChangeCase{"range_at_the_top_of_the_address_space", {{0x7FFFFFF0, 0x100}}, [](TextureBuffer&) {}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ArchiveChange, CountsChangedBytesOnceWithTheirEnds) {
  TextureBuffer buffer = Archive(100);
  ArchiveChange change = ArchiveChange::Before(buffer, {{10, 20}, {20, 20}, {95, 10}});
  WriteAt(buffer, 12, Bytes(3, 0xEE));   // 12 to 14
  WriteAt(buffer, 25, Bytes(5, 0xEE));   // 25 to 29, in both ranges
  WriteAt(buffer, 100, Bytes(4, 0xEE));  // grows the archive: 100 to 103
  change.After(buffer);
  const ArchiveChange::Difference d = change.Changed();
  EXPECT_EQ(d.bytes, 3 + 5 + 4);
  EXPECT_EQ(d.first, 12);
  EXPECT_EQ(d.last, 103);
  ArchiveChange none = ArchiveChange::Before(buffer, {{0, 10}});
  none.After(buffer);
  EXPECT_EQ(none.Changed().bytes, 0);
}

// The ranges an import declares hold every byte it changes: TIM2 imports
// with the palette written back, at both depths, and past the end.
TEST(ImportRanges, HoldEveryByteATim2ImportWrites) {
  for (const ViewState view : {ViewState{64, 16, 4, 8}, ViewState{64, 16, 4, 4}, ViewState{2990, 16, 4, 8}}) {
    Tim2Picture picture;
    picture.bitCount = view.bpp;
    picture.width = 16;
    picture.height = 4;
    picture.pixels.assign(64, 3);
    for (std::size_t i = 0; i < picture.palette.size(); ++i) picture.palette[i] = std::uint8_t(255 - i);
    TDIB surface;
    surface.SetBitCount(8);
    surface.ChangeWidth(16);
    surface.ChangeHeight(4);
    for (std::size_t i = 0; i < surface.ColourTable().size(); ++i) surface.ColourTable()[i] = std::uint8_t(i / 3);
    surface.ApplyPalette();
    TextureBuffer buffer = Archive(3000);
    StoredPalette stored = ToStoredForm(surface.ColourTable());
    if (view.bpp == 8) SwapPaletteBlocks(stored);
    std::copy_n(stored.begin(), view.bpp == 8 ? 1024 : 64, buffer.Data() + 1500);

    const std::vector<ArchiveRange> ranges = Tim2ImportRanges(buffer, surface.ColourTable(), view);
    ASSERT_EQ(ranges.size(), 2u);
    const Bytes before = Contents(buffer);
    ArchiveChange change = ArchiveChange::Before(buffer, ranges);
    const Tim2ImportResult result = ImportTim2(picture, view, surface, buffer);
    ASSERT_EQ(result.palettePosition, 1500);
    change.After(buffer);
    change.Undo(buffer);
    EXPECT_EQ(Contents(buffer), before) << view.offset << " " << view.bpp;
  }
}

}  // namespace
}  // namespace rastik
