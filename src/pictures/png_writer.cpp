#include "pictures/png_writer.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "common/error.h"
#include "common/file_io.h"
#include "export/picture_export.h"

namespace rastik {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kPaletteColourType = 3;
constexpr std::size_t kMaxIdat = std::size_t{1} << 30;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: data length, type, data, and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  PutBE32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t crcFrom = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = crcFrom; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutBE32(out, crc ^ 0xFFFFFFFFu);
}

std::uint8_t Alpha(std::uint8_t fourth) {
  return fourth >= 128 ? 255 : static_cast<std::uint8_t>((fourth * 255 + 64) / 128);
}

// Each row starts with its filter type, 0 (none): libpng does the same for
// palette pictures, whose indices filtering does not help.
std::vector<std::uint8_t> RawRows(const TDIB& surface, bool fourBit) {
  const std::size_t width = static_cast<std::size_t>(surface.Width());
  const std::size_t rowBytes = fourBit ? (width + 1) / 2 : width;
  std::vector<std::uint8_t> raw((1 + rowBytes) * static_cast<std::size_t>(surface.Height()), 0);
  std::uint8_t* out = raw.data();
  for (std::int32_t y = 0; y < surface.Height(); ++y) {
    ++out;  // filter type 0
    if (!fourBit && surface.BitCount() == 8) {
      const std::uint8_t* in = surface.Scanline(y);
      std::copy_n(in, width, out);
    } else if (!fourBit) {
      for (std::size_t x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(surface.ReadPixel(static_cast<std::int32_t>(x), y));
    } else {
      // The left pixel of a pair in the high nibble.
      for (std::size_t x = 0; x < width; ++x) {
        const auto nibble = static_cast<std::uint8_t>(surface.ReadPixel(static_cast<std::int32_t>(x), y) & 0x0F);
        out[x / 2] |= (x % 2 == 0) ? static_cast<std::uint8_t>(nibble << 4) : nibble;
      }
    }
    out += rowBytes;
  }
  return raw;
}

}  // namespace

std::vector<std::uint8_t> PngFileBytes(const TDIB& surface, std::int32_t viewBpp) {
  if (surface.IsEmpty()) throw Refusal(kNothingToExport);
  const bool fourBit = viewBpp == 4;
  const int entries = fourBit ? 16 : 256;
  try {
    const std::vector<std::uint8_t> raw = RawRows(surface, fourBit);
    // qCompress gives the zlib stream behind a 4-byte length of its own.
    const QByteArray packed = qCompress(raw.data(), static_cast<qsizetype>(raw.size()));
    if (packed.size() < 4) throw Error(kOutOfMemory);
    const std::span zlib(reinterpret_cast<const std::uint8_t*>(packed.constData()) + 4,
                         static_cast<std::size_t>(packed.size()) - 4);

    std::vector<std::uint8_t> file(kSignature, kSignature + sizeof kSignature);
    file.reserve(zlib.size() + 2048);
    std::vector<std::uint8_t> ihdr;
    PutBE32(ihdr, static_cast<std::uint32_t>(surface.Width()));
    PutBE32(ihdr, static_cast<std::uint32_t>(surface.Height()));
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(fourBit ? 4 : 8), kPaletteColourType, 0, 0, 0});
    PutChunk(file, "IHDR", ihdr);

    const Palette& table = surface.AppliedTable();
    std::vector<std::uint8_t> plte, trns;
    std::size_t seeThrough = 0;  // entries up to the last one that is not opaque
    bool anyFourth = false;
    for (int i = 0; i < entries; ++i) {
      plte.insert(plte.end(), {table[4 * i + 2], table[4 * i + 1], table[4 * i]});
      trns.push_back(Alpha(table[4 * i + 3]));
      anyFourth |= table[4 * i + 3] != 0;
      if (trns.back() != 255) seeThrough = trns.size();
    }
    // A palette whose fourth bytes are all 0 carries no transparency at all
    // (an .act file, the grey ramp): written as it reads, the picture would
    // vanish in a paint program.
    trns.resize(anyFourth ? seeThrough : 0);
    PutChunk(file, "PLTE", plte);
    if (!trns.empty()) PutChunk(file, "tRNS", trns);
    // A chunk's length is at most 2^31 - 1; the largest surface packs to more.
    for (std::size_t at = 0; at < zlib.size(); at += kMaxIdat)
      PutChunk(file, "IDAT", zlib.subspan(at, std::min(kMaxIdat, zlib.size() - at)));
    PutChunk(file, "IEND", {});
    return file;
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
}

void WritePngFile(const std::string& path, const TDIB& surface, std::int32_t viewBpp, WriteLimit limit) {
  WriteWholeFile(path, PngFileBytes(surface, viewBpp), limit);
}

}  // namespace rastik
