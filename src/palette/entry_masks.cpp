/*
 * Answers the tests of palette_score.h for 64 palette entries at a time, as bit masks. The two
 * public builders, one for every field and one for a cheap subset, each choose a kernel by path
 * and form and pass it to a shared driver. The driver gives the kernel the words that have
 * neighbours on both sides and leaves the others to the bounds-checked definitions. One result can
 * therefore mix words from both, so a kernel and its definitions must agree bit for bit.
 */
#include "palette/entry_masks.h"

#include <algorithm>
#include <cstdlib>

namespace rastik {
namespace {

// The bits of entries [from, from + 64 * count), straight from their
// definitions: every entry reads the entries around it, bounds checked.
void DefinedWords(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t from,
                  std::size_t count, EntryMaskWords* words) {
  const std::size_t bytes = static_cast<std::size_t>(EntryBytes(form));
  const std::size_t entries = archive.size() / bytes;
  for (std::size_t k = 0; k < count; ++k) {
    // Starting from a fresh word overwrites every field, so a word wholly past the archive ends
    // with no bits, `least` all ones and `most` 0.
    EntryMaskWords w;
    for (unsigned i = 0; i < 64; ++i) {
      const std::size_t e = from + 64 * k + i;
      if (e >= entries) break;
      const std::uint8_t* at = archive.data() + bytes * e;
      const EntryColour colour = ReadEntry(at, form);
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (EntryLow(at, form)) w.low |= bit;
      // Entry 0 has nothing before it, and reading `at - bytes` there would leave the archive.
      if (e > 0) {
        const std::int32_t before = ReadEntry(at - bytes, form).alpha;
        if (std::abs(colour.alpha - before) <= 0x20) w.steady |= bit;
        if (colour.alpha == before) w.same |= bit;
        if (RawEntry(at, form) != RawEntry(at - bytes, form)) w.head |= bit;
      }
      if (EntryAlike(at, form)) w.alike |= bit;
      if (EntryText(at, form)) w.text |= bit;
      if (StartBreaks(archive, e, form)) w.start |= bit;
      if (EndBreaks(archive, e, form)) w.end |= bit;
      if (EntrySmall(at, form)) w.small |= bit;
      if (EntryFloat(at, form)) w.floats |= bit;
      for (std::size_t b = 0; b < bytes; ++b) {
        // A byte of 0x3A sets bits 3 and 10.
        w.nibbles |= 1u << (at[b] & 15) | 1u << (at[b] >> 4);
        // Masking to one lane lets whole-word min and max compare a single byte position. The
        // 2-byte entries 10 80 and 20 05 (hex) give `least` 0xFFFF0510 and `most` 0x00008020.
        const std::uint32_t lane = 0xFFu << (8 * b), value = std::uint32_t{at[b]} << (8 * b);
        w.least = (w.least & ~lane) | std::min(w.least & lane, value);
        w.most = (w.most & ~lane) | std::max(w.most & lane, value);
      }
    }
    words[k] = w;
  }
}

// The part of EntryAlike the cheap pass takes: repeated halves, or bytes
// within 0x20 of each other.
bool SurelyAlike(const std::uint8_t* at, PaletteEntryForm form) {
  // A 2-byte entry has no at[2] or at[3], so it must leave before the reads below.
  if (form == PaletteEntryForm::k16 || EntryBlank(at, form)) return EntryAlike(at, form);
  const int low = std::min(std::min(at[0], at[1]), std::min(at[2], at[3]));
  const int high = std::max(std::max(at[0], at[1]), std::max(at[2], at[3]));
  // The spread must stay under 0x20: bytes from 0x40 to 0x5F pass, but 0x40 with 0x60 does not.
  return (at[0] == at[2] && at[1] == at[3]) || high - low < 0x20;
}

void DefinedAlphaWords(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t from,
                       std::size_t count, EntryMaskWords* words) {
  const std::size_t bytes = static_cast<std::size_t>(EntryBytes(form));
  const std::size_t entries = archive.size() / bytes;
  for (std::size_t k = 0; k < count; ++k) {
    EntryMaskWords& w = words[k];
    // Bits are only ORed in below, so a reused word would keep old ones without this reset. The
    // fields not named here keep their values.
    w.low = w.steady = w.alike = w.head = 0;
    w.nibbles = 0;
    for (unsigned i = 0; i < 64; ++i) {
      const std::size_t e = from + 64 * k + i;
      if (e >= entries) break;
      const std::uint8_t* at = archive.data() + bytes * e;
      const std::int32_t alpha = ReadEntry(at, form).alpha;
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (EntryLow(at, form)) w.low |= bit;
      if (SurelyAlike(at, form)) w.alike |= bit;
      if (e > 0 && std::abs(alpha - ReadEntry(at - bytes, form).alpha) <= 0x20) w.steady |= bit;
      if (e > 0 && RawEntry(at, form) != RawEntry(at - bytes, form)) w.head |= bit;
      for (std::size_t b = 0; b < bytes; ++b) w.nibbles |= 1u << (at[b] & 15) | 1u << (at[b] >> 4);
    }
  }
}

// The portable kernels: the definitions, on words well inside the archive.
template <PaletteEntryForm kForm>
void ScalarWords(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                 EntryMaskWords* words) {
  DefinedWords(archive, kForm, first, count, words);
}

// The form is a template argument because the EntryMaskKernel signature has no parameter for it.
template <PaletteEntryForm kForm>
void ScalarAlphaWords(std::span<const std::uint8_t> archive, std::size_t first, std::size_t count,
                      EntryMaskWords* words) {
  DefinedAlphaWords(archive, kForm, first, count, words);
}

using X86Kernel = EntryMaskKernel (*)(MaskPath, PaletteEntryForm);

// Never returns null: a path that x86 has no kernel for, kScalar among them, ends at `scalar`.
EntryMaskKernel KernelOf(MaskPath path, PaletteEntryForm form, EntryMaskKernel scalar, X86Kernel x86) {
#ifdef RASTIK_X86_KERNELS
  if (path == MaskPath::kBest) {
    // The order matters, since the first kernel found is taken: the widest has to be asked for
    // first.
    for (MaskPath wide : {MaskPath::kAvx512, MaskPath::kAvx2})
      if (EntryMaskKernel kernel = x86(wide, form)) return kernel;
    return scalar;
  }
  if (EntryMaskKernel kernel = x86(path, form)) return kernel;
#else
  (void)path;
  (void)form;
  (void)x86;
#endif
  return scalar;
}

using Defined = void (*)(std::span<const std::uint8_t>, PaletteEntryForm, std::size_t, std::size_t,
                         EntryMaskWords*);

// Whole words in the kernel, those with 16 entries before them and 16 after;
// the words at the archive's ends by the definitions.
void Build(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t first,
           std::span<EntryMaskWords> words, EntryMaskKernel kernel, Defined defined) {
  const std::size_t entries = archive.size() / static_cast<std::size_t>(EntryBytes(form));
  // Kernels read neighbouring entries without bounds checks, hence the margins of 16. With 1000
  // entries, `first` 0 and 16 words, word 0 fails the front test and word 15 the back test (1040 >
  // 1000), so the kernel gets words 1 to 14.
  std::size_t k = 0;
  while (k < words.size() && first + 64 * k < 16) ++k;
  std::size_t whole = k;
  while (whole < words.size() && first + 64 * (whole + 1) + 16 <= entries) ++whole;
  defined(archive, form, first, k, words.data());
  if (whole > k) kernel(archive, first + 64 * k, whole - k, words.data() + k);
  // This also covers words that lie entirely past the last entry.
  defined(archive, form, first + 64 * whole, words.size() - whole, words.data() + whole);
}

}  // namespace

#ifndef RASTIK_X86_KERNELS
// The builders name these functions in every build, so other processors need versions that always
// decline.
EntryMaskKernel X86EntryMaskKernel(MaskPath, PaletteEntryForm) { return nullptr; }
EntryMaskKernel X86AlphaMaskKernel(MaskPath, PaletteEntryForm) { return nullptr; }
#endif

bool MaskPathRuns(MaskPath path) {
  if (path == MaskPath::kBest || path == MaskPath::kScalar) return true;
#ifdef RASTIK_X86_KERNELS
  // Asking about one form is enough, because whether a kernel is returned depends on the path
  // alone.
  return X86EntryMaskKernel(path, PaletteEntryForm::k32) != nullptr;
#else
  return false;
#endif
}

void BuildEntryMasks(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t first,
                     std::span<EntryMaskWords> words, MaskPath path) {
  const EntryMaskKernel scalar =
      form == PaletteEntryForm::k32 ? ScalarWords<PaletteEntryForm::k32> : ScalarWords<PaletteEntryForm::k16>;
  Build(archive, form, first, words, KernelOf(path, form, scalar, X86EntryMaskKernel), DefinedWords);
}

// For 4-byte entries a clear `alike` bit from this pass does not prove that EntryAlike is false;
// only BuildEntryMasks settles that.
void BuildAlphaMasks(std::span<const std::uint8_t> archive, PaletteEntryForm form, std::size_t first,
                     std::span<EntryMaskWords> words, MaskPath path) {
  const EntryMaskKernel scalar = form == PaletteEntryForm::k32 ? ScalarAlphaWords<PaletteEntryForm::k32>
                                                               : ScalarAlphaWords<PaletteEntryForm::k16>;
  Build(archive, form, first, words, KernelOf(path, form, scalar, X86AlphaMaskKernel), DefinedAlphaWords);
}

}  // namespace rastik
