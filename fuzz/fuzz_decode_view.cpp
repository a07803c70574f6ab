// The decoder over any view state and any archive. The view's size may be
// anything; the surface it decodes into, which the program keeps at the
// view's size, is folded to at most 64 x 64 pixels so that a run stays short.
// Each input takes one codec path, held against the plain walk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "texture/swizzle_tiles.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/texture_codec.h"

using namespace rastik;

namespace {

constexpr std::int32_t kSide = 64;

// The bytes a view's texture occupies, with 0 where the archive has none. A
// read at a negative offset delivers nothing at all.
std::vector<std::uint8_t> TextureBytes(const std::vector<std::uint8_t>& archive, const ViewState& view) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(TextureByteCount(view)), 0);
  for (std::size_t k = 0; k < out.size() && view.offset >= 0; ++k) {
    const std::int64_t at = std::int64_t{view.offset} + static_cast<std::int64_t>(k);
    if (at >= 0 && at < static_cast<std::int64_t>(archive.size())) out[k] = archive[static_cast<std::size_t>(at)];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const ViewState view = in.TakeView();
  const std::vector<std::uint8_t> archive(in.Rest().begin(), in.Rest().end());
  TextureBuffer buffer;
  buffer.Assign(archive);

  TDIB surface;
  surface.SetBitCount(8);
  surface.ChangeWidth(fuzz::FoldSide(view.width, kSide));
  surface.ChangeHeight(fuzz::FoldSide(view.height, kSide));
  TDIB plain;
  plain.CopySurface(surface);
  surface.FillPixels(0xAB);
  DecodeView(buffer, view, surface, fuzz::PathFor(size));

  // Every path gives the plain walk's pixels.
  plain.FillPixels(0xCD);
  DecodeView(buffer, view, plain, CodecPath::kPerPixel);
  if (!std::equal(surface.Bits(), surface.Bits() + surface.StoreSize(), plain.Bits())) std::abort();

  if (buffer.Size() != static_cast<std::int32_t>(archive.size()) ||
      !std::equal(archive.begin(), archive.end(), buffer.Data()))
    std::abort();  // decoding must not touch the archive
  if (view.width <= 0 || view.height <= 0) {
    for (std::size_t i = 0; i < surface.StoreSize(); ++i)
      if (surface.Bits()[i] != 0) std::abort();
    return 0;
  }

  // Where the map pairs every entry with one pixel, encoding the decoded
  // picture gives the texture bytes back.
  if (surface.Width() == view.width && surface.Height() == view.height && view.width % 16 == 0 &&
      view.height % 4 == 0) {
    if (EncodeView(surface, view) != TextureBytes(archive, view)) std::abort();
  }
  return 0;
}
