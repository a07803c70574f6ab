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
// (in the block arrangement, those inside one group of four columns). A
// region is a run of pieces that look like pictures; a piece or two that
// look like neither pictures nor noise (flat, or unsure) may lie inside it,
// and in the console's 4-bit arrangement, whose textures narrower than a
// page leave blocks of it to other data, any gap shorter than a page.
// Pieces start on multiples of kPictureChunk.

inline constexpr std::int64_t kPictureChunk = 256;

struct PictureRegions {
  std::vector<ByteRange> regions;  // in the order of the archive, none overlapping
  bool complete = true;            // false when stopped
};

PictureRegions FindPictureRegions(std::span<const std::uint8_t> archive, std::int32_t bpp, TextureLayout layout,
                                  std::int64_t begin, std::int64_t end, const ScanControl& control = {});

// The textures that fit one after another in a region, as FitTextures finds
// them with the search's depth, layout, widths and heights: the first
// starts within a piece of the region's start, each next one no more than a
// piece after where the one before ends, none after `lastStart`, none reaches a
// piece past the region's end. It stops at the first place where nothing
// looks more like a picture than noise.
std::vector<TextureFit> FitRegion(std::span<const std::uint8_t> archive, const FitSearch& search, const ByteRange& region,
                                  std::int64_t lastStart);

}  // namespace rastik
