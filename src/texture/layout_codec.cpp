#include "texture/layout_codec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/row_copy.h"
#include "texture/native4_blocks.h"
#include "texture/native4_map.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

// The texture's bytes that the archive holds, from the view's offset.
std::span<const std::uint8_t> PresentBytes(std::span<const std::uint8_t> archive, const ViewState& view) {
  const std::int64_t wanted = TextureByteCount(view);
  const std::int64_t present = std::clamp<std::int64_t>(
      view.offset < 0 ? 0 : static_cast<std::int64_t>(archive.size()) - view.offset, 0, wanted);
  if (present == 0) return {};
  return archive.subspan(static_cast<std::size_t>(view.offset), static_cast<std::size_t>(present));
}

// The pixel of a picture of either depth, as an index.
std::uint8_t PixelOf(const TDIB& picture, std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(picture.ReadPixel(x, y) & 0xFF);
}

// Row y of the picture from its top; TDIB rows run bottom-up.
template <typename Picture>
auto TopAndStride(Picture& picture) {
  return std::pair{picture.Scanline(0), -std::ptrdiff_t{picture.RowStride()}};
}

// The padding of each row past the picture's width holds 0, as after FillPixels.
void ClearPadding(TDIB& surface, std::int32_t w) {
  if (const std::int32_t pad = surface.RowStride() - w; pad > 0)
    for (std::int32_t y = 0; y < surface.Height(); ++y) std::fill_n(surface.Scanline(y) + w, pad, 0);
}

// Each byte as the two pixels it holds, in the order they come.
struct NibblePairs {
  std::array<std::array<std::uint8_t, 2>, 256> pixels;
  explicit constexpr NibblePairs(bool highFirst) : pixels() {
    for (int b = 0; b < 256; ++b) {
      const auto low = static_cast<std::uint8_t>(b & 0x0F), high = static_cast<std::uint8_t>(b >> 4);
      pixels[static_cast<std::size_t>(b)] = highFirst ? std::array{high, low} : std::array{low, high};
    }
  }
};
constexpr NibblePairs kLowFirst(false), kHighFirst(true);

// Entries first to first + n of 4-bit rows in plain order into `row`.
void ExpandNibbles(const std::uint8_t* bytes, std::int64_t first, std::int32_t n, bool highFirst,
                   std::uint8_t* row) {
  // With none, `bytes` may be no pointer at all (nothing of the texture in
  // the archive), where even pointing past it is undefined.
  if (n <= 0) return;
  const NibblePairs& order = highFirst ? kHighFirst : kLowFirst;
  std::int32_t x = 0;
  if (first & 1) row[x++] = order.pixels[bytes[first >> 1]][1];
  const std::uint8_t* from = bytes + ((first + x) >> 1);
#ifdef __SSE2__
  // 16 bytes to 32 pixels at a time: every x86-64 processor has SSE2.
  const __m128i nibble = _mm_set1_epi8(0x0F);
  for (; x + 32 <= n; x += 32, from += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i low = _mm_and_si128(b, nibble), high = _mm_and_si128(_mm_srli_epi16(b, 4), nibble);
    const __m128i earlier = highFirst ? high : low, later = highFirst ? low : high;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_unpacklo_epi8(earlier, later));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 16), _mm_unpackhi_epi8(earlier, later));
  }
#endif
  for (; x + 1 < n; x += 2) std::memcpy(row + x, order.pixels[*from++].data(), 2);
  if (x < n) row[x] = order.pixels[*from][0];
}

// Rows in plain order: entry y * w + x is pixel (x, y); at 4 bits entry
// 2k and 2k + 1 share byte k, the earlier one in the low nibble unless
// `highFirst`. Entries run on across row ends, as nibble packing has them.
void DecodeRows(std::span<const std::uint8_t> bytes, const ViewState& view, TDIB& surface) {
  const std::int32_t w = surface.Width(), h = surface.Height();
  const std::int64_t stride = view.width;
  const bool fourBit = view.bpp == 4;
  const bool highFirst = view.layout == TextureLayout::kLinearHighFirst;
  const std::int64_t entries = (fourBit ? 2 : 1) * static_cast<std::int64_t>(bytes.size());
  std::int32_t y = 0;
  if (!fourBit && entries >= w) {
    // The rows the archive holds whole, in one go.
    const auto whole = static_cast<std::int32_t>(std::min<std::int64_t>(h, (entries - w) / stride + 1));
    const auto [top, topStride] = TopAndStride(surface);
    CopyRows(top, topStride, bytes.data(), stride, w, whole);
    y = whole;
  }
  for (; y < h; ++y) {
    std::uint8_t* row = surface.Scanline(y);
    const std::int64_t first = std::int64_t{y} * stride;
    // A view of no width holds nothing, whatever size the surface has: its
    // rows would start before the texture.
    const auto n = stride <= 0 ? 0 : static_cast<std::int32_t>(std::clamp<std::int64_t>(entries - first, 0, w));
    if (fourBit)
      ExpandNibbles(bytes.data(), first, n, highFirst, row);
    else if (n > 0)
      std::memcpy(row, bytes.data() + first, static_cast<std::size_t>(n));
    std::fill(row + n, row + surface.RowStride(), 0);
  }
  ClearPadding(surface, w);
}

