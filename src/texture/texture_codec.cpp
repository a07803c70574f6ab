#include "texture/texture_codec.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "common/error.h"
#include "texture/layout_codec.h"
#include "texture/native4_map.h"
#include "texture/swizzle_map.h"
#include "texture/swizzle_tiles.h"

namespace rastik {

std::int64_t TextureByteCount(const ViewState& view) {
  if (view.width <= 0 || view.height <= 0) return 0;
  if (view.IsPadded()) return TextureByteCount(view.Stored());
  if (view.Layout() == TextureLayout::kNative4) return Native4ByteCount(view.width, view.height);
  // Rows in plain order pack their nibbles on across row ends, every pixel
  // with one; the block arrangement keeps (w div 2) bytes a row.
  if (view.Layout() != TextureLayout::kSwizzled && view.bpp == 4)
    return (std::int64_t{view.width} * view.height + 1) / 2;
  std::int64_t w = view.bpp == 4 ? view.width / 2 : view.width;
  return w * view.height;
}

TexturePlace WhereTextureLies(const ViewState& view, std::int64_t archiveSize) {
  const std::int64_t count = TextureByteCount(view);
  if (count == 0) return TexturePlace::kEmpty;
  const std::int64_t end = std::int64_t{view.offset} + count;
  if (view.offset >= 0 && end <= archiveSize) return TexturePlace::kInside;
  if (end <= 0 || view.offset >= archiveSize) return TexturePlace::kOutside;
  return TexturePlace::kPartly;
}

namespace {

// The index buffer of a decode, read straight from the archive's bytes
// instead of being built first: entry i is what nibble expansion or the 8-bit
// copy would have put there.
class EntrySource {
 public:
  EntrySource(std::span<const std::uint8_t> archive, const ViewState& view)
      : fourBit_(view.bpp == 4),
        entries_(static_cast<std::int64_t>(view.width) * view.height) {
    std::int64_t wanted = TextureByteCount(view);
    std::int64_t present = view.offset < 0 ? 0 : static_cast<std::int64_t>(archive.size()) - view.offset;
    available_ = std::clamp<std::int64_t>(present, 0, wanted);
    bytes_ = available_ > 0 ? archive.data() + view.offset : nullptr;
  }

  std::uint8_t operator[](std::int64_t i) const {
    if (i >= entries_) return 0;
    if (!fourBit_) return i < available_ ? bytes_[i] : 0;
    std::int64_t k = i >> 1;
    if (k >= available_) return 0;
    return (i & 1) ? (bytes_[k] >> 4) : (bytes_[k] & 0x0F);
  }

 private:
  bool fourBit_;
  std::int64_t entries_;
  std::int64_t available_ = 0;
  const std::uint8_t* bytes_ = nullptr;
};

// Index buffers and texture bytes start as 0, as the definition's do.
std::vector<std::uint8_t> ZeroBytes(std::int64_t count) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes.assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  return bytes;
}

// Every byte of `bytes` is written.
void EncodeTilesOf(const TDIB& picture, bool fourBit, std::uint8_t* bytes, CodecPath path) {
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  const std::uint8_t* top = picture.Scanline(0);
  std::ptrdiff_t stride = -std::ptrdiff_t{picture.RowStride()};
  std::vector<std::uint8_t> wide;
  if (picture.BitCount() == 4) {
    // A 4-bit picture is widened to a byte a pixel first; the even pixel is the high nibble.
    wide = ZeroBytes(std::int64_t{w} * h);
    for (std::int32_t y = 0; y < h; ++y) {
      const std::uint8_t* row = picture.Scanline(y);
      std::uint8_t* out = wide.data() + static_cast<std::size_t>(y) * w;
      for (std::int32_t x = 0; x < w; ++x) out[x] = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    }
    top = wide.data();
    stride = w;
  }
  try {
    EncodeTiles(top, stride, w, h, fourBit, bytes, path);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
}

// The plain walk into `entries`, which starts as all 0.
void WalkIntoEntries(const TDIB& picture, std::span<std::uint8_t> entries) {
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  const auto count = static_cast<std::int64_t>(entries.size());
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const SwizzlePlace place = SwizzleMap(w, x, y);
      if (place.index < count)
        entries[static_cast<std::size_t>(place.index)] =
            static_cast<std::uint8_t>(picture.ReadPixel(place.x, place.y));
    }
  }
}

// The whole stored texture of a padded view, decoded a byte a pixel.
TDIB DecodeStored(std::span<const std::uint8_t> archive, const ViewState& stored, CodecPath path) {
  TDIB whole;
  whole.Resize(stored.width, stored.height, 8);
  DecodeView(archive, stored, whole, path);
  return whole;
}

// A padded view's bytes: its pixels from the picture, which has none past
// its own size (those are 0), the padding decoded from what `bytes` held and
// encoded again, so that it comes back byte for byte.
void EncodePadded(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes, CodecPath path) {
  ViewState at = view.Stored();
  at.offset = 0;
  TDIB whole = DecodeStored(bytes, at, path);
  for (std::int32_t y = 0; y < view.height; ++y) {
    std::uint8_t* row = whole.Scanline(y);
    for (std::int32_t x = 0; x < view.width; ++x) row[x] = static_cast<std::uint8_t>(picture.ReadPixel(x, y));
  }
  EncodeViewInto(whole, at, bytes, path);
}

}  // namespace

void DecodeView(const TextureBuffer& buffer, const ViewState& view, TDIB& surface, CodecPath path) {
  DecodeView(buffer.Bytes(), view, surface, path);
}

