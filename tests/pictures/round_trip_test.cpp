// Export, then import of the file: what comes back into the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "export/tim2_writer.h"
#include "import/tim2_import.h"
#include "palette/stored_palette.h"
#include "pictures/picture_file_import.h"
#include "pictures/png_writer.h"
#include "test_helpers.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Kind { kBmp, kPng, kTim2 };
enum class Repeats { kColours, kFourthBytesOnly, kNone };

const char* Name(Kind k) { return k == Kind::kBmp ? "bmp" : k == Kind::kPng ? "png" : "tm2"; }

void Export(Kind kind, const std::string& path, const TDIB& surface, std::int32_t bpp) {
  switch (kind) {
    case Kind::kBmp: surface.WriteBmpFile(path); break;
    case Kind::kPng: WritePngFile(path, surface, bpp); break;
    case Kind::kTim2: WriteTim2File(path, surface, bpp); break;
  }
}

// What the menu command for that kind runs.
void Import(Kind kind, const std::string& path, const ViewState& view, TDIB& surface, TextureBuffer& buffer) {
  switch (kind) {
    case Kind::kBmp: ImportBmpFile(path, view, surface, buffer); break;
    case Kind::kPng: ImportPngFile(path, view, surface, buffer); break;
    case Kind::kTim2: ImportTim2File(path, view, surface, buffer); break;
  }
}

std::uint32_t Rgb(const Palette& p, int i) {
  return static_cast<std::uint32_t>(p[4 * i + 2] << 16 | p[4 * i + 1] << 8 | p[4 * i]);
}

// Distinct random colours; then every odd entry either repeats the colour
// and fourth byte of the entry below it, or only its colour, with another
// fourth byte. Entries 0 to 15 hold such pairs too.
Palette MakePalette(std::mt19937& rng, Repeats repeats) {
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    for (int k = 0; k < 3; ++k) p[4 * i + k] = static_cast<std::uint8_t>(rng());
    p[4 * i + 3] = static_cast<std::uint8_t>(rng() % 2 ? 128 : rng());
  }
  for (int i = 1; i < kPaletteEntries; i += 2) {
    if (repeats == Repeats::kNone) break;
    std::copy_n(p.begin() + 4 * (i - 1), repeats == Repeats::kColours ? 4 : 3, p.begin() + 4 * i);
    if (repeats == Repeats::kFourthBytesOnly) p[4 * i + 3] = static_cast<std::uint8_t>(p[4 * i - 1] ^ 0x81);
  }
  return p;
}

// An archive with the texture at the view's offset and, after it, the
// palette in the archive's own form, where Open TM2 finds and replaces it.
struct Scene {
  ViewState view;
  Bytes archive;
  TDIB surface;
};

Scene MakeScene(std::mt19937& rng, std::int32_t bpp, Repeats repeats) {
  Scene s;
  s.view = ViewState{100, 64, 16, bpp};
  const Palette palette = MakePalette(rng, repeats);
  StoredPalette stored = ToStoredForm(palette);
  if (bpp == 8) SwapPaletteBlocks(stored);
  const std::size_t storedBytes = bpp == 4 ? 64 : kPaletteBytes;
  const std::size_t paletteAt = static_cast<std::size_t>(100 + TextureByteCount(s.view) + 5);
  s.archive.resize(paletteAt + storedBytes + 7);
  for (auto& b : s.archive) b = static_cast<std::uint8_t>(rng());
  std::copy_n(stored.begin(), storedBytes, s.archive.begin() + static_cast<std::ptrdiff_t>(paletteAt));
  s.surface.SetBitCount(8);
  s.surface.ChangeWidth(s.view.width);
  s.surface.ChangeHeight(s.view.height);
  s.surface.ColourTable() = palette;
  s.surface.ApplyPalette();
  TextureBuffer t;
  t.Assign(s.archive);
  DecodeView(t, s.view, s.surface);
  return s;
}

Bytes Contents(const TextureBuffer& t) { return Bytes(t.Data(), t.Data() + t.Size()); }

// `exported` saved as a file of that kind, then imported by its menu
// command into the scene's archive and surface; the archive afterwards.
Bytes ExportThenImport(Kind kind, const TDIB& exported, Scene& s) {
  testing::TempDir dir;
  const std::string path = dir.File(std::string("texture.") + Name(kind));
  Export(kind, path, exported, s.view.bpp);
  TextureBuffer buffer;
  buffer.Assign(s.archive);
  Import(kind, path, s.view, s.surface, buffer);
  return Contents(buffer);
}

