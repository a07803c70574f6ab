#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/scan_control.h"
#include "texture/texture_fit.h"
#include "texture/texture_layout.h"

namespace rastik {

// Where in a stretch of the archive the bytes look like the pixels of a
// texture of some depth and layout, whatever its width: the stretch is cut
// into pieces of kPictureChunk bytes, each read as a narrow texture of a few
// rows, and only neighbours that are neighbours at every width are compared
// (in the block arrangement, those inside one group of four columns). Each
// piece looks like a picture, like noise, blank (half of it or more in runs
// of zeros) or none of these. A region is a run of pieces with a picture
// among them and neither noise nor blank inside. Pieces start on multiples
// of kPictureChunk.

inline constexpr std::int64_t kPictureChunk = 256;

struct PictureRegion {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  std::int64_t picture = 0;  // where its first piece that looks like a picture starts
};

struct PictureRegions {
  std::vector<PictureRegion> regions;  // in the order of the archive, none overlapping
  bool complete = true;            // false when stopped
};

PictureRegions FindPictureRegions(std::span<const std::uint8_t> archive, std::int32_t bpp, TextureLayout layout,
                                  std::int64_t begin, std::int64_t end, const ScanControl& control = {});

// The regions with what lies at their ends taken off: a range of `others`
// (sorted by their starts) that starts or ends within a piece of a region's
// start or end, as the palette stored before or after a texture does,
// which looks like a picture too. A region that loses all goes.
std::vector<PictureRegion> TrimRegions(std::vector<PictureRegion> regions, const std::vector<ByteRange>& others);

// The textures that fit one after another in a region, as FitTextures finds
// them with the search's depth, layout, widths and heights: the first
// starts from a piece before the region's start to a piece after its first
// picture, each next one no more than a piece after where the one before
// ends, none after `lastStart`; none reaches a piece past the region's end,
// but in the console's 4-bit arrangement, whose textures leave blocks of
// their pages to other data. It stops at the first place where nothing
// looks more like a picture than noise.
std::vector<TextureFit> FitRegion(std::span<const std::uint8_t> archive, const FitSearch& search,
                                  const PictureRegion& region, std::int64_t lastStart);

}  // namespace rastik
