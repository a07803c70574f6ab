#include "import/raw_textures.h"

#include <algorithm>
#include <limits>
#include <cstdlib>

#include "common/hex_unit.h"
#include "palette/archive_palette.h"
#include "palette/palette_finder.h"
#include "palette/stored_palette.h"
#include "palette/texture_palette.h"
#include "texture/picture_regions.h"
#include "texture/tdib.h"
#include "texture/texture_codec.h"
#include "texture/texture_fit.h"

namespace rastik {
namespace {

// How the scan's time is spread, for its progress: the regions, the two
// palette searches, the fitting, and the palette of each texture.
constexpr double kRegionsShare = 0.1;
constexpr double kPalettesShare = 0.1;
constexpr double kFitsShare = 0.75;
constexpr std::int32_t kMostRows = 1024;

// A part of the scan reports its progress as a share of the whole.
ScanControl Part(const ScanControl& control, double from, double share) {
  ScanControl part{control.stop, {}};
  if (control.progress)
    part.progress = [progress = control.progress, from, share](double done) { progress(from + share * done); };
  return part;
}

// How many of the texture's bytes lie inside palettes of 256 entries.
std::int64_t PaletteBytes(std::int64_t begin, std::int64_t end, const std::vector<PaletteCandidate>& palettes) {
  std::int64_t inside = 0;
  for (const PaletteCandidate& p : palettes)
    inside += std::max<std::int64_t>(0, std::min<std::int64_t>(end, p.offset + kPaletteBytes) - std::max<std::int64_t>(begin, p.offset));
  return inside;
}

}  // namespace

RawTextureScan FindRawTextures(std::span<const std::uint8_t> archive, std::int32_t bpp, TextureLayout layout,
                               const ScanControl& control) {
  RawTextureScan scan;
  const std::int32_t depth = bpp == 4 ? 4 : 8;
  layout = EffectiveLayout(layout, depth);
  const auto size = std::min<std::int64_t>(static_cast<std::int64_t>(archive.size()), INT32_MAX);
  archive = archive.first(static_cast<std::size_t>(size));

  const PictureRegions regions = FindPictureRegions(archive, depth, layout, 0, size, Part(control, 0, kRegionsShare));
  const std::size_t every = std::numeric_limits<std::size_t>::max();
  const PaletteScan large = FindPaletteCandidates(archive, 8, Part(control, kRegionsShare, kPalettesShare / 2), every);
  const PaletteScan own = depth == 8 ? large
                                     : FindPaletteCandidates(archive, 4, Part(control, kRegionsShare + kPalettesShare / 2,
                                                                              kPalettesShare / 2), every);
  scan.complete = regions.complete && large.complete && own.complete;
  if (!scan.complete) return scan;

  std::vector<PaletteCandidate> palettes = large.candidates;
  std::sort(palettes.begin(), palettes.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
  std::vector<ByteRange> paletteBytes;
  for (const PaletteCandidate& p : palettes) paletteBytes.push_back({p.offset, p.offset + kPaletteBytes});

  FitSearch search;
  search.bpp = depth;
  search.layout = layout;
  search.widths = TextureWidths(layout, depth);
  search.maxHeight = kMostRows;
  search.alignmentsOfEachWidth = std::getenv("AW") ? std::atoi(std::getenv("AW")) : 1;
  search.alignments = std::getenv("AN") ? std::atoi(std::getenv("AN")) : 6;

  const double fitFrom = kRegionsShare + kPalettesShare;
  std::int64_t regionBytes = 0, done = 0;
  // Palettes at the ends of regions are taken off them, and no texture
  // reaches into one; what looks like a palette inside a region is part of
  // its texture.
  const std::vector<PictureRegion> trimmed = TrimRegions(regions.regions, paletteBytes);
  for (const ByteRange& p : paletteBytes) {
    const bool inside = std::any_of(trimmed.begin(), trimmed.end(), [&](const PictureRegion& r) {
      return p.begin >= r.begin + kPictureChunk && p.end <= r.end - kPictureChunk;
    });
    if (!inside) search.passOver.push_back(p);
  }
  for (const PictureRegion& r : trimmed) regionBytes += r.end - r.begin;
  std::vector<TextureFit> fits;
  std::int64_t covered = 0;  // where the textures found so far end
  for (const PictureRegion& region : trimmed) {
    if (control.stop.stop_requested()) {
      scan.complete = false;
      return scan;
    }
    // A texture of the console's 4-bit arrangement may reach over regions
    // (FitRegion); here it is held to its own, so that one narrower than a
    // page, whose pages hold other data beside it, is found by its first
    // blocks alone rather than taken for a wider one over the others.
    if (region.begin < covered) continue;
    search.end = region.end + kPictureChunk;
    for (const TextureFit& fit : FitRegion(archive, search, region, region.end)) {
      const std::int64_t bytes = TextureByteCount({fit.offset, fit.width, fit.height, depth, layout});
      covered = std::max(covered, fit.offset + bytes);
      // The next region's first texture may start a piece before it: never
      // inside this one.
      const ByteRange taken{fit.offset, fit.offset + bytes};
      search.passOver.insert(std::lower_bound(search.passOver.begin(), search.passOver.end(), taken,
                                              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; }),
                             taken);
      if (std::int64_t{fit.width} * fit.height < kLeastRawTexturePixels) continue;
      // A palette read as pixels looks like a picture too.
      const auto near = std::lower_bound(palettes.begin(), palettes.end(), fit.offset - kPaletteBytes,
                                         [](const PaletteCandidate& p, std::int64_t at) { return p.offset < at; });
      std::vector<PaletteCandidate> around;
      for (auto it = near; it != palettes.end() && it->offset < fit.offset + bytes; ++it) around.push_back(*it);
      if (4 * PaletteBytes(fit.offset, fit.offset + bytes, around) >= 3 * bytes) continue;
      fits.push_back(fit);
    }
    done += region.end - region.begin;
    if (control.progress) control.progress(fitFrom + kFitsShare * double(done) / double(std::max<std::int64_t>(1, regionBytes)));
  }

  // The palettes the textures are shown with: what looks like one among
  // any texture's pixels is pixels.
  std::vector<ByteRange> found;
  for (const TextureFit& fit : fits)
    found.push_back({fit.offset, fit.offset + TextureByteCount({fit.offset, fit.width, fit.height, depth, layout})});
  std::sort(found.begin(), found.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  const std::int64_t entryBytes = depth == 4 ? 4 * kFourBitPaletteEntries : kPaletteBytes;
  std::vector<PaletteCandidate> candidates;
  for (const PaletteCandidate& c : own.candidates) {
    const auto after = std::upper_bound(found.begin(), found.end(), c.offset,
                                        [](std::int64_t at, const ByteRange& r) { return at < r.begin; });
    const bool inPixels = (after != found.begin() && std::prev(after)->end > c.offset) ||
                          (after != found.end() && after->begin < c.offset + entryBytes);
    if (!inPixels) candidates.push_back(c);
  }
  TDIB texture;
  for (std::size_t i = 0; i < fits.size(); ++i) {
    if (control.stop.stop_requested()) {
      scan.complete = false;
      scan.textures.clear();
      return scan;
    }
    const TextureFit& fit = fits[i];
    const ViewState view{fit.offset, fit.width, fit.height, depth, layout};
    FoundRawTexture t;
    TBookmarkNode& b = t.bookmark;
    b = TBookmarkNode("Texture at " + FormatHexOffset(fit.offset), fit.offset, fit.width, fit.height, depth);
    b.Layout = layout;
    texture.Resize(fit.width, fit.height, 8);
    DecodeView(archive, view, texture);
    const std::optional<PaletteCandidate> palette =
        BestPaletteFor(archive, texture, fit.offset, fit.offset + TextureByteCount(view), depth, candidates);
    if (palette) t.paletteOffset = palette->offset;
    b.Palette = palette ? CandidatePalette(archive, *palette, depth) : GreyRamp();
    t.score = fit.score;
    t.perPixel = fit.score / (double(fit.width) * fit.height);
    scan.textures.push_back(std::move(t));
    if (control.progress) control.progress(fitFrom + kFitsShare + (1 - fitFrom - kFitsShare) * double(i + 1) / double(fits.size()));
  }
  std::stable_sort(scan.textures.begin(), scan.textures.end(), [](const FoundRawTexture& a, const FoundRawTexture& b) {
    return a.score != b.score ? a.score > b.score : a.bookmark.Offset < b.bookmark.Offset;
  });
  return scan;
}

}  // namespace rastik
