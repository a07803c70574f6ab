/*
 * Builds BMP files byte by byte and checks what the reader makes of them. Small helpers append
 * little-endian numbers, headers, colour tables and pixels, and Bmp joins them into a file with a
 * matching pixel offset. Forms lists well-formed files with the pixels and indices expected from
 * them; the later tests use broken, shortened or unusual files. Two kinds of failure are kept
 * apart: kBitmapNotValid for content that is not a readable form, and kStreamReadError for data
 * that ends too soon.
 */
#include "pictures/bmp_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// Appends the low byte first, as BMP files store numbers: 0x7C00 becomes 00 7C.
void Put16(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Negative sizes arrive here cast to unsigned, so a height of -2 is written as FE FF FF FF.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes the 40-byte header. Behind the 14-byte file header its fields fall at fixed places in the
// file: size at 14, width at 18, height at 22, planes at 26, bits at 28 and compression at 30.
// Tests that patch single bytes rely on this order.
Bytes InfoHeader(std::int32_t w, std::int32_t h, int bits, std::uint32_t compression = 0,
                 std::uint32_t coloursUsed = 0, std::uint32_t imageSize = 0) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bits));
  Put32(b, compression);
  Put32(b, imageSize);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, coloursUsed);
  Put32(b, 0);
  return b;
}

// OS/2 1.x: 16-bit width and height, 3-byte colour table entries.
Bytes CoreHeader(int w, int h, int bits) {
  Bytes b;
  Put32(b, 12);
  Put16(b, static_cast<std::uint32_t>(w));
  Put16(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bits));
  return b;
}

// Version 5 header with bit-field masks (alpha mask included).
Bytes V5Header(std::int32_t w, std::int32_t h, int bits, std::uint32_t compression,
               std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  // Starts from the 40-byte header and changes only the size field, whose upper three bytes are 0
  // already. The parts add up to the announced length: 40 + 16 for the masks + 4 + 48 + 16 = 124.
  Bytes out = InfoHeader(w, h, bits, compression);
  out[0] = 124;
  for (std::uint32_t m : {r, g, b, a}) Put32(out, m);
  Put32(out, 0x73524742);            // colour space "sRGB"
  out.resize(out.size() + 36 + 12);  // end points, gamma
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // intent, profile data, profile size, reserved
  return out;
}

