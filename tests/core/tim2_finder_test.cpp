#include "import/tim2_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "import/bmp_import.h"
#include "import/tim2_import.h"
#include "import/tim2_reader.h"
#include "import_test_helpers.h"
#include "texture/texture_codec.h"
#include "tim2_fixture.h"

namespace rastik {
namespace {

using testing::Tim2Fixture;
using testing::Tim2Rows;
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
  EXPECT_EQ(b.Layout, TextureLayout::kLinear);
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

// One picture of a TIM2 file of several, from the format's public layout.
struct PictureSpec {
  std::uint8_t imageType;  // 1: 16-bit direct colour; 4 and 5: 4 and 8 bits a pixel
  std::uint8_t clutType;   // the entry format in the low nibble; 0x80: plain order
  std::uint16_t width, height;
  std::uint16_t colours;
  Bytes indices;  // one a pixel, top row first, for 4- and 8-bit pictures
  Bytes pixels;   // as the file holds them
  Bytes clut;     // as the file holds it
};

struct BuiltFile {
  Bytes bytes;
  std::vector<std::size_t> pictureStarts;
  std::vector<std::size_t> pixelStarts;
};

std::size_t EntrySize(std::uint8_t clutType) { return std::size_t{clutType & 0x0Fu} + 1; }

// The file header ("TIM2", version 4, format, picture count), then for each
// picture its 48-byte header, pixel data and palette data, padded to the
// alignment of the format: 16 bytes, or 128 with the first header at 128.
BuiltFile Tim2File(std::uint8_t format, const std::vector<PictureSpec>& pictures) {
  const std::size_t align = format == 0 ? 16 : 128;
  BuiltFile file;
  Bytes& f = file.bytes;
  f = {'T', 'I', 'M', '2', 4, format, static_cast<std::uint8_t>(pictures.size()), 0};
  f.resize(align, 0);
  for (const PictureSpec& p : pictures) {
    const std::size_t start = f.size();
    const std::size_t total = (48 + p.pixels.size() + p.clut.size() + align - 1) / align * align;
    f.resize(start + 48, 0);
    Tim2Fixture::Put32(f, start, static_cast<std::uint32_t>(total));
    Tim2Fixture::Put32(f, start + 4, static_cast<std::uint32_t>(p.clut.size()));
    Tim2Fixture::Put32(f, start + 8, static_cast<std::uint32_t>(p.pixels.size()));
    Tim2Fixture::Put16(f, start + 12, 48);
    Tim2Fixture::Put16(f, start + 14, p.colours);
    f[start + 17] = 1;  // mipmap levels
    f[start + 18] = p.clutType;
    f[start + 19] = p.imageType;
    Tim2Fixture::Put16(f, start + 20, p.width);
    Tim2Fixture::Put16(f, start + 22, p.height);
    f.insert(f.end(), p.pixels.begin(), p.pixels.end());
    f.insert(f.end(), p.clut.begin(), p.clut.end());
    f.resize(start + total, 0);
    file.pictureStarts.push_back(start);
    file.pixelStarts.push_back(start + 48);
  }
  return file;
}

PictureSpec Indexed(int bits, std::uint16_t w, std::uint16_t h, std::uint8_t clutType, std::uint16_t colours,
                    unsigned seed) {
  std::mt19937 rng(seed);
  PictureSpec p{static_cast<std::uint8_t>(bits == 4 ? 4 : 5), clutType, w, h, colours, {}, {}, {}};
  for (int i = 0; i < w * h; ++i) p.indices.push_back(static_cast<std::uint8_t>(rng() % (bits == 4 ? 16 : 256)));
  p.pixels = Tim2Rows(p.indices, w, h, bits);
  for (std::size_t i = 0; i < colours * EntrySize(clutType); ++i) p.clut.push_back(static_cast<std::uint8_t>(rng()));
  return p;
}

// 16 bits a pixel, direct colour: no palette.
PictureSpec DirectColour(std::uint16_t w, std::uint16_t h) {
  return {1, 0, w, h, 0, {}, Ramp(std::size_t{2} * w * h, 5), {}};
}

// Entry k of the picture's palette data as blue, green, red and the fourth
// byte: 16-bit entries are 5 bits a component, red lowest, and like 24-bit
// ones have 128 for the fourth byte; 32-bit ones are red, green, blue, alpha.
std::array<std::uint8_t, 4> FileEntry(const PictureSpec& p, std::size_t k) {
  const std::uint8_t* e = p.clut.data() + k * EntrySize(p.clutType);
  switch (EntrySize(p.clutType)) {
    case 2: {
      const unsigned v = e[0] | (e[1] << 8);
      const auto c = [v](int shift) { return static_cast<std::uint8_t>(((v >> shift) & 31) << 3); };
      return {c(10), c(5), c(0), 128};
    }
    case 3: return {e[2], e[1], e[0], 128};
    default: return {e[2], e[1], e[0], e[3]};
  }
}

// Palette `m` (from 0) of the picture as a surface of its depth has it: its
// entries from the palette data, 16 or 256 apart; at 8 bits in block order
// the file keeps entries 8 to 15 of every 32 where the surface has 16 to 23,
// and the other way round. Past the palette data: the grey ramp.
std::vector<std::uint8_t> SurfaceEntries(const PictureSpec& p, std::size_t m) {
  const std::size_t n = p.imageType == 4 ? 16 : 256;
  const bool blockOrder = p.imageType == 5 && (p.clutType & 0x80) == 0;
  const Palette grey = GreyRamp();
  std::vector<std::uint8_t> entries(grey.begin(), grey.begin() + static_cast<std::ptrdiff_t>(4 * n));
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t k = j;
    if (blockOrder && (j % 32) / 8 == 1) k += 8;
    else if (blockOrder && (j % 32) / 8 == 2) k -= 8;
    k += m * n;
    if (k >= p.clut.size() / EntrySize(p.clutType)) continue;
    const auto e = FileEntry(p, k);
    std::copy(e.begin(), e.end(), entries.begin() + static_cast<std::ptrdiff_t>(4 * j));
  }
  return entries;
}

std::string HexOf(std::size_t v) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "h%X", static_cast<unsigned>(v));
  return hex;
}

