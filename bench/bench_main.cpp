// Runs every benchmark, shows the fastest repetition of each, and ends with
// the ratios that say whether decoding, encoding, colour matching, the
// palette search and the finders are as fast as Rastik needs them.
// Repetitions of all the benchmarks run interleaved in random order, and the
// fastest of them is the figure least disturbed by other work on the machine;
// ratios of figures taken in one run hold where absolute times do not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "texture/swizzle_tiles.h"

namespace {

// The processor's name, maker, family and model as the system reports them:
// ratios differ between makers and generations, and a table is read with
// the machine it was taken on.
std::string ProcessorDescription() {
  std::ifstream info("/proc/cpuinfo");
  std::map<std::string, std::string> fields;
  for (std::string line; std::getline(info, line) && !line.empty();) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    fields.emplace(key, colon + 2 <= line.size() ? line.substr(colon + 2) : "");
  }
  if (fields.empty()) return "unknown";
  return fields["model name"] + " (" + fields["vendor_id"] + ", family " + fields["cpu family"] + ", model " +
         fields["model"] + ")";
}

void PrintMachine() {
  std::printf("Processor: %s\n", ProcessorDescription().c_str());
  std::printf("Codec path chosen: %s\n", rastik::CodecPathName(rastik::BestCodecPath()));
}

// Keeps the fastest repetition of each benchmark and prints them all at the
// end, in the order the benchmarks were registered.
class FastestRunReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintBasicContext(&GetOutputStream(), context);
    PrintMachine();
    std::printf("Running the repetitions in random order...\n");
    return true;
  }

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      auto [it, fresh] = fastest_.emplace(
          name, Figure{run.family_index, run.per_family_instance_index, Nanoseconds(run), 0});
      it->second.nanoseconds = std::min(it->second.nanoseconds, Nanoseconds(run));
      ++it->second.repetitions;
      for (const auto& [counter, value] : run.counters) counters_[name][counter] = value;
    }
  }

  void PrintFastest() const {
    std::vector<std::pair<std::string, Figure>> figures(fastest_.begin(), fastest_.end());
    std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) {
      return std::tie(a.second.family, a.second.instance) < std::tie(b.second.family, b.second.instance);
    });
    std::printf("\n%-36s %14s  %s\n", "Benchmark", "fastest (CPU)", "repetitions");
    for (const auto& [name, figure] : figures) {
      const double ns = figure.nanoseconds;
      const auto [value, unit] = ns >= 1e6   ? std::pair(ns / 1e6, "ms")
                                 : ns >= 1e3 ? std::pair(ns / 1e3, "us")
                                             : std::pair(ns, "ns");
      std::printf("%-36s %11.2f %s  %d\n", name.c_str(), value, unit, figure.repetitions);
    }
  }

  // Nanoseconds per iteration of the fastest repetition, or a negative value
  // when the benchmark did not run (filtered out or failed).
  double Fastest(const std::string& name) const {
    auto it = fastest_.find(name);
    return it == fastest_.end() ? -1.0 : it->second.nanoseconds;
  }

  // A counter the benchmark reported, or a negative value.
  double Counter(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return -1.0;
    auto value = it->second.find(counter);
    return value == it->second.end() ? -1.0 : static_cast<double>(value->second);
  }

 private:
  struct Figure {
    std::int64_t family;
    std::int64_t instance;
    double nanoseconds;
    int repetitions;
  };

  // Processor time, not wall time: time the process spends waiting for
  // the processor while others use it does not count.
  static double Nanoseconds(const Run& run) {
    return run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  std::map<std::string, Figure> fastest_;
  std::map<std::string, std::map<std::string, benchmark::Counter>> counters_;
};

enum class Bound { kAtMost, kAtLeast, kNone };

struct Ratio {
  std::string what;
  std::string numerator;
  std::string denominator;
  Bound bound;
  double target;
};

