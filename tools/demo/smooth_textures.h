#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "texture/view_state.h"

namespace rastik::demo {

// Textures of smooth content stored among random filler with no header, as
// archives without one keep them: for the tests, benchmarks and fuzz seeds
// of finding where textures start and how wide they are.

enum class SmoothKind { kGradient, kShapes, kValueNoise };

// w x h indices, top row first, each below `levels` (16 or 256): a slanted
// ramp, filled circles and boxes on a plain ground, or value noise (random
// levels on a coarse grid, blended between its points).
std::vector<std::uint8_t> SmoothPicture(SmoothKind kind, std::int32_t w, std::int32_t h, std::int32_t levels,
                                        std::mt19937& rng);

// Writes the indices (w x h, top row first) into the archive as the view's
// texture: the archive grows to hold it, and bytes between its pixels (in
// the console's 4-bit arrangement, the columns of its pages beside a
// narrower texture) keep what they held.
void StoreTexture(const std::vector<std::uint8_t>& indices, const ViewState& view, std::vector<std::uint8_t>& archive);

// Bytes of uniform noise.
void FillRandom(std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to, std::mt19937& rng);

struct PlacedTexture {
  ViewState view;
  SmoothKind kind;
  std::vector<std::uint8_t> indices;
};

struct RawTextureArchive {
  std::vector<std::uint8_t> bytes;
  std::vector<PlacedTexture> textures;  // in the order of their offsets
};

// One texture of each view's size, depth and layout (their offsets are
// chosen here), after and before random filler of `gapMin` to `gapMax`
// bytes, each at a 16-byte boundary; the bytes between a texture's pixels
// are random too.
RawTextureArchive MakeRawTextureArchive(const std::vector<ViewState>& views, std::size_t gapMin, std::size_t gapMax,
                                        std::mt19937& rng);

}  // namespace rastik::demo
