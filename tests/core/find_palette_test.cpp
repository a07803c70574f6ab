/*
 * Checks that FindPalette returns the lowest byte offset at which a palette, in the form the
 * archive holds it, occurs in a TextureBuffer, or no value. StoredBytes builds the expected bytes
 * from a palette, a count and a depth; most tests put them in an archive made with Buffer and
 * search for the original palette. Naive compares the bytes at each offset in turn and is the
 * reference for random archives. The last test goes the other way, reading a palette with
 * ReadArchivePalette and then looking for where it came from.
 */
#include "palette/find_palette.h"

#include <gtest/gtest.h>

#include <random>

#include "palette/archive_palette.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

TextureBuffer Buffer(Bytes bytes) {
  TextureBuffer b;
  b.Assign(std::move(bytes));
  return b;
}

Palette RandomPalette(unsigned seed) {
  std::mt19937 rng(seed);
  Palette p;
  for (auto& b : p) b = static_cast<std::uint8_t>(rng());
  return p;
}

// What the archive holds for a view of this depth: stored form, block order at 8 bits.
Bytes StoredBytes(const Palette& p, int count, std::int32_t bpp) {
  // The blocks are swapped over the whole table before the cut, so 16 entries at 8 bits are the
  // first 64 bytes of the reordered table, not of the plain one.
  StoredPalette s = ToStoredForm(p);
  if (bpp == 8) SwapPaletteBlocks(s);
  return Bytes(s.begin(), s.begin() + 4 * count);
}

std::optional<std::int32_t> Naive(const Bytes& archive, const Bytes& pattern) {
  // Adding the pattern size to p, rather than subtracting it from the archive size, keeps the
  // unsigned arithmetic from wrapping when the archive is the shorter one.
  for (std::size_t p = 0; p + pattern.size() <= archive.size(); ++p)
    if (std::equal(pattern.begin(), pattern.end(), archive.begin() + static_cast<std::ptrdiff_t>(p)))
      return static_cast<std::int32_t>(p);
  return std::nullopt;
}

struct Depth {
  std::int32_t bpp;
  int count;
};

class FindPaletteAt : public ::testing::TestWithParam<Depth> {};

TEST_P(FindPaletteAt, FirstLastOddAndEarlierCopy) {
  const auto [bpp, count] = GetParam();
  const Palette palette = RandomPalette(static_cast<unsigned>(bpp * 1000 + count));
  const Bytes stored = StoredBytes(palette, count, bpp);
  const std::int32_t size = 5000;
  // The last offset with room for the palette: 4936 for 16 entries, 3976 for 256.
  const std::int32_t last = size - 4 * count;
  for (std::int32_t at : {0, 1, 37, last - 1, last}) {
    Bytes archive(size, 0x5A);
    std::copy(stored.begin(), stored.end(), archive.begin() + at);
    TextureBuffer buffer = Buffer(archive);
    // An arbitrary position, checked after the search to show that FindPalette leaves it as it
    // was.
    buffer.SetPosition(123);
    EXPECT_EQ(FindPalette(buffer, palette, count, bpp), at) << "at " << at;
    EXPECT_EQ(buffer.Position(), 123);
  }
  // Two copies: the earlier wins, wherever the later one lies.
  Bytes archive(size, 0x5A);
  std::copy(stored.begin(), stored.end(), archive.end() - 4 * count);
  std::copy(stored.begin(), stored.end(), archive.begin() + 999);
  EXPECT_EQ(FindPalette(Buffer(archive), palette, count, bpp), 999);
}

INSTANTIATE_TEST_SUITE_P(Views, FindPaletteAt,
                         ::testing::Values(Depth{4, 16}, Depth{8, 256}, Depth{4, 256}, Depth{16, 256},
                                           Depth{8, 16}),
                         [](const auto& info) {
                           return std::to_string(info.param.bpp) + "bpp_" +
                                  std::to_string(info.param.count);
                         });

