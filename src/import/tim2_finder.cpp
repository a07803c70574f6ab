#include "import/tim2_finder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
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

// Lists up to `most` palettes of the picture at `start`; true when it lists any.
bool ListPalettes(std::span<const std::uint8_t> file, std::uint64_t start, std::int32_t most, FoundTim2 found,
                  const std::string& name, std::vector<FoundTim2>& out) {
  auto read = ReadTim2PictureHeader(file, start);
  const auto* first = std::get_if<Tim2Header>(&read);
  if (!first) return false;
  const std::int32_t palettes = std::min(first->palettes, most);
  for (found.palette = 1; found.palette <= palettes; ++found.palette) {
    if (found.palette > 1) read = ReadTim2PictureHeader(file, start, found.palette - 1);
    const auto* header = std::get_if<Tim2Header>(&read);
    if (!header) break;
    std::string full = name;
    if (found.severalPictures) full += ", picture " + std::to_string(found.picture);
    if (found.palette > 1) full += ", palette " + std::to_string(found.palette);
    // The rows lie inside the archive, so their offset fits as well.
    found.bookmark = TBookmarkNode(std::move(full), found.offset + static_cast<std::int32_t>(header->pixelStart),
                                   header->width, header->height, header->bitCount);
    found.bookmark.Palette = SurfacePalette(*header, header->bitCount);
    found.bookmark.Layout = TextureLayout::kLinear;
    out.push_back(found);
  }
  return true;
}

// `walkedTo` is where the pictures of the files listed whole so far end.
void TakeTim2At(std::span<const std::uint8_t> archive, std::size_t at, std::size_t& walkedTo,
                std::vector<FoundTim2>& out) {
  const std::span<const std::uint8_t> file = archive.subspan(at);
  const auto read = ReadTim2FileHeader(file);
  const auto* header = std::get_if<Tim2FileHeader>(&read);
  if (!header) return;
  FoundTim2 found;
  found.offset = static_cast<std::int32_t>(at);
  found.severalPictures = header->pictures > 1;
  const std::string name = "TIM2 at " + FormatHexOffset(found.offset);
  // Files of an archive do not lie inside one another: one that starts
  // inside the pictures of a file listed whole gives its first row alone, as
  // does a picture whose total size does not hold its parts. So no two files
  // list the same bytes again, and the rows grow with the archive's size,
  // never with the counts its headers claim.
  const bool nested = at < walkedTo;
  std::uint64_t start = header->firstPicture;
  for (found.picture = 1;; ++found.picture) {
    // The first picture is listed whenever Open TM2 takes it; a later one
    // only when its sizes hold inside the archive as well.
    const std::optional<std::uint64_t> next = NextTim2Picture(file, start);
    if (found.picture > 1 && !next) break;
    const bool whole = next && !nested;
    const std::int32_t palettes = whole ? std::numeric_limits<std::int32_t>::max() : 1;
    if (ListPalettes(file, start, palettes, found, name, out) && whole)
      walkedTo = std::max(walkedTo, at + static_cast<std::size_t>(*next));
    if (found.picture == header->pictures || !whole) break;
    start = *next;
  }
}

}  // namespace

Tim2Scan FindTim2Pictures(std::span<const std::uint8_t> archive, const ScanControl& control) {
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  Tim2Scan scan;
  std::size_t walkedTo = 0;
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
      TakeTim2At(archive, at, walkedTo, scan.pictures);
    }
  });
  return scan;
}

}  // namespace rastik
