#include "palette/palette_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "demo/palette_fixtures.h"
#include "palette/archive_palette.h"
#include "palette/entry_masks.h"
#include "palette/palette_ranking.h"
#include "palette/stored_palette.h"
#include "texture/texture_buffer.h"
#include "texture/texture_codec.h"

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

bool Overlap(const PaletteCandidate& a, const PaletteCandidate& b) {
  const std::int64_t aEnd = a.offset + std::int64_t{a.entries} * EntryBytes(a.form);
  const std::int64_t bEnd = b.offset + std::int64_t{b.entries} * EntryBytes(b.form);
  return a.offset < bEnd && b.offset < aEnd;
}

bool Before(const PaletteCandidate& a, const PaletteCandidate& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.offset != b.offset) return a.offset < b.offset;
  return a.form < b.form;
}

// What the finder promises, straight from its definition: every window at
// every multiple of 4 scored in full, both forms; those at the floor or
// above that no overlapping window goes before; the best `kept` of them.
std::vector<PaletteCandidate> Reference(std::span<const std::uint8_t> archive, std::int32_t viewBpp,
                                        std::size_t kept) {
  const std::int32_t n = viewBpp == 4 ? 16 : 256;
  const double floor = n == 16 ? 0.45 : 0.2;
  std::vector<PaletteCandidate> all;
  for (const PaletteEntryForm form : {PaletteEntryForm::k32, PaletteEntryForm::k16}) {
    const std::size_t length = static_cast<std::size_t>(n * EntryBytes(form));
    for (std::size_t at = 0; at + length <= archive.size(); at += 4) {
      const PaletteScoreParts parts = ScorePaletteAt(archive, at, {n, form});
      if (parts.score >= floor) all.push_back({static_cast<std::int32_t>(at), parts.score, form, n, parts});
    }
  }
  std::vector<PaletteCandidate> peaks;
  for (const PaletteCandidate& c : all)
    if (std::none_of(all.begin(), all.end(), [&](const PaletteCandidate& o) { return Overlap(c, o) && Before(o, c); }))
      peaks.push_back(c);
  std::sort(peaks.begin(), peaks.end(), Before);
  if (peaks.size() > kept) peaks.resize(kept);
  return peaks;
}

// Noise with palettes of a view of this depth planted every few hundred
// entries, their reds varied so that they score differently.
Bytes ManyPalettes(std::int32_t bpp, std::size_t size = 1 << 20) {
  const std::size_t length = bpp == 4 ? 64 : 1024;
  Bytes archive = RandomBytes(size, 5);
  std::mt19937 rng(6);
  for (std::size_t at = 0; at + length < archive.size(); at += 4 * (length / 4 + 1 + rng() % 200)) {
    Palette p = WheelPalette();
    for (std::size_t i = 0; i < 4 * (length / 4); i += 4) p[i] = static_cast<std::uint8_t>(p[i] + rng() % 64);
    const Bytes stored = Stored(p, bpp);
    std::copy(stored.begin(), stored.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return archive;
}

Bytes Prefix(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
}

// The scan reaches exactly what the definition gives, for all that it
// leaves unscored: archives of palettes of every kind among their pixels,
// headers and padding, of planted palettes in noise, and the demo archive.
TEST(PaletteFinder, FindsWhatItsDefinitionGives) {
  const Bytes fixture = Prefix(demo::MakePaletteFixture(7, 24).bytes, 96 << 10);
  const Bytes demo = Prefix(demo::MakeDemoSet().txd, 160 << 10);
  for (const std::int32_t bpp : {4, 8})
    for (const Bytes* archive : {&fixture, &demo})
      for (const std::size_t kept : {std::size_t{5}, kPaletteCandidatesKept}) {
        const std::vector<PaletteCandidate> want = Reference(*archive, bpp, kept);
        const PaletteScan got = FindPaletteCandidates(*archive, bpp, {}, kept);
        EXPECT_EQ(got.candidates, want) << bpp << " bits, " << archive->size() << " bytes, " << kept << " kept";
      }
}

TEST(PaletteFinder, FindsAPalettePlantedAtAnOddEntry) {
  for (const std::int32_t bpp : {4, 8}) {
    constexpr std::int32_t kAt = 4 * 1001;
    Bytes archive = RandomBytes(1 << 16, 3);
    const Bytes stored = Stored(WheelPalette(), bpp);
    std::copy(stored.begin(), stored.end(), archive.begin() + kAt);
    const PaletteScan scan = FindPaletteCandidates(archive, bpp);
    ASSERT_FALSE(scan.candidates.empty()) << bpp;
    EXPECT_EQ(scan.candidates[0].offset, kAt) << bpp;
    EXPECT_EQ(scan.candidates[0].form, PaletteEntryForm::k32) << bpp;
    // What applying it shows: the planted entries in plain order.
    const Palette shown = CandidatePalette(archive, scan.candidates[0], bpp);
    const Palette wheel = WheelPalette();
    EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + (bpp == 4 ? 64 : 1024), wheel.begin())) << bpp;
  }
}

