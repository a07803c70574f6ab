#include "texture/layout_codec.h"

#include <algorithm>
#include <cstring>

#include "texture/native4_map.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// The texture's bytes that the archive holds, from the view's offset.
std::span<const std::uint8_t> PresentBytes(const TextureBuffer& buffer, const ViewState& view) {
  const std::int64_t wanted = TextureByteCount(view);
  const std::int64_t present =
      std::clamp<std::int64_t>(view.offset < 0 ? 0 : std::int64_t{buffer.Size()} - view.offset, 0, wanted);
  if (present == 0) return {};
  return buffer.Bytes().subspan(static_cast<std::size_t>(view.offset), static_cast<std::size_t>(present));
}

// The pixel of a picture of either depth, as an index.
std::uint8_t PixelOf(const TDIB& picture, std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(picture.ReadPixel(x, y) & 0xFF);
}

// Rows in plain order: entry y * w + x is pixel (x, y); at 4 bits entry
// 2k and 2k + 1 share byte k, the earlier one in the low nibble unless
// `highFirst`. Entries run on across row ends, as nibble packing has them.
void DecodeRows(std::span<const std::uint8_t> bytes, const ViewState& view, TDIB& surface) {
  const std::int32_t w = surface.Width(), h = surface.Height();
  const std::int64_t stride = view.width;
  const bool fourBit = view.bpp == 4;
  const int firstShift = view.layout == TextureLayout::kLinearHighFirst ? 4 : 0;
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* row = surface.Scanline(y);
    std::fill_n(row, surface.RowStride(), 0);
    const std::int64_t first = std::int64_t{y} * stride;
    if (!fourBit) {
      const std::int64_t n = std::clamp<std::int64_t>(static_cast<std::int64_t>(bytes.size()) - first, 0, w);
      if (n > 0) std::memcpy(row, bytes.data() + first, static_cast<std::size_t>(n));
      continue;
    }
    const std::int64_t available = 2 * static_cast<std::int64_t>(bytes.size());  // entries with a nibble
    const std::int32_t n = static_cast<std::int32_t>(std::clamp<std::int64_t>(available - first, 0, w));
    for (std::int32_t x = 0; x < n; ++x) {
      const std::int64_t entry = first + x;
      const int shift = (entry & 1) ? 4 - firstShift : firstShift;
      row[x] = static_cast<std::uint8_t>((bytes[static_cast<std::size_t>(entry >> 1)] >> shift) & 0x0F);
    }
  }
}

void EncodeRows(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  const std::int32_t w = std::min(picture.Width(), view.width), h = std::min(picture.Height(), view.height);
  const std::int64_t stride = view.width;
  const bool fourBit = view.bpp == 4;
  const int firstShift = view.layout == TextureLayout::kLinearHighFirst ? 4 : 0;
  const std::int64_t entries = fourBit ? 2 * static_cast<std::int64_t>(bytes.size())
                                       : static_cast<std::int64_t>(bytes.size());
  for (std::int32_t y = 0; y < h; ++y) {
    const std::int64_t first = std::int64_t{y} * stride;
    const std::int32_t n = static_cast<std::int32_t>(std::clamp<std::int64_t>(entries - first, 0, w));
    for (std::int32_t x = 0; x < n; ++x) {
      const std::int64_t entry = first + x;
      const std::uint8_t index = PixelOf(picture, x, y);
      if (!fourBit) {
        bytes[static_cast<std::size_t>(entry)] = index;
        continue;
      }
      const int shift = (entry & 1) ? 4 - firstShift : firstShift;
      bytes[static_cast<std::size_t>(entry >> 1)] |= static_cast<std::uint8_t>((index & 0x0F) << shift);
    }
  }
}

void DecodeNative4(std::span<const std::uint8_t> bytes, const ViewState& view, TDIB& surface) {
  const std::int32_t w = surface.Width(), h = surface.Height();
  const std::int32_t across = Native4PagesAcross(view.width);
  const auto available = static_cast<std::int64_t>(bytes.size());
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* row = surface.Scanline(y);
    std::fill_n(row, surface.RowStride(), 0);
    for (std::int32_t x = 0; x < w; ++x) {
      const Native4Place at = Native4Map(across, x, y);
      if (at.byte < available)
        row[x] = static_cast<std::uint8_t>((bytes[static_cast<std::size_t>(at.byte)] >> (at.high ? 4 : 0)) & 0x0F);
    }
  }
}

void EncodeNative4(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes) {
  const std::int32_t w = std::min(picture.Width(), view.width), h = std::min(picture.Height(), view.height);
  const std::int32_t across = Native4PagesAcross(view.width);
  const auto available = static_cast<std::int64_t>(bytes.size());
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const Native4Place at = Native4Map(across, x, y);
      if (at.byte >= available) continue;
      std::uint8_t& b = bytes[static_cast<std::size_t>(at.byte)];
      const std::uint8_t index = PixelOf(picture, x, y) & 0x0F;
      b = at.high ? static_cast<std::uint8_t>((b & 0x0F) | index << 4) : static_cast<std::uint8_t>((b & 0xF0) | index);
    }
}

}  // namespace

void DecodeLayout(const TextureBuffer& buffer, const ViewState& view, TDIB& surface) {
  if (surface.IsEmpty()) return;
  const std::span<const std::uint8_t> bytes = PresentBytes(buffer, view);
  if (view.Layout() == TextureLayout::kNative4)
    DecodeNative4(bytes, view, surface);
  else
    DecodeRows(bytes, view, surface);
}

void EncodeLayout(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes) {
  if (view.Layout() == TextureLayout::kNative4)
    EncodeNative4(picture, view, bytes);
  else
    EncodeRows(picture, view, bytes);
}

bool LayoutKeepsBytesBetween(const ViewState& view) { return view.Layout() == TextureLayout::kNative4; }

}  // namespace rastik
