#include "import/bmp_import.h"

#include <algorithm>

#include "import/stretch_draw.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// The canvas the picture is drawn on: the surface's size, depth and colours
// in effect. At 4 bits entries 16 to 255 become copies of entry 0, which can
// only tie with entry 0 and so never win.
TDIB MakeCanvas(const TDIB& surface, bool fourBit) {
  TDIB canvas;
  canvas.SetBitCount(surface.BitCount() == 4 ? 4 : 8);
  canvas.ChangeWidth(surface.Width());
  canvas.ChangeHeight(surface.Height());
  Palette& table = canvas.ColourTable();
  table = surface.AppliedTable();
  if (fourBit)
    for (int i = 16; i < kPaletteEntries; ++i) std::copy_n(table.begin(), 4, table.begin() + 4 * i);
  canvas.ApplyPalette();
  return canvas;
}

}  // namespace

void ImportPicture(const TrueColourPicture& picture, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer) {
  TDIB canvas = MakeCanvas(surface, view.bpp == 4);
  StretchDraw(picture, canvas);
  WriteEncodedView(canvas, view, buffer);
}

}  // namespace rastik
