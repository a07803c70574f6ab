#include "palette/texture_palette.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "palette/palette_score.h"

namespace rastik {
namespace {

// So many pairs of neighbours, and of pixels taken at random, are compared.
constexpr std::int64_t kPairs = 4096;
// A palette beside the texture (so many bytes from it at most) is taken
// unless another shows its neighbours a third nearer in colour: archives
// keep a texture's palette beside it.
constexpr std::int64_t kBeside = 1024;
constexpr double kAlike = 1.5;

int ColourDistance(const Palette& palette, std::uint8_t a, std::uint8_t b) {
  const std::uint8_t* p = palette.data() + 4 * a;
  const std::uint8_t* q = palette.data() + 4 * b;
  return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

// How far apart in colour neighbours are against pixels taken at random:
// small for a picture, near 1 for a palette that scatters it, and 1 when
// the palette shows every pixel alike.
double Scatter(const TDIB& texture, const Palette& palette) {
  const std::int32_t w = texture.Width(), h = texture.Height();
  const std::int64_t pixels = std::int64_t{w} * h;
  if (w < 2 || h < 2) return 1;
  const std::int64_t every = std::max<std::int64_t>(1, 2 * pixels / kPairs);
  double near = 0, far = 0;
  std::int64_t k = 0;
  for (std::int32_t y = 0; y + 1 < h; ++y) {
    const std::uint8_t* row = texture.Scanline(y);
    const std::uint8_t* below = texture.Scanline(y + 1);
    for (std::int32_t x = 0; x + 1 < w; ++x, ++k) {
      if (k % every != 0) continue;
      near += ColourDistance(palette, row[x], row[x + 1]) + ColourDistance(palette, row[x], below[x]);
      // Two pixels as far apart in the picture as the steps take them.
      const std::int64_t i = (k * 7919) % pixels, j = (k * 104729 + pixels / 2) % pixels;
      far += 2 * ColourDistance(palette, texture.Scanline(static_cast<std::int32_t>(i / w))[i % w],
                                texture.Scanline(static_cast<std::int32_t>(j / w))[j % w]);
    }
  }
  return far > 0 ? near / far : 1;
}

}  // namespace

std::optional<PaletteCandidate> BestPaletteFor(std::span<const std::uint8_t> archive, const TDIB& texture,
                                           std::int64_t begin, std::int64_t end, std::int32_t bpp,
                                           std::span<const PaletteCandidate> candidates) {
  // A candidate's bytes: 2 or 4 an entry.
  auto length = [](const PaletteCandidate& c) { return std::int64_t{c.entries} * EntryBytes(c.form); };
  auto apart = [&](const PaletteCandidate& c) {
    return std::max<std::int64_t>({std::int64_t{0}, begin - (c.offset + length(c)), c.offset - end});
  };
  // What looks like a palette among the texture's own bytes is its pixels.
  std::vector<PaletteCandidate> nearest;
  for (const PaletteCandidate& c : candidates)
    if (c.offset + length(c) <= begin || c.offset >= end) nearest.push_back(c);
  const std::size_t kept = std::min(kNearestPalettes, nearest.size());
  std::partial_sort(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(kept), nearest.end(),
                    [&](const PaletteCandidate& a, const PaletteCandidate& b) {
                      return apart(a) != apart(b) ? apart(a) < apart(b) : a.offset < b.offset;
                    });
  std::vector<double> scatter(kept);
  for (std::size_t i = 0; i < kept; ++i) scatter[i] = Scatter(texture, CandidatePalette(archive, nearest[i], bpp));
  if (kept == 0) return std::nullopt;
  const double least = *std::min_element(scatter.begin(), scatter.end());
  for (std::size_t i = 0; i < kept; ++i)
    if (scatter[i] <= least * (apart(nearest[i]) <= kBeside ? kAlike : 1.0)) return nearest[i];
  return std::nullopt;
}

}  // namespace rastik
