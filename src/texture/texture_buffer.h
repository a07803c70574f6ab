#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/write_limit.h"

namespace rastik {

// The whole archive file in memory: a growable byte buffer with a current
// position. Size and position are signed 32-bit, as every offset the user can
// type is; the position may point anywhere, before the start or past the end.
//
// The bytes can be shared read-only with a worker that searches them
// (Share): the buffer then copies them before its next write, so that the
// worker goes on reading the archive as it was, and nothing is copied while
// no one else holds them.
class TextureBuffer {
 public:
  using Snapshot = std::shared_ptr<const std::vector<std::uint8_t>>;
  // Told of each write before it changes a byte: the span it overwrites or
  // adds, or cuts away.
  using WriteWatch = std::function<void(std::int64_t offset, std::int64_t size)>;

  TextureBuffer();
  // A copy shares the bytes until either side writes; it has no watch.
  TextureBuffer(const TextureBuffer& other);
  TextureBuffer& operator=(const TextureBuffer& other);
  TextureBuffer(TextureBuffer&&) noexcept = default;
  TextureBuffer& operator=(TextureBuffer&&) noexcept = default;

  std::int32_t Size() const { return static_cast<std::int32_t>(bytes_->size()); }
  std::int32_t Position() const { return position_; }
  void SetPosition(std::int32_t position) { position_ = position; }

  // Copies min(count, Size - Position) bytes, if more than 0, and moves the
  // position on by that many. A negative position or count reads nothing.
  // Returns the number of bytes delivered.
  std::int32_t Read(void* destination, std::int32_t count);

  // Stores count bytes at the position and moves it on by count. A negative
  // position or count writes nothing. Writing past the end grows the buffer;
  // a gap between the old end and the position is filled with 0. Throws
  // "Out of memory while expanding memory stream" when the end would pass
  // the signed 32-bit range or the memory cannot be had; nothing is written then.
  void Write(const void* source, std::int32_t count);

  // The bytes, for reading.
  const std::uint8_t* Data() const { return bytes_->data(); }
  std::span<const std::uint8_t> Bytes() const { return *bytes_; }
  // The bytes of [offset, offset + count) for overwriting in place; the span
  // must lie inside the buffer (std::out_of_range otherwise).
  std::span<std::uint8_t> Overwrite(std::int32_t offset, std::int32_t count);

  // The bytes as they are now, for a reader on another thread: later writes
  // to this buffer never reach them.
  Snapshot Share() const { return bytes_; }

  // Replaces the whole contents with the file's bytes; on any error the
  // previous contents stay. The position is left where it was.
  void LoadFromFile(const std::string& path);
  // Writes all bytes to the file (safe replace: a failure leaves the old file).
  void SaveToFile(const std::string& path, WriteLimit limit = {}) const;

  void Assign(std::vector<std::uint8_t> bytes);
  // Cuts the buffer to `size` bytes or grows it with zeros; the position is
  // left alone. Throws "Out of memory while expanding memory stream" when
  // the memory cannot be had (or size is negative), changing nothing.
  void Resize(std::int32_t size);

  // Sets the watch that is told of each write from now on (empty: none).
  void SetWriteWatch(WriteWatch watch) { watch_ = std::move(watch); }

 private:
  // The bytes for writing: a copy of its own first while they are shared.
  std::vector<std::uint8_t>& Own();
  void WillWrite(std::int64_t offset, std::int64_t size) const {
    if (watch_ && size > 0) watch_(offset, size);
  }

  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
  std::int32_t position_ = 0;
  WriteWatch watch_;
};

}  // namespace rastik
