/*
 * Turns a description of textures into the bytes of a texture dictionary, appending to a single
 * buffer from front to back. Chunks nest: opening one writes its header with a size of zero, and
 * closing it patches in the distance to the buffer's end, so a chunk must be closed before
 * anything that follows it is written. While writing, the offsets of each texture's pieces are
 * noted, counted from the start of the buffer. Declared counts and sizes can differ from what is
 * written, but chunk sizes are always measured.
 */
#include "dictionary_builder.h"

#include <algorithm>

namespace rastik::demo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTransferHeader = 0x50;
// Transfer headers are filled with a byte no test picture uses, so that a
// reader that takes them for pixels shows it.
constexpr std::uint8_t kTransferFill = 0xEE;

void Put16(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Starts a chunk; Close fills in its size once its payload is written.
std::size_t Open(Bytes& b, std::uint32_t type, std::uint32_t stamp) {
  // An index rather than a pointer, because the buffer may move as it grows.
  const std::size_t at = b.size();
  Put32(b, type);
  Put32(b, 0);
  Put32(b, stamp);
  return at;
}
// The size leaves out the chunk's own 12-byte header: opened at 0 and closed at 32, it holds 20.
void Close(Bytes& b, std::size_t at) { Set32(b, at + 4, static_cast<std::uint32_t>(b.size() - at - 12)); }

void PutString(Bytes& b, const std::string& text, std::uint32_t stamp) {
  const std::size_t at = Open(b, 0x02, stamp);
  b.insert(b.end(), text.begin(), text.end());
  // The ending zero is written even for an empty text, which thus takes four bytes from an aligned
  // start; "flag" takes eight.
  b.push_back(0);
  while (b.size() % 4 != 0) b.push_back(0);
  Close(b, at);
}

void PutTexture(DictionaryBytes& out, const BuiltTexture& t, std::uint32_t stamp) {
  Bytes& b = out.bytes;
  const bool transfers = t.rasterVersion >= 2;
  out.textureAt.push_back(b.size());
  const std::size_t texture = Open(b, 0x15, stamp);
  const std::size_t platform = Open(b, 0x01, stamp);
  b.insert(b.end(), t.platform.begin(), t.platform.end());
  Put32(b, 0x1106);  // filtering and addressing: the reader takes none of it
  Close(b, platform);
  PutString(b, t.name, stamp);
  PutString(b, t.mask, stamp);

  // The data first, so that the header can declare its sizes.
  Bytes data;
  std::vector<std::size_t> levelAt;
  for (const Bytes& level : t.levels) {
    if (transfers) data.resize(data.size() + kTransferHeader, kTransferFill);
    // Noted after the transfer header, so it points at pixels; still relative to `data` here.
    levelAt.push_back(data.size());
    data.insert(data.end(), level.begin(), level.end());
    // A 100-byte level ends at 0x50 + 100 = 180 and is padded to 192.
    if (transfers) data.resize((data.size() + 15) / 16 * 16, 0);
  }
  data.resize(data.size() + t.spareLevelBytes, 0);
  const std::uint32_t pixelSize = static_cast<std::uint32_t>(data.size());
  const std::size_t paletteStart = data.size();
  if (!t.palette.empty()) {
    if (transfers) data.resize(data.size() + kTransferHeader, kTransferFill);
    data.insert(data.end(), t.palette.begin(), t.palette.end());
  }
  // The entries come last, so their start is counted back from the end, past any transfer header.
  const std::size_t paletteAt = t.palette.empty() ? data.size() : data.size() - t.palette.size();
  const std::uint32_t paletteSize = static_cast<std::uint32_t>(data.size() - paletteStart);

  const std::size_t raster = Open(b, 0x01, stamp);
  const std::size_t headerChunk = Open(b, 0x01, stamp);
  out.rasterHeaderAt.push_back(b.size());
  Put32(b, static_cast<std::uint32_t>(t.width));
  Put32(b, static_cast<std::uint32_t>(t.height));
  Put32(b, static_cast<std::uint32_t>(t.depth));
  Put16(b, t.rasterFormat);
  Put16(b, t.rasterVersion);
  b.resize(b.size() + 8, 0);  // TEX0
  Put32(b, 0);                // palette offset
  const std::int32_t levels = t.mipLevels.value_or(static_cast<std::int32_t>(t.levels.size()));
  // The count less one goes into three bits from bit 2: three levels give 2 << 2 = 8, and none
  // gives 0.
  Put32(b, static_cast<std::uint32_t>(std::max(levels - 1, 0) & 7) << 2);
  b.resize(b.size() + 16, 0);  // mipmap base pointers
  Put32(b, t.pixelSize.value_or(pixelSize));
  Put32(b, t.paletteSize.value_or(paletteSize));
  // Keeps the written sizes even when the two fields before it are overridden.
  Put32(b, pixelSize + paletteSize);
  Put32(b, 0);
  Close(b, headerChunk);
  const std::size_t dataChunk = Open(b, 0x01, stamp);
  out.dataAt.push_back(b.size());
  std::vector<std::size_t> levelPlaces;
  // Must run before the data is appended, while the buffer's end is still where the payload
  // starts.
  for (std::size_t at : levelAt) levelPlaces.push_back(b.size() + at);
  out.levelAt.push_back(levelPlaces);
  out.paletteAt.push_back(b.size() + paletteAt);
  b.insert(b.end(), data.begin(), data.end());
  Close(b, dataChunk);
  Close(b, raster);

  Close(b, Open(b, 0x03, stamp));
  Close(b, texture);
}

}  // namespace

DictionaryBytes BuildDictionary(const BuiltDictionary& dictionary) {
  DictionaryBytes out;
  Bytes& b = out.bytes;
  const std::size_t at = Open(b, 0x16, dictionary.stamp);
  const std::size_t header = Open(b, 0x01, dictionary.stamp);
  // An overridden count changes this field alone; every texture is still written.
  Put16(b, dictionary.count.value_or(static_cast<std::uint16_t>(dictionary.textures.size())));
  Put16(b, dictionary.device);
  Close(b, header);
  for (const BuiltTexture& texture : dictionary.textures) PutTexture(out, texture, dictionary.stamp);
  Close(b, Open(b, 0x03, dictionary.stamp));
  Close(b, at);
  return out;
}

}  // namespace rastik::demo
