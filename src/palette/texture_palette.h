#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "palette/palette_finder.h"
#include "texture/tdib.h"

namespace rastik {

// The palette a texture found without a header is shown with: of the
// candidates outside the texture's bytes, those nearest them
// (kNearestPalettes, by the bytes between them), the one whose colours make
// its pixels look most like a picture, neighbours nearest in colour against
// two pixels taken at random. One within 1 KiB of the texture is taken
// unless another shows it clearly better (by a third), as archives keep a
// texture's palette beside it. None when there is no candidate.
// Candidates of 2-byte entries are read as Find palettes widens them.

inline constexpr std::size_t kNearestPalettes = 8;

// `texture` holds the indices a byte a pixel, as decoded; it lies from
// `begin` to before `end` in the archive.
std::optional<PaletteCandidate> BestPaletteFor(std::span<const std::uint8_t> archive, const TDIB& texture,
                                           std::int64_t begin, std::int64_t end, std::int32_t bpp,
                                           std::span<const PaletteCandidate> candidates);

}  // namespace rastik
