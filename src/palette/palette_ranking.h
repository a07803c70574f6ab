#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/scan_control.h"
#include "palette/palette_finder.h"
#include "texture/colour_table.h"
#include "texture/tdib.h"

namespace rastik {

// What a picture of palette indices says of the palettes that may colour
// it: how often each index meets each other index in neighbouring pixels
// (side by side and one above the other), and how often each is used.
class PictureIndexPairs {
 public:
  // `indices` holds width x height indices, a row after another; only
  // indices below `entries` (16 or 256) count, the rest are left out.
  PictureIndexPairs(std::span<const std::uint8_t> indices, std::int32_t width, std::int32_t height,
                    std::int32_t entries);
  // The pixels of a surface (its indices, whatever its palette).
  static PictureIndexPairs Of(const TDIB& surface, std::int32_t entries);

  // How much more alike neighbouring pixels of different indices are in the
  // palette's colours (red, green, blue and fourth byte, their differences
  // summed and taken as at most 200) than two pixels of different indices
  // taken at random from the picture: 1 minus the ratio of their mean
  // differences, at least 0; 0 for a picture of one index or one colour. A picture looks like one in the palette that makes it
  // smooth where its indices change.
  double Smoothness(const Palette& palette) const;

 private:
  struct Pair {
    std::uint16_t a, b;  // a < b
    std::uint32_t count;
  };
  std::vector<Pair> pairs_;        // of different indices
  std::vector<std::uint32_t> used_;  // pixels of each index
  std::vector<std::uint16_t> usedIndices_;
  std::uint64_t pixels_ = 0;
};

struct RankedPalette {
  PaletteCandidate candidate;
  double picture = 0;  // Smoothness of the picture in the candidate's colours
  double rank = 0;     // what the ranking orders by, higher first
};

// The candidates in the order that suits the picture: by the fourth root of
// their score as palettes times the square of how smooth they make the
// picture, so that of palettes that pass the one that makes the picture
// look like one comes first; of equal ranks the finder's order stays. `viewBpp` is the depth the
// candidates are read at.
std::vector<RankedPalette> RankPalettesForPicture(std::span<const std::uint8_t> archive,
                                                  const std::vector<PaletteCandidate>& candidates,
                                                  const PictureIndexPairs& picture, std::int32_t viewBpp);

struct RankedPaletteScan {
  std::vector<RankedPalette> palettes;  // in the ranking's order
  bool complete = true;                 // as the finder's scan
};

// The finder's candidates for a view of depth `viewBpp` ranked for the
// picture `shown` (its pixels' indices): the list Find palettes shows, the
// palette candidate steps go through, and whose first is the best palette
// candidate for a texture.
RankedPaletteScan FindPalettesForPicture(std::span<const std::uint8_t> archive, const TDIB& shown,
                                         std::int32_t viewBpp, const ScanControl& control = {});

// The first of them, if there are any.
std::optional<RankedPalette> BestPaletteForPicture(std::span<const std::uint8_t> archive,
                                                   const std::vector<PaletteCandidate>& candidates,
                                                   const PictureIndexPairs& picture, std::int32_t viewBpp);

// Why a candidate ranks where it does, as a list shows it: "palette 0.82 ·
// picture 0.91 · translucent · 16-bit": the picture's part only when a
// picture was weighed, "translucent" when the fourth bytes vary.
std::string DescribeCandidate(const PaletteCandidate& candidate, std::optional<double> picture);

}  // namespace rastik
