/*
 * Prepares the surface a view is drawn on, each function building on the one before: size and
 * palette, then a new 8-bit surface, then the decoded pixels.
 */
#include "texture/view_surface.h"

#include "texture/texture_codec.h"

namespace rastik {

void FitSurface(TDIB& surface, const ViewState& view, const Palette* palette) {
  surface.ChangeWidth(view.width);
  surface.ChangeHeight(view.height);
  // Null installs and applies nothing; only the size changes.
  if (palette) {
    surface.ColourTable() = *palette;
    surface.ApplyPalette();
  }
}

TDIB SurfaceForView(const ViewState& view, const Palette& palette) {
  TDIB surface;
  surface.SetBitCount(8);
  FitSurface(surface, view, &palette);
  return surface;
}

TDIB DecodedSurface(const TextureBuffer& buffer, const ViewState& view, const Palette& palette) {
  TDIB surface = SurfaceForView(view, palette);
  DecodeView(buffer, view, surface);
  return surface;
}

}  // namespace rastik
