#include "import/bmp_import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "common/error.h"
#include "import/colour_matcher.h"
#include "import/stretch_draw.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// The canvas the picture is drawn on: the surface's size, depth and colours
// in effect. At 4 bits entries 16 to 255 become copies of entry 0, which can
// only tie with entry 0 and so never win a stretching draw.
TDIB MakeCanvas(const TDIB& surface, bool fourBit) {
  if (surface.IsEmpty()) throw Error(kCanvasNotDrawable);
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

// The entries a pixel of this view may get on a canvas for this surface.
std::int32_t EntriesInPlay(const ViewState& view, const TDIB& surface) {
  return view.bpp == 4 || surface.BitCount() == 4 ? 16 : kPaletteEntries;
}

std::array<std::uint32_t, kPaletteEntries> EntryColours(const Palette& table) {
  std::array<std::uint32_t, kPaletteEntries> colours{};
  for (int i = 0; i < kPaletteEntries; ++i)
    colours[i] = static_cast<std::uint32_t>(table[4 * i + 2] << 16 | table[4 * i + 1] << 8 | table[4 * i]);
  return colours;
}

void PutRow(TDIB& canvas, std::int32_t y, const std::uint8_t* values) {
  if (canvas.BitCount() == 8) {
    std::memcpy(canvas.Scanline(y), values, static_cast<std::size_t>(canvas.Width()));
    return;
  }
  for (std::int32_t x = 0; x < canvas.Width(); ++x) canvas.WritePixel(x, y, values[x]);
}

// Picture index to canvas index: j stays j where the colours agree (under
// kKeepIndices), any other index gets the nearest entry. Whether every index
// stays is returned.
bool IndexTable(const IndexedPicture& picture, const Palette& palette, std::int32_t entries, IndexRule rule,
                std::array<std::uint8_t, kPaletteEntries>& table) {
  const auto colours = EntryColours(palette);
  std::optional<ColourMatcher> matcher;  // made only for indices that move
  bool identity = true;
  for (int j = 0; j < kPaletteEntries; ++j) {
    const std::uint32_t colour = picture.Colours()[j] & 0xFFFFFFu;
    if (rule == IndexRule::kKeepIndices && j < entries && colours[j] == colour) {
      table[j] = static_cast<std::uint8_t>(j);
      continue;
    }
    if (!matcher) matcher.emplace(palette, entries);
    table[j] = matcher->Match(colour);
    identity = false;
  }
  return identity;
}

// out[x] = table[in[x]], eight at a time: one load and one store for eight
// pixels instead of eight of each, which store forwarding would stall.
void LookUp(const std::uint8_t* in, std::int32_t count, const std::array<std::uint8_t, kPaletteEntries>& table,
            std::uint8_t* out) {
  std::int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, in + x, 8);
    std::uint64_t mapped = 0;
    for (int k = 0; k < 8; ++k) mapped |= std::uint64_t{table[(eight >> (8 * k)) & 0xFF]} << (8 * k);
    std::memcpy(out + x, &mapped, 8);
  }
  for (; x < count; ++x) out[x] = table[in[x]];
}

// Scales the picture onto the canvas through the table.
void DrawIndexed(const IndexedPicture& picture, const std::array<std::uint8_t, kPaletteEntries>& table,
                 bool identity, TDIB& canvas) {
  if (picture.IsEmpty()) return;

  const std::int32_t w = canvas.Width();
  const std::int32_t h = canvas.Height();
  const bool sameWidth = picture.Width() == w;
  const std::vector<std::int32_t> columns = sameWidth ? std::vector<std::int32_t>{} : SourceColumns(picture.Width(), w);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* in = picture.Row(SourceIndex(y, picture.Height(), h));
    if (sameWidth && identity) {
      PutRow(canvas, y, in);
      continue;
    }
    if (sameWidth)
      LookUp(in, w, table, row.data());
    else
      for (std::int32_t x = 0; x < w; ++x) row[x] = table[in[columns[x]]];
    PutRow(canvas, y, row.data());
  }
}

