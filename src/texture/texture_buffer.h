#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/write_limit.h"

namespace rastik {

// The whole archive file in memory: a growable byte buffer with a current
// position. Size and position are signed 32-bit, as every offset the user can
// type is; the position may point anywhere, before the start or past the end.
class TextureBuffer {
 public:
  std::int32_t Size() const { return static_cast<std::int32_t>(bytes_.size()); }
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

  // In-place access to the bytes, for reading and for overwriting within Size.
  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* Data() const { return bytes_.data(); }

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

 private:
  std::vector<std::uint8_t> bytes_;
  std::int32_t position_ = 0;
};

}  // namespace rastik
