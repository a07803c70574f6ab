#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "texture/texture_buffer.h"

namespace rastik {

// A span of archive bytes a command may write.
struct ArchiveRange {
  std::int64_t offset = 0;
  std::int64_t size = 0;
};

// What one command did to the archive, kept so that it can be undone and
// done again exactly: the bytes of the ranges it may write, as they were
// before and after, and the archive's size before and after. Only those
// bytes are kept, never a copy of the whole archive.
class ArchiveChange {
 public:
  // Takes the bytes of the ranges (the parts of them inside the archive) as
  // they are now, before the command runs.
  static ArchiveChange Before(const TextureBuffer& buffer, const std::vector<ArchiveRange>& ranges);
  // Takes the same ranges again, after the command ran.
  void After(const TextureBuffer& buffer);

  // True when the command left every byte and the size as they were.
  bool Empty() const;
  // Puts the archive back as it was before, or as it was after.
  void Undo(TextureBuffer& buffer) const;
  void Redo(TextureBuffer& buffer) const;
  // The bytes this change holds.
  std::size_t Cost() const;

  // How many archive bytes differ between before and after, and the first
  // and last of them; bytes the archive grew by count as changed.
  struct Difference {
    std::int64_t bytes = 0;
    std::int64_t first = -1;
    std::int64_t last = -1;
  };
  Difference Changed() const;

 private:
  struct Piece {
    std::int32_t offset;
    std::vector<std::uint8_t> before;  // cut at the size before
    std::vector<std::uint8_t> after;   // cut at the size after
  };
  static void Put(TextureBuffer& buffer, std::int32_t size, const std::vector<Piece>& pieces,
                  std::vector<std::uint8_t> Piece::*bytes);

  std::vector<ArchiveRange> ranges_;
  std::vector<Piece> pieces_;
  std::int32_t sizeBefore_ = 0;
  std::int32_t sizeAfter_ = 0;
};

}  // namespace rastik
