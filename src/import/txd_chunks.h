#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/little_endian.h"

namespace rastik {

// Texture dictionaries are trees of chunks. A chunk is a header of three
// little-endian u32, its type, the size of its payload and a version stamp,
// then the payload; a parent's payload is its children one after another.
inline constexpr std::uint32_t kStructChunk = 0x01;
inline constexpr std::uint32_t kStringChunk = 0x02;
inline constexpr std::uint32_t kExtensionChunk = 0x03;
inline constexpr std::uint32_t kTextureChunk = 0x15;
inline constexpr std::uint32_t kDictionaryChunk = 0x16;
inline constexpr std::size_t kChunkHeaderBytes = 12;

// Places are 64-bit, so that a size read from the file cannot wrap them.
struct Chunk {
  std::uint64_t at = 0;  // where its header starts
  std::uint32_t type = 0;
  std::uint32_t stamp = 0;
  std::uint64_t payload = 0;  // where its payload starts
  std::uint64_t end = 0;      // where its payload ends

  std::uint64_t Size() const { return end - payload; }
};

// The chunk whose header starts at `at`, when the header lies before `limit`
// (and inside `bytes`); `end` may lie past the limit, for the caller to say
// why that is wrong.
inline std::optional<Chunk> ChunkAt(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t limit) {
  if (limit > bytes.size() || at > limit || limit - at < kChunkHeaderBytes) return std::nullopt;
  const std::uint8_t* h = bytes.data() + at;
  Chunk chunk;
  chunk.at = at;
  chunk.type = ReadLE32(h);
  chunk.stamp = ReadLE32(h + 8);
  chunk.payload = at + kChunkHeaderBytes;
  chunk.end = chunk.payload + ReadLE32(h + 4);
  return chunk;
}

// The library version a stamp names, as 0xMmnbb (3.1.0.0 is 0x31000).
// Stamps that use their high half pack major - 3, minor, revision and build
// there (and a release number in the low half, which says nothing of the
// layout); older ones are the version's upper digits alone (0x310).
constexpr std::uint32_t ChunkVersion(std::uint32_t stamp) {
  if ((stamp & 0xFFFF0000u) == 0) return stamp << 8;
  return (((stamp >> 14) & 0x3FF00u) + 0x30000u) | ((stamp >> 16) & 0x3Fu);
}

// "3.1.0.0".
inline std::string VersionText(std::uint32_t version) {
  return std::to_string(version >> 16) + "." + std::to_string((version >> 12) & 0xF) + "." +
         std::to_string((version >> 8) & 0xF) + "." + std::to_string(version & 0xFF);
}

}  // namespace rastik
