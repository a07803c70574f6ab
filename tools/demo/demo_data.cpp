#include "demo_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "bookmarks/bookmark_file.h"
#include "common/file_io.h"
#include "dictionary_builder.h"
#include "font5x7.h"
#include "palette/stored_palette.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/texture_codec.h"

namespace rastik::demo {
namespace {

constexpr std::uint8_t kReserved = 0x80;  // the fourth byte consoles keep in stored palettes

// A drawing surface of one palette index per byte, rows from the top, whatever depth the picture
// is stored at later. Nothing here limits an index to 15, so drawings meant for 4 bits must keep
// to 0 to 15 themselves.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  Canvas(int width, int height, std::uint8_t fill = 0) : w(width), h(height), px(std::size_t(width) * height, fill) {}
  // Points outside the canvas are dropped, so shapes and text may run over an edge without writing
  // into a neighbouring row.
  void Set(int x, int y, int v) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[std::size_t(y) * w + x] = std::uint8_t(v);
  }
  // The right and bottom edges are exclusive: Rect(0, 0, 256, 3, v) fills rows 0 to 2.
  void Rect(int x0, int y0, int x1, int y1, int v) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, v);
  }
  void Text(std::string_view text, int x, int y, int scale, int v) {
    DrawText(text, x, y, scale, [&](int px_, int py) { Set(px_, py, v); });
  }
};

// Takes red, green, blue but stores blue first, the order Palette uses throughout. Values outside
// 0 to 255 are clamped rather than wrapped.
void SetRgb(Palette& p, int i, int r, int g, int b) {
  p[4 * i + 0] = std::uint8_t(std::clamp(b, 0, 255));
  p[4 * i + 1] = std::uint8_t(std::clamp(g, 0, 255));
  p[4 * i + 2] = std::uint8_t(std::clamp(r, 0, 255));
  p[4 * i + 3] = kReserved;
}

// Every entry a colour of its own, so that a picture exported and imported
// again maps each pixel back to the index it came from.
void MakeDistinct(Palette& p) {
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 256; ++i) {
    // The key leaves out the fourth byte, so entries differing only there still count as equal. On
    // a clash blue goes up by one, wrapping from 255 to 0. At most 255 colours are taken before
    // any entry, so one of the 256 blues is free and the loop ends. The lowest entry of a colour
    // keeps it.
    auto key = [&] { return std::uint32_t(p[4 * i]) | p[4 * i + 1] << 8 | p[4 * i + 2] << 16; };
    while (seen.count(key())) p[4 * i] = std::uint8_t(p[4 * i] + 1);
    seen.insert(key());
  }
}

// Entries 0 and 1 are backgrounds, 2 to 13 a colour wheel, 14 and 15 yellow and white for text and
// frames. Entries from 16 up keep the grey ramp.
Palette Rainbow16() {
  Palette p = GreyRamp();
  SetRgb(p, 0, 0, 0, 0);
  SetRgb(p, 1, 16, 24, 96);
  for (int i = 2; i <= 13; ++i) {
    // Twelve entries cover the six sectors of the wheel in half steps. Entry 3 has hue 0.5, sector
    // 0 and f 0.5, which gives red 255 and green 127, an orange.
    const double hue = (i - 2) / 12.0 * 6.0;
    const int sector = int(hue);
    const double f = hue - sector;
    int r = 0, g = 0, b = 0;
    const int up = int(255 * f), down = int(255 * (1 - f));
    switch (sector) {
      case 0: r = 255, g = up; break;
      case 1: r = down, g = 255; break;
      case 2: g = 255, b = up; break;
      case 3: g = down, b = 255; break;
      case 4: r = up, b = 255; break;
      default: r = 255, b = down; break;
    }
    SetRgb(p, i, r, g, b);
  }
  SetRgb(p, 14, 255, 220, 40);
  SetRgb(p, 15, 255, 255, 255);
  return p;
}

