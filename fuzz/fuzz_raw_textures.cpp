// Find textures and Snap to texture on any archive. The input starts with
// the depth and layout (a byte: bit 0 for 4 bits, bits 1 and 2 the layout)
// and the view Snap starts from (offset, width and height, 32-bit each);
// the rest is the archive. Every texture found must lie inside the archive
// at a width that fits its layout, apart from the others, best first; a
// snapped view must lie within reach of the start and inside the archive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/hex_unit.h"
#include "fuzz_input.h"
#include "import/raw_textures.h"
#include "texture/texture_codec.h"
#include "texture/texture_fit.h"
#include "texture/texture_snap.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t kind = in.TakeByte();
  const std::int32_t bpp = kind & 1 ? 4 : 8;
  const TextureLayout layout = kLayouts[(kind >> 1) & 3];
  ViewState view;
  view.offset = in.TakeInt32();
  view.width = in.TakeInt32();
  view.height = in.TakeInt32();
  view.bpp = bpp;
  view.layout = layout;
  const std::span<const std::uint8_t> archive = in.Rest();
  const auto archiveSize = static_cast<std::int64_t>(archive.size());

  const RawTextureScan scan = FindRawTextures(archive, bpp, layout);
  if (!scan.complete) std::abort();
  const TextureLayout shown = EffectiveLayout(layout, bpp);
  for (std::size_t i = 0; i < scan.textures.size(); ++i) {
    const FoundRawTexture& t = scan.textures[i];
    const TBookmarkNode& b = t.bookmark;
    const std::int64_t bytes = TextureByteCount(ViewOf(b));
    if (b.Offset < 0 || b.Offset + bytes > archiveSize || b.Bpp != bpp || b.Layout != shown) std::abort();
    if (!WidthFits(shown, bpp, b.Width) || b.Height <= 0 || b.Height % 8 != 0) std::abort();
    if (std::int64_t{b.Width} * b.Height < kLeastRawTexturePixels) std::abort();
    if (b.Name != "Texture at " + FormatHexOffset(b.Offset)) std::abort();
    if (t.paletteOffset && (*t.paletteOffset < 0 || *t.paletteOffset >= archiveSize)) std::abort();
    if (i > 0 && scan.textures[i - 1].score < t.score) std::abort();
    for (std::size_t j = 0; j < i; ++j) {
      const TBookmarkNode& o = scan.textures[j].bookmark;
      if (b.Offset < o.Offset + TextureByteCount(ViewOf(o)) && o.Offset < b.Offset + bytes) std::abort();
    }
  }

  const SnapOutcome outcome = SnapView(archive, view);
  if (outcome.kind != SnapOutcome::Kind::kSnapped) {
    if (outcome.view != view) std::abort();
    return 0;
  }
  const ViewState& v = outcome.view;
  if (std::abs(std::int64_t{v.offset} - view.offset) > kSnapReach) std::abort();
  if (v.offset < 0 || v.offset + TextureByteCount(v) > archiveSize || !WidthFits(shown, bpp, v.width) || v.height <= 0)
    std::abort();
  if (v.bpp != view.bpp || v.layout != view.layout || outcome.score <= 0) std::abort();
  return 0;
}
