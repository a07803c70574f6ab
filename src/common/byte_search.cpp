#include "common/byte_search.h"

#include <algorithm>
#include <array>
#include <cstring>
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

std::optional<std::size_t> FindFirst(std::span<const std::uint8_t> haystack,
                                     std::span<const std::uint8_t> needle) {
  const std::size_t m = needle.size();
  const std::size_t n = haystack.size();
  if (m == 0) return 0;
  if (n < m) return std::nullopt;

  const std::size_t anchor = ChooseAnchor(haystack, needle);
  const std::uint8_t anchorByte = needle[anchor];
  const std::uint8_t* const h = haystack.data();
  const std::size_t lastStart = n - m;

  // Verification is charged by the bytes it compares (whole chunks); once the
  // charge outgrows a multiple of the ground covered, candidates are too
  // frequent to pay off and the linear search takes over.
  constexpr std::size_t kChunk = 64;
  constexpr std::size_t kSlack = 1 << 16;
  std::size_t charged = 0;

  std::size_t start = 0;
  while (start <= lastStart) {
    const void* hit = std::memchr(h + start + anchor, anchorByte, lastStart - start + 1);
    if (hit == nullptr) return std::nullopt;
    const std::size_t candidate = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - h) - anchor;

    std::size_t same = 0;
    while (same < m) {
      const std::size_t len = std::min(kChunk, m - same);
      if (std::memcmp(h + candidate + same, needle.data() + same, len) != 0) break;
      same += len;
    }
    if (same == m) return candidate;

    start = candidate + 1;
    charged += same + kChunk;
    if (charged > kSlack + 4 * start) return FindFirstLinear(haystack, needle, start);
  }
  return std::nullopt;
}

}  // namespace rastik