DemoTexture Grid() {
  // The two hexadecimal numbers are the places of the pixels and of the palette in the archive.
  // These pixels take 0x4000 bytes and end at 0x5000, below the banner at 0x6000.
  DemoTexture t{"Grid 128x128 8-bit", 0x1000, 128, 128, 8, 0x22000, {}, GreyRamp()};
  Canvas c(128, 128);
  // The sum x + y runs from 0 to 254, which this scales to indices 16 to 255, leaving the low
  // entries for lines and lettering.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) c.Set(x, y, 16 + (x + y) * 239 / 254);
  // Drawn after the gradient and before the text, so that lines cover the one and the letters
  // cover the lines.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (x % 16 == 0 || y % 16 == 0) c.Set(x, y, 1);
  c.Rect(0, 0, 12, 4, 4);  // an L in the top-left corner shows which way is up
  c.Rect(0, 0, 4, 12, 4);
  c.Text("RASTIK", 10, 22, 2, 2);
  c.Text("GRID", 10, 56, 3, 3);
  c.Text("8 BIT", 10, 100, 2, 0);
  t.pixels = c.px;
  SetRgb(t.palette, 0, 0, 0, 0);
  SetRgb(t.palette, 1, 255, 255, 255);
  SetRgb(t.palette, 2, 230, 30, 30);
  SetRgb(t.palette, 3, 255, 220, 0);
  SetRgb(t.palette, 4, 30, 200, 60);
  // One colour for each gradient index: 16 is (20, 0, 255) and 255 is (79, 239, 136).
  for (int i = 16; i < 256; ++i) SetRgb(t.palette, i, 20 + (i - 16) / 4, i - 16, 255 - (i - 16) / 2);
  return t;
}

DemoTexture Banner() {
  DemoTexture t{"Banner 256x64 4-bit", 0x6000, 256, 64, 4, 0x22800, {}, Rainbow16()};
  Canvas c(256, 64, 1);
  c.Rect(0, 0, 256, 3, 15);
  c.Rect(0, 61, 256, 64, 15);
  c.Rect(0, 0, 3, 64, 15);
  c.Rect(253, 0, 256, 64, 15);
  c.Text("TXD DEMO", 32, 10, 4, 14);
  // A strip through the whole colour wheel: x = 6 gives index 2 and x = 249 gives 2 + 2916 / 244 =
  // 13, so the frame and text entries are never touched.
  for (int x = 6; x < 250; ++x)
    for (int y = 46; y < 56; ++y) c.Set(x, y, 2 + (x - 6) * 12 / 244);
  t.pixels = c.px;
  return t;
}

DemoTexture Tower() {
  DemoTexture t{"Tower 64x256 8-bit", 0x9000, 64, 256, 8, 0x22C00, {}, GreyRamp()};
  Canvas c(64, 256);
  // The sky gradient rises from index 32 at the top to 127 at the bottom; the water drawn next
  // covers its last 32 rows.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 64; ++x) c.Set(x, y, 32 + y * 96 / 256);
  // Stripes six pixels wide, moved two pixels per row, give slanting waves from just two entries.
  for (int y = 224; y < 256; ++y)
    for (int x = 0; x < 64; ++x) c.Set(x, y, ((x + 2 * y) % 12) < 6 ? 128 : 129);
  // The tower widens from 12 pixels at row 80 to 30 at row 223, since half goes from 6 to 6 + 1430
  // / 144 = 15. Its colour changes every 16 rows, starting with white.
  for (int y = 80; y < 224; ++y) {
    const int half = 6 + (y - 80) * 10 / 144;
    c.Rect(32 - half, y, 32 + half, y + 1, ((y - 80) / 16) % 2 ? 2 : 1);
  }
  c.Rect(26, 64, 38, 80, 3);  // the lamp
  // The roof grows from 2 pixels at row 52 to 12 at row 63, the width of the lamp below it.
  for (int y = 52; y < 64; ++y) c.Rect(32 - (y - 52) / 2 - 1, y, 32 + (y - 52) / 2 + 1, y + 1, 4);
  // Both beams climb one row for every four pixels away from the lamp, from row 72 to row 66 at
  // the edges.
  for (int x = 0; x < 26; ++x) c.Set(x, 72 - (26 - x) / 4, 5);  // beams
  for (int x = 38; x < 64; ++x) c.Set(x, 72 - (x - 38) / 4, 5);
  c.Text("N", 2, 2, 2, 1);
  t.pixels = c.px;
  SetRgb(t.palette, 0, 0, 0, 0);
  SetRgb(t.palette, 1, 250, 250, 250);
  SetRgb(t.palette, 2, 200, 20, 20);
  SetRgb(t.palette, 3, 255, 240, 120);
  SetRgb(t.palette, 4, 50, 50, 60);
  SetRgb(t.palette, 5, 255, 255, 170);
  for (int i = 32; i < 128; ++i) {
    const int k = i - 32;  // night blue at the top, dawn orange at the horizon
    SetRgb(t.palette, i, 20 + k * 2, 30 + k, 110 + k / 2);
  }
  SetRgb(t.palette, 128, 10, 60, 140);
  SetRgb(t.palette, 129, 40, 100, 180);
  // The picture draws no index above 129; these entries only give the rest of the palette some
  // colour.
  for (int i = 130; i < 256; ++i) SetRgb(t.palette, i, i, 255 - i, (i * 3) & 255);
  return t;
}

DemoTexture Tiles() {
  Palette p = GreyRamp();
  const int rgb[16][3] = {{0, 0, 0},     {240, 240, 240}, {60, 60, 70},  {220, 60, 40},  {250, 200, 30}, {40, 160, 70},
                          {40, 90, 200}, {160, 60, 180},  {20, 200, 200}, {120, 70, 30}, {255, 140, 170}, {90, 200, 120},
                          {30, 30, 120}, {200, 200, 90},  {100, 100, 100}, {255, 255, 0}};
  for (int i = 0; i < 16; ++i) SetRgb(p, i, rgb[i][0], rgb[i][1], rgb[i][2]);
  DemoTexture t{"Tiles 128x128 4-bit", 0xE000, 128, 128, 4, 0x23400, {}, p};
  Canvas c(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Squared distance from the centre of the disc, compared with squared radii to avoid a root.
      // The tests below run in order of depth: the ring covers the squares and the diagonal covers
      // both, because the last assignment wins.
      const int d2 = (x - 64) * (x - 64) + (y - 70) * (y - 70);
      int v = ((x / 16 + y / 16) % 2) ? 1 : 2;
      if (d2 < 40 * 40) v = 3;
      if (d2 >= 40 * 40 && d2 < 44 * 44) v = 4;
      if (std::abs(x - y) < 2) v = 6;
      c.Set(x, y, v);
    }
  c.Text("0123", 4, 4, 3, 15);
  c.Text("4BIT", 40, 112, 2, 5);
  t.pixels = c.px;
  return t;
}

DemoTexture Ball() {
  DemoTexture t{"Ball 256x256 8-bit", 0x11000, 256, 256, 8, 0x23800, {}, GreyRamp()};
  Canvas c(256, 256);
  // The background uses indices 16 to 143 and the ball 144 and up, so each has its own colour ramp
  // in the palette below.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) c.Set(x, y, (x % 32 == 0 || y % 32 == 0) ? 1 : 16 + y / 2);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // An ellipse 100 pixels to each side and 16 up and down. It is drawn before the ball, which
      // therefore stays whole where they meet.
      const double sx = (x - 128) / 100.0, sy = (y - 206) / 16.0;
      if (sx * sx + sy * sy < 1) c.Set(x, y, 2);  // shadow
    }
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double dx = (x - 128) / 80.0, dy = (y - 120) / 80.0;
      const double r2 = dx * dx + dy * dy;
      if (r2 >= 1) continue;
      // With dx and dy inside the unit circle, dz is the height of a unit sphere there, so (dx,
      // dy, dz) is the surface normal. Skipping r2 >= 1 first keeps the root real.
      const double dz = std::sqrt(1 - r2);
      // Dot product with a light from the upper left and towards the viewer; y grows downwards,
      // hence the minus. Parts turned away are held at 0, index 144.
      const double light = std::max(0.0, (-0.5 * dx - 0.6 * dy + 0.62 * dz));
      c.Set(x, y, 144 + int(std::min(1.0, light) * 111));
    }
  c.Text("8 BIT BALL", 8, 8, 2, 3);
  t.pixels = c.px;
  SetRgb(t.palette, 0, 0, 0, 0);
  SetRgb(t.palette, 1, 90, 90, 120);
  SetRgb(t.palette, 2, 25, 20, 35);
  SetRgb(t.palette, 3, 255, 255, 255);
  for (int i = 16; i < 144; ++i) SetRgb(t.palette, i, 40 + (i - 16) / 4, 20 + (i - 16) / 2, 70 + (i - 16) / 3);
  for (int i = 144; i < 256; ++i) {
    const int k = i - 144;
    SetRgb(t.palette, i, 80 + k * 3 / 2, k * 2 / 3, 20 + k / 3);
  }
  return t;
}

// A glow in 16 colours that fade out: its palette's fourth bytes ramp from
// clear to 0x80 with the colours, and it is stored after the pixels behind
// a 4-byte count of its entries, at a multiple of 4 that is no multiple of 16.
DemoTexture Glow() {
  DemoTexture t{"Glow 64x64 4-bit", 0x24000, 64, 64, 4, 0x24804, {}, GreyRamp()};
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double r = std::sqrt((x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5));
      c.Set(x, y, std::clamp(int(16 - r / 2), 0, 15));
    }
  t.pixels = c.px;
  for (int i = 0; i < 16; ++i) {
    SetRgb(t.palette, i, 120 + i * 9, 20 + i * 15, i * i);
    t.palette[4 * i + 3] = std::uint8_t(i * 0x80 / 15);
  }
  return t;
}

// The palette bytes as they lie in the archive. An 8-bit palette also has its blocks swapped,
// while a 4-bit one keeps just its first 16 entries, 64 bytes.
std::vector<std::uint8_t> StoredBytes(const DemoTexture& t) {
  StoredPalette stored = ToStoredForm(t.palette);
  if (t.bpp == 8) SwapPaletteBlocks(stored);
  const std::size_t n = t.bpp == 4 ? 64 : 1024;
  return {stored.begin(), stored.begin() + n};
}

// Indices pass through an 8-bit picture even for 4-bit textures; EncodeView is given the depth to
// store. The pixel list must hold width times height entries.
std::vector<std::uint8_t> Encode(const DemoTexture& t) {
  TDIB picture;
  picture.SetBitCount(8);
  picture.ChangeWidth(t.width);
  picture.ChangeHeight(t.height);
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) picture.WritePixel(x, y, t.pixels[std::size_t(y) * t.width + x]);
  return EncodeView(picture, {t.offset, t.width, t.height, t.bpp});
}

// Filler between the textures: noise with runs of zeros, as archives have.
std::vector<std::uint8_t> Filler(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // A fixed seed keeps the archives identical from run to run. It must not be zero, since these
  // shifts and xors would then give nothing but zeros.
  std::uint32_t s = 0x2545F491;
  // Of every three blocks of 512 bytes the first is zero and the other two are noise. The
  // generator steps on through the zero blocks too.
  for (std::size_t i = 0; i < size; ++i) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    bytes[i] = (i / 512) % 3 == 0 ? 0 : std::uint8_t(s);
  }
  // Copied without its closing zero byte. The filler has to be at least as long as this text.
  const char title[] = "RASTIK DEMO ARCHIVE - MADE BY tools/demo, NO GAME DATA";
  std::copy(title, title + sizeof title - 1, bytes.begin());
  return bytes;
}

void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// One picture of a TIM2 file: its indices, top row first, and its palettes,
// 16 entries each at 4 bits and 256 at 8.
struct Tim2Picture {
  int width = 0;
  int height = 0;
  int bpp = 4;
  // One index per byte at either depth; Tim2File does the packing.
  std::vector<std::uint8_t> pixels;
  std::vector<Palette> palettes;
  std::uint8_t paletteType = 0x03;  // 32-bit entries; 0x83 when they are in plain order at 8 bits
};

