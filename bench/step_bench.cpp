// Stepping through an archive with the View menu: each step decodes the
// view anew and paints the picture area, as the user sees it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "app/picture_area.h"
#include "app/prompts.h"
#include "bench_application.h"

namespace rastik {
namespace {

// Go to answers with a 512 x 512 8-bit view at offset 0; nothing else is asked.
class GotoPrompts : public Prompts {
 public:
  bool Execute(FileDialog&) override { return false; }
  QString InputBox(const QString&, const QString&, const QString& text, int) override { return text; }
  std::optional<ViewState> ShowOptions(const ViewState&) override { return ViewState{0, 512, 512, 8}; }
  void ShowMessage(const QString&) override { ++faults; }
  void ShowError(const QString&) override { ++faults; }
  int faults = 0;
};


void BM_ViewStep512EightBit(benchmark::State& state) {
  BenchApplication();
  AppState app;
  std::vector<std::uint8_t> archive(std::size_t{4} << 20);
  std::mt19937 rng(7);
  for (auto& b : archive) b = static_cast<std::uint8_t>(rng());
  app.Buffer.Assign(std::move(archive));
  GotoPrompts prompts;
  MainWindows windows = CreateMainWindows(app, prompts);
  TMainForm& form = *windows.form;
  form.show();
  auto* area = form.findChild<PictureArea*>();
  form.Action("GotoAction")->trigger();
  QApplication::processEvents();
  if (!area || !area->isVisible()) return state.SkipWithError("the picture area is not shown");
  int steps = 0;
  for (auto _ : state) {
    if (++steps == 1000) {  // back to the start, so every step reads inside the archive
      state.PauseTiming();
      form.Action("GotoAction")->trigger();
      steps = 0;
      state.ResumeTiming();
    }
    form.Action("OffsetOnAction")->trigger();
    area->repaint();
  }
  if (prompts.faults > 0) state.SkipWithError("a step was refused");
}
BENCHMARK(BM_ViewStep512EightBit)->Unit(benchmark::kMillisecond);

// Add all of a listing of 28,000 dictionary textures into the shown list:
// one step of the history and one insertion into the list's model.
void BM_AddDictionaryBookmarks(benchmark::State& state) {
  BenchApplication();
  AppState app;
  GotoPrompts prompts;
  MainWindows windows = CreateMainWindows(app, prompts);
  TMainForm& form = *windows.form;
  form.show();
  std::vector<TBookmarkNode> found;
  for (int i = 0; i < 28000; ++i) {
    TBookmarkNode b("texture " + std::to_string(i), 0x100 + 0x400 * i, 32, 32, 8);
    b.Palette[static_cast<std::size_t>(i % 1024)] = 1;
    found.push_back(std::move(b));
  }
  for (auto _ : state) {
    form.AddFoundBookmarks(found);
    QApplication::processEvents();
    state.PauseTiming();
    form.Bookmarks().Replace({}, -1);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (prompts.faults > 0) state.SkipWithError("a step was refused");
}
BENCHMARK(BM_AddDictionaryBookmarks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik
