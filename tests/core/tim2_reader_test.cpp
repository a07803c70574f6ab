/*
 * Checks how ReadTim2 turns the bytes of a file into a Tim2Picture or a Tim2Refusal. Most tests
 * start from the small file of Valid(), change one or two fields of the fixture or patch the
 * finished bytes, and read the result through Outcome() or Picture(). Outcome() reduces it to a
 * word or message, for tests about which files are taken; Picture() hands back the content, for
 * tests about pixels, palette and order. A refusal with an empty message is called silent.
 */
#include "import/tim2_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "tim2_fixture.h"

namespace rastik {
namespace {

using testing::Tim2Fixture;
using testing::Tim2Rows;
using Bytes = std::vector<std::uint8_t>;

// One byte per pixel at both depths. The same arguments give the same list, so a test can call
// this again to get the pixels that Valid() put in its file.
Bytes Indices(int width, int height, int bits, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes v(static_cast<std::size_t>(width) * height);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng() % (bits == 4 ? 16 : 256));
  return v;
}

// A small valid file: 8-bit 16 x 4 picture with a 32-bit palette of 16 entries.
Tim2Fixture Valid() {
  Tim2Fixture f;
  f.pixelData = Tim2Rows(Indices(16, 4, 8, 1), 16, 4, 8);
  // The bytes run from 200 down to 137. At the fixture's default of 4 bytes an entry, that is 16
  // entries.
  for (int i = 0; i < 64; ++i) f.paletteData.push_back(static_cast<std::uint8_t>(200 - i));
  return f;
}

std::string Outcome(const Bytes& file) {
  const auto result = ReadTim2(file);
  if (std::holds_alternative<Tim2Picture>(result)) return "picture";
  const std::string& m = std::get<Tim2Refusal>(result).message;
  // An empty message is a result of its own, and "silent" makes it readable in a failed
  // comparison.
  return m.empty() ? "silent" : m;
}

Tim2Picture Picture(const Bytes& file) {
  // A refusal is recorded as a failure and an empty picture returned, so the test goes on to its
  // own checks instead of stopping on an exception from std::get.
  auto result = ReadTim2(file);
  if (auto* r = std::get_if<Tim2Refusal>(&result)) ADD_FAILURE() << "refused: '" << r->message << "'";
  return std::holds_alternative<Tim2Picture>(result) ? std::get<Tim2Picture>(result) : Tim2Picture{};
}

// In the order the palette holds them: blue, green, red, fourth byte.
std::array<std::uint8_t, 4> Entry(const Palette& p, int i) {
  return {p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]};
}

struct HeaderCase {
  std::string name;
  // A plain function pointer, so the lambdas in the list cannot capture anything.
  void (*change)(Tim2Fixture&);
  std::string outcome;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class Tim2Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Tim2Header, Outcome) {
  Tim2Fixture f = Valid();
  GetParam().change(f);
  EXPECT_EQ(Outcome(f.Bytes()), GetParam().outcome);
}