// A TIM2 file: the file header, then each picture's 48-byte header, pixel
// rows (at 4 bits the left pixel in the low nibble) and palettes one after
// the other, entries as red, green, blue, alpha.
std::vector<std::uint8_t> Tim2File(const std::vector<Tim2Picture>& pictures) {
  // The picture count goes into a single byte, so a list must stay within 255 pictures.
  std::vector<std::uint8_t> f = {'T', 'I', 'M', '2', 4, 0, std::uint8_t(pictures.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const Tim2Picture& p : pictures) {
    std::vector<std::uint8_t> pixelBytes;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; x += 8 / p.bpp) {
        // At 4 bits x advances by two and the next pixel is read along with this one, so the width
        // must be even. Indices must stay below 16, or the left pixel would spill into the right
        // one's nibble.
        const std::size_t at = std::size_t(y) * p.width + x;
        pixelBytes.push_back(p.bpp == 8 ? p.pixels[at] : std::uint8_t(p.pixels[at] | p.pixels[at + 1] << 4));
      }
    const int entries = p.bpp == 4 ? 16 : 256;
    std::vector<std::uint8_t> paletteBytes;
    // Entries go out in index order with no block swap, so an 8-bit picture needs palette type
    // 0x83, as SmallBall sets. The fourth byte is copied as it is.
    for (const Palette& palette : p.palettes)
      for (int i = 0; i < entries; ++i)
        for (int k : {2, 1, 0, 3}) paletteBytes.push_back(palette[4 * i + k]);

    const std::size_t start = f.size();
    const std::uint32_t headerSize = 48;
    // The total counts the header too. For Sign it is 48 + 4096 + 128 = 4272 bytes.
    PutLE32(f, headerSize + std::uint32_t(pixelBytes.size() + paletteBytes.size()));
    PutLE32(f, std::uint32_t(paletteBytes.size()));
    PutLE32(f, std::uint32_t(pixelBytes.size()));
    f.push_back(std::uint8_t(headerSize));
    f.push_back(0);
    // Counts the entries of all palettes together: two palettes of 16 give 32.
    const int colours = entries * int(p.palettes.size());
    f.push_back(std::uint8_t(colours));
    f.push_back(std::uint8_t(colours >> 8));
    f.push_back(0);  // picture format
    f.push_back(1);  // one mipmap level
    f.push_back(p.paletteType);
    f.push_back(std::uint8_t(p.bpp == 4 ? 4 : 5));  // image type
    f.push_back(std::uint8_t(p.width));
    f.push_back(std::uint8_t(p.width >> 8));
    f.push_back(std::uint8_t(p.height));
    f.push_back(std::uint8_t(p.height >> 8));
    // Twenty-four header bytes have been written by now; this fills the other 24 with zeros so
    // that the pixels start right after the stated header size.
    f.resize(start + headerSize, 0);
    f.insert(f.end(), pixelBytes.begin(), pixelBytes.end());
    f.insert(f.end(), paletteBytes.begin(), paletteBytes.end());
  }
  return f;
}

// A sign in 16 colours, shown by day in one palette and by night in the other.
Tim2Picture Sign() {
  Tim2Picture p{128, 64, 4, {}, {GreyRamp(), GreyRamp()}};
  Canvas c(128, 64, 1);
  // Four bands of six rows, indices 2 to 5.
  for (int y = 40; y < 64; ++y) c.Rect(0, y, 128, y + 1, 2 + (y - 40) / 6);  // hills, darker below
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x)
      if ((x - 104) * (x - 104) + (y - 14) * (y - 14) < 81) c.Set(x, y, 6);  // sun or moon
  c.Rect(6, 6, 86, 36, 7);
  c.Rect(8, 8, 84, 34, 8);
  c.Text("TIM2", 12, 11, 3, 9);
  c.Text("2 PALETTES", 68 - 6 * 10, 46, 1, 10);
  p.pixels = c.px;
  const int day[11][3] = {{0, 0, 0},      {120, 190, 250}, {90, 170, 70},  {70, 150, 60},   {50, 130, 50},
                          {40, 110, 40},  {255, 220, 60},  {90, 60, 30},   {250, 240, 210}, {200, 40, 40},
                          {255, 255, 255}};
  const int night[11][3] = {{0, 0, 0},     {15, 20, 60},  {20, 45, 40},   {15, 38, 34},    {10, 30, 28},
                            {6, 24, 22},   {235, 235, 250}, {50, 35, 20}, {250, 220, 110}, {120, 20, 30},
                            {255, 230, 120}};
  // Both palettes colour the same pixels, so an index must mean the same part of the picture in
  // each. Only entries 0 to 10 are drawn; the rest stay grey.
  for (int i = 0; i < 11; ++i) {
    SetRgb(p.palettes[0], i, day[i][0], day[i][1], day[i][2]);
    SetRgb(p.palettes[1], i, night[i][0], night[i][1], night[i][2]);
  }
  return p;
}

