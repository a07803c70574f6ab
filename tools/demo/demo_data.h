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
};

inline constexpr int kBannerIndex = 1;
inline constexpr int kTowerIndex = 2;

DemoSet MakeDemoSet();

// Writes demo.txd, demo.bml, demo.act and demo.tm2 into the folder.
void WriteDemoFiles(const DemoSet& set, const std::string& folder);

}  // namespace rastik::demo
