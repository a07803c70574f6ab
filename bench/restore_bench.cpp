// Restoring unsaved work: the archive read again and checked against the
// journal, and the journal's steps done again as steps of the history,
// kept in a journal of their own as they are done.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "app/app_state.h"
#include "app/archive_document.h"
#include "bench_application.h"
#include "common/file_io.h"
#include "history/journal_file.h"

namespace rastik {
namespace {

namespace fs = std::filesystem;

// A 64 MiB archive and the journal of 100 imports of 512 x 512 8-bit
// textures into it, made once.
struct KeptWork {
  fs::path root = fs::temp_directory_path() / "rastik-bench-restore";
  std::string archive = (root / "big.txd").string();
  std::string kept = (root / "kept.rjournal").string();

  KeptWork() {
    fs::remove_all(root);
    fs::create_directories(root / "made");
    std::vector<std::uint8_t> bytes(std::size_t{64} << 20);
    std::mt19937 rng(3);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    WriteWholeFile(archive, bytes);
    AppState state;
    ArchiveDocument document(state);
    document.SetJournalFolder((root / "made").string());
    document.OpenArchive(archive);
    for (int step = 0; step < 100; ++step) {
      const ViewState view{step * (512 * 512 + 4096), 512, 512, 8};
      document.Import("Import", view, [&] {
        for (std::uint8_t& b : state.Buffer.Overwrite(view.offset, 512 * 512)) b = static_cast<std::uint8_t>(rng());
      });
    }
  }  // the document goes, and its journal is left as a closed window leaves it
  ~KeptWork() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_Restore100Steps64MiB(benchmark::State& state) {
  BenchApplication();
  static KeptWork work;
  static bool moved = [] {
    const std::vector<JournalEntry> made = ListJournals((work.root / "made").string());
    if (made.size() != 1) return false;
    fs::rename(made[0].path, work.kept);
    return true;
  }();
  if (!moved) return state.SkipWithError("the journal of the imports is missing");
  const fs::path restoring = work.root / "restoring";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(restoring);
    fs::create_directories(restoring / "live");
    const std::string path = (restoring / "kept.rjournal").string();
    fs::copy_file(work.kept, path);
    auto app = std::make_unique<AppState>();
    auto document = std::make_unique<ArchiveDocument>(*app);
    document->SetJournalFolder((restoring / "live").string());
    state.ResumeTiming();
    if (document->RestoreKeptWork(path) != 100) return state.SkipWithError("not every step came back");
    state.PauseTiming();
    document.reset();
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Restore100Steps64MiB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
}  // namespace rastik