// A shaded ball in 256 colours, its entries in plain order.
Tim2Picture SmallBall() {
  Tim2Picture p{64, 64, 8, {}, {GreyRamp()}, 0x83};
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The background takes indices 16 to 79 and the ball 128 upwards, shaded as in Ball. The
      // light vector is slightly shorter than 1, so the brightest index stays within a byte.
      c.Set(x, y, 16 + y);
      const double dx = (x - 32) / 26.0, dy = (y - 30) / 26.0, r2 = dx * dx + dy * dy;
      if (r2 < 1) c.Set(x, y, 128 + int(std::max(0.0, -0.5 * dx - 0.6 * dy + 0.62 * std::sqrt(1 - r2)) * 127));
    }
  c.Text("8 BIT", 3, 3, 1, 1);
  p.pixels = c.px;
  SetRgb(p.palettes[0], 1, 255, 255, 255);
  for (int i = 16; i < 128; ++i) SetRgb(p.palettes[0], i, 30 + i / 2, 60 + i / 3, 90 + i);
  for (int i = 128; i < 256; ++i) SetRgb(p.palettes[0], i, 60 + (i - 128) * 3 / 2, 20 + (i - 128), 120 + (i - 128));
  return p;
}

// The stored bytes of a picture of `width` x `height` indices, top row first,
// drawn into the top-left corner of a level of the stored size.
std::vector<std::uint8_t> LevelBytes(const Canvas& c, std::int32_t storedWidth, std::int32_t storedHeight,
                                     std::int32_t bpp, TextureLayout layout) {
  // The stored size may exceed the canvas, as for the 16-pixel flag in a 32-pixel level, but the
  // canvas must fit inside it.
  TDIB picture;
  picture.SetBitCount(8);
  picture.ChangeWidth(storedWidth);
  picture.ChangeHeight(storedHeight);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) picture.WritePixel(x, y, c.px[std::size_t(y) * c.w + x]);
  return EncodeView(picture, {0, storedWidth, storedHeight, bpp, layout});
}

// 32-bit entries as the console stores them, in block order at 8 bits, 24
// of them at 4 bits.
std::vector<std::uint8_t> DictionaryPalette(const Palette& p, int bpp) {
  // StoredBytes reads just the depth and the palette, so the other fields of this temporary
  // texture can be blank. At 4 bits its 64 bytes are then padded with zeros to 96.
  std::vector<std::uint8_t> bytes = StoredBytes({"", 0, 0, 0, bpp, 0, {}, p});
  if (bpp == 4) bytes.resize(24 * 4, 0);
  return bytes;
}

// A 16 x 16 flag in 16 colours, stored 32 x 16 as swizzled 4-bit levels are.
BuiltTexture Flag() {
  BuiltTexture t;
  t.name = "flag";
  t.width = 16;
  t.height = 16;
  t.depth = 4;
  t.rasterFormat = kPalette4 | kEntries8888;
  Canvas c(16, 16, 1);
  c.Rect(0, 0, 2, 16, 2);  // the pole
  // Nine rows in three stripes of three, indices 3 to 5.
  for (int y = 1; y < 10; ++y) c.Rect(2, y, 15, y + 1, 3 + (y - 1) / 3);
  t.levels = {LevelBytes(c, 32, 16, 4, TextureLayout::kSwizzled)};
  t.palette = DictionaryPalette(Rainbow16(), 4);
  return t;
}

