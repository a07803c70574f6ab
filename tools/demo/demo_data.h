#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texture/colour_table.h"

namespace rastik::demo {

// One texture of the demo archive, as it was drawn.
struct DemoTexture {
  std::string name;
  std::int32_t offset = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bpp = 8;
  std::int32_t paletteOffset = 0;   // where its palette is stored in the archive
  std::vector<std::uint8_t> pixels;  // one index a pixel, top row first
  Palette palette{};                 // in plain order, as a surface holds it
};

// Everything the demo files hold, made from nothing but code: no game's or
// other tool's data.
struct DemoSet {
  std::vector<DemoTexture> textures;
  std::vector<std::uint8_t> txd;  // samples/demo.txd
  std::vector<std::uint8_t> bml;  // samples/demo.bml: one bookmark per texture
  std::vector<std::uint8_t> act;  // samples/demo.act: a night-time palette for the tower
  std::vector<std::uint8_t> tm2;  // samples/demo.tm2: a new banner, fits texture kBannerIndex
  std::vector<std::uint8_t> tm2Pixels;  // the TIM2 picture's indices, top row first
  Palette tm2Palette{};
  // samples/demo-tim2.txd: filler with one TIM2 file at kTim2FileOffset of
  // two pictures, a 4-bit sign with a day and a night palette, then an
  // 8-bit ball, as games keep TIM2 files inside their archives.
  std::vector<std::uint8_t> tim2Archive;
  // samples/demo-ps2.txd: filler with two PS2 texture dictionaries at
  // kDictionaryOffsets: a 3.3.0.2 one with a 4-bit 16 x 16 flag (stored
  // 32 x 16), 64 x 64 8-bit bricks with three levels and a 32-bit sky, and a
  // 3.1.0.0 one with a 4-bit sign in plain rows and 16-bit palette entries.
  std::vector<std::uint8_t> dictionaryArchive;
  // samples/demo-raw.txd: filler with copies of three of the textures
  // (kRawTextures: the tower, the tiles and the grid) and no header, each
  // at 16 bytes past a round offset and followed by its palette, as
  // archives without headers keep them.
  std::vector<std::uint8_t> rawArchive;
};

inline constexpr int kBannerIndex = 1;
inline constexpr int kTowerIndex = 2;
inline constexpr int kTilesIndex = 3;
inline constexpr int kGlowIndex = 5;
inline constexpr std::int32_t kTim2FileOffset = 0x2A54;
inline constexpr std::int32_t kDictionaryOffsets[] = {0x404, 0x4000};
struct RawTexturePlace {
  int texture;            // of DemoSet::textures
  std::int32_t offset;    // where its pixels start in demo-raw.txd; its palette follows them
};
inline constexpr RawTexturePlace kRawTextures[] = {{kTowerIndex, 0x1A40}, {kTilesIndex, 0x6C90}, {0, 0xA3B0}};

DemoSet MakeDemoSet();

// Writes demo.txd, demo.bml, demo.act, demo.tm2, demo-tim2.txd,
// demo-ps2.txd and demo-raw.txd into the folder.
void WriteDemoFiles(const DemoSet& set, const std::string& folder);

}  // namespace rastik::demo
