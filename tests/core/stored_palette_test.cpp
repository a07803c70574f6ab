/*
 * Checks the palette conversions byte by byte: ToStoredForm exchanges bytes 0 and 2 of a four-byte
 * entry and FromStoredForm undoes it, while SwapPaletteBlocks moves whole entries in place and
 * undoes itself when run twice.
 */
#include "palette/stored_palette.h"

#include <gtest/gtest.h>

namespace rastik {
namespace {

// Every byte tells which entry and which byte it is.
std::array<std::uint8_t, kPaletteBytes> Numbered() {
  std::array<std::uint8_t, kPaletteBytes> t{};
  // Since i * 7 repeats after 256 bytes, i / 256 is added to tell the blocks apart: byte 0 holds 0
  // and byte 256 holds 1.
  for (int i = 0; i < kPaletteBytes; ++i) t[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return t;
}

TEST(StoredPalette, ExchangesRedAndBlueAndKeepsTheFourthByte) {
  Palette p{};
  p[0] = 0x10;  // blue
  p[1] = 0x20;  // green
  p[2] = 0x30;  // red
  p[3] = 0x80;  // reserved
  p[1020] = 1;
  p[1022] = 3;
  const StoredPalette s = ToStoredForm(p);
  EXPECT_EQ((std::array<std::uint8_t, 4>{s[0], s[1], s[2], s[3]}),
            (std::array<std::uint8_t, 4>{0x30, 0x20, 0x10, 0x80}));
  EXPECT_EQ(s[1020], 3);
  EXPECT_EQ(s[1022], 1);
  EXPECT_EQ(FromStoredForm(s), p);
}

TEST(SwapPaletteBlocks, TradesTheMiddleRunsOfEveryGroupOfThirtyTwo) {
  const auto original = Numbered();
  auto table = original;
  SwapPaletteBlocks(table);
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const int inGroup = entry % 32;
    int from = entry;
    // Entry 8 comes from 16 and 16 from 8; 0 to 7 and 24 to 31 stay.
    if (inGroup >= 8 && inGroup < 16) from = entry + 8;
    if (inGroup >= 16 && inGroup < 24) from = entry - 8;
    for (int b = 0; b < 4; ++b)
      ASSERT_EQ(table[4 * entry + b], original[4 * from + b]) << "entry " << entry << " byte " << b;
  }
  SwapPaletteBlocks(table);
  EXPECT_EQ(table, original);
}

}  // namespace
}  // namespace rastik
