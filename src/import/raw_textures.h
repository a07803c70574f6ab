#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "common/scan_control.h"
#include "texture/texture_layout.h"

namespace rastik {

// Find textures: where in an archive that carries no headers textures of a
// depth and layout start, how wide and high they are, and the palette each
// is best shown with. The regions of picture-like bytes (picture_regions.h)
// are fitted with textures one after another (texture_fit.h); a texture
// under 1024 pixels, or that lies mostly inside a palette the palette
// finder sees, is passed over.

struct FoundRawTexture {
  // "Texture at h1A40", at its offset, with its size, depth and layout, in
  // the colours of its palette (the grey ramp with none).
  TBookmarkNode bookmark;
  std::optional<std::int32_t> paletteOffset;  // where Get palette reads its palette
  double score = 0;     // how picture-like its pixels are, all together
  double perPixel = 0;  // the same for each pixel
};

struct RawTextureScan {
  std::vector<FoundRawTexture> textures;  // best score first; of equal ones the lowest offset first
  bool complete = true;                   // false when stopped; `textures` then holds those found before
};

inline constexpr std::int64_t kLeastRawTexturePixels = 1024;

RawTextureScan FindRawTextures(std::span<const std::uint8_t> archive, std::int32_t bpp, TextureLayout layout,
                               const ScanControl& control = {});

}  // namespace rastik