// File header + info header + masks / colour table + pixels, with the pixel
// offset pointing just past the table.
Bytes Bmp(const Bytes& info, const Bytes& table, const Bytes& pixels) {
  Bytes b = {'B', 'M'};
  // The file header takes 14 bytes. With a 40-byte info header and two 4-byte colours the pixels
  // start at 14 + 40 + 8 = 62.
  const auto offset = static_cast<std::uint32_t>(14 + info.size() + table.size());
  Put32(b, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  return Cat({b, info, table, pixels});
}

// Colour table entries: blue, green, red, reserved (3 bytes for OS/2 1.x).
Bytes Table(std::initializer_list<std::uint32_t> colours, bool core = false) {
  Bytes b;
  // 0x123456 is written as 56 34 12. The filler byte is not 0, so a reader that steps through the
  // table by the wrong entry size gets wrong colours.
  for (std::uint32_t c : colours) {
    b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
    b.push_back(static_cast<std::uint8_t>(c >> 16));
    if (!core) b.push_back(0x77);
  }
  return b;
}

// Colours are written as 0xRRGGBB. A and B have three different bytes each, so swapped channels
// show up; C, D and E are pure red, green and blue, which also suit the 5- and 6-bit forms. K,
// black, is also what pixels outside the colour table should show.
constexpr std::uint32_t A = 0x123456, B = 0xABCDEF, C = 0xFF0000, D = 0x00FF00, E = 0x0000FF,
                        F = 0xFFFFFF, K = 0x000000, G = 0x808080;

// Sixteen distinct colours for the 4-bit forms.
std::uint32_t T16(int i) { return static_cast<std::uint32_t>(0x0F0E0D * i + 0x102030); }
// All sixteen entries are written, 64 bytes, as the headers used with this table leave the number
// of colours at 0.
Bytes Table16() {
  Bytes b;
  for (int i = 0; i < 16; ++i) {
    const Bytes e = Table({T16(i)});
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// One well-formed file and what reading it must give. An empty indices list means that the picture
// must not offer indices at all.
struct Form {
  const char* name;
  Bytes file;
  int width, height;
  std::vector<std::uint32_t> topDown;  // expected pixels, rows from the top
  // The channel bits the file holds; how a decoder widens 5 or 6 bits to 8
  // is its own choice.
  std::uint32_t significant = 0xFFFFFF;
  // Indexed forms: the indices the file holds, rows from the top.
  std::vector<int> indices{};
};

std::vector<Form> Forms() {
  std::vector<Form> forms;
  // Rows are stored bottom-up and padded to 4 bytes unless the height is negative.
  forms.push_back({"1 bit", Bmp(InfoHeader(3, 2, 1), Table({A, B}), {0xA0, 0, 0, 0, 0x60, 0, 0, 0}), 3, 2,
                   {A, B, B, /**/ B, A, B}});
  // 0xA0 is 1010 0000 in binary, so the first stored row, the bottom one, reads 1 0 1. 0x60 is
  // 0110 0000 and gives 0 1 1 for the top row.
  forms.back().indices = {0, 1, 1, /**/ 1, 0, 1};
  forms.push_back({"4 bits", Bmp(InfoHeader(3, 2, 4), Table16(), {0xF0, 0x90, 0, 0, 0x1E, 0x70, 0, 0}), 3, 2,
                   {T16(1), T16(14), T16(7), /**/ T16(15), T16(0), T16(9)}});
  // The high half of a byte is the left pixel: 1E 70 reads 1, 14, 7, and the last half byte is
  // padding.
  forms.back().indices = {1, 14, 7, /**/ 15, 0, 9};
  forms.push_back({"8 bits, 3 colours used", Bmp(InfoHeader(3, 2, 8, 0, 3), Table({A, B, C}),
                                                 {2, 2, 0, 0, 0, 1, 2, 0}),
                   3, 2, {A, B, C, /**/ C, C, A}});
  // The table holds only three entries, so the pixels start at 14 + 40 + 12 = 66 rather than after
  // 256 entries.
  forms.back().indices = {0, 1, 2, /**/ 2, 2, 0};
  {
    // Bottom row: a run of four pixels 1 2 1 2; top row: three literal
    // pixels A B C (two bytes, already word-sized), then one pixel 5.
    const Bytes rle = {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0xAB, 0xC0, 0x01, 0x55, 0x00, 0x01};
    forms.push_back({"RLE4", Bmp(InfoHeader(4, 2, 4, 2, 0, static_cast<std::uint32_t>(rle.size())), Table16(), rle),
                     4, 2, {T16(10), T16(11), T16(12), T16(5), /**/ T16(1), T16(2), T16(1), T16(2)}});
    forms.back().indices = {10, 11, 12, 5, /**/ 1, 2, 1, 2};
  }
  {
    // Bottom row: three literal pixels 1 2 3 (padded) and a run of one 4;
    // then a move two right and one up skips the middle row, whose pixels
    // stay index 0; two pixels 6 and the end of the bitmap.
    const Bytes rle = {0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x01, 0x04, 0x00, 0x00,
                       0x00, 0x02, 0x02, 0x01, 0x02, 0x06, 0x00, 0x01};
    forms.push_back({"RLE8", Bmp(InfoHeader(4, 3, 8, 1, 7, static_cast<std::uint32_t>(rle.size())),
                                 Table({K, A, B, C, D, E, F}), rle),
                     4, 3, {K, K, F, F, /**/ K, K, K, K, /**/ A, B, C, D}});
    forms.back().indices = {0, 0, 6, 6, /**/ 0, 0, 0, 0, /**/ 1, 2, 3, 4};
  }
  {
    // The three masks follow the 40-byte header, in the place where a colour table would stand,
    // and are therefore passed to Bmp as its table.
    Bytes masks;
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(masks, m);
    // 5-6-5 words: red, green, blue, white / black, blue, black, red.
    Bytes pixels;
    for (std::uint32_t v : {0x0000u, 0x001Fu, 0x0000u, 0xF800u, 0xF800u, 0x07E0u, 0x001Fu, 0xFFFFu})
      Put16(pixels, v);
    // The last value keeps the top 5, 6 and 5 bits of the channels. Full red may come back as 0xF8
    // or 0xFF in its byte, and both pass.
    forms.push_back({"16 bits, 5-6-5 bit fields", Bmp(InfoHeader(4, 2, 16, 3), masks, pixels), 4, 2,
                     {C, D, E, F, /**/ K, E, K, C}, 0xF8FCF8});
  }
  {
    Bytes pixels;  // 5-5-5, 2 pixels + 0 padding per row
    for (std::uint32_t v : {0x7C00u, 0x03E0u, 0x001Fu, 0x7FFFu}) Put16(pixels, v);
    forms.push_back({"16 bits, 5-5-5", Bmp(InfoHeader(2, 2, 16), {}, pixels), 2, 2, {E, F, /**/ C, D}, 0xF8F8F8});
  }
  // Two pixels take six bytes, so two bytes of padding bring each row to eight.
  forms.push_back({"24 bits", Bmp(InfoHeader(2, 2, 24), {},
                                  {0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0, 0,     // bottom: A B
                                   0x00, 0x00, 0xFF, 0x80, 0x80, 0x80, 0, 0}),  // top: C G
                   2, 2, {C, G, /**/ A, B}});
  // The fourth bytes differ, 0x00 and 0x9C, and neither may change the colour or make the pixel
  // vanish.
  forms.push_back({"32 bits, fourth byte ignored", Bmp(InfoHeader(2, 1, 32), {}, {0x56, 0x34, 0x12, 0x00, 0xEF, 0xCD, 0xAB, 0x9C}),
                   2, 1, {A, B}});
  // With a negative height the first stored row is the top one, and the reader must still report a
  // height of 2.
  forms.push_back({"24 bits top-down", Bmp(InfoHeader(1, -2, 24), {}, {0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0}),
                   1, 2, {A, /**/ B}});
  // This header has no field for the number of colours, so the table is filled up to 256 entries:
  // 3 + 253, at three bytes each.
  forms.push_back({"OS/2 core header, 8 bits", Bmp(CoreHeader(2, 2, 8), Cat({Table({A, B, C}, true), Bytes(253 * 3, 0)}),
                                                   {2, 1, 0, 0, 0, 2, 0, 0}),
                   2, 2, {A, C, /**/ C, B}});
  forms.back().indices = {0, 2, /**/ 2, 1};
  forms.push_back({"OS/2 core header, 24 bits", Bmp(CoreHeader(1, 1, 24), {}, {0xEF, 0xCD, 0xAB, 0}), 1, 1, {B}});
  // The masks are part of this longer header, so no table follows it. Alpha values of 0x00 and
  // 0x80 must leave the colours as they are.
  forms.push_back({"version 5 header, 32-bit bit fields with alpha",
                   Bmp(V5Header(2, 1, 32, 3, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), {},
                       {0x56, 0x34, 0x12, 0x00, 0xEF, 0xCD, 0xAB, 0x80}),
                   2, 1, {A, B}});
  return forms;
}

TEST(BmpReader, ReadsEveryStandardForm) {
  TempDir dir;
  for (const Form& f : Forms()) {
    const std::string path = dir.File("form.bmp");
    // Each form overwrites the same file, and it is read back before the next one is written.
    WriteBytes(path, f.file);
    Picture p = ReadBmpFile(path);
    ASSERT_EQ(p.Width(), f.width) << f.name;
    ASSERT_EQ(p.Height(), f.height) << f.name;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        EXPECT_EQ(p.Pixel(x, y) & f.significant,
                  f.topDown[static_cast<std::size_t>(y * f.width + x)] & f.significant)
            << f.name << " at " << x << "," << y << std::hex << " got " << p.Pixel(x, y);
    // Indexed files keep their indices, so that an import can keep them too.
    ASSERT_EQ(p.Indexed() != nullptr, !f.indices.empty()) << f.name;
    // The condition on Indexed() skips the loop for true-colour forms, where there is no index
    // picture to ask.
    for (int y = 0; y < f.height && p.Indexed(); ++y)
      for (int x = 0; x < f.width; ++x)
        EXPECT_EQ(p.Indexed()->Index(x, y), f.indices[static_cast<std::size_t>(y * f.width + x)])
            << f.name << " at " << x << "," << y;
  }
}

// Only a file of no bytes at all counts as the empty picture. A single byte is an error already,
// as the tests below show for 'X' and 'B'.
TEST(BmpReader, ZeroLengthFileIsTheEmptyPicture) {
  TempDir dir;
  WriteBytes(dir.File("empty.bmp"), {});
  Picture p = ReadBmpFile(dir.File("empty.bmp"));
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Height(), 0);
}

// Turns the outcome into text, so that a table of cases can compare it in one line. Other
// exception types are not caught and fail the test.
std::string ErrorOf(const Bytes& file) {
  try {
    DecodeBmp(file);
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(BmpReader, FilesThatAreNotBitmapsOrNotAFormItReads) {
  const Bytes good = Bmp(InfoHeader(2, 2, 24), {}, Bytes(16, 0x40));
  // Returns a copy of the good file with some bytes replaced. One byte is enough for a small
  // field, since its upper bytes are 0.
  auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // The size cases sit close to limits. 16385 x 16384 is 16384 pixels more than 2^28. Run-length
  // files are held to less, as a few bytes can announce a huge picture: 4097 x 4096, just over
  // 2^24, is refused. INT32_MIN has no positive counterpart in 32 bits, so the height cannot
  // simply be negated.
  const Case cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"one other byte", Bytes{'X'}},
      {"BA signature", with(1, {'A'})},
      {"unknown info header size", with(14, {20})},
      {"2 planes", with(26, {2})},
      {"2 bits per pixel", with(28, {2})},
      {"JPEG compression", with(30, {4})},
      {"RLE8 on 24 bits", with(30, {1})},
      {"bit fields on 8 bits", Bmp(InfoHeader(2, 2, 8, 3), Table({A, B}), Bytes(8, 0))},
      {"width 0", with(18, {0})},
      {"negative width", with(18, {0xFE, 0xFF, 0xFF, 0xFF})},
      {"height 0", with(22, {0})},
      {"300 colours used", Bmp(InfoHeader(2, 2, 8, 0, 300), Bytes(1200, 0), Bytes(8, 0))},
      {"more than 2^28 pixels", Bmp(InfoHeader(16385, 16384, 24), {}, {})},
      {"60000 x 60000 RLE8", Bmp(InfoHeader(60000, 60000, 8, 1), Table({A}), {0, 1})},
      {"4097 x 4096 RLE8", Bmp(InfoHeader(4097, 4096, 8, 1), Table({A}), {0, 1})},
      {"8192 x 4096 RLE4", Bmp(InfoHeader(8192, 4096, 4, 2), Table({A}), {0, 1})},
      {"2^31 rows top-down", Bmp(InfoHeader(1, INT32_MIN, 24), {}, {})},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.file), kBitmapNotValid) << c.name;
}

TEST(BmpReader, FilesCutShort) {
  // The second row sets only two of its four pixels before the end code, which still counts as
  // complete.
  const Bytes rle8 = Bmp(InfoHeader(4, 2, 8, 1, 2), Table({A, B}), {0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01});
  const Bytes paletted = Bmp(InfoHeader(2, 2, 8, 0, 2), Table({A, B}), Bytes(8, 1));
  const Bytes bitFields = [] {
    Bytes masks;
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(masks, m);
    return Bmp(InfoHeader(2, 2, 16, 3), masks, Bytes(8, 0));
  }();
  auto cut = [](const Bytes& b, std::size_t size) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size)); };
  struct Case {
    const char* name;
    Bytes file;
  };
  // The cut positions follow from the layout. In paletted the info header ends at 54, the table at
  // 62 and the file at 70; in bitFields the masks run from 54 to 66, so 60 falls inside the second
  // one. 16384 x 16384 is exactly 2^28 pixels, so it passes the size limit and fails for want of
  // data instead.
  const Case cases[] = {
      {"signature only", Bytes{'B', 'M'}},
      {"first byte only", Bytes{'B'}},
      {"file header only", cut(paletted, 14)},
      {"inside the info header", cut(paletted, 30)},
      {"inside the bit-field masks", cut(bitFields, 60)},
      {"inside the colour table", cut(paletted, 58)},
      {"colour table, no pixels", cut(paletted, 62)},
      {"last pixel byte missing", cut(paletted, paletted.size() - 1)},
      {"pixel offset past the end", [&] { Bytes b = paletted; b[10] = 0xFF; b[11] = 0x7F; return b; }()},
      {"16384 x 16384 announced, no pixels", Bmp(InfoHeader(16384, 16384, 24), {}, Bytes(64, 0))},
      {"RLE8 without its last row", cut(rle8, rle8.size() - 4)},
      {"RLE8 inside a literal run", Bmp(InfoHeader(8, 1, 8, 1, 2), Table({A, B}), {0x00, 0x05, 0x01, 0x01})},
      {"RLE8 inside a move", Bmp(InfoHeader(8, 2, 8, 1, 2), Table({A, B}), {0x00, 0x02, 0x01})},
      {"RLE8 with no data", Bmp(InfoHeader(8, 2, 8, 1, 2), Table({A, B}), {})},
      {"RLE4 half a row", Bmp(InfoHeader(8, 1, 4, 2), Table16(), {0x04, 0x11})},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.file), kStreamReadError) << c.name;

  // The complete files read.
  for (const Bytes& b : {rle8, paletted, bitFields}) EXPECT_EQ(ErrorOf(b), "(no error)");
}

