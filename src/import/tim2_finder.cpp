#include "import/tim2_finder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <variant>

#include "common/hex_unit.h"
#include "import/tim2_import.h"
#include "import/tim2_reader.h"

namespace rastik {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'I', 'M', '2'};
// Places handed out at a time: where every byte is a 'T' that is still some
// 20 ms of work, so a stop request is answered quickly.
constexpr std::size_t kPiece = std::size_t{1} << 16;

std::optional<FoundTim2> TakeTim2At(std::span<const std::uint8_t> archive, std::size_t at) {
  const auto read = ReadTim2Header(archive.subspan(at));
  const auto* header = std::get_if<Tim2Header>(&read);
  if (!header) return std::nullopt;
  const auto offset = static_cast<std::int32_t>(at);
  FoundTim2 found;
  found.offset = offset;
  // The rows lie inside the archive, so their offset fits as well.
  found.bookmark = TBookmarkNode("TIM2 at " + FormatHexOffset(offset),
                                 offset + static_cast<std::int32_t>(header->pixelStart), header->width,
                                 header->height, header->bitCount);
  found.bookmark.Palette = SurfacePalette(*header, header->bitCount);
  return found;
}

}  // namespace

Tim2Scan FindTim2Pictures(std::span<const std::uint8_t> archive, const ScanControl& control) {
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  Tim2Scan scan;
  if (archive.size() < sizeof kMagic) return scan;
  // Places where a magic can start; pieces split only these, so a magic
  // across a piece's end is still seen whole.
  const std::size_t starts = archive.size() - sizeof kMagic + 1;
  const std::uint8_t* const bytes = archive.data();
  scan.complete = ScanInPieces(starts, kPiece, control, [&](std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; ++at) {
      const void* hit = std::memchr(bytes + at, kMagic[0], end - at);
      if (!hit) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
      if (std::memcmp(bytes + at, kMagic, sizeof kMagic) != 0) continue;
      if (auto found = TakeTim2At(archive, at)) scan.pictures.push_back(std::move(*found));
    }
  });
  return scan;
}

}  // namespace rastik
