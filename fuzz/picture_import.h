#pragma once

// What the picture-import targets share: the archive and the surface that two
// bytes of the input shape, and the checks every import must pass.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/error.h"
#include "fuzz_input.h"
#include "import/bmp_import.h"
#include "texture/texture_codec.h"

namespace rastik::fuzz {

// The head of every picture-import input: the view state, folded to at most
// `side` x `side` pixels and kept inside the archive, the byte that shapes
// the surface's palette and the archive's size in 16-byte steps.
struct ImportSetup {
  ViewState view;
  std::uint8_t shape;
  std::int32_t archiveSize;
};

inline ImportSetup TakeImportSetup(FuzzInput& in, std::int32_t side) {
  ImportSetup s;
  s.view = in.TakeView();
  s.view.width = FoldSide(s.view.width, side);
  s.view.height = FoldSide(s.view.height, side);
  s.shape = in.TakeByte();
  s.archiveSize = in.TakeByte() * 16;
  s.view = TameView(s.view, 1 << 12, s.archiveSize);
  return s;
}

// Shades that repeat when `shape` is even, so that ties between entries occur.
inline Palette SurfacePalette(std::uint8_t shape) {
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    const auto v = static_cast<std::uint8_t>(i * shape);
    p[4 * i + 0] = v;
    p[4 * i + 1] = static_cast<std::uint8_t>(v ^ shape);
    p[4 * i + 2] = static_cast<std::uint8_t>(255 - v);
    p[4 * i + 3] = static_cast<std::uint8_t>(i);
  }
  return p;
}

// Puts the picture over an archive of `archiveSize` numbered bytes, the
// surface being the view's size in the shape's palette. A failed import
// leaves the archive as it was; no import changes the palette, at 4 bits
// neither. Returns the surface, showing the view as the archive now holds it.
inline TDIB CheckedImport(const Picture& picture, const ViewState& view, std::uint8_t shape,
                          std::int32_t archiveSize) {
  std::vector<std::uint8_t> archive(static_cast<std::size_t>(archiveSize));
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<std::uint8_t>(i * 11 + 3);
  TextureBuffer buffer;
  buffer.Assign(archive);
  TDIB surface;
  surface.SetBitCount(8);
  surface.ChangeWidth(view.width);
  surface.ChangeHeight(view.height);
  const Palette palette = SurfacePalette(shape);
  surface.ColourTable() = palette;
  surface.ApplyPalette();

  try {
    ImportPicture(picture, view, surface, buffer);
  } catch (const Error&) {
    if (buffer.Size() != archiveSize || !std::equal(archive.begin(), archive.end(), buffer.Data()))
      std::abort();
  }
  if (surface.ColourTable() != palette || surface.AppliedTable() != palette) std::abort();
  if (view.bpp == 4)
    for (std::int32_t y = 0; y < surface.Height(); ++y)
      for (std::int32_t x = 0; x < surface.Width(); ++x)
        if (surface.ReadPixel(x, y) > 15) std::abort();
  DecodeView(buffer, view, surface);
  return surface;
}

}  // namespace rastik::fuzz
