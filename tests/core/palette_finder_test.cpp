/*
 * Plants known palettes in seeded noise, or takes the demo archive, and checks where
 * FindPaletteCandidates says palettes lie. Colours go from a plain-order Palette through Stored
 * into the archive's byte form, the scan returns offsets with scores, and ArchivePaletteAt turns a
 * found offset back into plain order for comparison. Later tests hold the faster scan paths and
 * mask kernels to a reference: the scalar scan for the one, a definition written out entry by
 * entry for the other. A path has to be asked whether it runs on this machine before it is used.
 */
#include "palette/palette_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "palette/archive_palette.h"
#include "palette/entry_masks.h"
#include "palette/stored_palette.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The same size and seed give the same bytes on each run, so the offsets and scores a test sees
// are repeatable. Each byte is the low 8 bits of one generator draw.
Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

// Colours that run round the colour wheel, opaque, in plain order.
Palette WheelPalette() {
  // Red alone differs between neighbours, so no two entries are equal. Blue climbs to 254 at entry
  // 127, holds 254 at 128 (510 - 256) and falls to 0 at 255, so nothing overflows a byte.
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    p[4 * i + 0] = static_cast<std::uint8_t>(i);
    p[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    p[4 * i + 2] = static_cast<std::uint8_t>(i < 128 ? 2 * i : 510 - 2 * i);
    p[4 * i + 3] = 0x80;
  }
  return p;
}

// What the archive holds for a view of this depth.
Bytes Stored(const Palette& p, std::int32_t bpp) {
  StoredPalette s = ToStoredForm(p);
  // Only the 256-entry form has its blocks swapped; ArchivePaletteAt must undo this for the
  // plain-order comparisons below to hold.
  if (bpp == 8) SwapPaletteBlocks(s);
  return Bytes(s.begin(), s.begin() + (bpp == 4 ? 64 : 1024));
}

// Keeps the order of the candidates, so a position in the result is a rank.
std::vector<std::int32_t> Offsets(const PaletteScan& scan) {
  std::vector<std::int32_t> out;
  for (const PaletteCandidate& c : scan.candidates) out.push_back(c.offset);
  return out;
}

// Noise with palettes of a view of this depth planted every few hundred
// entries, their reds varied so that they score differently.
Bytes ManyPalettes(std::int32_t bpp) {
  const std::size_t length = bpp == 4 ? 64 : 1024;
  Bytes archive = RandomBytes(1 << 20, 5);
  std::mt19937 rng(6);
  // The step is the palette's length plus 1 to 200 entries, so palettes never touch: 68 to 864
  // bytes at 4 bits, 1028 to 1824 at 8. Steps are multiples of 4, which keeps each palette on an
  // entry boundary, and the loop's condition keeps the copy inside the archive.
  for (std::size_t at = 0; at + length < archive.size(); at += 4 * (length / 4 + 1 + rng() % 200)) {
    Palette p = WheelPalette();
    // Only red moves, and it wraps at 256: 250 + 10 is stored as 4. The fourth byte stays 0x80.
    for (std::size_t i = 0; i < 4 * (length / 4); i += 4) p[i] = static_cast<std::uint8_t>(p[i] + rng() % 64);
    const Bytes stored = Stored(p, bpp);
    std::copy(stored.begin(), stored.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return archive;
}

// The parameter is an index into the demo set's textures.
class DemoTexturePalette : public ::testing::TestWithParam<int> {};

TEST_P(DemoTexturePalette, RanksAmongTheFirstThree) {
  const demo::DemoSet set = demo::MakeDemoSet();
  const demo::DemoTexture& t = set.textures[static_cast<std::size_t>(GetParam())];
  const PaletteScan scan = FindPaletteCandidates(set.txd, t.bpp);
  ASSERT_TRUE(scan.complete);
  const std::vector<std::int32_t> offsets = Offsets(scan);
  const auto rank = std::find(offsets.begin(), offsets.end(), t.paletteOffset) - offsets.begin();
  EXPECT_LT(rank, 3) << t.name << ": found " << ::testing::PrintToString(offsets);
  // Shown as Get palette would show it, the candidate is the texture's palette.
  const Palette shown = ArchivePaletteAt(set.txd, t.paletteOffset, t.bpp);
  EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + (t.bpp == 4 ? 64 : 1024), t.palette.begin()));
}

// Range leaves out its end, so this runs textures 0 to 4 and the demo set must hold at least five.
INSTANTIATE_TEST_SUITE_P(Demo, DemoTexturePalette, ::testing::Range(0, 5));

