#pragma once

#include <cstdint>
#include <span>

namespace rastik {

// A 64-bit hash of bytes, to tell whether they are still the same: the
// archive a recovery journal applies to, a journal record written whole.
// Not a defence against someone who crafts a collision, and never needed as
// one here. It reads 32 bytes a round in four independent lanes, so that it
// runs near memory speed on archives of tens of MiB.
std::uint64_t ContentHash(std::span<const std::uint8_t> bytes, std::uint64_t seed = 0);

// The same hash over several pieces, as if they were one run of bytes.
class ContentHasher {
 public:
  explicit ContentHasher(std::uint64_t seed = 0);
  void Add(std::span<const std::uint8_t> bytes);
  std::uint64_t Finish() const;

 private:
  void Round(const std::uint8_t* block);

  std::uint64_t lanes_[4];
  std::uint8_t pending_[32];
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t seed_;
};

}  // namespace rastik