// numerator / denominator, each the fastest time per iteration.
const Ratio kRatios[] = {
    {"decode 512x512 8-bit / memcpy 256 KiB", "BM_Decode/512/512/8", "BM_Memcpy/262144", Bound::kAtMost, 2.0},
    {"decode 512x512 4-bit / memcpy 128 KiB", "BM_Decode/512/512/4", "BM_Memcpy/131072", Bound::kAtMost, 3.0},
    {"literal decode / decode, 512x512 8-bit", "BM_DecodeLiteral/512/512/8", "BM_Decode/512/512/8", Bound::kAtLeast,
     100},
    {"literal decode / decode, 512x512 4-bit", "BM_DecodeLiteral/512/512/4", "BM_Decode/512/512/4", Bound::kAtLeast,
     100},
    {"encode 512x512 8-bit / memcpy 256 KiB", "BM_Encode/512/512/8", "BM_Memcpy/262144", Bound::kAtMost, 2.5},
    {"encode 512x512 4-bit / memcpy 128 KiB", "BM_Encode/512/512/4", "BM_Memcpy/131072", Bound::kAtMost, 2.2},
    {"read 256 KiB and write 128 KiB, straight / memcpy 128 KiB", "BM_ReadTwoWriteOne", "BM_Memcpy/131072",
     Bound::kNone, 0},
    {"encode 512x512 4-bit / reading and writing as much, straight", "BM_Encode/512/512/4", "BM_ReadTwoWriteOne",
     Bound::kNone, 0},
    {"linear decode 512x512 8-bit / memcpy 256 KiB", "BM_DecodeLayout/512/512/8/1", "BM_Memcpy/262144",
     Bound::kAtMost, 1.2},
    {"native 4-bit decode 512x512 / memcpy 128 KiB", "BM_DecodeLayout/512/512/4/3", "BM_Memcpy/131072",
     Bound::kAtMost, 2.5},
    {"native 4-bit encode 512x512 / memcpy 128 KiB", "BM_EncodeLayout/512/512/4/3", "BM_Memcpy/131072",
     Bound::kAtMost, 2.5},
    {"encode into new bytes 512x512 8-bit / memcpy 256 KiB", "BM_EncodeView/512/512/8", "BM_Memcpy/262144",
     Bound::kNone, 0},
    {"encode into new bytes 512x512 4-bit / memcpy 128 KiB", "BM_EncodeView/512/512/4", "BM_Memcpy/131072",
     Bound::kNone, 0},
    {"literal encode / encode, 512x512 8-bit", "BM_EncodeLiteral/512/512/8", "BM_Encode/512/512/8", Bound::kNone, 0},
    {"literal encode / encode, 512x512 4-bit", "BM_EncodeLiteral/512/512/4", "BM_Encode/512/512/4", Bound::kNone, 0},
    {"decode 1024x1024 8-bit / 512x512 8-bit", "BM_Decode/1024/1024/8", "BM_Decode/512/512/8", Bound::kNone, 0},
    {"encode 1024x1024 8-bit / 512x512 8-bit", "BM_Encode/1024/1024/8", "BM_Encode/512/512/8", Bound::kNone, 0},
    {"naive / matcher, palette colours", "BM_NearestNaive/0", "BM_NearestMatcher/0", Bound::kAtLeast, 100},
    {"naive / matcher, gradient with noise", "BM_NearestNaive/1", "BM_NearestMatcher/1", Bound::kAtLeast, 20},
    {"naive / matcher, random colours", "BM_NearestNaive/2", "BM_NearestMatcher/2", Bound::kAtLeast, 8},
    {"naive / FindPalette, 64 MiB archive", "BM_SearchNaive/0", "BM_SearchFindPalette/0", Bound::kAtLeast,
     10},
    {"memmem / FindPalette, 64 MiB archive", "BM_SearchMemmem/0", "BM_SearchFindPalette/0", Bound::kNone, 0},
    {"FindPalette / memmem, 8 MiB of zeros", "BM_SearchFindPalette/1", "BM_SearchMemmem/1", Bound::kAtMost,
     1.0},
    {"FindPalette / memmem, 8 MiB of zeros, no zero in the palette", "BM_SearchFindPalette/2",
     "BM_SearchMemmem/2", Bound::kAtMost, 1.0},
    {"undo of a 512x512 8-bit import / the import", "BM_UndoImport512EightBit", "BM_ImportPicture512EightBit",
     Bound::kAtMost, 0.5},
    {"journal append of a 512x512 8-bit import / the import", "BM_JournalAppendImport512EightBit",
     "BM_ImportPicture512EightBit", Bound::kAtMost, 0.3},
    {"palette finder 8-bit / memchr, 64 MiB archive", "BM_PaletteFinder/8", "BM_MemchrArchive", Bound::kAtMost,
     4.0},
    {"palette finder 4-bit / memchr, 64 MiB archive", "BM_PaletteFinder/4", "BM_MemchrArchive", Bound::kAtMost,
     4.0},
    {"TIM2 finder / memmem for \"TIM2\", 64 MiB archive", "BM_Tim2Finder", "BM_MemmemTim2", Bound::kAtMost, 2.0},
    {"TIM2 finder / memmem for \"TIM2\", 64 MiB holding 1,000 pictures", "BM_Tim2FinderThousandPictures",
     "BM_MemmemTim2ThousandPictures", Bound::kAtMost, 2.0},
    {"TXD listing of 64 MiB holding 3,000 dictionaries / memmem", "BM_DictionaryListing", "BM_MemmemDictionaries",
     Bound::kAtMost, 2.0},
    {"index-exact import of 512x512 8-bit indexed / encode 512x512", "BM_ImportIndexed512/0", "BM_Encode/512/512/8",
     Bound::kAtMost, 3.0},
    {"the same with another palette / encode 512x512", "BM_ImportIndexed512/1", "BM_Encode/512/512/8", Bound::kNone, 0},
    {"PNG export 512x512 8-bit / Qt's PNG write of the same QImage", "BM_PngExport512", "BM_QtPngWrite512",
     Bound::kAtMost, 1.2},
    {"export of 1,000 bookmarks as PNG files / Qt's PNG write of them", "BM_ExportList1000Png",
     "BM_QtPngWrite1000", Bound::kAtMost, 2.0},
};