class PaletteFinderDepth : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(PaletteFinderDepth, FindsAPalettePlantedAtAnOddEntry) {
  const std::int32_t bpp = GetParam();
  // Byte 4004 is a multiple of 4 but not of 8 or 16, so a scan that tried only wider alignments
  // would miss it.
  constexpr std::int32_t kAt = 4 * 1001;
  Bytes archive = RandomBytes(1 << 16, 3);
  const Bytes stored = Stored(WheelPalette(), bpp);
  std::copy(stored.begin(), stored.end(), archive.begin() + kAt);
  const PaletteScan scan = FindPaletteCandidates(archive, bpp);
  ASSERT_FALSE(scan.candidates.empty());
  EXPECT_EQ(scan.candidates[0].offset, kAt);
  // What applying it shows: the planted entries in plain order.
  const Palette shown = ArchivePaletteAt(archive, kAt, bpp);
  const int entries = bpp == 4 ? 16 : 256;
  const Palette wheel = WheelPalette();
  EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + 4 * entries, wheel.begin()));
}

TEST_P(PaletteFinderDepth, FindsNothingInRandomBytes) {
  // A fourth byte of at most 128 is not enough to qualify: among these two million entries about
  // 36 runs of 16 are expected to have that by chance, so the scan must reject them on other
  // grounds.
  const Bytes archive = RandomBytes(8 << 20, 4);
  const PaletteScan scan = FindPaletteCandidates(archive, GetParam());
  EXPECT_TRUE(scan.complete);
  EXPECT_EQ(Offsets(scan), std::vector<std::int32_t>{});
}

// Many palettes among filler: the kept ones are the best, best first, none
// overlapping another; each qualifies as the finder says.
TEST_P(PaletteFinderDepth, KeepsTheBestPlacesApart) {
  const std::int32_t bpp = GetParam();
  const std::size_t length = bpp == 4 ? 64 : 1024;
  const Bytes archive = ManyPalettes(bpp);
  const PaletteScan scan = FindPaletteCandidates(archive, bpp, {}, 50);
  // More than 500 palettes are planted at either depth, so the limit of 50 sets the size of the
  // list, not the supply.
  ASSERT_EQ(scan.candidates.size(), 50u);
  for (std::size_t i = 0; i < scan.candidates.size(); ++i) {
    const PaletteCandidate& c = scan.candidates[i];
    EXPECT_EQ(c.offset % 4, 0);
    EXPECT_GT(c.score, 0);
    EXPECT_LE(c.score, 1);
    if (i > 0) {
      EXPECT_GE(scan.candidates[i - 1].score, c.score);
    }
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(std::abs(scan.candidates[j].offset - c.offset), static_cast<std::int32_t>(length))
          << c.offset << " overlaps " << scan.candidates[j].offset;
    // 128 is the highest fourth byte allowed, and the planted 0x80 sits exactly on it.
    for (std::size_t e = 0; e < length / 4; ++e) EXPECT_LE(archive[c.offset + 4 * e + 3], 128);
  }
  // Fewer asked for: the best of the same list.
  const PaletteScan few = FindPaletteCandidates(archive, bpp, {}, 5);
  EXPECT_EQ(few.candidates,
            std::vector<PaletteCandidate>(scan.candidates.begin(), scan.candidates.begin() + 5));
}