// The base file has 64 pixel bytes and 64 palette bytes. Height 5 needs 80 pixel bytes, and a
// palette size of 68 needs 4 bytes more than there are. A pixel size of 0xFFFFFFFF puts the
// palette at 16 + 48 + 0xFFFFFFFF; a sum kept in 32 bits would wrap round to 63 and land inside
// the file.
INSTANTIATE_TEST_SUITE_P(
    Files, Tim2Header,
    ::testing::Values(
        HeaderCase{"Version3", [](Tim2Fixture& f) { f.version = 3; }, "picture"},
        HeaderCase{"Version4", [](Tim2Fixture& f) { f.version = 4; }, "picture"},
        HeaderCase{"Version2", [](Tim2Fixture& f) { f.version = 2; }, "silent"},
        HeaderCase{"Version5", [](Tim2Fixture& f) { f.version = 5; }, "silent"},
        HeaderCase{"Alignment1", [](Tim2Fixture& f) { f.alignment = 1; }, "picture"},
        HeaderCase{"AlignmentFF", [](Tim2Fixture& f) { f.alignment = 0xFF; }, "picture"},
        HeaderCase{"NoPictures", [](Tim2Fixture& f) { f.pictures = 0; }, kGraphicDataNotFound},
        HeaderCase{"TwoPictures", [](Tim2Fixture& f) { f.pictures = 2; }, "picture"},
        HeaderCase{"ImageType3", [](Tim2Fixture& f) { f.imageType = 3; }, kGraphicDataDepth},
        HeaderCase{"ImageType6", [](Tim2Fixture& f) { f.imageType = 6; }, kGraphicDataDepth},
        HeaderCase{"ImageType0", [](Tim2Fixture& f) { f.imageType = 0; }, kGraphicDataDepth},
        // The picture count is looked at before the image type.
        HeaderCase{"NoPicturesAndBadType", [](Tim2Fixture& f) { f.pictures = 0; f.imageType = 7; },
                   kGraphicDataNotFound},
        HeaderCase{"WidthZero", [](Tim2Fixture& f) { f.width = 0; }, kGraphicDataNotFound},
        HeaderCase{"HeightZero", [](Tim2Fixture& f) { f.height = 0; }, kGraphicDataNotFound},
        HeaderCase{"RowsPastTheEnd", [](Tim2Fixture& f) { f.height = 5; f.paletteData.clear(); },
                   kGraphicDataNotFound},
        HeaderCase{"PaletteCutShort", [](Tim2Fixture& f) { f.paletteSize = 68; }, kGraphicDataNotFound},
        HeaderCase{"PaletteFarAway", [](Tim2Fixture& f) { f.pixelDataSize = 0xFFFFFFFF; },
                   kGraphicDataNotFound},
        // Only the entries that are read must be there: 2048 declared, 64 read.
        HeaderCase{"PaletteLongerThanRead", [](Tim2Fixture& f) { f.paletteSize = 2048; f.paletteData.resize(1024); },
                   "picture"},
        HeaderCase{"NegativePaletteSize", [](Tim2Fixture& f) { f.paletteSize = -4; }, "picture"},
        HeaderCase{"NoPaletteFormatAnySize", [](Tim2Fixture& f) { f.paletteType = 0x80; f.paletteSize = 1 << 30; },
                   "picture"},
        HeaderCase{"HeaderOf24Bytes", [](Tim2Fixture& f) { f.headerSize = 24; }, "picture"}),
    [](const auto& info) { return info.param.name; });

TEST(ReadTim2, NotATim2FileIsDroppedSilently) {
  Bytes file = Valid().Bytes();
  file[3] = '3';
  EXPECT_EQ(Outcome(file), "silent");
  EXPECT_EQ(Outcome(Bytes{}), "silent");
  // The signature is right, but the version byte at 4 is missing, and that too is silent.
  EXPECT_EQ(Outcome(Bytes{'T', 'I', 'M', '2'}), "silent");
}

TEST(ReadTim2, EveryCutShortFileIsRefused) {
  for (const std::uint8_t alignment : {0, 1}) {
    for (const std::uint8_t imageType : {4, 5}) {
      Tim2Fixture f = Valid();
      f.alignment = alignment;
      f.imageType = imageType;
      // Two pixels share a byte at 4 bits, so the 16 x 4 picture needs 32 bytes and not 64. With
      // the rest left in, cuts would fall in bytes that are not pixel rows.
      if (imageType == 4) f.pixelData.resize(f.pixelData.size() / 2);
      const Bytes file = f.Bytes();
      // The whole file must be read first; otherwise the refusals below would not be due to the
      // cut.
      ASSERT_EQ(Outcome(file), "picture");
      for (std::size_t size = 0; size < file.size(); ++size) {
        // Copied out, so that a read past the end shows up under the sanitizers.
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        // Below 5 bytes the signature and version cannot both be read, so the file is not yet
        // known as TIM2. From 5 bytes on, it counts as one with its data missing.
        const std::string expected = size < 5 ? "silent" : kGraphicDataNotFound;
        ASSERT_EQ(Outcome(cut), expected) << "alignment " << int(alignment) << ", type " << int(imageType)
                                          << ", " << size << " bytes";
      }
    }
  }
}

TEST(ReadTim2, PixelsAtAnyPlacePastTheEndAreRefused) {
  const Bytes file = Valid().Bytes();
  // Header sizes that put the pixel rows past the end, up to the largest.
  for (std::uint16_t headerSize : {std::uint16_t(file.size() - 16 - 64 + 1), std::uint16_t(0x8000),
                                   std::uint16_t(0xFFFF)}) {
    Bytes patched = file;
    // The file has 192 bytes, so the first header size is 113. The rows then start at 129 and
    // their 64 bytes end at 193, one past the end.
    Tim2Fixture::Put16(patched, 16 + 12, headerSize);
    EXPECT_EQ(Outcome(patched), kGraphicDataNotFound) << headerSize;
  }
  // The largest picture a header can declare, in a file of a few bytes.
  Bytes huge = file;
  Tim2Fixture::Put16(huge, 16 + 20, 0xFFFF);
  // 65535 x 65535 is 4294836225 pixels, more than a signed 32-bit number holds. The answer must be
  // the ordinary refusal, not a failed allocation or a wrapped size that seems to fit.
  Tim2Fixture::Put16(huge, 16 + 22, 0xFFFF);
  EXPECT_EQ(Outcome(huge), kGraphicDataNotFound);
}