// Ragged sizes, each against its width rounded up to 16 and its height to
// 4: the columns and rows past the whole 16 x 4 tiles may cost only a little.
const std::pair<int, int> kRaggedSizes[] = {{500, 300}, {520, 512}, {512, 510}, {2047, 2048}};

std::vector<Ratio> Ratios() {
  std::vector<Ratio> ratios(std::begin(kRatios), std::end(kRatios));
  auto size = [](int w, int h, const char* by) { return std::to_string(w) + by + std::to_string(h); };
  for (const auto& [what, family] : {std::pair{"decode", "BM_Decode/"}, std::pair{"encode", "BM_Encode/"}})
    for (const std::string bits : {"8", "4"})
      for (const auto& [w, h] : kRaggedSizes) {
        const int enclosingW = (w + 15) / 16 * 16, enclosingH = (h + 3) / 4 * 4;
        ratios.push_back({what + (" " + size(w, h, "x")) + " / " + size(enclosingW, enclosingH, "x") + ", " +
                              bits + "-bit",
                          family + size(w, h, "/") + "/" + bits,
                          family + size(enclosingW, enclosingH, "/") + "/" + bits, Bound::kAtMost, 1.5});
      }
  return ratios;
}

// Figures that must keep pace with the screen rather than with another
// benchmark: how many a second, at the fastest repetition.
struct Rate {
  std::string what;
  std::string benchmark;
  double atLeast;
};

const std::vector<Rate> kRates = {
#ifdef RASTIK_BENCH_WINDOW
    // One step of the View menu within a 60 Hz frame.
    {"view steps per second, 512x512 8-bit, decode and paint", "BM_ViewStep512EightBit", 60},
    // Add all of a listing of 28,000 textures within a second.
    {"adds of 28,000 dictionary bookmarks per second", "BM_AddDictionaryBookmarks", 1},
#endif
};

// Figures that must stay within a time of their own: a command the user
// waits for, or a scan of a whole archive.
struct Limit {
  std::string what;
  std::string benchmark;
  double atMostMs;
};

const std::vector<Limit> kLimits = {
    {"snap to the texture from 4 KiB away, 512x512 8-bit view", "BM_SnapView512EightBit", 50},
    {"find textures (8-bit, swizzled) over a 64 MiB archive", "BM_RawTextureFinder/8", 30000},
    {"find textures (4-bit, swizzled) over a 64 MiB archive", "BM_RawTextureFinder/4", 30000},
#ifdef RASTIK_BENCH_WINDOW
    // Unsaved work back within a second.
    {"restore of 100 steps on a 64 MiB archive", "BM_Restore100Steps64MiB", 1000},
#endif
};