TEST(FindPalette, BlockOrderOnlyForEightBitViews) {
  const Palette palette = RandomPalette(3);
  const TextureBuffer plain = Buffer(StoredBytes(palette, 256, 4));
  const TextureBuffer blocks = Buffer(StoredBytes(palette, 256, 8));
  EXPECT_EQ(FindPalette(plain, palette, 256, 4), 0);
  EXPECT_EQ(FindPalette(plain, palette, 256, 16), 0);
  EXPECT_EQ(FindPalette(plain, palette, 256, 8), std::nullopt);
  EXPECT_EQ(FindPalette(blocks, palette, 256, 8), 0);
  EXPECT_EQ(FindPalette(blocks, palette, 256, 4), std::nullopt);
}

TEST(FindPalette, TheFourthByteCounts) {
  Palette palette = RandomPalette(4);
  for (int i = 0; i < kPaletteEntries; ++i) palette[4 * i + 3] = 0;
  Bytes archive = StoredBytes(palette, 16, 4);
  archive[4 * 9 + 3] = 0x80;
  EXPECT_EQ(FindPalette(Buffer(archive), palette, 16, 4), std::nullopt);
  archive[4 * 9 + 3] = 0;
  EXPECT_EQ(FindPalette(Buffer(archive), palette, 16, 4), 0);
}

TEST(FindPalette, TooSmallOrAbsentOrBadCountGivesNone) {
  const Palette palette{};  // all zero
  EXPECT_EQ(FindPalette(Buffer(Bytes(1023, 0)), palette, 256, 8), std::nullopt);
  EXPECT_EQ(FindPalette(Buffer(Bytes(1024, 0)), palette, 256, 8), 0);
  EXPECT_EQ(FindPalette(Buffer(Bytes(63, 0)), palette, 16, 4), std::nullopt);
  EXPECT_EQ(FindPalette(Buffer(Bytes{}), palette, 16, 4), std::nullopt);
  Bytes almost(4096, 0);
  // With a 1 at 63, 127 and so on, each 64-byte window holds exactly one of them, so the zero
  // pattern fails everywhere by a single byte.
  for (std::size_t i = 63; i < almost.size(); i += 64) almost[i] = 1;  // zero runs of 63
  EXPECT_EQ(FindPalette(Buffer(almost), palette, 16, 4), std::nullopt);
  // The 4096 zero bytes have room even for 257 entries, which take 1028, so it is the count that
  // is refused here and not the size.
  for (int count : {0, -1, 257}) EXPECT_EQ(FindPalette(Buffer(Bytes(4096, 0)), palette, count, 4), std::nullopt);
}

TEST(FindPalette, AgreesWithTheDefinitionOnRandomArchives) {
  std::mt19937 rng(77);
  for (int round = 0; round < 60; ++round) {
    const std::int32_t bpp = round % 3 == 0 ? 4 : 8;
    const int count = bpp == 4 ? 16 : 256;
    // Few distinct byte values, so partial matches are common.
    const int alphabet = 1 + round % 4;
    Palette palette;
    for (auto& b : palette) b = static_cast<std::uint8_t>(rng() % alphabet);
    Bytes archive(static_cast<std::size_t>(rng() % 20000));
    for (auto& b : archive) b = static_cast<std::uint8_t>(rng() % alphabet);
    const Bytes stored = StoredBytes(palette, count, bpp);
    if (round % 2 == 0 && archive.size() >= stored.size()) {
      // The + 1 admits the very last offset and keeps the modulus above zero when the archive is
      // exactly as long as the pattern.
      const std::size_t at = rng() % (archive.size() - stored.size() + 1);
      std::copy(stored.begin(), stored.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The comparison is with Naive and not with the planted offset, because a palette of few
    // values can also occur earlier. When alphabet is 1 both sides are zero bytes, and offset 0
    // matches if there is room.
    EXPECT_EQ(FindPalette(Buffer(archive), palette, count, bpp), Naive(archive, stored)) << "round " << round;
  }
}

TEST(FindPalette, FindsWhatGetPaletteRead) {
  std::mt19937 rng(8);
  Bytes archive(6000);
  for (auto& b : archive) b = static_cast<std::uint8_t>(rng());
  for (std::int32_t bpp : {4, 8}) {
    TextureBuffer buffer = Buffer(archive);
    const Palette read = ReadArchivePalette(buffer, 2345, bpp);
    EXPECT_EQ(FindPalette(buffer, read, bpp == 4 ? 16 : 256, bpp), 2345) << bpp;
  }
}

}  // namespace
}  // namespace rastik
