#include "history/archive_change.h"

#include <algorithm>
#include <cstring>

namespace rastik {
namespace {

// The bytes of [offset, offset + size) that lie inside the buffer.
std::vector<std::uint8_t> Take(const TextureBuffer& buffer, std::int64_t offset, std::int64_t size) {
  const std::int64_t from = std::clamp<std::int64_t>(offset, 0, buffer.Size());
  const std::int64_t to = std::clamp<std::int64_t>(offset + size, from, buffer.Size());
  return {buffer.Data() + from, buffer.Data() + to};
}

}  // namespace

ArchiveChange ArchiveChange::Before(const TextureBuffer& buffer, const std::vector<ArchiveRange>& ranges) {
  ArchiveChange change;
  change.sizeBefore_ = buffer.Size();
  for (const ArchiveRange& r : ranges) {
    // Only what an archive can address: from 0 to the signed 32-bit end.
    const std::int64_t from = std::max<std::int64_t>(r.offset, 0);
    const std::int64_t to = std::min<std::int64_t>(r.offset + std::max<std::int64_t>(r.size, 0), INT32_MAX);
    if (to <= from) continue;
    change.ranges_.push_back({from, to - from});
    change.pieces_.push_back({static_cast<std::int32_t>(from), Take(buffer, from, to - from), {}});
  }
  return change;
}

void ArchiveChange::After(const TextureBuffer& buffer) {
  sizeAfter_ = buffer.Size();
  for (std::size_t i = 0; i < pieces_.size(); ++i)
    pieces_[i].after = Take(buffer, ranges_[i].offset, ranges_[i].size);
}

bool ArchiveChange::Empty() const {
  return sizeBefore_ == sizeAfter_ &&
         std::all_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.before == p.after; });
}

// The size first, so that a piece reaching past the old end has room; a
// grown archive's new bytes come from the pieces, the rest stays 0 as the
// first write left it.
void ArchiveChange::Put(TextureBuffer& buffer, std::int32_t size, const std::vector<Piece>& pieces,
                        std::vector<std::uint8_t> Piece::*bytes) {
  buffer.Resize(size);
  for (const Piece& p : pieces) {
    const std::vector<std::uint8_t>& b = p.*bytes;
    if (!b.empty()) std::memcpy(buffer.Data() + p.offset, b.data(), b.size());
  }
}

void ArchiveChange::Undo(TextureBuffer& buffer) const { Put(buffer, sizeBefore_, pieces_, &Piece::before); }
void ArchiveChange::Redo(TextureBuffer& buffer) const { Put(buffer, sizeAfter_, pieces_, &Piece::after); }

// Ranges may overlap, so bytes are counted by position, once.
ArchiveChange::Difference ArchiveChange::Changed() const {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // changed [from, to)
  for (const Piece& p : pieces_) {
    const std::size_t n = std::max(p.before.size(), p.after.size());
    std::int64_t from = -1;
    for (std::size_t i = 0; i <= n; ++i) {
      const bool differs = i < n && (i >= p.before.size() || i >= p.after.size() || p.before[i] != p.after[i]);
      const std::int64_t at = p.offset + static_cast<std::int64_t>(i);
      if (differs && from < 0) from = at;
      if (!differs && from >= 0) {
        spans.emplace_back(from, at);
        from = -1;
      }
    }
  }
  std::sort(spans.begin(), spans.end());
  Difference d;
  std::int64_t covered = -1;  // end of what is counted so far
  for (const auto& [from, to] : spans) {
    const std::int64_t start = std::max(from, covered);
    if (to > start) d.bytes += to - start;
    covered = std::max(covered, to);
    if (d.first < 0) d.first = from;
    d.last = std::max(d.last, to - 1);
  }
  return d;
}

std::size_t ArchiveChange::Cost() const {
  std::size_t bytes = sizeof(*this);
  for (const Piece& p : pieces_) bytes += sizeof(Piece) + p.before.size() + p.after.size();
  return bytes;
}

}  // namespace rastik