void EncodeRows(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes) {
  const std::int32_t w = std::min(picture.Width(), view.width), h = std::min(picture.Height(), view.height);
  const std::int64_t stride = view.width;
  const bool fourBit = view.bpp == 4;
  const int firstShift = view.layout == TextureLayout::kLinearHighFirst ? 4 : 0;
  const std::int64_t entries = (fourBit ? 2 : 1) * static_cast<std::int64_t>(bytes.size());
  // Entries of no pixel (a picture smaller than the view) are 0.
  if (w < view.width || h < view.height) std::fill(bytes.begin(), bytes.end(), 0);
  if (w <= 0 || h <= 0) return;
  const bool wide = picture.BitCount() == 8;
  std::int32_t y = 0;
  if (!fourBit && wide && entries >= w) {
    const auto whole = static_cast<std::int32_t>(std::min<std::int64_t>(h, (entries - w) / stride + 1));
    const auto [top, topStride] = TopAndStride(picture);
    CopyRows(bytes.data(), stride, top, topStride, w, whole);
    y = whole;
  }
  for (; y < h; ++y) {
    const std::int64_t first = std::int64_t{y} * stride;
    const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(entries - first, 0, w));
    const std::uint8_t* row = picture.Scanline(y);
    if (!fourBit && wide) {
      if (n > 0) std::memcpy(bytes.data() + first, row, static_cast<std::size_t>(n));
      continue;
    }
    for (std::int32_t x = 0; x < n; ++x) {
      const std::int64_t entry = first + x;
      const std::uint8_t index = wide ? row[x] : PixelOf(picture, x, y);
      if (!fourBit) {
        bytes[static_cast<std::size_t>(entry)] = index;
        continue;
      }
      // The entry's byte gets its first nibble before its second, so the
      // first one sets the byte whole.
      std::uint8_t& b = bytes[static_cast<std::size_t>(entry >> 1)];
      const int shift = (entry & 1) ? 4 - firstShift : firstShift;
      const auto nibble = static_cast<std::uint8_t>((index & 0x0F) << shift);
      b = (entry & 1) ? static_cast<std::uint8_t>(b | nibble) : nibble;
    }
  }
}

// Whole blocks of the console's 4-bit arrangement through the kernels: a
// block row of a row of pages at a time over the pages the archive holds
// whole, so that the pixels go out band after band, and a block at a time
// in a page it holds only some of; the pixels of partial blocks (at the
// picture's edges, or past the bytes the archive holds) through the map.
// whole(byte offset, x, y, blocks across, block row) takes blocks,
// single(place, x, y) a pixel.
template <typename Whole, typename Single>
void ForEachNative4Part(std::int32_t w, std::int32_t h, std::int32_t pagesAcross, std::int64_t available,
                        bool kernels, Whole whole, Single single) {
  constexpr std::int32_t side = kNative4PageSide;
  for (std::int32_t y0 = 0; y0 < h; y0 += side) {
    const std::int32_t pageH = std::min(side, h - y0), down = pageH / kNative4BlockHeight;
    const std::int64_t row = Native4Map(pagesAcross, 0, y0).byte;
    // Pages are held whole from the row's first up to the archive's end.
    const std::int32_t heldPages =
        kernels ? static_cast<std::int32_t>(std::clamp<std::int64_t>((available - row) / kNative4PageBytes, 0, pagesAcross))
                : 0;
    const std::int32_t heldBlocks = std::min(heldPages * 4, w / kNative4BlockWidth);
    if (heldBlocks > 0)
      for (std::int32_t by = 0; by < down; ++by) whole(row, 0, y0 + by * kNative4BlockHeight, heldBlocks, by);
    for (std::int32_t x0 = 0; x0 < w; x0 += side) {
      const std::int64_t page = row + std::int64_t{x0 / side} * kNative4PageBytes;
      const std::int32_t pageW = std::min(side, w - x0), across = pageW / kNative4BlockWidth;
      std::uint32_t done = 0;  // bit 4 * by + bx: block (bx, by) is done
      if (x0 / side < heldPages) {
        if (across * kNative4BlockWidth == pageW && down * kNative4BlockHeight == pageH) continue;
        for (std::int32_t by = 0; by < down; ++by) done |= ((1u << across) - 1) << (4 * by);
      } else if (kernels) {
        for (std::int32_t by = 0; by < down; ++by)
          for (std::int32_t bx = 0; bx < across; ++bx) {
            const std::int64_t block = page + Native4Block(bx, by) * kNative4BlockBytes;
            if (block + kNative4BlockBytes > available) continue;
            whole(block, x0 + bx * kNative4BlockWidth, y0 + by * kNative4BlockHeight, 1, 0);
            done |= 1u << (4 * by + bx);
          }
      }
      for (std::int32_t y = 0; y < pageH; ++y)
        for (std::int32_t x = 0; x < pageW; ++x)
          if (!(done >> (4 * (y / kNative4BlockHeight) + x / kNative4BlockWidth) & 1))
            single(Native4Map(pagesAcross, x0 + x, y0 + y), x0 + x, y0 + y);
    }
  }
}