class PaletteFinderDepth : public ::testing::TestWithParam<std::int32_t> {};

// Random bytes, as packed data looks: 256 entries never pass by chance; 16
// entries, where a window has 64 or 32 bytes to show what it is, now and
// then, but not once in a MiB.
TEST_P(PaletteFinderDepth, FindsNothingInRandomBytesOrZeros) {
  const PaletteScan random = FindPaletteCandidates(RandomBytes(8 << 20, 4), GetParam());
  if (GetParam() == 4)
    EXPECT_LE(random.candidates.size(), 8u) << ::testing::PrintToString(Offsets(random));
  else
    EXPECT_EQ(Offsets(random), std::vector<std::int32_t>{});
  EXPECT_EQ(Offsets(FindPaletteCandidates(Bytes(1 << 20, 0), GetParam())), std::vector<std::int32_t>{});
}

// Many palettes among noise: the kept ones are the best, best first, none
// overlapping another; fewer asked for are the best of the same list.
TEST_P(PaletteFinderDepth, KeepsTheBestPlacesApart) {
  const std::int32_t bpp = GetParam();
  const Bytes archive = ManyPalettes(bpp);
  const PaletteScan scan = FindPaletteCandidates(archive, bpp, {}, 50);
  ASSERT_EQ(scan.candidates.size(), 50u);
  for (std::size_t i = 0; i < scan.candidates.size(); ++i) {
    const PaletteCandidate& c = scan.candidates[i];
    EXPECT_EQ(c.offset % 4, 0);
    EXPECT_GT(c.score, 0);
    EXPECT_LE(c.score, 1);
    if (i > 0) {
      EXPECT_FALSE(Before(c, scan.candidates[i - 1]));
    }
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(c, scan.candidates[j])) << c.offset;
  }
  const PaletteScan few = FindPaletteCandidates(archive, bpp, {}, 5);
  EXPECT_EQ(few.candidates, std::vector<PaletteCandidate>(scan.candidates.begin(), scan.candidates.begin() + 5));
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
  for (std::size_t size : {0, 3, 31, 60, 63}) {
    const Bytes archive(size, 0x10);
    EXPECT_TRUE(FindPaletteCandidates(archive, 4).candidates.empty()) << size;
    EXPECT_TRUE(FindPaletteCandidates(archive, 8).candidates.empty()) << size;
  }
}