TEST(BmpReader, RunLengthDataMayEndWithTheLastRowInsteadOfTheEndCode) {
  struct Case {
    const char* name;
    Bytes rle;
  };
  // Index 1 shows B, while a pixel never written would show index 0, which is A. Finding B at the
  // top left therefore proves that the second row was drawn. In the last case the run after the
  // move is expected to land in the top row, although the move goes five rows up in a picture of
  // two.
  const Case cases[] = {
      {"end of row after the last row", {0x02, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00}},
      {"last row full", {0x02, 0x01, 0x00, 0x00, 0x02, 0x01}},
      {"a move that leaves the picture", {0x00, 0x02, 0x00, 0x05, 0x02, 0x01}},
  };
  for (const Case& c : cases) {
    Picture p = DecodeBmp(Bmp(InfoHeader(2, 2, 8, 1, 2), Table({A, B}), c.rle));
    ASSERT_EQ(p.Width(), 2) << c.name;
    EXPECT_EQ(p.Pixel(0, 0), B) << c.name;
  }
}

TEST(BmpReader, PixelValuesPastTheColourTableShowBlack) {
  // The table has one entry, so index 9 has no colour; the file is still accepted.
  Picture p = DecodeBmp(Bmp(InfoHeader(2, 1, 8, 0, 1), Table({A}), {0, 9, 0, 0}));
  EXPECT_EQ(p.Pixel(0, 0), A);
  EXPECT_EQ(p.Pixel(1, 0), K);
}

