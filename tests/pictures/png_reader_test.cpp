/*
 * Decodes PNG files made with libpng and checks the colours, the indices and the result of
 * importing them. Make builds a picture in a given colour type and depth together with the colours
 * it has to show, and the parameterised tests compare the decoded Picture with those, or its
 * import with that of an 8-bit RGB file of the same colours. For the failures, NoisePng supplies
 * one good file, which is cut short or changed chunk by chunk. Each such file has to end in
 * kPngCutShort or kPngNotValid.
 */
#include "pictures/png_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "import/bmp_import.h"
#include "png_helpers.h"
#include "test_helpers.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PngImage;

constexpr std::int32_t kWidth = 13;  // odd, so that packed rows end inside a byte
constexpr std::int32_t kHeight = 7;

// A colour for palette entry i; entry 0 darker than entry 1, which a
// reader that makes 0 the lighter of two colours would turn around.
std::uint32_t EntryColour(int i) { return static_cast<std::uint32_t>(0x102030 + 0x0B1D07 * i) & 0xFFFFFF; }

struct Form {
  const char* name;
  int colourType;
  int bitDepth;
  bool interlaced;
  // Matters only for palette forms; Make adds alphas nowhere else.
  bool withTrns = false;
};

// The picture in this form, and the colours it shows, rows from the top.
PngImage Make(const Form& f, std::vector<std::uint32_t>& colours) {
  // Colours are appended, so the caller has to pass an empty vector.
  PngImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.colourType = f.colourType;
  image.bitDepth = f.bitDepth;
  image.interlaced = f.interlaced;
  // The largest sample of this depth, 15 at 4 bits.
  const int top = (1 << f.bitDepth) - 1;
  const int channels = image.Channels();
  // At most 40, so that an 8-bit palette is left partly unused and the reader has entries to fill
  // by itself. One bit gives 2 entries.
  const int entries = std::min(top + 1, 40);
  if (f.colourType == PNG_COLOR_TYPE_PALETTE)
    for (int i = 0; i < entries; ++i) {
      const std::uint32_t c = EntryColour(i);
      image.palette.insert(image.palette.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                                 static_cast<std::uint8_t>(c)});
      // The alphas vary from entry to entry but do not enter colours: the reader is expected to
      // show the plain palette colour.
      if (f.withTrns) image.trns.push_back(static_cast<std::uint8_t>(i * 37));
    }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (f.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The remainder keeps each index inside the palette.
        const int index = (x * 3 + y * 5) % entries;
        image.samples.push_back(static_cast<std::uint16_t>(index));
        colours.push_back(EntryColour(index));
        continue;
      }
      // 8-bit levels; lower depths take the levels they can show exactly,
      // 16 bits the same levels times 257.
      std::uint32_t rgb = 0;
      for (int k = 0; k < channels; ++k) {
        // Alpha is the last channel, present when there are 2 or 4.
        const bool alpha = (channels == 2 && k == 1) || (channels == 4 && k == 3);
        int level = (x * 41 + y * 23 + k * 97) % 256;
        if (alpha) level = x == 0 ? 0 : level;  // see-through pixels keep their colour
        std::uint16_t sample = static_cast<std::uint16_t>(level);
        if (f.bitDepth < 8) {
          sample = static_cast<std::uint16_t>((x + 3 * y + k) % (top + 1));
          // Exact, because 255 is a multiple of 1, 3 and 15: at 2 bits sample 1 becomes 255 / 3 =
          // 85, at 4 bits sample 7 becomes 119.
          level = sample * 255 / top;
        } else if (f.bitDepth == 16) {
          // Repeats the byte, 0xAB becoming 0xABAB, so both halves of the sample hold the 8-bit
          // level.
          sample = static_cast<std::uint16_t>(level * 257);
        }
        image.samples.push_back(sample);
        // The alpha sample is in the file by now but must not colour the expected pixel.
        if (alpha) continue;
        // A grey level is repeated in all three bytes, 0x55 giving 0x555555. Otherwise channels 0,
        // 1 and 2 are shifted by 16, 8 and 0 into red, green and blue.
        if (channels <= 2) rgb = static_cast<std::uint32_t>(level * 0x010101);
        else rgb |= static_cast<std::uint32_t>(level) << (16 - 8 * k);
      }
      colours.push_back(rgb);
    }
  return image;
}