struct SeveralCase {
  const char* name;
  std::uint8_t format;
  std::uint8_t clutType;
  std::uint16_t fourBitColours;  // 48: three whole palettes; 40: the third holds 8 entries
  std::size_t at;
};

void PrintTo(const SeveralCase& c, std::ostream* os) { *os << c.name; }

// A 4-bit picture of several palettes, a 16-bit one and an 8-bit one of two.
std::vector<PictureSpec> ThreePictures(const SeveralCase& c) {
  return {Indexed(4, 8, 4, c.clutType, c.fourBitColours, 1), DirectColour(4, 2),
          Indexed(8, 16, 4, c.clutType, 512, 2)};
}

class Tim2SeveralPictures : public ::testing::TestWithParam<SeveralCase> {};

TEST_P(Tim2SeveralPictures, EachPaletteOfEachIndexedPictureIsABookmarkOfItsRows) {
  const SeveralCase& c = GetParam();
  const std::vector<PictureSpec> pictures = ThreePictures(c);
  const BuiltFile file = Tim2File(c.format, pictures);
  Bytes archive = Filler(c.at + file.bytes.size() + 50, 4);
  std::copy(file.bytes.begin(), file.bytes.end(), archive.begin() + static_cast<std::ptrdiff_t>(c.at));
  TextureBuffer buffer;
  buffer.Assign(archive);

  const Tim2Scan scan = FindTim2Pictures(archive);
  std::size_t row = 0;
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    const PictureSpec& picture = pictures[p];
    if (picture.imageType == 1) continue;
    const std::size_t n = picture.imageType == 4 ? 16 : 256;
    for (std::size_t m = 0; m * n < picture.colours; ++m, ++row) {
      ASSERT_LT(row, scan.pictures.size());
      const FoundTim2& found = scan.pictures[row];
      const TBookmarkNode& b = found.bookmark;
      SCOPED_TRACE(b.Name);
      EXPECT_EQ(found.offset, static_cast<std::int32_t>(c.at));
      EXPECT_EQ(found.picture, static_cast<std::int32_t>(p + 1));
      EXPECT_EQ(found.palette, static_cast<std::int32_t>(m + 1));
      EXPECT_EQ(b.Name, "TIM2 at " + HexOf(c.at) + ", picture " + std::to_string(p + 1) +
                            (m > 0 ? ", palette " + std::to_string(m + 1) : ""));
      EXPECT_EQ(b.Offset, static_cast<std::int32_t>(c.at + file.pixelStarts[p]));
      EXPECT_EQ(b.Width, picture.width);
      EXPECT_EQ(b.Height, picture.height);
      EXPECT_EQ(b.Bpp, picture.imageType == 4 ? 4 : 8);
      EXPECT_EQ(b.Layout, TextureLayout::kLinear);
      EXPECT_EQ(std::vector<std::uint8_t>(b.Palette.begin(), b.Palette.begin() + static_cast<std::ptrdiff_t>(4 * n)),
                SurfaceEntries(picture, m));

      TDIB surface;
      surface.SetBitCount(8);
      surface.ChangeWidth(b.Width);
      surface.ChangeHeight(b.Height);
      DecodeView(buffer, ViewOf(b), surface);
      Bytes decoded;
      for (std::int32_t y = 0; y < b.Height; ++y)
        for (std::int32_t x = 0; x < b.Width; ++x)
          decoded.push_back(static_cast<std::uint8_t>(surface.ReadPixel(x, y)));
      EXPECT_EQ(decoded, picture.indices);
    }
  }
  EXPECT_EQ(scan.pictures.size(), row);
  // The first is the picture Open TM2 takes from the file.
  const auto header = ReadTim2Header(file.bytes);
  ASSERT_TRUE(std::holds_alternative<Tim2Header>(header));
  ASSERT_FALSE(scan.pictures.empty());
  EXPECT_EQ(scan.pictures[0].bookmark.Palette, SurfacePalette(std::get<Tim2Header>(header), 4));
}

