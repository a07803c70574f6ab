#include "common/byte_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace rastik {
namespace {

// How often each byte value occurs in the haystack, from a few spread-out
// samples: enough to tell a common byte (0, FF) from a rare one, at a cost
// that does not grow with the haystack.
std::array<std::uint32_t, 256> SampleHistogram(std::span<const std::uint8_t> haystack) {
  constexpr std::size_t kSamples = 64;
  constexpr std::size_t kSampleBytes = 1024;
  std::array<std::uint32_t, 256> counts{};
  if (haystack.size() <= kSamples * kSampleBytes) {
    for (std::uint8_t b : haystack) ++counts[b];
    return counts;
  }
  const std::size_t step = (haystack.size() - kSampleBytes) / (kSamples - 1);
  for (std::size_t s = 0; s < kSamples; ++s)
    for (std::uint8_t b : haystack.subspan(s * step, kSampleBytes)) ++counts[b];
  return counts;
}

// The needle position to hand memchr: the byte rarest in the haystack, and
// of those the one rarest in the needle itself.
std::size_t ChooseAnchor(std::span<const std::uint8_t> haystack,
                         std::span<const std::uint8_t> needle) {
  const std::array<std::uint32_t, 256> inHaystack = SampleHistogram(haystack);
  std::array<std::uint32_t, 256> inNeedle{};
  for (std::uint8_t b : needle) ++inNeedle[b];
  std::size_t best = 0;
  for (std::size_t i = 1; i < needle.size(); ++i) {
    const std::uint8_t b = needle[i];
    const std::uint8_t c = needle[best];
    if (inHaystack[b] < inHaystack[c] ||
        (inHaystack[b] == inHaystack[c] && inNeedle[b] < inNeedle[c]))
      best = i;
  }
  return best;
}

}  // namespace

std::optional<std::size_t> FindFirstLinear(std::span<const std::uint8_t> haystack,
                                           std::span<const std::uint8_t> needle,
                                           std::size_t from) {
  const std::size_t m = needle.size();
  if (from > haystack.size()) return std::nullopt;
  if (m == 0) return from;
  if (haystack.size() - from < m) return std::nullopt;

  // border[j]: length of the longest proper border of needle[0..j].
  std::vector<std::size_t> border(m, 0);
  for (std::size_t j = 1, k = 0; j < m; ++j) {
    while (k > 0 && needle[j] != needle[k]) k = border[k - 1];
    if (needle[j] == needle[k]) ++k;
    border[j] = k;
  }
  std::size_t matched = 0;
  for (std::size_t i = from; i < haystack.size(); ++i) {
    while (matched > 0 && haystack[i] != needle[matched]) matched = border[matched - 1];
    if (haystack[i] == needle[matched]) ++matched;
    if (matched == m) return i + 1 - m;
  }
  return std::nullopt;
}

namespace {

// Verification is charged by the bytes it compares (whole chunks); once the
// charge outgrows a multiple of the ground covered, candidates are too
// frequent to pay off and the linear search takes over.
constexpr std::size_t kChunk = 64;
constexpr std::size_t kSlack = 1 << 16;

bool ChargeExceeded(std::size_t charged, std::size_t covered) { return charged > kSlack + 4 * covered; }

// Compares the needle with the haystack at `at` chunk by chunk; adds what
// it compared to `charged`.
bool MatchesAt(const std::uint8_t* at, std::span<const std::uint8_t> needle, std::size_t& charged) {
  std::size_t same = 0;
  while (same < needle.size()) {
    const std::size_t len = std::min(kChunk, needle.size() - same);
    if (std::memcmp(at + same, needle.data() + same, len) != 0) break;
    same += len;
  }
  charged += same + kChunk;
  return same == needle.size();
}

// Candidates are the positions where the needle's rarest byte lies.
std::optional<std::size_t> FindByAnchor(std::span<const std::uint8_t> haystack,
                                        std::span<const std::uint8_t> needle) {
  const std::size_t anchor = ChooseAnchor(haystack, needle);
  const std::uint8_t anchorByte = needle[anchor];
  const std::uint8_t* const h = haystack.data();
  const std::size_t lastStart = haystack.size() - needle.size();
  std::size_t charged = 0;
  std::size_t start = 0;
  while (start <= lastStart) {
    const void* hit = std::memchr(h + start + anchor, anchorByte, lastStart - start + 1);
    if (hit == nullptr) return std::nullopt;
    const std::size_t candidate =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - h) - anchor;
    if (MatchesAt(h + candidate, needle, charged)) return candidate;
    start = candidate + 1;
    if (ChargeExceeded(charged, start)) return FindFirstLinear(haystack, needle, start);
  }
  return std::nullopt;
}

