// The portable block kernels of the console's 4-bit arrangement, and the
// choice of kernels.
#include "texture/native4_blocks.h"

#include "texture/native4_map.h"

namespace rastik {
namespace {

// Native4Map inside one block: column `column` (0 to 3), pixel (cx, cy) of
// its 32 x 4.
constexpr Native4Place InBlock(std::int32_t column, std::int32_t cx, std::int32_t cy) {
  return Native4Map(1, cx, 4 * column + cy);
}

void DecodeBlock(const std::uint8_t* block, std::uint8_t* top, std::ptrdiff_t stride) {
  for (std::int32_t y = 0; y < kNative4BlockHeight; ++y) {
    std::uint8_t* row = top + y * stride;
    for (std::int32_t x = 0; x < kNative4BlockWidth; ++x) {
      const Native4Place at = InBlock(y / 4, x, y % 4);
      row[x] = static_cast<std::uint8_t>((block[at.byte] >> (at.high ? 4 : 0)) & 0x0F);
    }
  }
}

void EncodeBlock(const std::uint8_t* top, std::ptrdiff_t stride, std::uint8_t* block) {
  // Rows 0 and 1 of each column fill the low nibbles of all its bytes, rows
  // 2 and 3 the high ones.
  for (const bool high : {false, true})
    for (std::int32_t y = 0; y < kNative4BlockHeight; ++y) {
      if ((y % 4 >= 2) != high) continue;
      const std::uint8_t* row = top + y * stride;
      for (std::int32_t x = 0; x < kNative4BlockWidth; ++x) {
        const Native4Place at = InBlock(y / 4, x, y % 4);
        const auto index = static_cast<std::uint8_t>(row[x] & 0x0F);
        block[at.byte] = high ? static_cast<std::uint8_t>(block[at.byte] | index << 4) : index;
      }
    }
}

void DecodeScalar(const std::uint8_t* pages, std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across,
                  std::int32_t blockRow) {
  ForEachNative4BlockOfRow(across, blockRow, [&](std::int64_t bytes, std::int32_t x) {
    DecodeBlock(pages + bytes, top + x, stride);
  });
}

void EncodeScalar(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t across, std::int32_t blockRow,
                  std::uint8_t* pages) {
  ForEachNative4BlockOfRow(across, blockRow, [&](std::int64_t bytes, std::int32_t x) {
    EncodeBlock(top + x, stride, pages + bytes);
  });
}

constexpr Native4BlockKernels kScalar{DecodeScalar, EncodeScalar};

const Native4BlockKernels* X86(CodecPath path) {
#ifdef RASTIK_X86_KERNELS
  return native4::X86Kernels(path);
#else
  (void)path;
  return nullptr;
#endif
}

}  // namespace

const Native4BlockKernels* Native4KernelsFor(CodecPath path) {
  if (path == CodecPath::kPerPixel) return nullptr;
  if (path == CodecPath::kBest) path = BestCodecPath();
  if (path == CodecPath::kScalarTiles) return &kScalar;
  return X86(path);
}

}  // namespace rastik
