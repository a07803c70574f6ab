#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace rastik {

// The lowest position at which `needle` occurs in `haystack`, or none. An
// empty needle is found at 0. Runs in time linear in the haystack's length
// whatever the contents. Candidates come, for needles of 16 to 65535 bytes,
// from looking at one two-byte piece of the haystack per needle length (most
// of the haystack is never read), and otherwise from memchr on the needle
// byte that looks rarest in the haystack; when false candidates cost more
// than the scan itself the search goes on with Knuth-Morris-Pratt.
std::optional<std::size_t> FindFirst(std::span<const std::uint8_t> haystack,
                                     std::span<const std::uint8_t> needle);

// The same search without the candidate stage: Knuth-Morris-Pratt from
// `from` on. Exposed so that tests can check both stages on their own.
std::optional<std::size_t> FindFirstLinear(std::span<const std::uint8_t> haystack,
                                           std::span<const std::uint8_t> needle,
                                           std::size_t from = 0);

// The lowest position from `from` on that is a multiple of 4 (counted from
// the haystack's start) and holds the four bytes of `word`, least
// significant first, wholly inside the haystack; none when there is none.
// Chunked formats keep their headers on such places, and looking only there
// reads every byte once, at the speed of the memory.
std::optional<std::size_t> FindAlignedWord(std::span<const std::uint8_t> haystack, std::uint32_t word,
                                           std::size_t from = 0);

}  // namespace rastik
