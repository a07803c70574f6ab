/*
 * Orders palette candidates by how well they colour one given picture. The picture is boiled down
 * once to counts of its indices and of the unlike indices that touch, and each candidate's colours
 * are then weighed against those counts without going back to the pixels. The smoothness that
 * results is combined with the candidate's own score into a rank, and the list is sorted by it.
 * FindPalettesForPicture runs the whole chain from archive to ranked list, while the other entry
 * points take candidates already found.
 */
#include "palette/palette_ranking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rastik {
namespace {

// The difference of two entries' colours (red, green, blue and fourth
// byte), at most 200: an edge in a picture is an edge however strong, and
// a palette that softens the picture's lines or letters does not make it
// look more like one; where it should be smooth is what tells.
std::int32_t ColourDistance(const Palette& p, std::size_t a, std::size_t b) {
  std::int32_t sum = 0;
  for (std::size_t c = 0; c < 4; ++c) sum += std::abs(p[4 * a + c] - p[4 * b + c]);
  // Differences of 100, 80, 60 and 0 add up to 240 and count as 200.
  return std::min(sum, 200);
}

}  // namespace

PictureIndexPairs::PictureIndexPairs(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                                     std::int32_t entries)
    : used_(static_cast<std::size_t>(std::clamp(entries, 1, kPaletteEntries)), 0) {
  const std::size_t n = used_.size();
  // Leaves the pair and index lists empty, for which Smoothness answers 0.
  if (width < 1 || height < 1 || indices.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  // An n x n table of which only the cells with row below column fill up, since meet puts the
  // smaller index first.
  std::vector<std::uint32_t> counts(n * n, 0);
  const auto at = [&](std::int32_t x, std::int32_t y) {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  };
  const auto meet = [&](std::uint8_t a, std::uint8_t b) {
    // An index past the entries would count in a wrong cell or outside the table.
    if (a >= n || b >= n) return;
    if (a != b) ++counts[std::min(a, b) * n + std::max(a, b)];
  };
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t here = at(x, y);
      if (here < n) {
        ++used_[here];
        ++pixels_;
      }
      // Looking only right and down counts each touching pair once: a picture 3 wide and 2 high
      // has 4 pairs side by side and 3 one above the other.
      if (x + 1 < width) meet(here, at(x + 1, y));
      if (y + 1 < height) meet(here, at(x, y + 1));
    }
  // Keeps only what occurs, because Smoothness walks these lists again for every candidate.
  for (std::size_t a = 0; a < n; ++a) {
    if (used_[a]) usedIndices_.push_back(static_cast<std::uint16_t>(a));
    for (std::size_t b = a + 1; b < n; ++b)
      if (counts[a * n + b])
        pairs_.push_back({static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), counts[a * n + b]});
  }
}

// An empty surface passes on no indices, which the constructor takes as a picture without pairs.
PictureIndexPairs PictureIndexPairs::Of(const TDIB& surface, std::int32_t entries) {
  const std::int32_t w = surface.Width(), h = surface.Height();
  std::vector<std::uint8_t> indices;
  if (!surface.IsEmpty() && w > 0 && h > 0) {
    indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x)
        indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(surface.ReadPixel(x, y) & 0xFF);
  }
  return PictureIndexPairs(indices, w, h, entries);
}

// For a row of indices 0, 1, 2 whose colours differ by 10, 10 and, between 0 and 2, by 20,
// neighbours differ by 10 on average and random pairs by 13.3, which gives 1 - 0.75 = 0.25.
double PictureIndexPairs::Smoothness(const Palette& palette) const {
  // Pixels of one index look alike in any palette; what tells palettes
  // apart is where the index changes.
  double neighbours = 0, neighbourPairs = 0;
  for (const Pair& p : pairs_) {
    neighbours += static_cast<double>(p.count) * ColourDistance(palette, p.a, p.b);
    neighbourPairs += p.count;
  }
  double random = 0, randomPairs = 0;
  for (std::size_t i = 0; i < usedIndices_.size(); ++i)
    for (std::size_t j = i + 1; j < usedIndices_.size(); ++j) {
      const std::uint16_t a = usedIndices_[i], b = usedIndices_[j];
      // The number of pixel pairs with these two indices: 3 pixels of one and 5 of the other make
      // 15. Multiplying as doubles keeps large counts from overflowing 32 bits.
      const double weight = static_cast<double>(used_[a]) * used_[b];
      random += weight * ColourDistance(palette, a, b);
      randomPairs += weight;
    }
  // Guards both divisions: no pairs when one index is used, no random difference when all used
  // colours are equal.
  if (neighbourPairs == 0 || randomPairs == 0 || random <= 0) return 0;
  return std::max(0.0, 1 - (neighbours / neighbourPairs) / (random / randomPairs));
}

std::vector<RankedPalette> RankPalettesForPicture(std::span<const std::uint8_t> archive,
                                                  const std::vector<PaletteCandidate>& candidates,
                                                  const PictureIndexPairs& picture, std::int32_t viewBpp) {
  std::vector<RankedPalette> ranked;
  ranked.reserve(candidates.size());
  for (const PaletteCandidate& c : candidates) {
    const double smooth = picture.Smoothness(CandidatePalette(archive, c, viewBpp));
    // Smoothness outweighs score: 0.4096 with smoothness 0.48 ranks 0.8 x 0.25 = 0.2, ahead of a
    // score of 1 with 0.38 at 0.16. The 0.02 keeps candidates of smoothness 0 ordered by their
    // score instead of all tying at 0.
    ranked.push_back({c, smooth, std::sqrt(std::sqrt(std::max(0.0, c.score))) * (0.02 + smooth) * (0.02 + smooth)});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedPalette& a, const RankedPalette& b) { return a.rank > b.rank; });
  return ranked;
}

RankedPaletteScan FindPalettesForPicture(std::span<const std::uint8_t> archive, const TDIB& shown,
                                         std::int32_t viewBpp, const ScanControl& control) {
  const PaletteScan scan = FindPaletteCandidates(archive, viewBpp, control);
  // The entry count follows the same rule as in FindPaletteCandidates, so the picture's indices
  // and the candidates' entries cover the same range.
  const PictureIndexPairs picture = PictureIndexPairs::Of(shown, viewBpp == 4 ? 16 : 256);
  return {RankPalettesForPicture(archive, scan.candidates, picture, viewBpp), scan.complete};
}

std::optional<RankedPalette> BestPaletteForPicture(std::span<const std::uint8_t> archive,
                                                   const std::vector<PaletteCandidate>& candidates,
                                                   const PictureIndexPairs& picture, std::int32_t viewBpp) {
  std::vector<RankedPalette> ranked = RankPalettesForPicture(archive, candidates, picture, viewBpp);
  if (ranked.empty()) return std::nullopt;
  return ranked.front();
}

std::string DescribeCandidate(const PaletteCandidate& candidate, std::optional<double> picture) {
  char text[96];
  std::snprintf(text, sizeof text, "palette %.2f", candidate.score);
  std::string out = text;
  // Tests whether a value was given, not its size, so a smoothness of 0 still shows as 0.00.
  if (picture) {
    std::snprintf(text, sizeof text, " \u00b7 picture %.2f", *picture);
    out += text;
  }
  if (candidate.parts.translucent) out += " \u00b7 translucent";
  if (candidate.form == PaletteEntryForm::k16) out += " \u00b7 16-bit";
  return out;
}

}  // namespace rastik