TEST(ReadTim2, ImageTypeIsCheckedBeforeTheRestOfTheHeader) {
  Tim2Fixture f = Valid();
  f.imageType = 9;
  const Bytes file = f.Bytes();
  // The image type is byte 35 of the file. With 35 bytes it is just cut off; with 36 it is the
  // last byte there, and its value decides the message although width and height are missing.
  EXPECT_EQ(Outcome(Bytes(file.begin(), file.begin() + 16 + 19)), kGraphicDataNotFound);
  EXPECT_EQ(Outcome(Bytes(file.begin(), file.begin() + 16 + 20)), kGraphicDataDepth);
}

struct PixelCase {
  int bits;
  int width;
  int height;
  std::uint8_t alignment;
};

class Tim2Pixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(Tim2Pixels, OneIndexPerPixelTopRowFirst) {
  const auto [bits, width, height, alignment] = GetParam();
  Bytes indices = Indices(width, height, bits, static_cast<unsigned>(width * 31 + height));
  // The file has no nibble for an odd last pixel: it reads as 0.
  if (bits == 4 && width % 2 == 1)
    for (int y = 0; y < height; ++y) indices[static_cast<std::size_t>(y) * width + width - 1] = 0;
  // No palette is given, so the file ends with its last pixel row, and the reader has to manage
  // with exactly those bytes.
  Tim2Fixture f;
  f.alignment = alignment;
  f.imageType = bits == 4 ? 4 : 5;
  f.width = static_cast<std::uint16_t>(width);
  f.height = static_cast<std::uint16_t>(height);
  // Tim2Rows drops the odd last pixel: 7 pixels at 4 bits make 3 bytes a row. The reader has to
  // step by 3 bytes as well, or the later rows would shift.
  f.pixelData = Tim2Rows(indices, width, height, bits);
  const Tim2Picture p = Picture(f.Bytes());
  EXPECT_EQ(p.bitCount, bits);
  EXPECT_EQ(p.width, width);
  EXPECT_EQ(p.height, height);
  EXPECT_EQ(p.pixels, indices);
}

// The 1 x 2 picture at 4 bits has no pixel bytes at all and still has to be read, with both pixels
// 0.
INSTANTIATE_TEST_SUITE_P(Pictures, Tim2Pixels,
                         ::testing::Values(PixelCase{8, 16, 4, 0}, PixelCase{8, 3, 5, 1}, PixelCase{4, 16, 4, 0},
                                           PixelCase{4, 7, 3, 1}, PixelCase{4, 1, 2, 0}, PixelCase{8, 1, 1, 0}),
                         [](const auto& info) {
                           const PixelCase& c = info.param;
                           return std::to_string(c.bits) + "bit_" + std::to_string(c.width) + "x" +
                                  std::to_string(c.height) + "_align" + std::to_string(c.alignment);
                         });

TEST(ReadTim2, FourBitPairsKeepTheLeftPixelInTheLowNibble) {
  Tim2Fixture f;
  f.imageType = 4;
  f.width = 4;
  f.height = 1;
  // 0x21 gives 1 and then 2, 0x43 gives 3 and then 4.
  f.pixelData = {0x21, 0x43};
  EXPECT_EQ(Picture(f.Bytes()).pixels, (Bytes{1, 2, 3, 4}));
}

TEST(ReadTim2, SixteenBitPaletteWords) {
  Tim2Fixture f = Valid();
  f.paletteType = 1;
  // Words are low byte first, with red in the lowest five bits, then green, then blue. Each
  // five-bit value is shifted up by 3, so 31 becomes 248. The top bit has no effect on the fourth
  // byte, which is 128 for 0x7FFF and 0x8000 alike. The lone 0xAA at the end is half a word and
  // makes no entry.
  f.paletteData = {0xFF, 0x7F, 0x00, 0x80, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xAA};
  const Palette p = Picture(f.Bytes()).palette;
  EXPECT_EQ(Entry(p, 0), (std::array<std::uint8_t, 4>{248, 248, 248, 128}));  // 0x7FFF
  EXPECT_EQ(Entry(p, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 128}));        // 0x8000
  EXPECT_EQ(Entry(p, 2), (std::array<std::uint8_t, 4>{0, 0, 248, 128}));      // 0x001F: red
  EXPECT_EQ(Entry(p, 3), (std::array<std::uint8_t, 4>{0, 248, 0, 128}));      // 0x03E0: green
  EXPECT_EQ(Entry(p, 4), (std::array<std::uint8_t, 4>{248, 0, 0, 128}));      // 0x7C00: blue
  EXPECT_EQ(Entry(p, 5), (std::array<std::uint8_t, 4>{5, 5, 5, 0}));          // 11 div 2 = 5 entries
}