void DecodeNative4(std::span<const std::uint8_t> bytes, const ViewState& view, TDIB& surface, CodecPath path) {
  const std::int32_t w = surface.Width(), h = surface.Height();
  const auto available = static_cast<std::int64_t>(bytes.size());
  const Native4BlockKernels* kernels = Native4KernelsFor(path);
  // Names of their own rather than a structured binding, which the lambdas
  // below could not capture with clang before 16.
  const auto rows = TopAndStride(surface);
  const auto top = rows.first;
  const std::ptrdiff_t stride = rows.second;
  ForEachNative4Part(
      w, h, Native4PagesAcross(view.width), available, kernels != nullptr,
      [&](std::int64_t start, std::int32_t x, std::int32_t y, std::int32_t across, std::int32_t blockRow) {
        kernels->decode(bytes.data() + start, top + y * stride + x, stride, across, blockRow);
      },
      [&](const Native4Place& at, std::int32_t x, std::int32_t y) {
        top[y * stride + x] = at.byte < available ? static_cast<std::uint8_t>(
                                                        (bytes[static_cast<std::size_t>(at.byte)] >> (at.high ? 4 : 0)) & 0x0F)
                                                  : 0;
      });
  ClearPadding(surface, w);
}

void EncodeNative4(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes, CodecPath path) {
  const std::int32_t w = std::min(picture.Width(), view.width), h = std::min(picture.Height(), view.height);
  const auto available = static_cast<std::int64_t>(bytes.size());
  // The kernels read a byte a pixel; a 4-bit picture goes through the map.
  const Native4BlockKernels* kernels = picture.BitCount() == 8 ? Native4KernelsFor(path) : nullptr;
  // Names of their own rather than a structured binding, which the lambdas
  // below could not capture with clang before 16.
  const auto rows = TopAndStride(picture);
  const auto top = rows.first;
  const std::ptrdiff_t stride = rows.second;
  ForEachNative4Part(
      w, h, Native4PagesAcross(view.width), available, kernels != nullptr,
      [&](std::int64_t start, std::int32_t x, std::int32_t y, std::int32_t across, std::int32_t blockRow) {
        kernels->encode(top + y * stride + x, stride, across, blockRow, bytes.data() + start);
      },
      [&](const Native4Place& at, std::int32_t x, std::int32_t y) {
        if (at.byte >= available) return;
        std::uint8_t& b = bytes[static_cast<std::size_t>(at.byte)];
        const std::uint8_t index = PixelOf(picture, x, y) & 0x0F;
        b = at.high ? static_cast<std::uint8_t>((b & 0x0F) | index << 4)
                    : static_cast<std::uint8_t>((b & 0xF0) | index);
      });
}

}  // namespace

void DecodeLayout(std::span<const std::uint8_t> archive, const ViewState& view, TDIB& surface, CodecPath path) {
  if (surface.IsEmpty()) return;
  const std::span<const std::uint8_t> bytes = PresentBytes(archive, view);
  if (view.Layout() == TextureLayout::kNative4)
    DecodeNative4(bytes, view, surface, path);
  else
    DecodeRows(bytes, view, surface);
}

void EncodeLayout(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes, CodecPath path) {
  if (view.Layout() == TextureLayout::kNative4)
    EncodeNative4(picture, view, bytes, path);
  else
    EncodeRows(picture, view, bytes);
}

bool LayoutKeepsBytesBetween(const ViewState& view) { return view.Layout() == TextureLayout::kNative4; }

}  // namespace rastik
