/*
 * Implements a byte buffer with a position, whose storage copies and snapshots share until a
 * change is due. Write, Overwrite and Resize change bytes through Own, which first detaches from
 * other holders; LoadFromFile and Assign put a new vector in place, leaving the old one to whoever
 * still holds it. The watch runs before the change, while the old bytes are still there.
 */
#include "texture/texture_buffer.h"

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/error.h"
#include "common/file_io.h"

namespace rastik {

TextureBuffer::TextureBuffer() : bytes_(std::make_shared<std::vector<std::uint8_t>>()) {}

TextureBuffer::TextureBuffer(const TextureBuffer& other) : bytes_(other.bytes_), position_(other.position_) {}

// The target keeps its own watch_; only bytes and position are taken over.
TextureBuffer& TextureBuffer::operator=(const TextureBuffer& other) {
  bytes_ = other.bytes_;
  position_ = other.position_;
  return *this;
}

// After a copy, pointers obtained earlier from Data or Overwrite no longer refer to this buffer's
// bytes.
std::vector<std::uint8_t>& TextureBuffer::Own() {
  if (bytes_.use_count() > 1) {
    bytes_ = std::make_shared<std::vector<std::uint8_t>>(*bytes_);
  } else {
    // The count fell to one when the last reader let go (an acquire-release
    // step on its side); this fence puts that reader's reads before our writes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *bytes_;
}

std::int32_t TextureBuffer::Read(void* destination, std::int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  // This goes negative when the position is past the end: size 10 and position 12 give -2, and the
  // read returns 0.
  std::int64_t available = static_cast<std::int64_t>(bytes_->size()) - position_;
  std::int64_t n = std::min<std::int64_t>(count, available);
  if (n <= 0) return 0;
  std::memcpy(destination, bytes_->data() + position_, static_cast<std::size_t>(n));
  position_ += static_cast<std::int32_t>(n);
  return static_cast<std::int32_t>(n);
}

void TextureBuffer::Write(const void* source, std::int32_t count) {
  if (position_ < 0 || count < 0) return;
  std::int64_t end = static_cast<std::int64_t>(position_) + count;
  if (end > INT32_MAX) throw Error(kOutOfMemoryStream);
  // The watch must run before Own checks the count, so that a snapshot taken inside it forces a
  // copy and keeps the old bytes.
  WillWrite(position_, count);
  try {
    std::vector<std::uint8_t>& bytes = Own();
    // With size 4, position 10 and count 2, the buffer grows to 12 and bytes 4 to 9 become 0.
    if (end > static_cast<std::int64_t>(bytes.size())) bytes.resize(static_cast<std::size_t>(end), 0);
    if (count > 0) std::memcpy(bytes.data() + position_, source, static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemoryStream);
  }
  position_ = static_cast<std::int32_t>(end);
}

std::span<std::uint8_t> TextureBuffer::Overwrite(std::int32_t offset, std::int32_t count) {
  if (offset < 0 || count < 0 || std::int64_t{offset} + count > Size())
    throw std::out_of_range("overwrite outside the archive");
  WillWrite(offset, count);
  // Finish writing through the span before calling Share, since a later snapshot holds this same
  // vector.
  return std::span(Own().data() + offset, static_cast<std::size_t>(count));
}

void TextureBuffer::LoadFromFile(const std::string& path) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(ReadWholeFile(path, INT32_MAX));
  // The larger size covers both replaced and removed bytes: going from 100 bytes to 40 reports 0
  // to 100.
  WillWrite(0, std::max<std::int64_t>(Size(), static_cast<std::int64_t>(bytes->size())));
  bytes_ = std::move(bytes);
}

void TextureBuffer::SaveToFile(const std::string& path, WriteLimit limit) const {
  WriteWholeFile(path, *bytes_, limit);
}

void TextureBuffer::Resize(std::int32_t size) {
  if (size < 0) throw Error(kOutOfMemoryStream);
  if (size < Size()) WillWrite(size, Size() - size);
  try {
    Own().resize(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemoryStream);
  }
}

void TextureBuffer::Assign(std::vector<std::uint8_t> bytes) {
  // Checked before anything changes, because Size() casts to a signed 32-bit value.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw Error(kOutOfMemoryStream);
  WillWrite(0, std::max<std::int64_t>(Size(), static_cast<std::int64_t>(bytes.size())));
  bytes_ = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace rastik
