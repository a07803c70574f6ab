#include "import/bmp_import.h"

#include <algorithm>
#include <optional>

#include "import/stretch_draw.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// At 4 bits: hides entries 16 to 255 behind copies of entry 0, which can
// only tie with entry 0 and so never win, and restores the table on leaving.
class FourBitPalette {
 public:
  explicit FourBitPalette(TDIB& surface) : surface_(surface), kept_(surface.ColourTable()) {
    Palette& table = surface_.ColourTable();
    for (int i = 16; i < kPaletteEntries; ++i) std::copy_n(table.begin(), 4, table.begin() + 4 * i);
    surface_.ApplyPalette();
  }
  ~FourBitPalette() {
    surface_.ColourTable() = kept_;
    surface_.ApplyPalette();
  }
  FourBitPalette(const FourBitPalette&) = delete;
  FourBitPalette& operator=(const FourBitPalette&) = delete;

 private:
  TDIB& surface_;
  Palette kept_;
};

}  // namespace

void ImportPicture(const TrueColourPicture& picture, TDIB& surface, TextureBuffer& buffer,
                   const ViewState& view) {
  {
    std::optional<FourBitPalette> fourBit;
    if (view.bpp == 4) fourBit.emplace(surface);
    surface.FillPixels(0);
    StretchDraw(picture, surface);
  }
  WriteEncodedView(surface, view, buffer);
}

}  // namespace rastik
