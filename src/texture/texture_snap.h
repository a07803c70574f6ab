#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "texture/view_state.h"

namespace rastik {

// Snap to the texture: from the view, the start, within kSnapReach bytes
// either way at 16-byte steps, and the width, among those textures are made
// at (texture_fit.h), whose pixels look most like a picture in the view's
// depth and layout, with the height the bytes give it.

inline constexpr std::int32_t kSnapReach = 4096;

struct SnapOutcome {
  enum class Kind {
    kSnapped,        // `view` is the place found
    kAlreadyBest,    // the view's offset and width fit best already
    kNothingBetter,  // something else fits, but not clearly better than the view
    kNoPicture,      // nothing near looks like a picture
  };
  Kind kind = Kind::kNoPicture;
  ViewState view;  // the place to show: the view itself unless snapped
  ViewState was;   // the view snapped from
  double score = 0;         // of the best place found
  double viewScore = 0;     // of the view's own offset and width
};

// The view is left alone unless a place scores clearly (2%) more than the
// view's own offset and width at their best height.
SnapOutcome SnapView(std::span<const std::uint8_t> archive, const ViewState& view);

// What the status note says: "Snapped to h1A40, 128 x 128 (was h1A00, 256 x
// 128)", or why the view stayed.
std::string SnapNote(const SnapOutcome& outcome);

}  // namespace rastik
