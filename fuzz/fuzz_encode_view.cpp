// The encoder and the write into the archive: a picture of up to 64 x 64
// pixels at 4 or 8 bits, any view state, any archive. Each input takes one
// codec path, held against the plain walk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/error.h"
#include "fuzz_input.h"
#include "texture/swizzle_tiles.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/texture_codec.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::int32_t archiveSize = in.TakeByte() * 16;
  const ViewState view = fuzz::TameView(in.TakeView(), 1 << 12, archiveSize);
  TDIB picture;
  picture.SetBitCount((in.TakeByte() & 1) ? 4 : 8);
  picture.ChangeWidth(1 + in.TakeByte() % 64);
  picture.ChangeHeight(1 + in.TakeByte() % 64);
  const auto pixels = in.Rest();
  for (std::size_t i = 0; i < std::min(pixels.size(), picture.StoreSize()); ++i)
    picture.Bits()[i] = pixels[i];

  std::vector<std::uint8_t> archive(static_cast<std::size_t>(archiveSize));
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<std::uint8_t>(i * 7 + 1);
  TextureBuffer buffer;
  buffer.Assign(archive);

  std::vector<std::uint8_t> texture;
  try {
    texture = EncodeView(picture, view, fuzz::PathFor(size));
  } catch (const Error&) {
    // Only an index buffer past the signed 32-bit range is refused here.
    if (std::int64_t{view.width} * view.height <= INT32_MAX) std::abort();
    return 0;
  }
  if (static_cast<std::int64_t>(texture.size()) != TextureByteCount(view)) std::abort();
  // Every path gives the plain walk's bytes.
  if (EncodeView(picture, view, CodecPath::kPerPixel) != texture) std::abort();

  try {
    WriteTexture(buffer, view.offset, texture);
  } catch (const Error&) {
    if (std::int64_t{view.offset} + static_cast<std::int64_t>(texture.size()) <= INT32_MAX) std::abort();
    if (buffer.Size() != archiveSize || !std::equal(archive.begin(), archive.end(), buffer.Data())) std::abort();
    return 0;
  }
  const std::uint8_t* out = buffer.Data();
  if (view.offset < 0 || texture.empty()) {
    if (buffer.Size() != archiveSize || !std::equal(archive.begin(), archive.end(), out)) std::abort();
    return 0;
  }
  const std::int64_t end = std::int64_t{view.offset} + static_cast<std::int64_t>(texture.size());
  if (buffer.Size() != std::max<std::int64_t>(archiveSize, end)) std::abort();
  for (std::int64_t i = 0; i < buffer.Size(); ++i) {
    std::uint8_t want;
    if (i >= view.offset && i < end) want = texture[static_cast<std::size_t>(i - view.offset)];
    else if (i < archiveSize) want = archive[static_cast<std::size_t>(i)];
    else want = 0;  // the gap between the old end and the offset
    if (out[i] != want) std::abort();
  }
  return 0;
}