TEST(BmpReader, PixelOffsetIsFollowedWhenItPointsPastTheTable) {
  Bytes b = Bmp(InfoHeader(1, 1, 24), {}, {0xEF, 0xCD, 0xAB, 0, 0x56, 0x34, 0x12, 0});
  // Byte 10 is the low byte of the pixel offset. It goes from 54 to 58, past the bytes of B, and
  // the reader finds A.
  b[10] += 4;  // skip the first four bytes of what follows the header
  EXPECT_EQ(DecodeBmp(b).Pixel(0, 0), A);
  b[10] = 20;  // into the header: ignored, the pixels follow the header
  EXPECT_EQ(DecodeBmp(b).Pixel(0, 0), B);
}

TEST(BmpReader, FilesThatCannotBeOpened) {
  TempDir dir;
  const std::string missing = dir.File("missing.bmp");
  try {
    // The message must hold the absolute path and the system's own reason.
    ReadBmpFile(missing);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + AbsolutePath(missing) + "\". No such file or directory");
  }
  // A named pipe is refused at once instead of waiting for a writer.
  const std::string fifo = dir.File("pipe.bmp");
  // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a reader that waited would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    ReadBmpFile(fifo);
    FAIL() << "no error";
  } catch (const Error& e) {
    // A result of 0 from rfind with start 0 means that the text begins with this prefix. The
    // reason after it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + AbsolutePath(fifo) + "\". ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace rastik
