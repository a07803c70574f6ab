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

// What a walk may still take beyond each file's first picture and each
// picture's first palette: one for every later picture walked to and one for
// every further palette. In an archive whose TIM2 files do not overlap it
// never runs out: a later picture spans at least 24 bytes and a further
// palette 32 bytes of palette data, but for a partial last one, so they
// number fewer than an eighth of the archive's bytes. Files that share their
// pictures could otherwise ask for more bookmarks than there are bytes.
class WalkAllowance {
 public:
  explicit WalkAllowance(std::size_t archiveSize) : left_(archiveSize / 8) {}
  bool Take() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }

 private:
  std::size_t left_;
};

void ListPalettes(std::span<const std::uint8_t> file, std::uint64_t start, FoundTim2 found, const std::string& name,
                  WalkAllowance& allowance, std::vector<FoundTim2>& out) {
  auto read = ReadTim2PictureHeader(file, start);
  const auto* first = std::get_if<Tim2Header>(&read);
  if (!first) return;
  const std::int32_t palettes = first->palettes;
  for (found.palette = 1; found.palette <= palettes; ++found.palette) {
    if (found.palette > 1) {
      if (!allowance.Take()) return;
      read = ReadTim2PictureHeader(file, start, found.palette - 1);
    }
    const auto* header = std::get_if<Tim2Header>(&read);
    if (!header) return;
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
}

void TakeTim2At(std::span<const std::uint8_t> archive, std::size_t at, WalkAllowance& allowance,
                std::vector<FoundTim2>& out) {
  const std::span<const std::uint8_t> file = archive.subspan(at);
  const auto read = ReadTim2FileHeader(file);
  const auto* header = std::get_if<Tim2FileHeader>(&read);
  if (!header) return;
  FoundTim2 found;
  found.offset = static_cast<std::int32_t>(at);
  found.severalPictures = header->pictures > 1;
  const std::string name = "TIM2 at " + FormatHexOffset(found.offset);
  std::uint64_t start = header->firstPicture;
  for (found.picture = 1;; ++found.picture) {
    // The first picture is listed whenever Open TM2 takes it; a later one
    // only when its sizes hold inside the archive as well.
    const std::optional<std::uint64_t> next = NextTim2Picture(file, start);
    if (found.picture > 1 && !next) break;
    ListPalettes(file, start, found, name, allowance, out);
    if (found.picture == header->pictures || !next || !allowance.Take()) break;
    start = *next;
  }
}

}  // namespace

Tim2Scan FindTim2Pictures(std::span<const std::uint8_t> archive, const ScanControl& control) {
  archive = archive.first(std::min<std::size_t>(archive.size(), std::numeric_limits<std::int32_t>::max()));
  Tim2Scan scan;
  WalkAllowance allowance(archive.size());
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
      TakeTim2At(archive, at, allowance, scan.pictures);
    }
  });
  return scan;
}

}  // namespace rastik
