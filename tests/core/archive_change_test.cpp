/*
 * Checks that a recorded change to an archive buffer can be undone and redone exactly. Each test
 * fills a buffer with a known pattern, copies it where needed, and runs its writes inside
 * ArchiveChange::Record. The change is then judged by its net effect: the buffer after Undo and
 * Redo, or the count and range of differing bytes. Setup writes must come before Record, since
 * they are part of the state that Undo returns to.
 */
#include "history/archive_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "import/tim2_import.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes, so a snapshot stays as it was while the buffer is written to or grows.
Bytes Contents(const TextureBuffer& b) { return Bytes(b.Data(), b.Data() + b.Size()); }

TextureBuffer Archive(std::size_t size) {
  Bytes bytes(size);
  // The step of 7 gives 256 different values before repeating, so misplaced bytes show up.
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
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  std::int64_t written;  // bytes the command writes, at most
  std::function<void(TextureBuffer&)> command;
};

class ArchiveChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Undo gives back the archive as it was, byte for byte and in size; redo
// the archive as the command left it.
TEST_P(ArchiveChangeTest, UndoAndRedoAreExact) {
  const ChangeCase& c = GetParam();
  TextureBuffer buffer = Archive(300);
  const Bytes before = Contents(buffer);
  const ArchiveChange change = ArchiveChange::Record(buffer, [&] { c.command(buffer); });
  const Bytes after = Contents(buffer);
  // Empty is about the result, not the calls: writing the same 8 bytes again must still count as
  // empty.
  EXPECT_EQ(change.Empty(), before == after);
  change.Undo(buffer);
  EXPECT_EQ(Contents(buffer), before);
  change.Redo(buffer);
  EXPECT_EQ(Contents(buffer), after);
  // A second Undo shows that the record is not used up by one round.
  change.Undo(buffer);
  EXPECT_EQ(Contents(buffer), before);
  // Only what was written is kept, not the archive.
  EXPECT_LE(change.Cost(), 512 + 2 * static_cast<std::size_t>(c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ArchiveChangeTest,
    ::testing::Values(
        ChangeCase{"inside", 16, [](TextureBuffer& b) { WriteAt(b, 100, Bytes(16, 0xAB)); }},
        ChangeCase{"nothing", 0, [](TextureBuffer&) {}},
        ChangeCase{"same_bytes_again", 8,
                   [](TextureBuffer& b) { WriteAt(b, 0, Bytes(b.Data(), b.Data() + 8)); }},
        ChangeCase{"across_the_end", 30, [](TextureBuffer& b) { WriteAt(b, 290, Bytes(30, 0x11)); }},
        ChangeCase{"past_the_end_with_a_gap", 20, [](TextureBuffer& b) { WriteAt(b, 400, Bytes(20, 0x22)); }},
        ChangeCase{"overlapping_writes", 60,
                   [](TextureBuffer& b) {
                     WriteAt(b, 50, Bytes(40, 0x33));
                     // Bytes 80 to 89 are written twice. Undo must give back what stood there
                     // before the first write, not 0x33.
                     WriteAt(b, 80, Bytes(20, 0x44));
                   }},
        ChangeCase{"grown_then_written_over", 30,
                   [](TextureBuffer& b) {
                     WriteAt(b, 295, Bytes(15, 0x66));  // grows to 310
                     // Bytes 305 to 309 did not exist before the command, so Undo has to remove
                     // them by restoring the size of 300.
                     WriteAt(b, 305, Bytes(15, 0x77));  // over the new bytes, grows to 320
                   }},
        ChangeCase{"in_place", 12,
                   [](TextureBuffer& b) {
                     // The new values go in through the returned range, after Overwrite itself has
                     // returned, and Redo must still reproduce them.
                     for (std::uint8_t& v : b.Overwrite(7, 12)) v = 0x99;
                   }},
        ChangeCase{"negative_position_and_count", 10,
                   [](TextureBuffer& b) {
                     // No particular outcome is expected for a negative position or count, only
                     // that Undo and Redo match whatever state results.
                     b.SetPosition(-10);
                     b.Write(Bytes(20, 1).data(), 20);
                     b.SetPosition(5);
                     b.Write(Bytes(1, 1).data(), -3);
                     WriteAt(b, 0, Bytes(10, 0x55));
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ArchiveChange, CountsChangedBytesOnceWithTheirEnds) {
  TextureBuffer buffer = Archive(100);
  const ArchiveChange change = ArchiveChange::Record(buffer, [&] {
    WriteAt(buffer, 10, Bytes(buffer.Data() + 10, buffer.Data() + 30));  // the same bytes again
    // The pattern first reaches 0xEE at index 107, beyond this 100-byte archive, so each 0xEE
    // written here is a real change.
    WriteAt(buffer, 12, Bytes(3, 0xEE));   // 12 to 14
    WriteAt(buffer, 25, Bytes(5, 0xEE));   // 25 to 29
    WriteAt(buffer, 27, Bytes(5, 0xEE));   // 27 to 31, partly over the last
    WriteAt(buffer, 100, Bytes(4, 0xEE));  // grows the archive: 100 to 103
  });
  const ArchiveChange::Difference d = change.Changed();
  // The writes at 25 and 27 together cover 25 to 31, which is 7 bytes and not 10. The first and
  // last positions are both inclusive.
  EXPECT_EQ(d.bytes, 3 + 7 + 4);
  EXPECT_EQ(d.first, 12);
  EXPECT_EQ(d.last, 103);
  // Written over and then back as they were: nothing changed.
  const Bytes first(buffer.Data(), buffer.Data() + 10);
  const ArchiveChange none = ArchiveChange::Record(buffer, [&] {
    // The first ten pattern bytes run from 1 to 64 and none is zero, so this write changes them
    // all before the next one puts them back.
    WriteAt(buffer, 0, Bytes(10, 0));
    WriteAt(buffer, 0, first);
  });
  EXPECT_EQ(none.Changed().bytes, 0);
  EXPECT_TRUE(none.Empty());
}

// What a TIM2 import writes is all recorded, the palette written back
// included, at both depths, and past the end.
TEST(ArchiveChange, RecordsEveryByteATim2ImportWrites) {
  // Offset 2990 leaves ten bytes before the end of the 3000-byte archive, fewer than 64 pixels
  // need at 8 bits.
  for (const ViewState view : {ViewState{64, 16, 4, 8}, ViewState{64, 16, 4, 4}, ViewState{2990, 16, 4, 8}}) {
    Tim2Picture picture;
    picture.bitCount = view.bpp;
    picture.width = 16;
    picture.height = 4;
    picture.pixels.assign(64, 3);
    // Falls where the surface's table rises, so writing the new palette back changes stored bytes.
    for (std::size_t i = 0; i < picture.palette.size(); ++i) picture.palette[i] = std::uint8_t(255 - i);
    TDIB surface;
    surface.SetBitCount(8);
    surface.ChangeWidth(16);
    surface.ChangeHeight(4);
    for (std::size_t i = 0; i < surface.ColourTable().size(); ++i) surface.ColourTable()[i] = std::uint8_t(i / 3);
    surface.ApplyPalette();
    TextureBuffer buffer = Archive(3000);
    // Plants the surface's current colours at 1500 in stored form, with the block swap at 8 bits
    // only. The import is expected to report that position.
    StoredPalette stored = ToStoredForm(surface.ColourTable());
    if (view.bpp == 8) SwapPaletteBlocks(stored);
    // Four bytes an entry: 256 entries at 8 bits, 16 at 4 bits.
    const std::int32_t storedBytes = view.bpp == 8 ? 1024 : 64;
    std::copy_n(stored.begin(), storedBytes, buffer.Overwrite(1500, storedBytes).begin());

    const Bytes before = Contents(buffer);
    Tim2ImportResult result;
    const ArchiveChange change =
        ArchiveChange::Record(buffer, [&] { result = ImportTim2(picture, view, surface, buffer); });
    ASSERT_EQ(result.palettePosition, 1500);
    // With the picture at offset 64, its 64 pixels end far below 1500, so a change this late shows
    // that the palette write was recorded too.
    EXPECT_GE(change.Changed().last, 1500);
    change.Undo(buffer);
    EXPECT_EQ(Contents(buffer), before) << view.offset << " " << view.bpp;
  }
}

}  // namespace
}  // namespace rastik