INSTANTIATE_TEST_SUITE_P(
    Files, Tim2SeveralPictures,
    ::testing::Values(SeveralCase{"Entries32BitBlockOrder", 0, 0x03, 48, 1001},
                      SeveralCase{"Entries16BitPlainOrderAligned128", 1, 0x81, 48, 333},
                      SeveralCase{"Entries24BitPartialPalette", 0, 0x02, 40, 77},
                      SeveralCase{"Entries32BitPlainOrderAligned128", 1, 0x83, 40, 4099}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose name counts no pictures: one picture with two palettes.
TEST(FindTim2Pictures, OnePictureOfTwoPalettesNamesOnlyThePalette) {
  const BuiltFile file = Tim2File(0, {Indexed(8, 16, 2, 0x83, 300, 3)});
  Bytes archive = Filler(0x1A40 + file.bytes.size() + 9, 5);
  std::copy(file.bytes.begin(), file.bytes.end(), archive.begin() + 0x1A40);
  const Tim2Scan scan = FindTim2Pictures(archive);
  std::vector<std::string> names;
  for (const FoundTim2& f : scan.pictures) names.push_back(f.bookmark.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"TIM2 at h1A40", "TIM2 at h1A40, palette 2"}));
}

// A file that starts inside the pictures of one listed before it shares its
// bytes rather than holding its own: it gives its first row alone, so that
// files nested in one another cannot multiply the rows.
TEST(FindTim2Pictures, AFileInsideTheTexelsOfAnotherGivesItsFirstRowAlone) {
  const BuiltFile inner = Tim2File(0, ThreePictures({"", 0, 0x03, 48, 0}));
  ASSERT_EQ(FindTim2Pictures(inner.bytes).pictures.size(), 5u);
  PictureSpec outer = Indexed(8, 64, 64, 0x83, 256, 6);
  std::copy(inner.bytes.begin(), inner.bytes.end(), outer.pixels.begin() + 100);
  const BuiltFile file = Tim2File(0, {outer});
  const Tim2Scan scan = FindTim2Pictures(file.bytes);
  ASSERT_EQ(scan.pictures.size(), 2u);
  EXPECT_EQ(scan.pictures[0].offset, 0);
  EXPECT_EQ(scan.pictures[1].offset, static_cast<std::int32_t>(file.pixelStarts[0] + 100));
  EXPECT_EQ(scan.pictures[1].bookmark.Name, "TIM2 at " + HexOf(file.pixelStarts[0] + 100) + ", picture 1");
}