// Bricks in 256 colours with two smaller levels, each drawn at its size.
BuiltTexture Brick() {
  BuiltTexture t;
  t.name = "brick";
  t.mask = "brickm";
  t.width = 64;
  t.height = 64;
  t.rasterFormat = kPalette8 | kEntries8888 | kMipmaps;
  // Makes levels of 64, 32 and 16 pixels, largest first. Sizes derive from the side, so each level
  // shows the same four courses.
  for (int side = 64; side >= 16; side /= 2) {
    Canvas c(side, side);
    const int row = side / 4;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // Every second course moves by half a brick. At side 64 a course is 16 high, a brick 32
        // wide and the shift 16.
        const int shift = (y / row) % 2 ? row : 0;
        const bool mortar = y % row == 0 || (x + shift) % (2 * row) == 0;
        c.Set(x, y, mortar ? 1 : 32 + (x * 7 + y * 13) % 96);
      }
    t.levels.push_back(LevelBytes(c, side, side, 8, TextureLayout::kSwizzled));
  }
  Palette p = GreyRamp();
  SetRgb(p, 0, 0, 0, 0);
  SetRgb(p, 1, 200, 195, 180);
  for (int i = 32; i < 128; ++i) SetRgb(p, i, 120 + (i - 32), 40 + (i - 32) / 3, 30 + (i - 32) / 4);
  t.palette = DictionaryPalette(p, 8);
  return t;
}

// A sky in 32-bit colour: listed, but the view shows palette indices only.
BuiltTexture Sky() {
  BuiltTexture t;
  t.name = "sky";
  t.width = 32;
  t.height = 32;
  t.depth = 32;
  t.rasterFormat = kEntries8888;
  // Four bytes a pixel and no palette, 4096 bytes in all. The factors keep the last row, at 60 +
  // 124 and 120 + 93, within a byte.
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      pixels.insert(pixels.end(), {std::uint8_t(60 + y * 4), std::uint8_t(120 + y * 3), 250, kReserved});
  t.levels = {pixels};
  return t;
}

// A sign in plain 4-bit rows with 16-bit palette entries, as the older
// libraries stored 4-bit textures.
BuiltTexture Sign16() {
  BuiltTexture t;
  t.name = "sign";
  t.width = 32;
  t.height = 16;
  t.depth = 4;
  t.rasterFormat = kPalette4 | kEntries1555;
  Canvas c(32, 16, 1);
  c.Rect(0, 0, 32, 1, 2);
  c.Rect(0, 15, 32, 16, 2);
  c.Text("TXD", 7, 4, 1, 3);
  t.levels = {LevelBytes(c, 32, 16, 4, TextureLayout::kLinear)};
  // Red lowest, five bits each, the alpha bit set.
  for (std::uint16_t entry : {0x8000, 0x8000 | 10 << 10 | 4 << 5 | 2, 0x8000 | 31 << 5 | 31, 0x8000 | 0x7FFF})
    t.palette.insert(t.palette.end(), {std::uint8_t(entry), std::uint8_t(entry >> 8)});
  // Four entries of two bytes each are set; zeros fill the table up to 24 entries, 48 bytes.
  t.palette.resize(24 * 2, 0);
  return t;
}

// Filler with two dictionaries inside: a newer one of three textures and an
// older one of one.
std::vector<std::uint8_t> DictionaryArchive() {
  std::vector<std::uint8_t> archive = Filler(0x5000);
  BuiltDictionary newer;
  newer.stamp = kStamp3302;
  newer.textures = {Flag(), Brick(), Sky()};
  BuiltDictionary older;
  older.stamp = kStamp310;
  older.device = 0;
  older.textures = {Sign16()};
  const BuiltDictionary dictionaries[] = {newer, older};
  // The copy does not check for room: the first dictionary must end before the second one's
  // offset, and the second before the end of the filler.
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::uint8_t> bytes = BuildDictionary(dictionaries[i]).bytes;
    std::copy(bytes.begin(), bytes.end(), archive.begin() + kDictionaryOffsets[i]);
  }
  return archive;
}

