#include "texture/texture_snap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/hex_unit.h"
#include "texture/picture_regions.h"
#include "texture/texture_codec.h"
#include "texture/texture_fit.h"

namespace rastik {
namespace {

// The tallest a snapped texture may be: the view's height, or 512 rows when
// the view is lower.
constexpr std::int32_t kLeastReachDown = 512;
constexpr std::int32_t kMostReachDown = 2048;
constexpr double kClearly = 0.02;

std::string Place(const ViewState& view) {
  return FormatHexOffset(view.offset) + ", " + std::to_string(view.width) + " x " + std::to_string(view.height);
}

}  // namespace

SnapOutcome SnapView(std::span<const std::uint8_t> archive, const ViewState& view) {
  SnapOutcome outcome;
  outcome.view = outcome.was = view;
  FitSearch search;
  search.bpp = view.bpp == 4 ? 4 : 8;
  search.layout = view.Layout();
  search.widths = TextureWidths(search.layout, search.bpp, view.width);
  // Any height a view may hold, to the signed 32-bit end, rounds up here.
  search.maxHeight = static_cast<std::int32_t>(
      std::clamp<std::int64_t>((std::int64_t{view.height} + 7) / 8 * 8, kLeastReachDown, kMostReachDown));

  // The textures whose starts lie within reach, each fitted inside the
  // region of picture-like bytes it starts: then every width is held to the
  // same bytes, and none gains by reaching over what lies beyond.
  const std::int64_t first = std::int64_t{view.offset} - kSnapReach, last = std::int64_t{view.offset} + kSnapReach;
  std::int64_t reach = 0;
  for (std::int32_t w : search.widths)
    reach = std::max(reach, TextureByteCount({0, w, search.maxHeight, search.bpp, search.layout}));
  TextureFit best;
  PictureRegion bestRegion;
  for (const PictureRegion& region :
       FindPictureRegions(archive, search.bpp, search.layout, first - kPictureChunk, last + reach).regions) {
    if (region.end <= first - kPictureChunk || region.begin > last + kPictureChunk) continue;
    for (const TextureFit& fit : FitRegion(archive, search, region, last)) {
      if (fit.offset >= first && fit.score > best.score) best = fit, bestRegion = region;
    }
  }
  if (!best.Found() || best.score <= 0) return outcome;
  outcome.score = best.score;
  if (best.offset == view.offset && best.width == view.width) {
    outcome.kind = SnapOutcome::Kind::kAlreadyBest;
    return outcome;
  }
  // The view's own offset and width, held to the same region.
  search.end = bestRegion.end + kPictureChunk;
  const TextureFit own = FitAt(archive, search, view.offset, view.width);
  outcome.viewScore = own.Found() ? own.score : 0;
  if (own.Found() && best.score <= own.score + kClearly * std::max(std::abs(best.score), std::abs(own.score))) {
    outcome.kind = SnapOutcome::Kind::kNothingBetter;
    return outcome;
  }
  outcome.kind = SnapOutcome::Kind::kSnapped;
  outcome.view = view.Reshaped(best.width, best.height);
  outcome.view.offset = best.offset;
  return outcome;
}

std::string SnapNote(const SnapOutcome& outcome) {
  const std::string reach = FormatHexOffset(kSnapReach);
  switch (outcome.kind) {
    case SnapOutcome::Kind::kSnapped:
      return "Snapped to " + Place(outcome.view) + " (was " + Place(outcome.was) + ")";
    case SnapOutcome::Kind::kAlreadyBest:
      return "Snap: the view's offset and width fit the texture here best; the view stays";
    case SnapOutcome::Kind::kNothingBetter:
      return "Snap: nothing within " + reach + " bytes looks clearly more like a picture than the view; the view stays";
    case SnapOutcome::Kind::kNoPicture:
      break;
  }
  return "Snap: nothing within " + reach + " bytes of " + FormatHexOffset(outcome.was.offset) +
         " looks like a picture; the view stays";
}

}  // namespace rastik
