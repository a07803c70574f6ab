#include "common/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The definition: every start position in turn, lowest first.
std::optional<std::size_t> Naive(const Bytes& haystack, const Bytes& needle) {
  if (haystack.size() < needle.size()) return std::nullopt;
  for (std::size_t p = 0; p + needle.size() <= haystack.size(); ++p)
    if (std::equal(needle.begin(), needle.end(), haystack.begin() + static_cast<std::ptrdiff_t>(p)))
      return p;
  return std::nullopt;
}

void ExpectSameAsNaive(const Bytes& haystack, const Bytes& needle, const std::string& what) {
  const auto expected = Naive(haystack, needle);
  EXPECT_EQ(FindFirst(haystack, needle), expected) << what;
  EXPECT_EQ(FindFirstLinear(haystack, needle), expected) << what;
}

TEST(FindFirst, AgreesWithTheDefinitionOnRandomData) {
  std::mt19937 rng(1234);
  for (int alphabet : {2, 3, 16, 256}) {
    for (std::size_t m : {1u, 2u, 4u, 5u, 64u, 1024u}) {
      for (int round = 0; round < 20; ++round) {
        Bytes haystack(static_cast<std::size_t>(rng() % 6000));
        for (auto& b : haystack) b = static_cast<std::uint8_t>(rng() % alphabet);
        Bytes needle(m);
        // Half the needles are cut from the haystack, so that matches occur.
        if (round % 2 == 0 && haystack.size() >= m) {
          const std::size_t at = rng() % (haystack.size() - m + 1);
          std::copy_n(haystack.begin() + static_cast<std::ptrdiff_t>(at), m, needle.begin());
        } else {
          for (auto& b : needle) b = static_cast<std::uint8_t>(rng() % alphabet);
        }
        ExpectSameAsNaive(haystack, needle,
                          "alphabet " + std::to_string(alphabet) + ", m " + std::to_string(m) +
                              ", round " + std::to_string(round));
      }
    }
  }
}

TEST(FindFirst, AdversarialBuffers) {
  struct Case {
    std::string name;
    Bytes haystack;
    Bytes needle;
  };
  std::vector<Case> cases;
  cases.push_back({"zeros in zeros", Bytes(5000, 0), Bytes(1024, 0)});
  cases.push_back({"empty needle", Bytes(10, 7), Bytes{}});
  cases.push_back({"empty haystack", Bytes{}, Bytes{1}});
  cases.push_back({"needle longer than haystack", Bytes(63, 0), Bytes(64, 0)});
  cases.push_back({"needle equals haystack", Bytes(64, 9), Bytes(64, 9)});
  {
    // Runs of zeros one short of the needle: every byte a candidate that
    // fails late, then (or not) the real match after a long way.
    const auto zeroRuns = [](std::size_t lastRun) {
      Bytes h;
      for (int run = 0; run < 300; ++run) {
        h.insert(h.end(), 1023, 0);
        h.push_back(1);
      }
      h.insert(h.end(), lastRun, 0);
      return h;
    };
    cases.push_back({"runs one short, match at the end", zeroRuns(1024), Bytes(1024, 0)});
    cases.push_back({"runs one short, no match", zeroRuns(1023), Bytes(1024, 0)});
  }
  {
    // Near-copies: the needle with one byte changed at its start, middle or end.
    std::mt19937 rng(5);
    Bytes needle(256);
    for (auto& b : needle) b = static_cast<std::uint8_t>(rng());
    Bytes h;
    for (std::size_t at : {0u, 128u, 255u}) {
      Bytes copy = needle;
      copy[at] ^= 0x01;
      h.insert(h.end(), copy.begin(), copy.end());
      h.push_back(0xAA);
    }
    cases.push_back({"near-copies only", h, needle});
    h.insert(h.end(), needle.begin(), needle.end());
    cases.push_back({"near-copies, then the needle", h, needle});
  }
  {
    // A periodic needle inside a periodic haystack shifted by one.
    Bytes h, needle;
    for (int i = 0; i < 20000; ++i) h.push_back(static_cast<std::uint8_t>(i % 2 ? 0xFF : 0));
    for (int i = 0; i < 600; ++i) needle.push_back(static_cast<std::uint8_t>(i % 2 ? 0 : 0xFF));
    cases.push_back({"alternating, shifted by one", h, needle});
    needle.back() ^= 0xFF;
    cases.push_back({"alternating, last byte broken", h, needle});
  }
  for (const Case& c : cases) ExpectSameAsNaive(c.haystack, c.needle, c.name);
}