// The canvas starts as the texture decodes now; a pixel whose colour is
// that of the index already there keeps it.
void DrawOverTexture(const TrueColourPicture& picture, const ViewState& view, const TextureBuffer& buffer,
                     std::int32_t entries, TDIB& canvas) {
  DecodeView(buffer, view, canvas);
  const auto colours = EntryColours(canvas.AppliedTable());
  ColourMatcher matcher(canvas.AppliedTable(), entries);
  for (std::int32_t y = 0; y < canvas.Height(); ++y) {
    const std::uint32_t* in = picture.Row(y);
    for (std::int32_t x = 0; x < canvas.Width(); ++x) {
      const std::uint32_t held = canvas.ReadPixel(x, y);
      if (held < static_cast<std::uint32_t>(entries) && colours[held] == in[x]) continue;
      canvas.WritePixel(x, y, matcher.Match(in[x]));
    }
  }
}

// One bit for each of the 2^24 colours.
class ColourSet {
 public:
  ColourSet() : bits_(std::size_t{1} << 18) {}
  // Whether the colour was new.
  bool Insert(std::uint32_t rgb) {
    std::uint64_t& word = bits_[(rgb & 0xFFFFFFu) >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (rgb & 63);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }
  bool Has(std::uint32_t rgb) const { return (bits_[(rgb & 0xFFFFFFu) >> 6] >> (rgb & 63)) & 1; }

 private:
  std::vector<std::uint64_t> bits_;
};

}  // namespace

std::size_t ColoursNotInPalette(const Picture& picture, const ViewState& view, const TDIB& surface) {
  if (surface.IsEmpty()) return 0;
  const auto colours = EntryColours(surface.AppliedTable());
  ColourSet table;
  for (std::int32_t i = 0; i < EntriesInPlay(view, surface); ++i) table.Insert(colours[i]);
  ColourSet seen;
  std::size_t missing = 0;
  auto count = [&](std::uint32_t rgb) {
    if (seen.Insert(rgb) && !table.Has(rgb)) ++missing;
  };
  if (const IndexedPicture* indexed = picture.Indexed()) {
    std::array<bool, kPaletteEntries> used{};
    for (std::int32_t y = 0; y < indexed->Height(); ++y) {
      const std::uint8_t* row = indexed->Row(y);
      for (std::int32_t x = 0; x < indexed->Width(); ++x) used[row[x]] = true;
    }
    for (int j = 0; j < kPaletteEntries; ++j)
      if (used[j]) count(indexed->Colours()[j]);
  } else {
    const TrueColourPicture& pixels = *picture.TrueColour();
    for (std::int32_t y = 0; y < pixels.Height(); ++y) {
      const std::uint32_t* row = pixels.Row(y);
      for (std::int32_t x = 0; x < pixels.Width(); ++x) count(row[x]);
    }
  }
  return missing;
}

void ImportPicture(const TrueColourPicture& picture, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer, IndexRule rule) {
  if (rule == IndexRule::kKeepIndices && picture.Width() == view.width && picture.Height() == view.height && surface.Width() == view.width &&
      surface.Height() == view.height) {
    TDIB canvas = MakeCanvas(surface, false);
    DrawOverTexture(picture, view, buffer, EntriesInPlay(view, surface), canvas);
    WriteEncodedView(canvas, view, buffer);
    return;
  }
  TDIB canvas = MakeCanvas(surface, view.bpp == 4);
  StretchDraw(picture, canvas);
  WriteEncodedView(canvas, view, buffer);
}

void ImportPicture(const IndexedPicture& picture, const ViewState& view, const TDIB& surface,
                   TextureBuffer& buffer, IndexRule rule) {
  if (surface.IsEmpty()) throw Error(kCanvasNotDrawable);
  std::array<std::uint8_t, kPaletteEntries> table{};
  const bool identity = IndexTable(picture, surface.AppliedTable(), EntriesInPlay(view, surface), rule, table);
  // The picture is then the canvas, as it stands.
  if (identity && picture.Width() == surface.Width() && picture.Height() == surface.Height())
    return WriteEncodedView(picture.Indices(), view, buffer);
  TDIB canvas = MakeCanvas(surface, false);
  DrawIndexed(picture, table, identity, canvas);
  WriteEncodedView(canvas, view, buffer);
}

void ImportPicture(const Picture& picture, const ViewState& view, const TDIB& surface, TextureBuffer& buffer,
                   IndexRule rule) {
  if (const IndexedPicture* indexed = picture.Indexed())
    ImportPicture(*indexed, view, surface, buffer, rule);
  else
    ImportPicture(*picture.TrueColour(), view, surface, buffer, rule);
}

}  // namespace rastik
