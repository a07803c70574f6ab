#include "import/tim2_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "import/tim2_import.h"
#include "import/tim2_reader.h"
#include "tim2_fixture.h"

namespace rastik {
namespace {

using testing::Tim2Fixture;
using Bytes = std::vector<std::uint8_t>;

// Noise with no 'T', so that no magic lies in it by chance.
Bytes Filler(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  std::replace(b.begin(), b.end(), std::uint8_t{'T'}, std::uint8_t{0});
  return b;
}

Bytes Ramp(std::size_t n, unsigned step) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * step);
  return b;
}

struct Planted {
  const char* name;
  Tim2Fixture file;
  std::size_t at;
  std::int32_t pixelStart;  // from the file's start
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

Tim2Fixture Picture(std::uint8_t imageType, std::uint8_t paletteType, std::uint16_t w, std::uint16_t h) {
  Tim2Fixture f;
  f.imageType = imageType;
  f.paletteType = paletteType;
  f.width = w;
  f.height = h;
  f.pixelData = Ramp(static_cast<std::size_t>(imageType == 4 ? w / 2 : w) * h, 7);
  f.paletteData = Ramp(imageType == 4 ? 64 : 1024, 3);
  return f;
}

std::vector<Planted> Pictures() {
  Tim2Fixture aligned = Picture(5, 0x83, 8, 8);
  aligned.alignment = 1;
  Tim2Fixture version3 = Picture(4, 2, 7, 3);
  version3.version = 3;
  version3.paletteData.resize(48);
  Tim2Fixture shortHeader = Picture(5, 1, 16, 2);
  shortHeader.headerSize = 24;
  return {{"EightBitBlockOrder", Picture(5, 3, 16, 4), 0, 16 + 48},
          {"FourBit", Picture(4, 3, 32, 8), 1001, 16 + 48},
          {"AlignedPlainOrder", aligned, 4096, 128 + 48},
          {"Version3OddWidth", version3, 5003, 16 + 48},
          {"HeaderOf24Bytes", shortHeader, 9000, 16 + 24}};
}

// Each picture planted among filler, with a cut-short copy of it after.
class Tim2Planted : public ::testing::TestWithParam<Planted> {};

TEST_P(Tim2Planted, IsFoundAsABookmarkOfItsPixels) {
  const Planted& p = GetParam();
  const Bytes file = p.file.Bytes();
  // The copy at the archive's end lacks the last byte of its pixel rows.
  const std::size_t cut = static_cast<std::size_t>(p.pixelStart) + p.file.pixelData.size() - 1;
  Bytes archive = Filler(p.at + file.size() + 100 + cut, 1);
  std::copy(file.begin(), file.end(), archive.begin() + static_cast<std::ptrdiff_t>(p.at));
  std::copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut),
            archive.end() - static_cast<std::ptrdiff_t>(cut));

  const Tim2Scan scan = FindTim2Pictures(archive);
  EXPECT_TRUE(scan.complete);
  ASSERT_EQ(scan.pictures.size(), 1u);
  const FoundTim2& found = scan.pictures[0];
  EXPECT_EQ(found.offset, static_cast<std::int32_t>(p.at));
  const TBookmarkNode& b = found.bookmark;
  EXPECT_EQ(
      b.Name, "TIM2 at h" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(p.at));
        return std::string(hex);
      }());
  EXPECT_EQ(b.Offset, static_cast<std::int32_t>(p.at) + p.pixelStart);
  EXPECT_EQ(b.Width, p.file.width);
  EXPECT_EQ(b.Height, p.file.height);
  EXPECT_EQ(b.Bpp, p.file.imageType == 4 ? 4 : 8);
  // The pixel rows lie where the bookmark points.
  EXPECT_TRUE(std::equal(p.file.pixelData.begin(), p.file.pixelData.end(), archive.begin() + b.Offset));
  // Its palette is the one import would give a surface of the picture's depth.
  const auto header = ReadTim2Header(file);
  ASSERT_TRUE(std::holds_alternative<Tim2Header>(header));
  EXPECT_EQ(b.Palette, SurfacePalette(std::get<Tim2Header>(header), b.Bpp));
}

INSTANTIATE_TEST_SUITE_P(Pictures, Tim2Planted, ::testing::ValuesIn(Pictures()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindTim2Pictures, AllPlantedAreFoundAndDamagedOnesSkipped) {
  const std::vector<Planted> pictures = Pictures();
  Bytes archive = Filler(1 << 16, 2);
  std::vector<std::int32_t> planted;
  std::size_t at = 100;
  for (const Planted& p : pictures) {
    const Bytes file = p.file.Bytes();
    std::copy(file.begin(), file.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
    planted.push_back(static_cast<std::int32_t>(at));
    at += file.size() + 333;
  }
  // Damaged: a version Open TM2 does not read, a picture count of 0, a 16-bit
  // picture, rows running past the archive's end, and a magic cut by the end.
  for (auto damage : {+[](Tim2Fixture& f) { f.version = 5; }, +[](Tim2Fixture& f) { f.pictures = 0; },
                      +[](Tim2Fixture& f) { f.imageType = 3; }, +[](Tim2Fixture& f) { f.height = 60000; }}) {
    Tim2Fixture f = Picture(5, 3, 16, 4);
    damage(f);
    const Bytes file = f.Bytes();
    std::copy(file.begin(), file.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
    at += file.size() + 77;
  }
  const Bytes magic = {'T', 'I', 'M'};
  std::copy(magic.begin(), magic.end(), archive.end() - 3);

  const Tim2Scan scan = FindTim2Pictures(archive);
  std::vector<std::int32_t> found;
  for (const FoundTim2& f : scan.pictures) found.push_back(f.offset);
  EXPECT_EQ(found, planted);
}

TEST(FindTim2Pictures, ReportsProgressAndStopsWhenAsked) {
  Bytes archive = Filler(5 << 20, 3);
  const Bytes file = Picture(5, 3, 16, 4).Bytes();
  std::copy(file.begin(), file.end(), archive.begin() + 10);
  std::copy(file.begin(), file.end(), archive.end() - static_cast<std::ptrdiff_t>(file.size()));
  std::stop_source source;
  std::vector<double> fractions;
  const Tim2Scan stopped = FindTim2Pictures(archive, {source.get_token(), [&](double f) {
                                                        fractions.push_back(f);
                                                        source.request_stop();
                                                      }});
  EXPECT_FALSE(stopped.complete);
  ASSERT_EQ(fractions.size(), 1u);
  EXPECT_LT(fractions[0], 1);
  // What was found before the stop is kept.
  ASSERT_EQ(stopped.pictures.size(), 1u);
  EXPECT_EQ(stopped.pictures[0].offset, 10);

  const Tim2Scan whole = FindTim2Pictures(archive);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.pictures.size(), 2u);
}

TEST(FindTim2Pictures, ArchivesTooSmallForAMagicGiveNothing) {
  for (const Bytes& archive : {Bytes{}, Bytes{'T'}, Bytes{'T', 'I', 'M'}, Bytes{'T', 'I', 'M', '2'}})
    EXPECT_TRUE(FindTim2Pictures(archive).pictures.empty());
}

}  // namespace
}  // namespace rastik
