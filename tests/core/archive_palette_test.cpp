/*
 * Checks that a palette read from an archive buffer comes out as the bytes stored there with red
 * and blue exchanged. Archive() lays down a pattern in which a byte's value gives its place, and
 * FromStoredEntry() works out the entry that must result, so each test compares two independent
 * computations. The last test uses ReadArchivePalette, checked by the earlier ones, as the
 * reference for ArchivePaletteAt.
 */
#include "palette/archive_palette.h"

#include <gtest/gtest.h>

#include "palette/stored_palette.h"

namespace rastik {
namespace {

std::array<std::uint8_t, 4> Entry(const Palette& p, int i) {
  return {p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]};
}

// An archive whose stored entry e at `at` is red e, green e+1, blue e+2, fourth byte e+3.
TextureBuffer Archive(std::size_t size, std::size_t at) {
  std::vector<std::uint8_t> bytes(size, 0xCC);
  // Filling stops at the end of the buffer, so a palette may be cut short. Byte 9 belongs to entry
  // 2, channel 1 and holds 3; sums over 255 wrap, so byte 1023 holds 258 - 256 = 2.
  for (std::size_t i = 0; i + at < size && i < kPaletteBytes; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(i / 4 + i % 4);
  TextureBuffer b;
  b.Assign(bytes);
  return b;
}

std::array<std::uint8_t, 4> FromStoredEntry(int e) {
  const auto v = [e](int k) { return static_cast<std::uint8_t>(e + k); };
  return {v(2), v(1), v(0), v(3)};  // blue, green, red, reserved
}

TEST(ReadArchivePalette, FourBitTakesSixteenEntriesAndZeroesTheRest) {
  TextureBuffer archive = Archive(3000, 100);
  const Palette p = ReadArchivePalette(archive, 100, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Entry(p, i), FromStoredEntry(i)) << i;
  for (int i = 16; i < kPaletteEntries; ++i) ASSERT_EQ(Entry(p, i), (std::array<std::uint8_t, 4>{})) << i;
  // The position moves past all 1024 stored bytes (100 + 1024), although only 16 entries are kept.
  EXPECT_EQ(archive.Position(), 1124);
}

TEST(ReadArchivePalette, EightBitUndoesTheBlockOrderOtherDepthsDoNot) {
  TextureBuffer archive = Archive(2000, 7);
  const Palette eight = ReadArchivePalette(archive, 7, 8);
  const Palette other = ReadArchivePalette(archive, 7, 16);
  for (int g = 0; g < 8; ++g)
    for (int j = 0; j < 8; ++j) {
      // In each group of 32 entries the second and third eights trade places. With g = 1 and j =
      // 2, e is 34: entry 42 comes from stored entry 50, and entry 50 from stored entry 42.
      const int e = 32 * g + j;
      EXPECT_EQ(Entry(eight, e), FromStoredEntry(e));
      EXPECT_EQ(Entry(eight, e + 8), FromStoredEntry(e + 16));
      EXPECT_EQ(Entry(eight, e + 16), FromStoredEntry(e + 8));
      EXPECT_EQ(Entry(eight, e + 24), FromStoredEntry(e + 24));
    }
  for (int e = 0; e < kPaletteEntries; ++e) ASSERT_EQ(Entry(other, e), FromStoredEntry(e)) << e;
}

TEST(ReadArchivePalette, ShortReadsLeaveUncoveredEntriesBlack) {
  struct Case {
    std::int32_t offset;
    int coveredBytes;
  };
  // The archive's last 102 bytes hold the start of a stored palette.
  const std::int32_t size = 2000;
  // The 102 bytes cover 25 whole entries and the first two bytes of entry 25. A negative offset
  // covers nothing, rather than being clipped to the buffer's start, where the 0xCC filler would
  // show up.
  for (const Case c : {Case{size - 102, 102}, Case{size, 0}, Case{size + 50, 0}, Case{-4, 0},
                       Case{INT32_MAX, 0}, Case{INT32_MIN, 0}}) {
    TextureBuffer archive = Archive(size, size - 102);
    const Palette p = ReadArchivePalette(archive, c.offset, 16);
    const StoredPalette stored = ToStoredForm(p);
    for (int i = 0; i < kPaletteBytes; ++i) {
      const std::uint8_t expected = i < c.coveredBytes ? static_cast<std::uint8_t>(i / 4 + i % 4) : 0;
      ASSERT_EQ(stored[i], expected) << "offset " << c.offset << " byte " << i;
    }
  }
}

// The palette a candidate shows is what Get palette reads there, wherever
// that is and at any depth; only the buffer's position is left alone.
TEST(ArchivePaletteAt, GivesWhatReadArchivePaletteGives) {
  const std::int32_t size = 3000;
  for (const std::int32_t offset : {0, 7, 100, size - 1024, size - 102, size - 1, size, size + 50, -4, INT32_MAX,
                                    INT32_MIN}) {
    for (const std::int32_t bpp : {4, 8, 16}) {
      TextureBuffer archive = Archive(size, 100);
      archive.SetPosition(9);
      const Palette shown =
          ArchivePaletteAt(std::span<const std::uint8_t>(archive.Data(), static_cast<std::size_t>(size)), offset, bpp);
      // This has to come before the ReadArchivePalette call below, which moves the position.
      EXPECT_EQ(archive.Position(), 9);
      EXPECT_EQ(shown, ReadArchivePalette(archive, offset, bpp)) << "offset " << offset << ", depth " << bpp;
    }
  }
}

}  // namespace
}  // namespace rastik
