#pragma once

// What the import and export tests build their scenes from: surfaces,
// palettes, archives, and a full scan for the nearest colour to check the
// importers' matching against.

#include <cstdint>
#include <random>
#include <vector>

#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik::testing {

// 0xRRGGBB of entry i.
inline std::uint32_t EntryColour(const Palette& p, int i) {
  return static_cast<std::uint32_t>((p[4 * i + 2] << 16) | (p[4 * i + 1] << 8) | p[4 * i]);
}

inline void SetEntry(Palette& p, int i, std::uint32_t rgb, std::uint8_t fourth) {
  p[4 * i + 0] = static_cast<std::uint8_t>(rgb);
  p[4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
  p[4 * i + 2] = static_cast<std::uint8_t>(rgb >> 16);
  p[4 * i + 3] = fourth;
}

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t size) {
  std::vector<std::uint8_t> b(size);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

// An 8-bit surface of the view's size with the palette applied.
inline TDIB ViewSurface(const ViewState& view, const Palette& palette = GreyRamp()) {
  TDIB d;
  d.SetBitCount(8);
  d.ChangeWidth(view.width);
  d.ChangeHeight(view.height);
  d.ColourTable() = palette;
  d.ApplyPalette();
  return d;
}

// A w x h surface of random pixels with a random palette.
inline TDIB RandomSurface(std::int32_t w, std::int32_t h, unsigned seed) {
  std::mt19937 rng(seed);
  TDIB s = ViewSurface(ViewState{0, w, h, 8});
  for (auto& b : s.ColourTable()) b = static_cast<std::uint8_t>(rng());
  s.ApplyPalette();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.WritePixel(x, y, rng());
  return s;
}

inline TextureBuffer Archive(const std::vector<std::uint8_t>& bytes) {
  TextureBuffer t;
  t.Assign(bytes);
  return t;
}

inline std::vector<std::uint8_t> Contents(const TextureBuffer& t) {
  return std::vector<std::uint8_t>(t.Data(), t.Data() + t.Size());
}

// Full scan: the nearest of the first `entries` entries by red, green and
// blue, the lowest of equally near ones.
inline int NearestAmong(const Palette& p, int entries, std::uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < entries; ++i) {
    const long dr = p[4 * i + 2] - static_cast<long>((rgb >> 16) & 0xFF);
    const long dg = p[4 * i + 1] - static_cast<long>((rgb >> 8) & 0xFF);
    const long db = p[4 * i] - static_cast<long>(rgb & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace rastik::testing