// A file cut short lists what lies whole before the cut, and reads nothing
// after it: each cut is a copy of its own size, for the sanitizers to watch.
TEST(FindTim2Pictures, AFileCutShortKeepsThePicturesBeforeTheCut) {
  const std::vector<PictureSpec> pictures = ThreePictures({"", 0, 0x03, 48, 0});
  const BuiltFile file = Tim2File(0, pictures);
  const Tim2Scan whole = FindTim2Pictures(file.bytes);
  ASSERT_EQ(whole.pictures.size(), 5u);
  for (std::size_t size = 0; size < file.bytes.size(); ++size) {
    const Bytes cut(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    const Tim2Scan scan = FindTim2Pictures(cut);
    // From where the second picture starts, the first picture's three palettes.
    const std::size_t expected = size >= file.pictureStarts[1] ? 3 : std::min<std::size_t>(scan.pictures.size(), 3);
    ASSERT_EQ(scan.pictures.size(), expected) << size << " bytes";
    for (std::size_t i = 0; i < expected; ++i)
      ASSERT_EQ(scan.pictures[i].bookmark, whole.pictures[i].bookmark) << size << " bytes";
  }
}

// Importing at a found bookmark writes that picture's rows, in plain order,
// and no other byte.
TEST(FindTim2Pictures, AnImportAtAFoundPictureChangesItsRowsAlone) {
  const std::vector<PictureSpec> pictures = ThreePictures({"", 0, 0x03, 48, 0});
  const BuiltFile file = Tim2File(0, pictures);
  Bytes archive = Filler(301 + file.bytes.size() + 40, 6);
  std::copy(file.bytes.begin(), file.bytes.end(), archive.begin() + 301);
  const Tim2Scan scan = FindTim2Pictures(archive);
  ASSERT_EQ(scan.pictures.size(), 5u);
  std::mt19937 rng(7);
  for (const std::size_t row : {1u, 4u}) {  // picture 1's second palette, and picture 3
    const TBookmarkNode& b = scan.pictures[row].bookmark;
    SCOPED_TRACE(b.Name);
    IndexedPicture picture(b.Width, b.Height);
    Bytes indices;
    for (std::int32_t y = 0; y < b.Height; ++y)
      for (std::int32_t x = 0; x < b.Width; ++x) {
        indices.push_back(static_cast<std::uint8_t>(rng() % (b.Bpp == 4 ? 16 : 256)));
        picture.SetIndex(x, y, indices.back());
      }
    for (int j = 0; j < kPaletteEntries; ++j)
      picture.Colours()[static_cast<std::size_t>(j)] = testing::EntryColour(GreyRamp(), j);
    const ViewState view = ViewOf(b);
    TextureBuffer buffer = testing::Archive(archive);
    ImportPicture(picture, view, testing::ViewSurface(view), buffer);

    Bytes expected = archive;
    const Bytes rows = Tim2Rows(indices, b.Width, b.Height, b.Bpp);
    std::copy(rows.begin(), rows.end(), expected.begin() + b.Offset);
    EXPECT_EQ(testing::Contents(buffer), expected);
  }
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
