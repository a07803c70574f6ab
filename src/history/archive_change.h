#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "texture/texture_buffer.h"

namespace rastik {

// What one command did to the archive, kept so that it can be undone and
// done again exactly: the bytes it wrote, as they were before and after,
// and the archive's size before and after. Only those bytes are kept, never
// a copy of the whole archive.
class ArchiveChange {
 public:
  // Runs `command` and records what it writes into `buffer`, as the buffer
  // tells of each write. A command that throws leaves no record; the error
  // goes on to the caller.
  static ArchiveChange Record(TextureBuffer& buffer, const std::function<void()>& command);

  // True when the command left every byte and the size as they were.
  bool Empty() const;
  // Puts the archive back as it was before, or as it was after.
  void Undo(TextureBuffer& buffer) const;
  void Redo(TextureBuffer& buffer) const;
  // The bytes this change holds.
  std::size_t Cost() const;

  // The bytes of one write, in the order written. A later write over the
  // same bytes holds what the earlier one left, so undo goes backwards.
  struct Piece {
    std::int32_t offset;
    std::int32_t size;                 // of the span written
    std::vector<std::uint8_t> before;  // cut at the size before the write
    std::vector<std::uint8_t> after;   // cut at the size after the command

    bool operator==(const Piece&) const = default;
  };
  // A change kept elsewhere, as Pieces and the sizes read it.
  static ArchiveChange FromPieces(std::int32_t sizeBefore, std::int32_t sizeAfter, std::vector<Piece> pieces);
  const std::vector<Piece>& Pieces() const { return pieces_; }
  std::int32_t SizeBefore() const { return sizeBefore_; }
  std::int32_t SizeAfter() const { return sizeAfter_; }
  // The change that takes the archive back: its redo is this one's undo.
  ArchiveChange Inverse() const;

  bool operator==(const ArchiveChange&) const = default;

  // How many archive bytes differ between before and after, and the first
  // and last of them; bytes the archive grew by count as changed.
  struct Difference {
    std::int64_t bytes = 0;
    std::int64_t first = -1;
    std::int64_t last = -1;
  };
  Difference Changed() const;

 private:
  std::vector<Piece> pieces_;
  std::int32_t sizeBefore_ = 0;
  std::int32_t sizeAfter_ = 0;
};

}  // namespace rastik
