#include "import/txd_dictionary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

#include "common/byte_search.h"
#include "common/hex_unit.h"
#include "common/little_endian.h"
#include "import/txd_chunks.h"
#include "import/txd_raster.h"

namespace rastik {
namespace {

// A dictionary starts with its header and its struct's: 16 00 00 00, the
// size, the stamp, then 01 00 00 00 04 00 00 00 and the same stamp, and the
// struct's four bytes.
constexpr std::size_t kSignatureBytes = 2 * kChunkHeaderBytes + 4;
// Places handed out at a time: a quarter of a megabyte, a fraction of a
// millisecond, so that a stop request is answered at once.
constexpr std::size_t kPiece = std::size_t{1} << 16;

template <typename T>
using Checked = std::variant<T, TxdProblem>;

TxdProblem Problem(TxdFault fault, std::string reason) { return {fault, std::move(reason)}; }

std::string At(std::uint64_t place) { return FormatHexOffset(static_cast<std::int32_t>(place)); }

std::string TypeText(std::uint32_t type) { return "type " + FormatHexOffset(static_cast<std::int32_t>(type)); }

std::string StampText(std::uint32_t stamp) { return FormatHexOffset(static_cast<std::int32_t>(stamp)); }

// A chunk of the children of [from, to) at `at`, whole inside them, with the
// dictionary's stamp.
Checked<Chunk> ChildAt(std::span<const std::uint8_t> archive, std::uint64_t at, std::uint64_t to,
                       std::uint32_t stamp) {
  const std::optional<Chunk> chunk = ChunkAt(archive, at, to);
  if (!chunk)
    return Problem(TxdFault::kChunksDoNotNest,
                   std::to_string(to - at) + " bytes at " + At(at) + " are too few for a chunk's header");
  if (chunk->end > to)
    return Problem(TxdFault::kChunksDoNotNest, "the chunk at " + At(at) + " (" + std::to_string(chunk->Size()) +
                                                   " bytes) runs past its parent's end at " + At(to));
  if (chunk->stamp != stamp)
    return Problem(TxdFault::kVersionDisagrees, "the chunk at " + At(at) + " has version stamp " +
                                                    StampText(chunk->stamp) + ", its dictionary " +
                                                    StampText(stamp));
  return *chunk;
}

// The children that fill the parent's payload exactly, or those before the
// first that does not fit, and why.
struct Children {
  std::vector<Chunk> chunks;
  std::optional<TxdProblem> problem;
};

// A parent of more than `most` children is not one the layout has; the
// bound keeps a payload of tiny chunks from costing more than a few steps.
Children ChildrenOf(std::span<const std::uint8_t> archive, const Chunk& parent, std::size_t most) {
  Children children;
  for (std::uint64_t at = parent.payload; at < parent.end;) {
    if (children.chunks.size() == most) {
      children.problem = Problem(TxdFault::kUnexpectedChunk, "the chunk at " + At(parent.at) + " holds more than " +
                                                                 std::to_string(most) + " chunks");
      break;
    }
    Checked<Chunk> child = ChildAt(archive, at, parent.end, parent.stamp);
    if (auto* problem = std::get_if<TxdProblem>(&child)) {
      children.problem = std::move(*problem);
      break;
    }
    children.chunks.push_back(std::get<Chunk>(child));
    at = children.chunks.back().end;
  }
  return children;
}

// The bytes of a string chunk up to its first NUL: names are NUL-padded to
// a multiple of 4 bytes.
std::string StringOf(std::span<const std::uint8_t> archive, const Chunk& chunk) {
  const auto* begin = reinterpret_cast<const char*>(archive.data() + chunk.payload);
  const auto* nul = static_cast<const char*>(std::memchr(begin, 0, chunk.Size()));
  return std::string(begin, nul ? nul : begin + chunk.Size());
}

bool IsA(const Chunk& chunk, std::uint32_t type) { return chunk.type == type; }

TxdProblem Unexpected(const Chunk& chunk, const char* what) {
  return Problem(TxdFault::kUnexpectedChunk,
                 "a chunk of " + TypeText(chunk.type) + " at " + At(chunk.at) + " where " + what + " belongs");
}

constexpr std::uint8_t kPs2[4] = {'P', 'S', '2', 0};
// A texture holds its struct, two names, its raster and an extension; a
// raster its header and its data.
constexpr std::size_t kTextureChildren = 5;
constexpr std::size_t kRasterChildren = 2;

// A texture chunk of a dictionary whose own chunks hold together, into
// `texture`. Its name is read first, so that a texture passed over is named
// where it can be.
std::optional<TxdProblem> ReadTexture(std::span<const std::uint8_t> archive, const Chunk& chunk,
                                      std::uint32_t version, TxdTexture& texture) {
  texture.offset = static_cast<std::int32_t>(chunk.at);
  const Children walked = ChildrenOf(archive, chunk, kTextureChildren);
  const std::vector<Chunk>& children = walked.chunks;
  if (children.size() >= 2 && IsA(children[1], kStringChunk)) texture.name = StringOf(archive, children[1]);
  if (walked.problem) return walked.problem;
  if (children.size() < 4)
    return Problem(TxdFault::kUnexpectedChunk, std::to_string(children.size()) +
                                                   " chunks where a texture has its struct, two names and its raster");
  if (!IsA(children[0], kStructChunk)) return Unexpected(children[0], "the texture's struct");
  if (children[0].Size() < sizeof kPs2 || std::memcmp(archive.data() + children[0].payload, kPs2, sizeof kPs2) != 0)
    return Problem(TxdFault::kNotPs2, "not a PS2 texture");
  if (!IsA(children[1], kStringChunk)) return Unexpected(children[1], "the name");
  if (!IsA(children[2], kStringChunk)) return Unexpected(children[2], "the mask's name");
  texture.mask = StringOf(archive, children[2]);
  if (!IsA(children[3], kStructChunk)) return Unexpected(children[3], "the raster");
  if (children.size() == kTextureChildren && !IsA(children[4], kExtensionChunk))
    return Unexpected(children[4], "the extension");

  const Children rasterWalk = ChildrenOf(archive, children[3], kRasterChildren);
  if (rasterWalk.problem) return rasterWalk.problem;
  const std::vector<Chunk>& raster = rasterWalk.chunks;
  if (raster.size() != kRasterChildren)
    return Problem(TxdFault::kUnexpectedChunk, "the raster at " + At(children[3].at) + " holds " +
                                                   std::to_string(raster.size()) +
                                                   " chunks where it has its header and its data");
  if (!IsA(raster[0], kStructChunk)) return Unexpected(raster[0], "the raster header");
  if (!IsA(raster[1], kStructChunk)) return Unexpected(raster[1], "the raster data");
  if (raster[0].Size() != kRasterHeaderBytes)
    return Problem(TxdFault::kRasterHeader, "a raster header of " + std::to_string(raster[0].Size()) + " bytes");
  const TxdRasterHeader header = ReadRasterHeader(archive.data() + raster[0].payload);
  return PlaceRaster(header, version, raster[1].payload, raster[1].end, texture);
}

// Whether a dictionary's header and its struct's start at `at`, where
// kSignatureBytes lie inside the archive.
bool StartsLikeADictionary(const std::uint8_t* at) {
  return ReadLE32(at) == kDictionaryChunk && ReadLE32(at + 12) == kStructChunk && ReadLE32(at + 16) == 4 &&
         ReadLE32(at + 20) == ReadLE32(at + 8);
}

// The walk over a dictionary's own chunks costs a step a chunk. Honest
// archives spend at most a step per 12 bytes of their dictionaries, which do
// not overlap; dictionaries that fail late, nested one inside another's
// chunks, could each walk the same long run of chunks again. The bound keeps
// such a file linear.
struct WalkBudget {
  std::uint64_t steps;
};

// The dictionary's texture chunks, when its own chunks hold together: its
// struct, `count` texture chunks, at most one extension, all with its stamp,
// filling it exactly.
Checked<std::vector<Chunk>> TextureChunks(std::span<const std::uint8_t> archive, const Chunk& dictionary,
                                          std::uint16_t count, WalkBudget& budget) {
  std::vector<Chunk> textures;
  bool extension = false;
  for (std::uint64_t at = dictionary.payload + kChunkHeaderBytes + 4; at < dictionary.end;) {
    if (budget.steps == 0)
      return Problem(TxdFault::kTooMuchToCheck, "the search has walked as many chunks as the archive's size allows");
    --budget.steps;
    Checked<Chunk> child = ChildAt(archive, at, dictionary.end, dictionary.stamp);
    if (auto* problem = std::get_if<TxdProblem>(&child)) return std::move(*problem);
    const Chunk& chunk = std::get<Chunk>(child);
    if (IsA(chunk, kTextureChunk) && !extension) {
      if (textures.size() == count)
        return Problem(TxdFault::kCountDisagrees,
                       "more texture chunks than the " + std::to_string(count) + " its count says");
      textures.push_back(chunk);
    } else if (IsA(chunk, kExtensionChunk) && !extension) {
      extension = true;
    } else {
      return Unexpected(chunk, extension ? "nothing" : "a texture or the extension");
    }
    at = chunk.end;
  }
  if (textures.size() != count)
    return Problem(TxdFault::kCountDisagrees,
                   std::to_string(textures.size()) + " texture chunks where its count says " + std::to_string(count));
  return textures;
}

// The dictionary at `at`, which starts like one; a problem when it does not
// hold together.
Checked<TxdDictionary> ReadDictionary(std::span<const std::uint8_t> archive, std::uint64_t at, WalkBudget& budget) {
  const std::uint8_t* const bytes = archive.data() + at;
  const Chunk chunk = *ChunkAt(archive, at, archive.size());
  if (chunk.end > archive.size())
    return Problem(TxdFault::kPastTheEnd, "its " + std::to_string(chunk.Size()) +
                                              " bytes run past the archive's end (" +
                                              std::to_string(archive.size() - chunk.payload) + " bytes left)");
  if (chunk.Size() < kChunkHeaderBytes + 4)
    return Problem(TxdFault::kChunksDoNotNest, "its struct runs past its end");
  const std::uint16_t count = ReadLE16(bytes + 24);
  Checked<std::vector<Chunk>> walked = TextureChunks(archive, chunk, count, budget);
  if (auto* problem = std::get_if<TxdProblem>(&walked)) return std::move(*problem);

  TxdDictionary dictionary;
  dictionary.offset = static_cast<std::int32_t>(at);
  dictionary.size = static_cast<std::int32_t>(chunk.end - chunk.at);
  dictionary.version = ChunkVersion(chunk.stamp);
  dictionary.device = ReadLE16(bytes + 26);
  for (const Chunk& textureChunk : std::get<std::vector<Chunk>>(walked)) {
    TxdTexture texture;
    if (std::optional<TxdProblem> problem = ReadTexture(archive, textureChunk, dictionary.version, texture))
      dictionary.skipped.push_back({texture.offset, texture.name, problem->fault, std::move(problem->reason)});
    else
      dictionary.textures.push_back(std::move(texture));
  }
  return dictionary;
}

}  // namespace

TxdScan FindTextureDictionaries(std::span<const std::uint8_t> archive, const ScanControl& control) {
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  TxdScan scan;
  if (archive.size() < kSignatureBytes) return scan;
  WalkBudget budget{archive.size() / 4 + (std::uint64_t{1} << 17)};
  // Places a dictionary can start at, every fourth byte; a listed dictionary
  // moves `next` past its end.
  const std::size_t places = (archive.size() - kSignatureBytes) / 4 + 1;
  std::size_t next = 0;
  scan.complete = ScanInPieces(places, kPiece, control, [&](std::size_t begin, std::size_t end) {
    // Looked for in the bytes where the places of this piece keep their
    // first word, so that the search never runs on into the next piece.
    const std::span<const std::uint8_t> words = archive.first(4 * end);
    for (std::size_t from = std::max(4 * begin, next);;) {
      const std::optional<std::size_t> hit = FindAlignedWord(words, kDictionaryChunk, from);
      if (!hit) break;
      from = *hit + 4;
      if (!StartsLikeADictionary(archive.data() + *hit)) continue;
      Checked<TxdDictionary> read = ReadDictionary(archive, *hit, budget);
      if (auto* problem = std::get_if<TxdProblem>(&read)) {
        scan.skipped.push_back({static_cast<std::int32_t>(*hit), "", problem->fault, std::move(problem->reason)});
        continue;
      }
      TxdDictionary& dictionary = std::get<TxdDictionary>(read);
      next = (*hit + static_cast<std::size_t>(dictionary.size) + 3) & ~std::size_t{3};
      from = std::max(from, next);
      scan.dictionaries.push_back(std::move(dictionary));
    }
  });
  return scan;
}

}  // namespace rastik