using RoundTripCase = std::tuple<Kind, std::int32_t, Repeats>;

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, UnchangedFileGivesBackTheSameArchive) {
  const auto [kind, bpp, repeats] = GetParam();
  std::mt19937 rng(static_cast<unsigned>(bpp * 10 + static_cast<int>(repeats)));
  Scene s = MakeScene(rng, bpp, repeats);
  const Palette palette = s.surface.ColourTable();
  const TDIB exported = s.surface;
  EXPECT_EQ(ExportThenImport(kind, exported, s), s.archive);
  // A 4-bit TIM2 carries 16 entries; Open TM2 gives the rest the grey ramp.
  const int kept = kind == Kind::kTim2 && bpp == 4 ? 16 : kPaletteEntries;
  EXPECT_TRUE(std::equal(palette.begin(), palette.begin() + 4 * kept, s.surface.ColourTable().begin()));
  EXPECT_EQ(s.surface.AppliedTable(), s.surface.ColourTable());
}

// A paint program that changes one pixel to an entry whose colour a lower
// entry repeats: exactly that byte or nibble changes, to the new index.
TEST_P(RoundTrip, OnePixelChangedToARepeatedColourChangesOneIndex) {
  const auto [kind, bpp, repeats] = GetParam();
  std::mt19937 rng(static_cast<unsigned>(bpp * 10 + static_cast<int>(repeats) + 1));
  Scene s = MakeScene(rng, bpp, repeats);
  TDIB edited;
  edited.CopySurface(s.surface);
  const int x = 37, y = 9;
  const std::uint32_t index = (s.surface.ReadPixel(x, y) | 1) ^ 2;  // odd: a repeat of the entry below
  ASSERT_EQ(Rgb(s.surface.ColourTable(), static_cast<int>(index)), Rgb(s.surface.ColourTable(), static_cast<int>(index - 1)));
  edited.WritePixel(x, y, index);

  const Bytes got = ExportThenImport(kind, edited, s);
  Bytes expected = s.archive;
  const Bytes texture = EncodeView(edited, s.view);
  std::copy(texture.begin(), texture.end(), expected.begin() + s.view.offset);
  EXPECT_EQ(got, expected);
  ASSERT_EQ(got.size(), s.archive.size());
  int changed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) changed += got[i] != s.archive[i];
  EXPECT_EQ(changed, 1);
}

std::string RoundTripName(const ::testing::TestParamInfo<RoundTripCase>& info) {
  const auto [kind, bpp, repeats] = info.param;
  return std::string(Name(kind)) + "_" + std::to_string(bpp) + "bit_" +
         (repeats == Repeats::kColours ? "repeated_colours" : "fourth_bytes_only");
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTrip,
                         ::testing::Combine(::testing::Values(Kind::kBmp, Kind::kPng, Kind::kTim2),
                                            ::testing::Values(4, 8),
                                            ::testing::Values(Repeats::kColours, Repeats::kFourthBytesOnly)),
                         RoundTripName);

using PermutedCase = std::tuple<Kind, std::int32_t>;

class PermutedPalette : public ::testing::TestWithParam<PermutedCase> {};

// The file's palette lists the same colours in another order, and its
// indices follow them: every pixel lands on the index of its colour.
TEST_P(PermutedPalette, LandsOnTheRightIndices) {
  const auto [kind, bpp] = GetParam();
  std::mt19937 rng(static_cast<unsigned>(bpp));
  Scene s = MakeScene(rng, bpp, Repeats::kNone);
  const int entries = bpp == 4 ? 16 : kPaletteEntries;
  std::vector<int> order(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), rng);

  TDIB permuted;
  permuted.CopySurface(s.surface);
  for (int i = 0; i < entries; ++i)
    std::copy_n(s.surface.ColourTable().begin() + 4 * i, 4, permuted.ColourTable().begin() + 4 * order[static_cast<std::size_t>(i)]);
  permuted.ApplyPalette();
  for (int y = 0; y < s.view.height; ++y)
    for (int x = 0; x < s.view.width; ++x) permuted.WritePixel(x, y, order[s.surface.ReadPixel(x, y)]);

  EXPECT_EQ(ExportThenImport(kind, permuted, s), s.archive);
}

std::string PermutedName(const ::testing::TestParamInfo<PermutedCase>& info) {
  return std::string(Name(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param)) + "bit";
}

INSTANTIATE_TEST_SUITE_P(Table, PermutedPalette,
                         ::testing::Combine(::testing::Values(Kind::kBmp, Kind::kPng), ::testing::Values(4, 8)),
                         PermutedName);

}  // namespace
}  // namespace rastik
