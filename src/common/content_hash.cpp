/*
 * Turns a run of bytes into a 64-bit value that depends on the bytes, their order, their count and
 * the seed, but not on how the run was cut into pieces. Add feeds full 32-byte blocks to Round and
 * keeps the 0 to 31 bytes left over for the next call. Finish folds lanes, length and leftover
 * bytes together without changing the state, so more may be added after it. Changing a constant or
 * a rotation changes the results, and hashes stored earlier no longer match.
 */
#include "common/content_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rastik {
namespace {

// Odd 64-bit constants with well-mixed bits (the golden ratio's and others
// of the kind multiplicative hashing uses).
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;

// bits must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t Rotate(std::uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

// Little-endian words on any machine, so that a journal moves between them.
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  // memcpy because p may have any alignment.
  std::memcpy(&v, p, sizeof(v));
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) { return Rotate(lane + word * kPrime2, 31) * kPrime1; }

// Spreads every input bit over every output bit.
std::uint64_t Avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace

ContentHasher::ContentHasher(std::uint64_t seed)
    : lanes_{seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1}, pending_{}, seed_(seed) {}

void ContentHasher::Round(const std::uint8_t* block) {
  for (int lane = 0; lane < 4; ++lane) lanes_[lane] = Mix(lanes_[lane], Load64(block + 8 * lane));
}

void ContentHasher::Add(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  total_ += left;
  // With 20 bytes pending and 50 added, 12 complete the block, the loop below takes 32 and 6 stay
  // pending.
  if (pendingSize_ > 0) {
    const std::size_t take = std::min(left, sizeof(pending_) - pendingSize_);
    std::memcpy(pending_ + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    left -= take;
    if (pendingSize_ < sizeof(pending_)) return;
    Round(pending_);
    pendingSize_ = 0;
  }
  for (; left >= 32; p += 32, left -= 32) Round(p);
  if (left > 0) std::memcpy(pending_, p, left);
  pendingSize_ = left;
}

std::uint64_t ContentHasher::Finish() const {
  // Below 32 bytes no round has run and the lanes hold only their start values, so the seed stands
  // in for them.
  std::uint64_t h = total_ >= 32 ? Rotate(lanes_[0], 1) + Rotate(lanes_[1], 7) + Rotate(lanes_[2], 12) +
                                       Rotate(lanes_[3], 18)
                                 : seed_ + kPrime4;
  if (total_ >= 32)
    for (const std::uint64_t lane : lanes_) h = (h ^ Mix(0, lane)) * kPrime1 + kPrime4;
  h += total_;
  std::size_t i = 0;
  // 13 pending bytes go in as one 8-byte word and five single bytes.
  for (; i + 8 <= pendingSize_; i += 8) h = Rotate(h ^ Mix(0, Load64(pending_ + i)), 27) * kPrime1 + kPrime4;
  for (; i < pendingSize_; ++i) h = Rotate(h ^ (pending_[i] * kPrime4), 11) * kPrime1;
  return Avalanche(h);
}

std::uint64_t ContentHash(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
  ContentHasher hasher(seed);
  hasher.Add(bytes);
  return hasher.Finish();
}

}  // namespace rastik
