#include "import/tim2_import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "palette/find_palette.h"
#include "palette/stored_palette.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// The picture as a surface of its own depth. The surface keeps the left
// pixel of a 4-bit pair in the high nibble.
TDIB MakeImportPicture(const Tim2Picture& picture) {
  TDIB dib;
  dib.SetBitCount(picture.bitCount == 4 ? 4 : 8);
  dib.SetChannelFormat(MakeChannelFormat(8, 8, 8));
  dib.ChangeWidth(picture.width);
  dib.ChangeHeight(picture.height);
  dib.ColourTable() = picture.palette;
  if (dib.IsEmpty()) return dib;

  const std::size_t width = static_cast<std::size_t>(dib.Width());
  for (std::int32_t y = 0; y < dib.Height(); ++y) {
    const std::size_t first = static_cast<std::size_t>(y) * width;
    if (first + width > picture.pixels.size()) break;
    const std::uint8_t* in = picture.pixels.data() + first;
    std::uint8_t* row = dib.Scanline(y);
    if (dib.BitCount() == 8) {
      std::memcpy(row, in, width);
      continue;
    }
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t nibble = in[x] & 0x0F;
      row[x / 2] |= (x % 2 == 0) ? static_cast<std::uint8_t>(nibble << 4) : nibble;
    }
  }
  return dib;
}

// Archive bytes the palette step overwrote, and the surface's tables before
// it, so that a failed write of the texture can put everything back.
struct PaletteUndo {
  std::optional<std::int32_t> position;
  std::array<std::uint8_t, kPaletteBytes> archiveBytes{};
  std::size_t archiveCount = 0;
  Palette colourTable{};
  Palette appliedTable{};

  void Restore(TextureBuffer& buffer, TDIB& surface) const {
    if (!position) return;
    const std::span<std::uint8_t> at = buffer.Overwrite(*position, static_cast<std::int32_t>(archiveCount));
    std::copy_n(archiveBytes.begin(), archiveCount, at.begin());
    surface.ColourTable() = appliedTable;
    surface.ApplyPalette();
    surface.ColourTable() = colourTable;
  }
};

void ReplaceInArchive(TextureBuffer& buffer, std::int32_t position, std::span<const std::uint8_t> bytes,
                      PaletteUndo& undo) {
  undo.archiveCount = std::min(bytes.size(), undo.archiveBytes.size());
  const std::span<std::uint8_t> at = buffer.Overwrite(position, static_cast<std::int32_t>(undo.archiveCount));
  std::copy_n(at.begin(), undo.archiveCount, undo.archiveBytes.begin());
  std::copy_n(bytes.begin(), undo.archiveCount, at.begin());
}

void InstallInSurface(TDIB& surface, const Palette& palette, PaletteUndo& undo) {
  undo.colourTable = surface.ColourTable();
  undo.appliedTable = surface.AppliedTable();
  surface.ColourTable() = palette;
  surface.ApplyPalette();
}

// Only depths of exactly 4 or 8 have a stored palette to look for.
PaletteUndo ReplacePalette(const Tim2Picture& picture, TextureBuffer& buffer, TDIB& surface,
                           std::int32_t viewBpp) {
  PaletteUndo undo;
  if (viewBpp == 8) {
    undo.position = FindPalette(buffer, surface.ColourTable(), kPaletteEntries, 8);
    if (!undo.position) return undo;
    const Palette table = SurfacePalette(picture, 8);
    InstallInSurface(surface, table, undo);
    StoredPalette stored = ToStoredForm(table);
    SwapPaletteBlocks(stored);
    ReplaceInArchive(buffer, *undo.position, stored, undo);
  } else if (viewBpp == 4) {
    undo.position = FindPalette(buffer, surface.ColourTable(), kFourBitPaletteEntries, 4);
    if (!undo.position) return undo;
    InstallInSurface(surface, SurfacePalette(picture, 4), undo);
    const StoredPalette stored = ToStoredForm(picture.palette);
    ReplaceInArchive(buffer, *undo.position, std::span(stored).first(4 * kFourBitPaletteEntries), undo);
  }
  return undo;
}

}  // namespace

Palette SurfacePalette(const Tim2Header& picture, std::int32_t viewBpp) {
  Palette table = picture.palette;
  if (viewBpp == 8 && !picture.plainOrder) SwapPaletteBlocks(table);
  return table;
}

Tim2ImportResult ImportTim2(const Tim2Picture& picture, const ViewState& view, TDIB& surface,
                            TextureBuffer& buffer) {
  // Everything that can fail without touching the archive or the surface
  // comes first. Fitting and encoding depend on the pixels alone, so doing
  // them before the palette step gives the same bytes.
  // A view with more pixels than an index buffer can hold is refused before
  // the picture is fitted to it: at 4 bits that picture alone could take 2 GiB.
  if (view.width > 0 && view.height > 0 && std::int64_t{view.width} * view.height > INT32_MAX)
    throw Error(kOutOfMemory);
  TDIB fitted = MakeImportPicture(picture);
  fitted.Resize(view.width, view.height, picture.bitCount == 4 ? 4 : 8);
  const std::vector<std::uint8_t> texture = EncodeViewOver(buffer, fitted, view);

  const std::int32_t position = buffer.Position();
  const PaletteUndo undo = ReplacePalette(picture, buffer, surface, view.bpp);
  try {
    WriteTexture(buffer, view.offset, texture);
  } catch (...) {
    undo.Restore(buffer, surface);
    buffer.SetPosition(position);
    throw;
  }
  return {undo.position};
}

Tim2ImportResult ImportTim2Data(std::span<const std::uint8_t> file, const ViewState& view, TDIB& surface,
                                TextureBuffer& buffer) {
  auto read = ReadTim2(file);
  if (auto* refusal = std::get_if<Tim2Refusal>(&read)) throw Refusal(refusal->message);
  return ImportTim2(std::get<Tim2Picture>(read), view, surface, buffer);
}

Tim2ImportResult ImportTim2File(const std::string& path, const ViewState& view, TDIB& surface,
                                TextureBuffer& buffer) {
  return ImportTim2Data(ReadWholeFile(path), view, surface, buffer);
}

}  // namespace rastik
