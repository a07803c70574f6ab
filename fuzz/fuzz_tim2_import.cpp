// Open TM2 as a whole: any TIM2 file into an archive with any view state,
// then the view decoded again. The input starts with the view state (offset,
// width, height, depth), then a byte that says whether and where the archive
// holds the surface's palette, then the archive's size in 16-byte steps; the
// rest is the TIM2 file. Surfaces are folded to at most 64 x 64 pixels.
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "common/error.h"
#include "fuzz_input.h"
#include "import/tim2_import.h"
#include "palette/stored_palette.h"
#include "texture/texture_codec.h"

using namespace rastik;

namespace {

constexpr std::int32_t kSide = 64;

// A palette with no repeats, so that the archive holds it only where it is put.
Palette SurfacePalette() {
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    p[4 * i + 0] = static_cast<std::uint8_t>(i);
    p[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    p[4 * i + 2] = static_cast<std::uint8_t>(i * 3);
    p[4 * i + 3] = static_cast<std::uint8_t>(i & 1);
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const ViewState raw = in.TakeView();
  const std::uint8_t placement = in.TakeByte();
  const std::int32_t archiveSize = in.TakeByte() * 16;
  const ViewState view = fuzz::TameView(raw, 1 << 12, archiveSize);

  std::vector<std::uint8_t> archive(static_cast<std::size_t>(archiveSize));
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<std::uint8_t>(i * 13 + 5);
  const Palette palette = SurfacePalette();
  StoredPalette stored = ToStoredForm(palette);
  if (view.bpp == 8) SwapPaletteBlocks(stored);
  const std::size_t length = view.bpp == 4 ? 64 : kPaletteBytes;
  if ((placement & 1) && archive.size() >= length) {
    const std::size_t at = (placement >> 1) % (archive.size() - length + 1);
    std::copy_n(stored.begin(), length, archive.begin() + static_cast<std::ptrdiff_t>(at));
  }
  TextureBuffer buffer;
  buffer.Assign(archive);

  TDIB surface;
  surface.SetBitCount(8);
  surface.ChangeWidth(fuzz::FoldSide(view.width, kSide));
  surface.ChangeHeight(fuzz::FoldSide(view.height, kSide));
  surface.ColourTable() = palette;
  surface.ApplyPalette();

  Tim2ImportResult result;
  try {
    result = ImportTim2Data(in.Rest(), view, surface, buffer);
  } catch (const Error&) {
    // A refusal, or a failed import: either leaves the archive and the
    // surface as they were.
    if (buffer.Size() != archiveSize || !std::equal(archive.begin(), archive.end(), buffer.Data()))
      std::abort();
    if (surface.ColourTable() != palette || surface.AppliedTable() != palette) std::abort();
    return 0;
  }
  if (!result.palettePosition && surface.ColourTable() != palette) std::abort();
  if (buffer.Size() < archiveSize) std::abort();
  DecodeView(buffer, view, surface);
  return 0;
}