// The same colours as an 8-bit RGB file.
PngImage RgbEquivalent(const std::vector<std::uint32_t>& colours) {
  // The bit depth stays at PngImage's default of 8. colours has to hold a whole picture of kWidth
  // x kHeight.
  PngImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.colourType = PNG_COLOR_TYPE_RGB;
  for (std::uint32_t c : colours)
    image.samples.insert(image.samples.end(), {static_cast<std::uint16_t>(c >> 16), static_cast<std::uint16_t>((c >> 8) & 0xFF),
                                               static_cast<std::uint16_t>(c & 0xFF)});
  return image;
}

class PngForms : public ::testing::TestWithParam<Form> {};

TEST_P(PngForms, ReadAsTheColoursTheyShow) {
  const Form f = GetParam();
  std::vector<std::uint32_t> colours;
  const Picture p = DecodePng(testing::EncodePng(Make(f, colours)));
  // The size is asserted first, because the loops below run over the constants and not over the
  // size that was read.
  ASSERT_EQ(p.Width(), kWidth);
  ASSERT_EQ(p.Height(), kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(p.Pixel(x, y), colours[static_cast<std::size_t>(y * kWidth + x)]) << std::hex << "at " << x << "," << y;
}

// A palette file keeps the indices its maker chose; every other form, grey
// included, goes the way of its RGB equivalent.
TEST_P(PngForms, OnlyPaletteFilesKeepTheirIndices) {
  const Form f = GetParam();
  std::vector<std::uint32_t> colours;
  const PngImage image = Make(f, colours);
  const Picture p = DecodePng(testing::EncodePng(image));
  // There are no indices to compare in these forms, so the test ends once the picture is known to
  // be true colour.
  if (f.colourType != PNG_COLOR_TYPE_PALETTE) {
    EXPECT_NE(p.TrueColour(), nullptr);
    return;
  }
  ASSERT_NE(p.Indexed(), nullptr);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(p.Indexed()->Index(x, y), image.samples[static_cast<std::size_t>(y * kWidth + x)]) << x << "," << y;
  // The table has 256 entries whatever the file holds: with 16 in the file, entries 16 to 255 have
  // to be 0.
  const std::size_t entries = image.palette.size() / 3;
  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_EQ(p.Indexed()->Colours()[i], i < entries ? EntryColour(static_cast<int>(i)) : 0u) << "entry " << i;
}

// Runs on the colour forms alone, since palette files keep their indices and need not import like
// RGB.
class PngColourForms : public ::testing::TestWithParam<Form> {};

TEST_P(PngColourForms, ImportLikeTheirRgbEquivalent) {
  const Form f = GetParam();
  std::vector<std::uint32_t> colours;
  const Picture form = DecodePng(testing::EncodePng(Make(f, colours)));
  const Picture rgb = DecodePng(testing::EncodePng(RgbEquivalent(colours)));
  std::mt19937 rng(3);
  // The first view is as large as the picture; the second is larger, 32 x 8, and has 4 bits.
  for (const ViewState& view : {ViewState{0, kWidth, kHeight, 8}, ViewState{0, 32, 8, 4}}) {
    TDIB surface;
    surface.SetBitCount(8);
    surface.ChangeWidth(view.width);
    surface.ChangeHeight(view.height);
    for (auto& b : surface.ColourTable()) b = static_cast<std::uint8_t>(rng());
    surface.ApplyPalette();
    Bytes original(static_cast<std::size_t>(TextureByteCount(view)));
    for (auto& b : original) b = static_cast<std::uint8_t>(rng());
    // Both archives start from the same noise, so bytes that neither import writes agree, and a
    // byte that only one of them writes stands out.
    TextureBuffer a, b;
    a.Assign(original);
    b.Assign(original);
    ImportPicture(form, view, surface, a);
    ImportPicture(rgb, view, surface, b);
    EXPECT_EQ(Bytes(a.Data(), a.Data() + a.Size()), Bytes(b.Data(), b.Data() + b.Size())) << view.width << " x " << view.height;
  }
}

const Form kPaletteForms[] = {
    {"palette_8bit", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"palette_8bit_transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    {"palette_4bit_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
    {"palette_2bit", PNG_COLOR_TYPE_PALETTE, 2, false},
    {"palette_1bit", PNG_COLOR_TYPE_PALETTE, 1, false},
};
const Form kColourForms[] = {
    {"grey_1bit", PNG_COLOR_TYPE_GRAY, 1, false},
    {"grey_2bit", PNG_COLOR_TYPE_GRAY, 2, false},
    {"grey_4bit_interlaced", PNG_COLOR_TYPE_GRAY, 4, true},
    {"grey_8bit", PNG_COLOR_TYPE_GRAY, 8, false},
    {"grey_16bit", PNG_COLOR_TYPE_GRAY, 16, false},
    {"grey_alpha_8bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"grey_alpha_16bit_interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
    {"rgb_8bit_interlaced", PNG_COLOR_TYPE_RGB, 8, true},
    {"rgb_16bit", PNG_COLOR_TYPE_RGB, 16, false},
    {"rgba_8bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"rgba_16bit_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
};
// These become parts of gtest names, so the tables use only letters, digits and underscores and
// repeat no name within a suite.
const auto kFormName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Palette, PngForms, ::testing::ValuesIn(kPaletteForms), kFormName);
INSTANTIATE_TEST_SUITE_P(Colour, PngForms, ::testing::ValuesIn(kColourForms), kFormName);
INSTANTIATE_TEST_SUITE_P(Colour, PngColourForms, ::testing::ValuesIn(kColourForms), kFormName);

// Catches Error alone; another exception escapes and fails the test. The text for success is
// returned, so that a file wrongly accepted shows up in the comparison.
std::string ErrorOf(const Bytes& file) {
  try {
    DecodePng(file);
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// size must not exceed the length of b.
Bytes Cut(const Bytes& b, std::size_t size) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size)); }

// A 64 x 64 palette picture of noise, so that its IDAT is long.
Bytes NoisePng() {
  // Type and depth stay at their defaults, palette and 8 bits. The indices stay below 16 to match
  // the 16 palette entries, whose largest byte is 47 x 5 = 235.
  PngImage image;
  image.width = image.height = 64;
  std::mt19937 rng(1);
  for (int i = 0; i < 64 * 64; ++i) image.samples.push_back(static_cast<std::uint16_t>(rng() % 16));
  for (int i = 0; i < 16 * 3; ++i) image.palette.push_back(static_cast<std::uint8_t>(i * 5));
  return testing::EncodePng(image);
}

TEST(PngReader, FilesCutShort) {
  const Bytes good = NoisePng();
  // Without this, the failures below could come from a file that was bad from the start.
  ASSERT_EQ(ErrorOf(good), "(no error)");
  struct Case {
    const char* name;
    Bytes file;
  };
  // The signature takes 8 bytes and IHDR's data lies at 16 to 28, so a cut at 20 falls within it.
  // IEND has no data and is 12 bytes long, the last 4 being its CRC.
  const Case cases[] = {
      {"empty", {}},
      {"half the signature", Cut(good, 4)},
      {"signature only", Cut(good, 8)},
      {"inside IHDR", Cut(good, 20)},
      {"inside IDAT", Cut(good, good.size() / 2)},
      {"without IEND", Cut(good, good.size() - 12)},
      {"without IEND's CRC", Cut(good, good.size() - 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.file), kPngCutShort) << c.name;
}

TEST(PngReader, FilesThatAreNotValid) {
  const Bytes good = NoisePng();
  // Joining makes fresh CRCs, so a file fails for the change made to it and not for a stale
  // checksum.
  const auto edit = [&](auto change) {
    std::vector<testing::PngChunk> chunks = testing::SplitPng(good);
    change(chunks);
    return testing::JoinPng(chunks);
  };
  // Returns a reference into chunks, which must not be used after an erase.
  const auto find = [](std::vector<testing::PngChunk>& chunks, const char* type) -> testing::PngChunk& {
    for (auto& c : chunks)
      if (c.type == type) return c;
    throw std::runtime_error(type);
  };
  // Width is bytes 0 to 3 of IHDR's data and height bytes 4 to 7, high byte first.
  const auto setSize = [](testing::PngChunk& ihdr, std::uint32_t w, std::uint32_t h) {
    for (int i = 0; i < 4; ++i) {
      ihdr.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
      ihdr.data[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
  };
  Bytes badCrc = good;
  // Counting from the end, IEND takes 12 bytes and the CRC of IDAT 4, so 20 back is the fourth
  // byte from the end of its data.
  badCrc[good.size() - 20] ^= 0x40;  // inside IDAT, its CRC left as it was
  struct Case {
    const char* name;
    Bytes file;
  };
  // A lone wrong byte belongs here and not among the files cut short, since it cannot begin a
  // signature. The chunks of the good file start with IHDR and PLTE, which the swap and the erase
  // rely on.
  const Case cases[] = {
      {"another format", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"one other byte", Bytes{'X'}},
      {"IHDR not first", edit([&](auto& c) { std::swap(c[0], c[1]); })},
      {"IHDR of 12 bytes", edit([&](auto& c) { c[0].data.pop_back(); })},
      {"width 0", edit([&](auto& c) { setSize(find(c, "IHDR"), 0, 64); })},
      {"more than 2^28 pixels", edit([&](auto& c) { setSize(find(c, "IHDR"), 16385, 16384); })},
      {"2^28 pixels of 16 bits", edit([&](auto& c) {
         // 16384 x 16384 is exactly 2^28 pixels, one column fewer than in the case above. Bytes 8
         // and 9 are the bit depth and the colour type.
         auto& ihdr = find(c, "IHDR");
         setSize(ihdr, 16384, 16384);
         ihdr.data[8] = 16;
         ihdr.data[9] = PNG_COLOR_TYPE_RGB;
       })},
      {"bit depth 3", edit([&](auto& c) { find(c, "IHDR").data[8] = 3; })},
      {"palette picture without PLTE", edit([&](auto& c) { c.erase(c.begin() + 1); })},
      {"damaged pixel data", edit([&](auto& c) {
         auto& idat = find(c, "IDAT").data;
         // Starts at 2 to leave the two bytes of the zlib header intact, so that the damage lies
         // in the compressed data behind it.
         for (std::size_t i = 2; i < idat.size(); i += 3) idat[i] ^= 0x5A;
       })},
      {"fewer rows than the header says", edit([&](auto& c) { setSize(find(c, "IHDR"), 64, 65); })},
      {"CRC of IDAT wrong", badCrc},
  };
  // All cases share one message, so a pass shows that a file was refused but not which check
  // refused it.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.file), kPngNotValid) << c.name;
}

TEST(PngReader, FileThatCannotBeOpened) {
  testing::TempDir dir;
  const std::string missing = dir.File("missing.png");
  try {
    ReadPngFile(missing);
    // Reached only when nothing was thrown; without it the test would pass with no check made.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + AbsolutePath(missing) + "\". No such file or directory");
  }
}

}  // namespace
}  // namespace rastik