// A palette whose fourth bytes ramp from 0 to 0x80, at an offset that is
// no multiple of 16, and one of 16-bit entries, each after pixels.
TEST(PaletteFinder, FindsTranslucentAndSixteenBitPalettes) {
  Bytes archive = RandomBytes(1 << 14, 9);
  for (std::size_t i = 0; i < 4096; ++i) archive[i] = static_cast<std::uint8_t>(0x30 + (i % 7));  // pixels
  Palette ramp{};
  for (int i = 0; i < 16; ++i) {
    ramp[4 * i + 0] = 40, ramp[4 * i + 1] = 200, ramp[4 * i + 2] = 255;
    ramp[4 * i + 3] = static_cast<std::uint8_t>(i * 128 / 15);
  }
  const Bytes stored = Stored(ramp, 4);
  std::copy(stored.begin(), stored.end(), archive.begin() + 4100);
  Bytes sixteen;
  for (int i = 0; i < 16; ++i) {
    // Shades of one hue, brightening.
    const int v = 0x8000 | (i * 2) | (3 * i / 2 + 4) << 5 | (i / 2 + i * 7 % 5) << 10;
    sixteen.push_back(static_cast<std::uint8_t>(v));
    sixteen.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  std::copy(sixteen.begin(), sixteen.end(), archive.begin() + 8196);
  const PaletteScan scan = FindPaletteCandidates(archive, 4);
  const auto at = [&](std::int32_t offset, PaletteEntryForm form) {
    return std::find_if(scan.candidates.begin(), scan.candidates.end(),
                        [&](const PaletteCandidate& c) { return c.offset == offset && c.form == form; });
  };
  const auto translucent = at(4100, PaletteEntryForm::k32);
  ASSERT_NE(translucent, scan.candidates.end()) << ::testing::PrintToString(Offsets(scan));
  EXPECT_TRUE(translucent->parts.translucent);
  const auto wide = at(8196, PaletteEntryForm::k16);
  ASSERT_NE(wide, scan.candidates.end()) << ::testing::PrintToString(Offsets(scan));
  // Applied, the 16-bit entries' colours widened.
  const Palette shown = CandidatePalette(archive, *wide, 4);
  EXPECT_EQ(shown[4 * 1 + 2], (2 << 3) | (2 >> 2));  // entry 1's lowest five bits
  EXPECT_EQ(shown[4 * 1 + 3], 128);
}

// The palette finder on the fixtures modelled on what games keep next to
// their textures: every palette of the depth listed at its exact place,
// few candidates on no palette, and each texture's own palette among the
// first three of the list ranked for its picture. A row for each fact the
// fixtures model; the figures are printed for the record.
struct TableRow {
  const char* name;
  demo::FixtureKind kind;
  double recall4, recall8;        // at least
  double precision4, precision8;  // at least
  double ranked4, ranked8;        // share of textures whose own palette is among the first three
};

class PaletteFinderTable : public ::testing::TestWithParam<TableRow> {};

TEST_P(PaletteFinderTable, FindsThePalettesOfTheFixtures) {
  const TableRow& row = GetParam();
  for (const std::int32_t bpp : {4, 8}) {
    const demo::PaletteFixture fixture = demo::MakePaletteFixture(1, 24, row.kind);
    const demo::FinderMeasure m = demo::MeasurePaletteFinder(fixture, bpp);
    if (m.palettes == 0) continue;
    const double ranked = m.textures ? double(m.ownAmongThree) / m.textures : 1;
    std::printf("  %-22s %d-bit: recall %2d/%2d  precision %3d/%3d  own palette among the first three %2d/%2d\n",
                row.name, bpp, m.listed, m.palettes, m.candidates - m.wrong, m.candidates, m.ownAmongThree,
                m.textures);
    std::string missed;
    for (const std::string& s : m.missed) missed += " " + s + ";";
    EXPECT_GE(m.Recall(), bpp == 4 ? row.recall4 : row.recall8) << row.name << " " << bpp << " bits, missed:" << missed;
    EXPECT_GE(m.Precision(), bpp == 4 ? row.precision4 : row.precision8) << row.name << " " << bpp << " bits";
    EXPECT_GE(ranked, bpp == 4 ? row.ranked4 : row.ranked8) << row.name << " " << bpp << " bits";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PaletteFinderTable,
    // The floors sit a texture or so under what the finder reaches on
    // these fixtures: a change that loses a palette, or lets more noise
    // in, shows here.
    ::testing::Values(TableRow{"mixed", demo::FixtureKind::kMixed, 1, 0.9, 0.45, 0.8, 0.6, 0.75},
                      TableRow{"translucent ramps", demo::FixtureKind::kTranslucent, 1, 1, 0.95, 0.85, 0.55, 0.45},
                      TableRow{"repeated entries", demo::FixtureKind::kRepeated, 1, 1, 0.95, 0.95, 0.85, 0.95},
                      TableRow{"24-entry 4-bit", demo::FixtureKind::kStored24, 1, 1, 0.95, 1, 0.9, 1},
                      TableRow{"4-byte alignment", demo::FixtureKind::kAligned4, 1, 1, 0.7, 0.95, 0.55, 0.85},
                      TableRow{"16-bit entries", demo::FixtureKind::kSixteenBit, 0.9, 0.9, 0.6, 0.8, 0.8, 0.85},
                      TableRow{"near swizzled pixels", demo::FixtureKind::kNearPixels, 1, 1, 0.45, 0.95, 0.6, 0.75},
                      TableRow{"headers", demo::FixtureKind::kHeaders, 1, 1, 0.45, 0.9, 0.55, 0.75},
                      TableRow{"text", demo::FixtureKind::kText, 1, 1, 0.8, 0.95, 0.6, 0.9},
                      TableRow{"zeros filler", demo::FixtureKind::kZeros, 1, 1, 0.45, 0.95, 0.55, 0.75}),
    [](const ::testing::TestParamInfo<TableRow>& info) {
      std::string name = info.param.name;
      std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

// The demo archive's textures: each one's palette among the first three of
// the list ranked for its picture, as Find palettes and the candidate steps
// show it. The tiles are hard edges only, which no palette makes smoother
// than another: there the finder's score alone places the palette. The
// glow's translucent palette, stored at a multiple of 4 that is no
// multiple of 16, comes first.
TEST(PaletteFinder, RanksTheDemoTexturesOwnPalettesFirst) {
  const demo::DemoSet set = demo::MakeDemoSet();
  TextureBuffer buffer;
  buffer.Assign(set.txd);
  for (const demo::DemoTexture& t : set.textures) {
    TDIB shown;
    shown.Resize(t.width, t.height, 8);
    DecodeView(buffer, {t.offset, t.width, t.height, t.bpp}, shown);
    const RankedPaletteScan ranked = FindPalettesForPicture(set.txd, shown, t.bpp);
    std::vector<std::int32_t> offsets;
    for (const RankedPalette& r : ranked.palettes) offsets.push_back(r.candidate.offset);
    const auto rank = std::find(offsets.begin(), offsets.end(), t.paletteOffset) - offsets.begin();
    EXPECT_LT(rank, t.name.starts_with("Tiles") ? 6 : 3) << t.name << ": " << ::testing::PrintToString(offsets);
  }
  const demo::DemoTexture& glow = set.textures[demo::kGlowIndex];
  EXPECT_NE(glow.paletteOffset % 16, 0);
  TDIB shown;
  shown.Resize(glow.width, glow.height, 8);
  DecodeView(buffer, {glow.offset, glow.width, glow.height, glow.bpp}, shown);
  const std::optional<RankedPalette> best =
      BestPaletteForPicture(set.txd, FindPaletteCandidates(set.txd, 4).candidates, PictureIndexPairs::Of(shown, 16), 4);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->candidate.offset, glow.paletteOffset);
  EXPECT_TRUE(best->candidate.parts.translucent);
}

// Every scan finds exactly what the scalar one finds, scores and all.
class PaletteScanPaths : public ::testing::TestWithParam<PaletteScanPath> {};

std::string PathName(const ::testing::TestParamInfo<PaletteScanPath>& info) {
  constexpr const char* kNames[] = {"Best", "Scalar", "Popcnt"};
  return kNames[static_cast<int>(info.param)];
}

TEST_P(PaletteScanPaths, FindWhatTheScalarScanFinds) {
  if (!PaletteScanPathRuns(GetParam())) GTEST_SKIP() << "this build or processor cannot run this path";
  const Bytes demo = demo::MakeDemoSet().txd;
  const Bytes fixture = demo::MakePaletteFixture(3, 36).bytes;
  for (const std::int32_t bpp : {4, 8}) {
    for (const Bytes* archive : {&demo, &fixture}) {
      const PaletteScan want = FindPaletteCandidates(*archive, bpp, {}, 100, PaletteScanPath::kScalar);
      ASSERT_FALSE(want.candidates.empty()) << bpp;
      const PaletteScan got = FindPaletteCandidates(*archive, bpp, {}, 100, GetParam());
      EXPECT_EQ(got.candidates, want.candidates) << bpp << " bits, " << archive->size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PaletteScanPaths,
                         ::testing::Values(PaletteScanPath::kBest, PaletteScanPath::kScalar, PaletteScanPath::kPopcnt),
                         PathName);

// Every mask kernel gives the bits of the plain one, for every entry: at
// the archive's start, in whole words and past the last whole entry, of
// pixels, palettes, text, zeros and noise; the cheap pass the bits it
// promises.
TEST(EntryMasks, EveryPathGivesTheDefinedBits) {
  Bytes archive = demo::MakePaletteFixture(5, 12).bytes;
  const Bytes noise = RandomBytes(4 * 64 * 9 + 7, 8);
  archive.insert(archive.end(), noise.begin(), noise.end());
  for (const PaletteEntryForm form : {PaletteEntryForm::k32, PaletteEntryForm::k16}) {
    const std::size_t entries = archive.size() / static_cast<std::size_t>(EntryBytes(form));
    for (const std::size_t first : {std::size_t{0}, std::size_t{64}, std::size_t{64 * 37}}) {
      const std::size_t count = (entries - first) / 64 + 2;
      std::vector<EntryMaskWords> want(count), wantAlpha(count);
      BuildEntryMasks(archive, form, first, want, MaskPath::kScalar);
      BuildAlphaMasks(archive, form, first, wantAlpha, MaskPath::kScalar);
      for (const MaskPath path : {MaskPath::kBest, MaskPath::kAvx2, MaskPath::kAvx512}) {
        if (!MaskPathRuns(path)) continue;
        std::vector<EntryMaskWords> got(count), gotAlpha(count);
        BuildEntryMasks(archive, form, first, got, path);
        BuildAlphaMasks(archive, form, first, gotAlpha, path);
        for (std::size_t k = 0; k < count; ++k) {
          ASSERT_EQ(got[k], want[k]) << int(form) << " path " << int(path) << " from " << first << " word " << k;
          const EntryMaskWords &a = gotAlpha[k], &b = wantAlpha[k];
          ASSERT_TRUE(a.low == b.low && a.steady == b.steady && a.alike == b.alike && a.head == b.head &&
                      a.nibbles == b.nibbles)
              << int(form) << " path " << int(path) << " from " << first << " word " << k;
        }
      }
      // The cheap pass: its bits those of the whole, of `alike` some.
      for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(wantAlpha[k].low, want[k].low);
        EXPECT_EQ(wantAlpha[k].steady, want[k].steady);
        EXPECT_EQ(wantAlpha[k].head, want[k].head);
        EXPECT_EQ(wantAlpha[k].nibbles, want[k].nibbles);
        EXPECT_EQ(wantAlpha[k].alike & ~want[k].alike, 0u);
      }
    }
  }
  // Bits from the definitions, entry by entry, at 32 bits.
  std::vector<EntryMaskWords> words(archive.size() / 4 / 64 + 1);
  BuildEntryMasks(archive, PaletteEntryForm::k32, 0, words, MaskPath::kBest);
  for (std::size_t e = 1; e + 1 < archive.size() / 4; e += 7) {
    const std::uint8_t* at = archive.data() + 4 * e;
    const auto bit = [&](std::uint64_t EntryMaskWords::*bits) { return (words[e / 64].*bits >> (e % 64)) & 1; };
    ASSERT_EQ(bit(&EntryMaskWords::low), EntryLow(at, PaletteEntryForm::k32)) << e;
    ASSERT_EQ(bit(&EntryMaskWords::alike), EntryAlike(at, PaletteEntryForm::k32)) << e;
    ASSERT_EQ(bit(&EntryMaskWords::start), StartBreaks(archive, e, PaletteEntryForm::k32)) << e;
    ASSERT_EQ(bit(&EntryMaskWords::end), EndBreaks(archive, e, PaletteEntryForm::k32)) << e;
  }
}

}  // namespace
}  // namespace rastik