// Figures a benchmark counts rather than times, shown as they are: how
// well the palette finder does on the fixtures its tests use.
struct Count {
  std::string what;
  std::string benchmark;
  std::string counter;
};

const Count kCounts[] = {
    {"palette finder on the fixtures, 8-bit: recall", "BM_PaletteFinderFixtures/8", "recall"},
    {"palette finder on the fixtures, 8-bit: precision", "BM_PaletteFinderFixtures/8", "precision"},
    {"palette finder on the fixtures, 8-bit: own among three", "BM_PaletteFinderFixtures/8", "own among three"},
    {"palette finder on the fixtures, 4-bit: recall", "BM_PaletteFinderFixtures/4", "recall"},
    {"palette finder on the fixtures, 4-bit: precision", "BM_PaletteFinderFixtures/4", "precision"},
    {"palette finder on the fixtures, 4-bit: own among three", "BM_PaletteFinderFixtures/4", "own among three"},
};

// A figure is missing when its benchmarks were filtered out, or, in a run
// of all of them, when a name here is wrong: that counts as a miss.
void PrintSummary(const FastestRunReporter& reporter, bool everyBenchmarkRan) {
  std::printf("\nSummary (fastest repetition of each benchmark)\n");
  PrintMachine();
  int failed = 0;
  auto missing = [&](const std::string& what) {
    std::printf("  %-58s  %s\n", what.c_str(), everyBenchmarkRan ? "no such benchmark FAIL" : "not run");
    failed += everyBenchmarkRan;
  };
  for (const Rate& r : kRates) {
    const double nanoseconds = reporter.Fastest(r.benchmark);
    if (nanoseconds <= 0) {
      missing(r.what);
      continue;
    }
    const double perSecond = 1e9 / nanoseconds;
    const bool pass = perSecond >= r.atLeast;
    failed += !pass;
    std::printf("  %-58s %9.1f  >= %-6g %s\n", r.what.c_str(), perSecond, r.atLeast, pass ? "PASS" : "FAIL");
  }
  for (const Limit& l : kLimits) {
    const double nanoseconds = reporter.Fastest(l.benchmark);
    if (nanoseconds <= 0) {
      missing(l.what);
      continue;
    }
    const double ms = nanoseconds / 1e6;
    const bool pass = ms <= l.atMostMs;
    failed += !pass;
    std::printf("  %-58s %9.1f  ms <= %-6g %s\n", l.what.c_str(), ms, l.atMostMs, pass ? "PASS" : "FAIL");
  }
  for (const Ratio& r : Ratios()) {
    const double top = reporter.Fastest(r.numerator);
    const double bottom = reporter.Fastest(r.denominator);
    if (top <= 0 || bottom <= 0) {
      missing(r.what);
      continue;
    }
    const double ratio = top / bottom;
    if (r.bound == Bound::kNone) {
      std::printf("  %-58s %9.2f\n", r.what.c_str(), ratio);
      continue;
    }
    const bool pass = r.bound == Bound::kAtMost ? ratio <= r.target : ratio >= r.target;
    failed += !pass;
    std::printf("  %-58s %9.2f  %s %-6g %s\n", r.what.c_str(), ratio,
                r.bound == Bound::kAtMost ? "<=" : ">=", r.target, pass ? "PASS" : "FAIL");
  }
  for (const Count& c : kCounts) {
    const double value = reporter.Counter(c.benchmark, c.counter);
    if (value < 0)
      missing(c.what);
    else
      std::printf("  %-58s %9.3f\n", c.what.c_str(), value);
  }
  std::printf("%s\n", failed == 0 ? "All targets met." : "Some targets missed.");
}

bool HasFlag(int argc, char** argv, const std::string& flag) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(flag, 0) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Thirty short repetitions (2 ms, or one iteration) in random order unless
  // told otherwise: the shorter they are, the likelier some of them fall
  // into a quiet moment of a busy machine, for every benchmark alike.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=30";
  std::string minTime = "--benchmark_min_time=0.002";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (!HasFlag(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!HasFlag(argc, argv, "--benchmark_min_time")) args.push_back(minTime.data());
  if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  FastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintFastest();
  PrintSummary(reporter, !HasFlag(argc, argv, "--benchmark_filter"));
  return 0;
}
