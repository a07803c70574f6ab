#include "texture/picture_regions.h"

#include <algorithm>

#include "texture/blank_bytes.h"
#include "texture/native4_map.h"
#include "texture/picture_measure.h"
#include "texture/tdib.h"
#include "texture/texture_codec.h"
#include "texture/texture_fit.h"
#include "texture/view_state.h"

namespace rastik {
namespace {

// A piece read as a texture: its width and rows, and the runs of columns
// whose neighbours are neighbours at every width.
struct Probe {
  std::int32_t width;
  std::int32_t rows;
  std::int32_t run;
};

Probe ProbeOf(std::int32_t bpp, TextureLayout layout) {
  const bool fourBit = bpp == 4;
  switch (EffectiveLayout(layout, bpp)) {
    case TextureLayout::kSwizzled: return {fourBit ? 64 : 32, 8, 4};
    // One block; the two pixels of each even and odd column lie in one pair
    // of words whatever the block's start, 16 bytes or more from its own.
    case TextureLayout::kNative4: return {32, 16, 2};
    default: return {fourBit ? 64 : 32, 8, fourBit ? 64 : 32};
  }
}

// How the pieces are taken in one decode: so many at a time where they
// follow one another as bands of the probe, one by one where they do not.
constexpr std::int32_t kPiecesAtOnce = 256;
constexpr std::int64_t kPiecesBetweenStops = 4096;

enum class Look : std::uint8_t { kPicture, kUnsure, kNoise, kBlank };

// A piece looks like a picture when its pairs score at least this much on
// average, and like noise below the other; it is blank when half its bytes
// or more lie in runs of zeros, as padding.
constexpr double kPictureMean8 = 0.5;
constexpr double kPictureMean4 = 0.3;
constexpr double kNoiseMean = -0.7;
// A region reaches back over at most so many unsure pieces before its first picture.
constexpr std::size_t kLeadPieces = 4;

}  // namespace

std::vector<PictureRegion> TrimRegions(std::vector<PictureRegion> regions, const std::vector<ByteRange>& others) {
  std::vector<PictureRegion> kept;
  for (PictureRegion r : regions) {
    // The ranges that meet the region, give or take a piece.
    auto it = std::lower_bound(others.begin(), others.end(), r.begin - kPictureChunk - kNative4PageBytes,
                               [](const ByteRange& o, std::int64_t at) { return o.begin < at; });
    for (; it != others.end() && it->begin < r.end + kPictureChunk; ++it) {
      if (it->end <= r.begin - kPictureChunk) continue;
      if (it->begin <= r.begin + kPictureChunk) r.begin = std::max(r.begin, it->end);
      if (it->end >= r.end - kPictureChunk) r.end = std::min(r.end, it->begin);
    }
    r.picture = std::clamp(r.picture, r.begin, std::max(r.begin, r.end));
    if (r.end > r.begin) kept.push_back(r);
  }
  return kept;
}

std::vector<TextureFit> FitRegion(std::span<const std::uint8_t> archive, const FitSearch& search,
                                  const PictureRegion& region, std::int64_t lastStart) {
  std::vector<TextureFit> fits;
  FitSearch s = search;
  // In the console's 4-bit arrangement a texture's rows of blocks lie a
  // page apart, with other data between them: it goes on past its region.
  if (EffectiveLayout(search.layout, search.bpp) != TextureLayout::kNative4)
    s.end = std::min(search.end, region.end + kPictureChunk);
  std::int64_t cursor = region.begin;  // where the last texture ended
  while (cursor < region.end && cursor - kPictureChunk <= lastStart) {
    s.first = fits.empty() ? cursor - kPictureChunk : cursor;
    s.last = std::min((fits.empty() ? std::max(cursor, region.picture) : cursor) + kPictureChunk, lastStart);
    const std::vector<TextureFit> found = FitTextures(archive, s);
    if (found.empty() || found.front().score <= 0) break;
    const TextureFit& best = found.front();
    fits.push_back(best);
    cursor = best.offset + TextureByteCount({best.offset, best.width, best.height, s.bpp, s.layout});
  }
  return fits;
}

PictureRegions FindPictureRegions(std::span<const std::uint8_t> archive, std::int32_t bpp, TextureLayout layout,
                                  std::int64_t begin, std::int64_t end, const ScanControl& control) {
  PictureRegions found;
  const std::int32_t depth = bpp == 4 ? 4 : 8;
  const Probe probe = ProbeOf(depth, layout);
  const PictureMeasure measure(depth);
  const auto size = static_cast<std::int64_t>(archive.size());
  const std::int64_t first = std::max<std::int64_t>(0, begin) / kPictureChunk;
  const std::int64_t last = (std::clamp<std::int64_t>(end, 0, size) + kPictureChunk - 1) / kPictureChunk;  // pieces [first, last)
  if (last <= first) return found;
  const bool bands = EffectiveLayout(layout, depth) != TextureLayout::kNative4;  // pieces follow as bands of the probe

  std::vector<Look> looks(static_cast<std::size_t>(last - first), Look::kNoise);
  const double pictureMean = depth == 4 ? kPictureMean4 : kPictureMean8;
  const BlankBytes blanks(archive, first * kPictureChunk, last * kPictureChunk);
  TDIB grid;
  auto lookAt = [&](std::int64_t piece, const std::uint8_t* top, std::ptrdiff_t stride) {
    PairTally pairs;
    for (std::int32_t y = 0; y < probe.rows; ++y) measure.TallyRuns(top + y * stride, probe.width, probe.run, pairs);
    const double mean = pairs.pairs > 0 ? measure.Score(pairs) / static_cast<double>(pairs.pairs) : 0.0;
    Look& look = looks[static_cast<std::size_t>(piece - first)];
    look = mean >= pictureMean ? Look::kPicture : mean <= kNoiseMean ? Look::kNoise : Look::kUnsure;
    // A piece the archive holds only part of is read with zeros past its end.
    const std::int64_t from = piece * kPictureChunk, to = from + kPictureChunk;
    if (to > size || 2 * blanks.Count(from, to) >= kPictureChunk) look = Look::kBlank;
  };
  const bool whole = ScanInPieces(
      static_cast<std::size_t>(last - first), kPiecesBetweenStops, control, [&](std::size_t from, std::size_t to) {
        for (std::int64_t p = first + static_cast<std::int64_t>(from); p < first + static_cast<std::int64_t>(to);) {
          const std::int32_t n = bands ? static_cast<std::int32_t>(std::min<std::int64_t>(kPiecesAtOnce, first + static_cast<std::int64_t>(to) - p)) : 1;
          grid.Resize(probe.width, probe.rows * n, 8);
          DecodeView(archive, {static_cast<std::int32_t>(p * kPictureChunk), probe.width, probe.rows * n, depth, layout}, grid);
          const std::ptrdiff_t stride = -std::ptrdiff_t{grid.RowStride()};
          for (std::int32_t k = 0; k < n; ++k) lookAt(p + k, grid.Scanline(k * probe.rows), stride);
          p += n;
        }
      });
  found.complete = whole;

  // Runs of pieces that are neither noise nor blank, with a picture among
  // them: from the first picture back over what is unsure, a few pieces at
  // most, and on to the last one that is not noise.
  std::size_t i = 0;
  while (i < looks.size()) {
    if (looks[i] != Look::kPicture) {
      ++i;
      continue;
    }
    std::size_t from = i, to = i + 1;  // the region is [from, to)
    while (from > 0 && i - from < kLeadPieces && looks[from - 1] == Look::kUnsure) --from;
    while (to < looks.size() && (looks[to] == Look::kPicture || looks[to] == Look::kUnsure)) ++to;
    auto at = [&](std::size_t k) { return (first + static_cast<std::int64_t>(k)) * kPictureChunk; };
    found.regions.push_back({at(from), at(to), at(i)});
    i = to;
  }
  return found;
}

}  // namespace rastik
