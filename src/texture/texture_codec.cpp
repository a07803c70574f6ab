#include "texture/texture_codec.h"

#include <algorithm>
#include <new>

#include "common/error.h"
#include "texture/swizzle_map.h"

namespace rastik {
namespace {

// The index buffer of a decode, read straight from the archive's bytes
// instead of being built first: entry i is what nibble expansion or the 8-bit
// copy would have put there.
class EntrySource {
 public:
  EntrySource(const TextureBuffer& buffer, const ViewState& view)
      : fourBit_(view.bpp == 4),
        entries_(static_cast<std::int64_t>(view.width) * view.height) {
    std::int64_t wanted = TextureByteCount(view);
    std::int64_t present = view.offset < 0 ? 0 : std::int64_t{buffer.Size()} - view.offset;
    available_ = std::clamp<std::int64_t>(present, 0, wanted);
    bytes_ = available_ > 0 ? buffer.Data() + view.offset : nullptr;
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

}  // namespace

std::int64_t TextureByteCount(const ViewState& view) {
  if (view.width <= 0 || view.height <= 0) return 0;
  std::int64_t w = view.bpp == 4 ? view.width / 2 : view.width;
  return w * view.height;
}

void DecodeView(const TextureBuffer& buffer, const ViewState& view, TDIB& surface) {
  surface.FillPixels(0);
  if (view.width <= 0 || view.height <= 0 || surface.IsEmpty()) return;
  const EntrySource entries(buffer, view);
  const std::int32_t w = surface.Width();
  const std::int32_t h = surface.Height();
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const SwizzlePlace place = SwizzleMap(w, x, y);
      surface.WritePixel(place.x, place.y, entries[place.index]);
    }
  }
}

std::vector<std::uint8_t> EncodeView(const TDIB& picture, const ViewState& view) {
  if (view.width <= 0 || view.height <= 0) return {};
  const std::int64_t count = static_cast<std::int64_t>(view.width) * view.height;
  if (count > INT32_MAX) throw Error(kOutOfMemory);
  std::vector<std::uint8_t> entries;
  try {
    entries.assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const SwizzlePlace place = SwizzleMap(w, x, y);
      if (place.index < count)
        entries[static_cast<std::size_t>(place.index)] =
            static_cast<std::uint8_t>(picture.ReadPixel(place.x, place.y));
    }
  }
  if (view.bpp != 4) return entries;

  // Nibble packing: the pairs run on across row ends; with an odd width the
  // last `height` entries have no byte.
  const std::size_t bytes = static_cast<std::size_t>(TextureByteCount(view));
  for (std::size_t k = 0; k < bytes; ++k)
    entries[k] = static_cast<std::uint8_t>(entries[2 * k] | (entries[2 * k + 1] << 4));
  entries.resize(bytes);
  return entries;
}

void WriteTexture(TextureBuffer& buffer, std::int32_t offset, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return;
  buffer.SetPosition(offset);
  buffer.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

}  // namespace rastik