TEST_P(PaletteFinderDepth, ReportsProgressAndStopsWhenAsked) {
  const Bytes archive = RandomBytes(4 << 20, 7);
  std::stop_source source;
  std::vector<double> fractions;
  ScanControl control{source.get_token(), [&](double f) {
                        fractions.push_back(f);
                        // The stop is asked for from inside the second report. The scan must see
                        // it before reporting again, hence exactly two fractions below, and the
                        // archive must be large enough that the second report is not yet the end.
                        if (fractions.size() == 2) source.request_stop();
                      }};
  const PaletteScan stopped = FindPaletteCandidates(archive, GetParam(), control);
  EXPECT_FALSE(stopped.complete);
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_LT(fractions[0], fractions[1]);
  EXPECT_LT(fractions[1], 1);

  // The second scan's callback appends to the same vector, so the stopped scan's fractions have to
  // go first.
  fractions.clear();
  const PaletteScan whole =
      FindPaletteCandidates(archive, GetParam(), {{}, [&](double f) { fractions.push_back(f); }});
  EXPECT_TRUE(whole.complete);
  ASSERT_FALSE(fractions.empty());
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(fractions.back(), 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteFinderDepth, ::testing::Values(4, 8));

TEST(PaletteFinder, ArchivesTooSmallForAPaletteGiveNothing) {
  // 63 bytes is one short of the 16 entries a 4-bit palette needs, and 60 is 15 whole entries.
  for (std::size_t size : {0, 3, 60, 63}) {
    const Bytes archive(size, 0x10);
    EXPECT_TRUE(FindPaletteCandidates(archive, 4).candidates.empty()) << size;
    EXPECT_TRUE(FindPaletteCandidates(archive, 8).candidates.empty()) << size;
  }
}

// Every scan finds exactly what the scalar one finds, scores and all, on
// palettes among noise and on the demo archive's textures and palettes.
class PaletteScanPaths : public ::testing::TestWithParam<PaletteScanPath> {};

std::string PathName(const ::testing::TestParamInfo<PaletteScanPath>& info) {
  // Indexed by the enumerator's value, so the names must stay in the order of PaletteScanPath.
  constexpr const char* kNames[] = {"Best", "Scalar", "Sse2", "Popcnt"};
  return kNames[static_cast<int>(info.param)];
}

TEST_P(PaletteScanPaths, FindWhatTheScalarScanFinds) {
  if (!PaletteScanPathRuns(GetParam())) GTEST_SKIP() << "this build or processor cannot run this path";
  const Bytes demo = demo::MakeDemoSet().txd;
  // Depth 16 is scanned too, over an archive planted with 256-entry palettes.
  for (const std::int32_t bpp : {4, 8, 16}) {
    for (const Bytes& archive : {ManyPalettes(bpp == 4 ? 4 : 8), demo}) {
      const PaletteScan want = FindPaletteCandidates(archive, bpp, {}, 100, PaletteScanPath::kScalar);
      // Two empty lists would agree without proving anything.
      ASSERT_FALSE(want.candidates.empty()) << bpp;
      const PaletteScan got = FindPaletteCandidates(archive, bpp, {}, 100, GetParam());
      EXPECT_EQ(got.candidates, want.candidates) << bpp << " bits, " << archive.size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PaletteScanPaths,
                         ::testing::Values(PaletteScanPath::kBest, PaletteScanPath::kScalar,
                                           PaletteScanPath::kSse2, PaletteScanPath::kPopcnt),
                         PathName);

// Every kernel gives the bits the definition gives, for every entry: at the
// archive's start, in whole words and past the last whole entry.
TEST(EntryMasks, EveryPathGivesTheDefinedBits) {
  // 2311 bytes make 577 whole entries, nine full words and one entry over, plus 3 stray bytes that
  // belong to no entry.
  Bytes archive = RandomBytes(4 * 64 * 9 + 7, 8);
  // Runs of equal entries and equal fourth bytes, and fourth bytes at the edge of 128.
  for (std::size_t i = 1000; i < 1400; ++i) archive[i] = archive[i % 4 + 1000];
  // Runs after the loop above and overwrites the fourth bytes of its equal entries too. The value
  // goes from 126 to 130 and changes every four entries, so both sides of the limit of 128 occur,
  // and so do equal and unequal neighbours.
  for (std::size_t i = 3; i < archive.size(); i += 4)
    archive[i] = static_cast<std::uint8_t>(126 + (i / 16) % 5);
  const std::size_t entries = archive.size() / 4;
  for (const MaskPath path : {MaskPath::kBest, MaskPath::kScalar, MaskPath::kAvx2, MaskPath::kAvx512}) {
    if (!MaskPathRuns(path)) continue;
    for (const std::size_t first : {0, 64, 128}) {
      // Whatever the start, the words end at entry 640: 10 words from 0, 9 from 64, 8 from 128.
      // The last one holds entry 576 alone.
      std::vector<EntryMaskWords> words(10 - first / 64);
      BuildEntryMasks(archive, first, words, path);
      for (std::size_t k = 0; k < words.size(); ++k) {
        EntryMaskWords want;
        for (unsigned i = 0; i < 64; ++i) {
          const std::size_t e = first + 64 * k + i;
          // Places past the last whole entry leave their bits clear and do not touch the low and
          // high bytes.
          if (e >= entries) continue;
          const std::uint8_t* entry = archive.data() + 4 * e;
          want.ok |= std::uint64_t{entry[3] <= 128} << i;
          // Entry 0 has no predecessor, so both bits stay clear. When first is 64 or 128, the
          // first entry is still compared with the one before it, which lies outside the requested
          // words.
          if (e > 0) {
            want.same |= std::uint64_t{entry[3] == entry[-1]} << i;
            want.change |= std::uint64_t{!std::equal(entry, entry + 4, entry - 4)} << i;
          }
          // low and high hold one running minimum and maximum for each of the entry's four bytes,
          // byte b at bit 8 * b, taken over the entries of this word only.
          std::uint32_t low = 0, high = 0;
          for (int b = 0; b < 4; ++b) {
            low |= std::uint32_t{std::min<std::uint8_t>((want.low >> (8 * b)) & 0xFF, entry[b])} << (8 * b);
            high |= std::uint32_t{std::max<std::uint8_t>((want.high >> (8 * b)) & 0xFF, entry[b])} << (8 * b);
          }
          want.low = low;
          want.high = high;
        }
        const EntryMaskWords& got = words[k];
        EXPECT_EQ(got.ok, want.ok) << int(path) << " from " << first << " word " << k;
        EXPECT_EQ(got.same, want.same) << int(path) << " from " << first << " word " << k;
        EXPECT_EQ(got.change, want.change) << int(path) << " from " << first << " word " << k;
        EXPECT_EQ(got.low, want.low) << int(path) << " from " << first << " word " << k;
        EXPECT_EQ(got.high, want.high) << int(path) << " from " << first << " word " << k;
      }
    }
  }
}

}  // namespace
}  // namespace rastik