void DecodeView(std::span<const std::uint8_t> archive, const ViewState& view, TDIB& surface, CodecPath path) {
  if (view.IsPadded()) {
    // Only the shown part of the stored texture.
    const TDIB whole = DecodeStored(archive, view.Stored(), path);
    surface.FillPixels(0);
    const std::int32_t w = std::min(surface.Width(), view.width), h = std::min(surface.Height(), view.height);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) surface.WritePixel(x, y, whole.Scanline(y)[x]);
    return;
  }
  if (view.Layout() != TextureLayout::kSwizzled) return DecodeLayout(archive, view, surface, path);
  const std::int32_t w = surface.Width();
  const std::int32_t h = surface.Height();
  if (surface.BitCount() == 8 && w == view.width && h == view.height && TilesServe(w, h, path)) {
    const std::int64_t present = std::clamp<std::int64_t>(
        view.offset < 0 ? 0 : static_cast<std::int64_t>(archive.size()) - view.offset, 0, TextureByteCount(view));
    try {
      DecodeTiles(present > 0 ? archive.data() + view.offset : nullptr, present, view.bpp == 4, w, h,
                  surface.Scanline(0), -std::ptrdiff_t{surface.RowStride()}, path);
    } catch (const std::bad_alloc&) {
      throw Error(kOutOfMemory);
    }
    // The padding of each row holds 0, as after FillPixels.
    if (const std::int32_t pad = surface.RowStride() - w; pad > 0)
      for (std::int32_t y = 0; y < h; ++y) std::fill_n(surface.Scanline(y) + w, pad, 0);
    return;
  }

  surface.FillPixels(0);
  if (view.width <= 0 || view.height <= 0 || surface.IsEmpty()) return;
  const EntrySource entries(archive, view);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const SwizzlePlace place = SwizzleMap(w, x, y);
      surface.WritePixel(place.x, place.y, entries[place.index]);
    }
  }
}

void EncodeViewInto(const TDIB& picture, const ViewState& view, std::span<std::uint8_t> bytes,
                    CodecPath path) {
  if (static_cast<std::int64_t>(bytes.size()) != TextureByteCount(view))
    throw std::invalid_argument("EncodeViewInto: the bytes must be the view's texture size");
  if (view.width <= 0 || view.height <= 0) return;
  const std::int64_t count = static_cast<std::int64_t>(view.width) * view.height;
  if (count > INT32_MAX) throw Error(kOutOfMemory);
  if (view.IsPadded()) return EncodePadded(picture, view, bytes, path);
  if (view.Layout() != TextureLayout::kSwizzled) return EncodeLayout(picture, view, bytes, path);
  const bool fourBit = view.bpp == 4;
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  if ((picture.BitCount() == 8 || picture.BitCount() == 4) && w == view.width && h == view.height &&
      TilesServe(w, h, path)) {
    EncodeTilesOf(picture, fourBit, bytes.data(), path);
    return;
  }
  if (!fourBit) {
    std::fill(bytes.begin(), bytes.end(), 0);
    WalkIntoEntries(picture, bytes);
    return;
  }
  // Nibble packing: the pairs run on across row ends; with an odd width the
  // last `height` entries have no byte.
  std::vector<std::uint8_t> entries = ZeroBytes(count);
  WalkIntoEntries(picture, entries);
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<std::uint8_t>(entries[2 * k] | (entries[2 * k + 1] << 4));
}

std::vector<std::uint8_t> EncodeView(const TDIB& picture, const ViewState& view, CodecPath path) {
  if (view.width <= 0 || view.height <= 0) return {};
  if (static_cast<std::int64_t>(view.width) * view.height > INT32_MAX) throw Error(kOutOfMemory);
  std::vector<std::uint8_t> bytes = ZeroBytes(TextureByteCount(view));
  EncodeViewInto(picture, view, bytes, path);
  return bytes;
}

void WriteTexture(TextureBuffer& buffer, std::int32_t offset, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return;
  buffer.SetPosition(offset);
  buffer.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::vector<std::uint8_t> EncodeViewOver(const TextureBuffer& buffer, const TDIB& picture, const ViewState& view,
                                         CodecPath path) {
  if (!LayoutKeepsBytesBetween(view) && !view.IsPadded()) return EncodeView(picture, view, path);
  if (view.width <= 0 || view.height <= 0) return {};
  if (static_cast<std::int64_t>(view.width) * view.height > INT32_MAX) throw Error(kOutOfMemory);
  std::vector<std::uint8_t> bytes = ZeroBytes(TextureByteCount(view));
  const std::int64_t from = std::max<std::int64_t>(view.offset, 0);
  const std::int64_t to = std::min<std::int64_t>(view.offset + static_cast<std::int64_t>(bytes.size()), buffer.Size());
  if (to > from) std::copy(buffer.Data() + from, buffer.Data() + to, bytes.begin() + (from - view.offset));
  EncodeViewInto(picture, view, bytes, path);
  return bytes;
}

void WriteEncodedView(const TDIB& picture, const ViewState& view, TextureBuffer& buffer, CodecPath path) {
  const std::int64_t count = TextureByteCount(view);
  if (count > 0 && view.offset >= 0 && view.offset + count <= buffer.Size()) {
    EncodeViewInto(picture, view, buffer.Overwrite(view.offset, static_cast<std::int32_t>(count)), path);
    buffer.SetPosition(static_cast<std::int32_t>(view.offset + count));  // where writing them leaves it
    return;
  }
  WriteTexture(buffer, view.offset, EncodeViewOver(buffer, picture, view, path));
}

}  // namespace rastik
