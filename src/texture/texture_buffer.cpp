#include "texture/texture_buffer.h"

#include <cstring>
#include <new>

#include "common/error.h"
#include "common/file_io.h"

namespace rastik {

std::int32_t TextureBuffer::Read(void* destination, std::int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  std::int64_t available = static_cast<std::int64_t>(bytes_.size()) - position_;
  std::int64_t n = std::min<std::int64_t>(count, available);
  if (n <= 0) return 0;
  std::memcpy(destination, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += static_cast<std::int32_t>(n);
  return static_cast<std::int32_t>(n);
}

void TextureBuffer::Write(const void* source, std::int32_t count) {
  if (position_ < 0 || count < 0) return;
  std::int64_t end = static_cast<std::int64_t>(position_) + count;
  if (end > INT32_MAX) throw Error(kOutOfMemoryStream);
  if (end > static_cast<std::int64_t>(bytes_.size())) {
    try {
      bytes_.resize(static_cast<std::size_t>(end), 0);
    } catch (const std::bad_alloc&) {
      throw Error(kOutOfMemoryStream);
    }
  }
  if (count > 0) std::memcpy(bytes_.data() + position_, source, static_cast<std::size_t>(count));
  position_ = static_cast<std::int32_t>(end);
}

void TextureBuffer::LoadFromFile(const std::string& path) {
  bytes_ = ReadWholeFile(path, INT32_MAX);
}

void TextureBuffer::SaveToFile(const std::string& path, WriteLimit limit) const {
  WriteWholeFile(path, bytes_, limit);
}

void TextureBuffer::Resize(std::int32_t size) {
  if (size < 0) throw Error(kOutOfMemoryStream);
  try {
    bytes_.resize(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemoryStream);
  }
}

void TextureBuffer::Assign(std::vector<std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw Error(kOutOfMemoryStream);
  bytes_ = std::move(bytes);
}

}  // namespace rastik