TEST(ReadTim2, TwentyFourAndThirtyTwoBitPalettes) {
  Tim2Fixture f = Valid();
  f.paletteType = 2;
  f.paletteData.clear();
  // 48 bytes make 16 entries. The first is 100, 101, 102 as red, green, blue and comes out as 102,
  // 101, 100 with a fourth byte of 128.
  for (int i = 0; i < 48; ++i) f.paletteData.push_back(static_cast<std::uint8_t>(100 + i));
  Palette p = Picture(f.Bytes()).palette;
  for (int i = 0; i < 16; ++i)
    ASSERT_EQ(Entry(p, i), (std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(102 + 3 * i),
                                                         static_cast<std::uint8_t>(101 + 3 * i),
                                                         static_cast<std::uint8_t>(100 + 3 * i), 128}));
  for (int i = 16; i < kPaletteEntries; ++i) ASSERT_EQ(Entry(p, i), Entry(GreyRamp(), i));

  f.paletteType = 3;
  f.paletteData.clear();
  // 2048 bytes would make 512 entries, of which the first 256 are expected. The term i / 1024
  // makes the second half differ from the first; i * 5 alone repeats every 256 bytes, and reading
  // the wrong half would go unnoticed.
  for (int i = 0; i < 2048; ++i) f.paletteData.push_back(static_cast<std::uint8_t>(i * 5 + i / 1024));
  p = Picture(f.Bytes()).palette;
  for (int i = 0; i < kPaletteEntries; ++i) {
    const auto& d = f.paletteData;
    // Here the fourth byte comes from the file, unlike the 16-bit and 24-bit formats, which get
    // 128.
    ASSERT_EQ(Entry(p, i), (std::array<std::uint8_t, 4>{d[4 * i + 2], d[4 * i + 1], d[4 * i], d[4 * i + 3]}));
  }
}

TEST(ReadTim2, NoEntriesForNegativeSizesOrUnknownFormats) {
  // The last pair has a known format, but 3 bytes do not fill one 4-byte entry. In each case the
  // picture is still read, and its palette is the whole grey ramp.
  for (const auto& [type, size] : {std::pair<std::uint8_t, std::int32_t>{3, -64}, {3, INT32_MIN}, {0, 64},
                                  {4, 64}, {0x8F, 64}, {3, 3}}) {
    Tim2Fixture f = Valid();
    f.paletteType = type;
    f.paletteSize = size;
    EXPECT_EQ(Picture(f.Bytes()).palette, GreyRamp()) << int(type) << " " << size;
  }
}

TEST(ReadTim2, PlainOrderFlag) {
  struct Case {
    std::uint8_t paletteType;
    std::uint8_t imageType;
    bool plain;
  };
  // A 4-bit picture is in plain order whatever its palette type. At 8 bits, 0x83 and 0x81 give
  // plain order, but 0x93 does not, although it has bit 0x80 set as well: bit 0x10 is also set
  // there.
  for (const Case c : {Case{0x03, 5, false}, Case{0x83, 5, true}, Case{0x81, 5, true}, Case{0x93, 5, false},
                       Case{0x43, 5, false}, Case{0x03, 4, true}, Case{0x00, 4, true}}) {
    Tim2Fixture f = Valid();
    f.paletteType = c.paletteType;
    f.imageType = c.imageType;
    EXPECT_EQ(Picture(f.Bytes()).plainOrder, c.plain) << std::hex << int(c.paletteType) << " " << int(c.imageType);
  }
}

TEST(ReadTim2, OnlyTheFirstPictureIsRead) {
  Tim2Fixture f = Valid();
  f.pictures = 2;
  Bytes file = f.Bytes();
  Tim2Fixture second = Valid();
  // The second picture's pixels are all 0xEE, so reading them in place of the first picture's, or
  // mixed with them, fails the comparison.
  second.pixelData.assign(second.pixelData.size(), 0xEE);
  const Bytes other = second.Bytes();
  // The second file's own 16-byte file header is left out, so its picture header follows straight
  // after the first picture's palette.
  file.insert(file.end(), other.begin() + 16, other.end());
  EXPECT_EQ(Picture(file).pixels, Indices(16, 4, 8, 1));
}

}  // namespace
}  // namespace rastik