std::uint16_t Bigram(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

// Every window of m bytes holds exactly one of the two-byte pieces that
// start at m - 2, 2m - 3, 3m - 4, ... (one every m - 1 bytes). A window can
// only match if its piece occurs in the needle at the matching place, so
// one look per m - 1 bytes rules out most of the haystack without reading
// it, and the looks do not depend on each other. Needles of 16 to 65535 bytes.
std::optional<std::size_t> FindBySampling(std::span<const std::uint8_t> haystack,
                                          std::span<const std::uint8_t> needle) {
  constexpr std::uint16_t kNone = 0xFFFF;
  const std::size_t m = needle.size();
  const std::size_t step = m - 1;
  const std::size_t lastStart = haystack.size() - m;
  const std::uint8_t* const h = haystack.data();

  // Where each piece occurs in the needle, latest first, so that the
  // windows of one look come lowest position first. `head` is read only
  // for pieces marked present.
  std::array<std::uint64_t, 1024> present{};
  const auto head = std::make_unique_for_overwrite<std::uint16_t[]>(std::size_t{1} << 16);
  std::vector<std::uint16_t> next(step);
  for (std::size_t i = 0; i < step; ++i) {
    const std::uint16_t piece = Bigram(needle.data() + i);
    std::uint64_t& word = present[piece >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (piece & 63);
    next[i] = (word & bit) ? head[piece] : kNone;
    head[piece] = static_cast<std::uint16_t>(i);
    word |= bit;
  }

  std::uint64_t firstBytes;
  std::memcpy(&firstBytes, needle.data(), sizeof firstBytes);
  std::size_t charged = 0;
  for (std::size_t start = 0; start <= lastStart; start += step) {
    const std::size_t look = start + m - 2;
    const std::uint16_t piece = Bigram(h + look);
    if (!(present[piece >> 6] & (std::uint64_t{1} << (piece & 63)))) continue;
    for (std::uint16_t i = head[piece]; i != kNone; i = next[i]) {
      const std::size_t candidate = look - i;
      if (candidate > lastStart) break;
      std::uint64_t bytes;
      std::memcpy(&bytes, h + candidate, sizeof bytes);
      charged += sizeof bytes;
      if (bytes == firstBytes && MatchesAt(h + candidate, needle, charged)) return candidate;
    }
    if (ChargeExceeded(charged, start + step)) return FindFirstLinear(haystack, needle, start + step);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindAlignedWord(std::span<const std::uint8_t> haystack, std::uint32_t word,
                                           std::size_t from) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
  const std::size_t end = haystack.size() & ~std::size_t{3};
  std::size_t at = from > end ? end : (from + 3) & ~std::size_t{3};
  const std::uint8_t* const h = haystack.data();
  // Two places to a 64-bit word, in the processor's own byte order: a place
  // that holds the word becomes a zero half after the exclusive or, and
  // (v - ones) & ~v & high is non-zero exactly when some half is zero. Eight
  // such words are looked at together, and only a block that holds the word
  // is looked at place by place.
  std::uint32_t native;
  std::memcpy(&native, bytes, sizeof native);
  const std::uint64_t pattern = native | (std::uint64_t{native} << 32);
  constexpr std::uint64_t kOnes = 0x0000'0001'0000'0001;
  constexpr std::uint64_t kHigh = 0x8000'0000'8000'0000;
  constexpr std::size_t kBlock = 64;
  for (; end - at >= kBlock; at += kBlock) {
    std::uint64_t zeroHalves = 0;
    for (std::size_t i = 0; i < kBlock; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, h + at + i, sizeof v);
      v ^= pattern;
      zeroHalves |= (v - kOnes) & ~v & kHigh;
    }
    if (zeroHalves != 0) break;
  }
  for (; at < end; at += 4)
    if (std::memcmp(h + at, bytes, 4) == 0) return at;
  return std::nullopt;
}

std::optional<std::size_t> FindFirst(std::span<const std::uint8_t> haystack,
                                     std::span<const std::uint8_t> needle) {
  const std::size_t m = needle.size();
  if (m == 0) return 0;
  if (haystack.size() < m) return std::nullopt;
  if (m >= 16 && m <= 0xFFFF) return FindBySampling(haystack, needle);
  return FindByAnchor(haystack, needle);
}

}  // namespace rastik