TEST(FindFirst, EveryPlacementIsFoundAndTheEarlierCopyWins) {
  std::mt19937 rng(99);
  Bytes needle(64);
  for (auto& b : needle) b = static_cast<std::uint8_t>(rng() | 1);
  const std::size_t size = 300;
  for (std::size_t at = 0; at + needle.size() <= size; ++at) {
    Bytes h(size, 0);
    std::copy(needle.begin(), needle.end(), h.begin() + static_cast<std::ptrdiff_t>(at));
    ASSERT_EQ(FindFirst(h, needle), at);
    if (at + 2 * needle.size() <= size) {
      std::copy(needle.begin(), needle.end(), h.end() - static_cast<std::ptrdiff_t>(needle.size()));
      ASSERT_EQ(FindFirst(h, needle), at);
    }
  }
}

// Needle lengths at the edges of the stages (the sampled search takes 16 to
// 65535 bytes), and haystacks that make a stage give up half way and hand
// over to the linear search, with the match before or after that point.
TEST(FindFirst, EveryStageAndHandOver) {
  struct Case {
    std::string name;
    Bytes haystack;
    Bytes needle;
  };
  std::vector<Case> cases;
  std::mt19937 rng(77);
  for (std::size_t m : {15u, 16u, 17u, 65535u, 65536u}) {
    Bytes h(3 * m + 1000);
    for (auto& b : h) b = static_cast<std::uint8_t>(rng() % 4);
    Bytes needle(h.end() - static_cast<std::ptrdiff_t>(m) - 3, h.end() - 3);
    cases.push_back({"cut from the end, m " + std::to_string(m), h, needle});
    needle[m / 2] ^= 0x80;
    cases.push_back({"absent, m " + std::to_string(m), h, needle});
  }
  for (std::size_t matchAt : {1000u, 400000u, 0u}) {
    // Zeros with a one every 1000 bytes against 999 zeros and a two: every
    // look finds hundreds of candidates, and the search goes linear.
    Bytes h(600000, 0);
    for (std::size_t i = 999; i < h.size(); i += 1000) h[i] = 1;
    Bytes needle(999, 0);
    needle.push_back(2);
    if (matchAt != 0) {
      std::fill_n(h.begin() + static_cast<std::ptrdiff_t>(matchAt), 999, 0);
      h[matchAt + 999] = 2;
    }
    cases.push_back({"many candidates, match at " + std::to_string(matchAt), h, needle});
  }
  for (const Case& c : cases) ExpectSameAsNaive(c.haystack, c.needle, c.name);
}

TEST(FindFirstLinear, StartsWhereItIsTold) {
  const Bytes h = {1, 2, 3, 1, 2, 3};
  EXPECT_EQ(FindFirstLinear(h, Bytes{1, 2}, 0), 0u);
  EXPECT_EQ(FindFirstLinear(h, Bytes{1, 2}, 1), 3u);
  EXPECT_EQ(FindFirstLinear(h, Bytes{1, 2}, 5), std::nullopt);
  EXPECT_EQ(FindFirstLinear(h, Bytes{}, 6), 6u);
  EXPECT_EQ(FindFirstLinear(h, Bytes{}, 7), std::nullopt);
}

// Every place from `from` on, in turn: the definition of the aligned search.
std::optional<std::size_t> NaiveAligned(const Bytes& h, std::uint32_t word, std::size_t from) {
  for (std::size_t at = (from + 3) / 4 * 4; at + 4 <= h.size(); at += 4)
    if ((h[at] | h[at + 1] << 8 | h[at + 2] << 16 | std::uint32_t{h[at + 3]} << 24) == word) return at;
  return std::nullopt;
}

// Words of few distinct bytes, so that halves and near misses of the word
// (one byte off, the word across two places) are everywhere, at lengths
// around the blocks the search looks at together.
TEST(FindAlignedWord, AgreesWithTheDefinition) {
  std::mt19937 rng(4321);
  for (std::uint32_t word : {0x16u, 0x0u, 0x01000000u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
    const std::uint8_t alphabet[] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 24), 0,
                                     0xFF, 0x80, 0x16};
    for (std::size_t size : {0u, 3u, 4u, 63u, 64u, 67u, 128u, 129u, 1000u}) {
      for (int round = 0; round < 30; ++round) {
        Bytes h(size);
        for (auto& b : h) b = alphabet[rng() % std::size(alphabet)];
        // Every third haystack has the word planted at any place, aligned or not.
        if (round % 3 == 0 && size >= 4) {
          const std::size_t at = rng() % (size - 3);
          for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
        const std::size_t from = round % 2 ? rng() % (size + 6) : 0;
        ASSERT_EQ(FindAlignedWord(h, word, from), NaiveAligned(h, word, from))
            << "word " << word << ", size " << size << ", round " << round << ", from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace rastik
