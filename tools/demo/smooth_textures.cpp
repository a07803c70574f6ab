/*
 * Draws synthetic index pictures and packs them into byte archives between stretches of random
 * filler. The archive maker goes through the views in order: it adds filler, draws a picture,
 * makes room for it and fills that room with noise, then has the encoder write the pixels over the
 * noise. One generator is passed by reference through every step, so the bytes depend on its state
 * and on the order of the draws; an added, dropped or moved draw changes everything after it.
 */
#include "smooth_textures.h"

#include <algorithm>
#include <cmath>

#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/texture_codec.h"

namespace rastik::demo {
namespace {

// A whole number from 0 to n - 1, the same on every platform (the standard
// distributions are not).
std::int32_t Below(std::mt19937& rng, std::int32_t n) { return static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(n)); }

// The generator yields 32 bits, so dividing by 2^32 gives 0 up to but not including 1.
double Unit(std::mt19937& rng) { return rng() / 4294967296.0; }

std::vector<std::uint8_t> Gradient(std::int32_t w, std::int32_t h, std::int32_t levels, std::mt19937& rng) {
  const double angle = Unit(rng) * 6.283185307;
  const double dx = std::cos(angle), dy = std::sin(angle);
  // From one corner to the opposite one the ramp runs through part of the levels.
  const double reach = std::abs(dx) * w + std::abs(dy) * h;
  // The ramp starts below 0.3 of the levels and spans 0.5 to 0.7 of them, so it ends within range:
  // with 256 levels, below 76.8 + 179.2 = 256.
  const double low = Unit(rng) * levels * 0.3, span = levels * (0.5 + 0.2 * Unit(rng));
  // The smallest projection of any corner, which keeps t from going negative when the slant points
  // left or up. With dx = -1, dy = 0 and w = 64 it is -64, so x = 0 gives t = 1 and x = 63 gives
  // 1/64.
  const double origin = std::min(0.0, dx * w) + std::min(0.0, dy * h);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const double t = (dx * x + dy * y - origin) / reach;
      px[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(std::clamp(low + t * span, 0.0, levels - 1.0));
    }
  return px;
}

std::vector<std::uint8_t> Shapes(std::int32_t w, std::int32_t h, std::int32_t levels, std::mt19937& rng) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h, static_cast<std::uint8_t>(Below(rng, levels)));
  const std::int32_t shapes = 3 + Below(rng, 6);
  for (std::int32_t i = 0; i < shapes; ++i) {
    const auto value = static_cast<std::uint8_t>(Below(rng, levels));
    const std::int32_t cx = Below(rng, w), cy = Below(rng, h);
    // Radii start at 3, so the divisions below never meet zero, even in a tiny picture; for w =
    // 64, rx is 3 to 23.
    const std::int32_t rx = 3 + Below(rng, std::max(1, w / 3)), ry = 3 + Below(rng, std::max(1, h / 3));
    const bool round = rng() % 2;
    // The box is clipped to the picture, as a centre near an edge puts part of the shape outside.
    // Later shapes cover earlier ones.
    for (std::int32_t y = std::max(0, cy - ry); y < std::min(h, cy + ry); ++y)
      for (std::int32_t x = std::max(0, cx - rx); x < std::min(w, cx + rx); ++x) {
        const double u = double(x - cx) / rx, v = double(y - cy) / ry;
        if (!round || u * u + v * v < 1) px[static_cast<std::size_t>(y) * w + x] = value;
      }
  }
  return px;
}

std::vector<std::uint8_t> ValueNoise(std::int32_t w, std::int32_t h, std::int32_t levels, std::mt19937& rng) {
  const std::int32_t cell = 8 << Below(rng, 3);  // 8, 16 or 32 pixels between grid points
  // Each pixel reads the grid point after its own cell too, hence the 2: w = 20 with cells of 16
  // has pixels in cells 0 and 1 and reads points 0 to 2.
  const std::int32_t gw = w / cell + 2, gh = h / cell + 2;
  std::vector<double> grid(static_cast<std::size_t>(gw) * gh);
  for (double& g : grid) g = Unit(rng) * (levels - 1);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t gx = x / cell, gy = y / cell;
      const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
      auto at = [&](std::int32_t i, std::int32_t j) { return grid[static_cast<std::size_t>(j) * gw + i]; };
      const double top = at(gx, gy) * (1 - fx) + at(gx + 1, gy) * fx;
      const double bottom = at(gx, gy + 1) * (1 - fx) + at(gx + 1, gy + 1) * fx;
      // Adding 0.5 rounds to the nearest level. Grid values stay below levels - 1, so with 16
      // levels the sum stays below 15.5 and the index is 15 at most.
      px[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
    }
  return px;
}

}  // namespace

std::vector<std::uint8_t> SmoothPicture(SmoothKind kind, std::int32_t w, std::int32_t h, std::int32_t levels,
                                        std::mt19937& rng) {
  switch (kind) {
    case SmoothKind::kGradient: return Gradient(w, h, levels, rng);
    case SmoothKind::kShapes: return Shapes(w, h, levels, rng);
    case SmoothKind::kValueNoise: return ValueNoise(w, h, levels, rng);
  }
  return {};
}

// Goes through an 8-bit picture whatever the view's depth, one byte an index, and leaves the
// packing to the encoder. The indices must hold at least width x height entries.
void StoreTexture(const std::vector<std::uint8_t>& indices, const ViewState& view, std::vector<std::uint8_t>& archive) {
  TDIB picture;
  picture.Resize(view.width, view.height, 8);
  for (std::int32_t y = 0; y < view.height; ++y)
    std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(y) * view.width, view.width, picture.Scanline(y));
  TextureBuffer buffer;
  buffer.Assign(std::move(archive));
  WriteEncodedView(picture, view, buffer);
  // The archive was given up to the buffer above, so its content is whole again only after this
  // copy, which also takes over any growth.
  archive.assign(buffer.Data(), buffer.Data() + buffer.Size());
}

void FillRandom(std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to, std::mt19937& rng) {
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(rng());
}

RawTextureArchive MakeRawTextureArchive(const std::vector<ViewState>& views, std::size_t gapMin, std::size_t gapMax,
                                        std::mt19937& rng) {
  RawTextureArchive archive;
  auto gap = [&] {
    const std::size_t n = gapMin + (gapMax > gapMin ? rng() % (gapMax - gapMin + 1) : 0);
    const std::size_t from = archive.bytes.size();
    // Rounds the end up to a multiple of 16, so filler can exceed the drawn length by up to 15
    // bytes: from 0 with n = 20 it ends at 32.
    archive.bytes.resize((from + n + 15) / 16 * 16);
    FillRandom(archive.bytes, from, archive.bytes.size(), rng);
  };
  for (const ViewState& v : views) {
    gap();
    PlacedTexture placed{v, static_cast<SmoothKind>(Below(rng, 3)), {}};
    placed.view.offset = static_cast<std::int32_t>(archive.bytes.size());
    placed.indices = SmoothPicture(placed.kind, v.width, v.height, v.bpp == 4 ? 16 : 256, rng);
    const std::size_t from = archive.bytes.size();
    archive.bytes.resize(from + static_cast<std::size_t>(TextureByteCount(placed.view)));
    // Must come before the pixels are stored: bytes the encoder leaves alone keep this noise, not
    // the zeros of the resize.
    FillRandom(archive.bytes, from, archive.bytes.size(), rng);
    StoreTexture(placed.indices, placed.view, archive.bytes);
    archive.textures.push_back(std::move(placed));
  }
  gap();
  return archive;
}

}  // namespace rastik::demo
