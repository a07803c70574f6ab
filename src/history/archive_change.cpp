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

// The part of `bytes` that lies inside the buffer as it is now; a piece
// written after the archive grew reaches past its size before.
void Put(TextureBuffer& buffer, std::int32_t offset, const std::vector<std::uint8_t>& bytes) {
  const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), buffer.Size() - std::int64_t{offset});
  if (count <= 0) return;
  const std::span<std::uint8_t> to = buffer.Overwrite(offset, static_cast<std::int32_t>(count));
  std::memcpy(to.data(), bytes.data(), to.size());
}

// Stops the buffer's watch however the command ends.
class Watching {
 public:
  Watching(TextureBuffer& buffer, TextureBuffer::WriteWatch watch) : buffer_(buffer) {
    buffer_.SetWriteWatch(std::move(watch));
  }
  ~Watching() { buffer_.SetWriteWatch(nullptr); }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;

 private:
  TextureBuffer& buffer_;
};

}  // namespace

ArchiveChange ArchiveChange::Record(TextureBuffer& buffer, const std::function<void()>& command) {
  ArchiveChange change;
  change.sizeBefore_ = buffer.Size();
  {
    Watching watching(buffer, [&](std::int64_t offset, std::int64_t size) {
      // Only what an archive can address: from 0 to the signed 32-bit end.
      const std::int64_t from = std::max<std::int64_t>(offset, 0);
      const std::int64_t to = std::min<std::int64_t>(offset + size, INT32_MAX);
      if (to <= from) return;
      change.pieces_.push_back({static_cast<std::int32_t>(from), static_cast<std::int32_t>(to - from),
                                Take(buffer, from, to - from), {}});
    });
    command();
  }
  change.sizeAfter_ = buffer.Size();
  for (Piece& p : change.pieces_) p.after = Take(buffer, p.offset, p.size);
  return change;
}

bool ArchiveChange::Empty() const { return sizeBefore_ == sizeAfter_ && Changed().bytes == 0; }

// The size first, so that a piece reaching past the old end has room; a
// grown archive's new bytes come from the pieces, the rest stays 0 as the
// first write left it.
void ArchiveChange::Undo(TextureBuffer& buffer) const {
  buffer.Resize(sizeBefore_);
  for (auto p = pieces_.rbegin(); p != pieces_.rend(); ++p) Put(buffer, p->offset, p->before);
}

void ArchiveChange::Redo(TextureBuffer& buffer) const {
  buffer.Resize(sizeAfter_);
  for (const Piece& p : pieces_) Put(buffer, p.offset, p.after);
}

// Pieces may overlap, so bytes are counted by position, once. A byte counts
// as changed when the archive before the command and after it differ there.
ArchiveChange::Difference ArchiveChange::Changed() const {
  // What the archive held before the command, at each byte written: the
  // first piece over a byte saw it as it was.
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // changed [from, to)
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;   // bytes already judged
  for (const Piece& p : pieces_) {
    const std::size_t n = std::max(p.before.size(), p.after.size());
    std::int64_t from = -1;
    for (std::size_t i = 0; i <= n; ++i) {
      const std::int64_t at = p.offset + static_cast<std::int64_t>(i);
      bool differs = false;
      if (i < n) {
        const bool judged = std::any_of(seen.begin(), seen.end(),
                                        [at](const auto& s) { return at >= s.first && at < s.second; });
        differs = !judged && (i >= p.before.size() || i >= p.after.size() || p.before[i] != p.after[i]);
      }
      if (differs && from < 0) from = at;
      if (!differs && from >= 0) {
        spans.emplace_back(from, at);
        from = -1;
      }
    }
    seen.emplace_back(p.offset, p.offset + static_cast<std::int64_t>(n));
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

ArchiveChange ArchiveChange::FromPieces(std::int32_t sizeBefore, std::int32_t sizeAfter, std::vector<Piece> pieces) {
  ArchiveChange change;
  change.sizeBefore_ = sizeBefore;
  change.sizeAfter_ = sizeAfter;
  change.pieces_ = std::move(pieces);
  return change;
}

// Undo resizes to the size before and puts back each piece's bytes before,
// last piece first: that is redo of the pieces in reverse with the two
// sides traded, and the other way round.
ArchiveChange ArchiveChange::Inverse() const {
  ArchiveChange inverse;
  inverse.sizeBefore_ = sizeAfter_;
  inverse.sizeAfter_ = sizeBefore_;
  inverse.pieces_.reserve(pieces_.size());
  for (auto p = pieces_.rbegin(); p != pieces_.rend(); ++p) inverse.pieces_.push_back({p->offset, p->size, p->after, p->before});
  return inverse;
}

std::size_t ArchiveChange::Cost() const {
  std::size_t bytes = sizeof(*this);
  for (const Piece& p : pieces_) bytes += sizeof(Piece) + p.before.size() + p.after.size();
  return bytes;
}

}  // namespace rastik