// Filler with textures at places that are not round and their palettes
// right after them.
std::vector<std::uint8_t> RawArchive(const std::vector<DemoTexture>& textures) {
  TextureBuffer archive;
  archive.Assign(Filler(0x10000));
  for (const RawTexturePlace& place : kRawTextures) {
    DemoTexture t = textures[static_cast<std::size_t>(place.texture)];
    t.offset = place.offset;
    const std::vector<std::uint8_t> pixels = Encode(t);
    WriteTexture(archive, t.offset, pixels);
    WriteTexture(archive, t.offset + static_cast<std::int32_t>(pixels.size()), StoredBytes(t));
  }
  return {archive.Data(), archive.Data() + archive.Size()};
}

}  // namespace

DemoSet MakeDemoSet() {
  DemoSet set;
  set.textures = {Grid(), Banner(), Tower(), Tiles(), Ball(), Glow()};
  TextureBuffer archive;
  archive.Assign(Filler(0x40000));
  std::vector<TBookmarkNode> bookmarks;
  for (DemoTexture& t : set.textures) {
    MakeDistinct(t.palette);
    WriteTexture(archive, t.offset, Encode(t));
    WriteTexture(archive, t.paletteOffset, StoredBytes(t));
    TBookmarkNode b(t.name, t.offset, t.width, t.height, t.bpp);
    b.Palette = t.palette;
    bookmarks.push_back(b);
  }
  const DemoTexture& glow = set.textures[kGlowIndex];
  WriteTexture(archive, glow.paletteOffset - 4, {16, 0, 0, 0});
  set.txd.assign(archive.Data(), archive.Data() + archive.Size());
  set.bml = BookmarkListBytes(bookmarks);

  // The tower by night: the same picture in other colours.
  const Palette& tower = set.textures[kTowerIndex].palette;
  for (int i = 0; i < 256; ++i) {
    const int r = tower[4 * i + 2], g = tower[4 * i + 1], b = tower[4 * i];
    set.act.push_back(std::uint8_t(r / 3));
    set.act.push_back(std::uint8_t(g / 3));
    set.act.push_back(std::uint8_t(std::min(255, b / 2 + 40)));
  }

  // A new banner with colours of its own.
  const DemoTexture& banner = set.textures[kBannerIndex];
  Canvas c(banner.width, banner.height, 12);
  c.Rect(0, 0, banner.width, 4, 3);
  c.Rect(0, banner.height - 4, banner.width, banner.height, 3);
  c.Text("NEW BANNER!", 29, 22, 3, 15);
  set.tm2Pixels = c.px;
  set.tm2Palette = Rainbow16();
  for (int i = 0; i < 16; ++i) set.tm2Palette[4 * i + 0] = std::uint8_t(255 - set.tm2Palette[4 * i + 0]);
  for (int i = 16; i < 256; ++i) {  // the picture brings 16 entries; the rest stay grey
    for (int k = 0; k < 3; ++k) set.tm2Palette[4 * i + k] = std::uint8_t(i);
    set.tm2Palette[4 * i + 3] = 0;
  }
  set.tm2 = Tim2File({{banner.width, banner.height, 4, set.tm2Pixels, {set.tm2Palette}}});

  set.tim2Archive = Filler(0x8000);
  const std::vector<std::uint8_t> pictures = Tim2File({Sign(), SmallBall()});
  std::copy(pictures.begin(), pictures.end(), set.tim2Archive.begin() + kTim2FileOffset);
  set.dictionaryArchive = DictionaryArchive();
  set.rawArchive = RawArchive(set.textures);
  return set;
}

void WriteDemoFiles(const DemoSet& set, const std::string& folder) {
  std::filesystem::create_directories(folder);
  WriteWholeFile(folder + "/demo.txd", set.txd);
  WriteWholeFile(folder + "/demo.bml", set.bml);
  WriteWholeFile(folder + "/demo.act", set.act);
  WriteWholeFile(folder + "/demo.tm2", set.tm2);
  WriteWholeFile(folder + "/demo-tim2.txd", set.tim2Archive);
  WriteWholeFile(folder + "/demo-ps2.txd", set.dictionaryArchive);
  WriteWholeFile(folder + "/demo-raw.txd", set.rawArchive);
}

}  // namespace rastik::demo
