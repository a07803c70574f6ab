// Drives the real main window through sequences of commands, as a user
// would: any of the actions, clicks, double clicks, renames and keys in the
// bookmark list, with the answers of the file dialogs, Go to and Get palette
// taken from the input. Each input runs on a fresh program. After every step
// the window is checked against itself, and the sanitizers watch every
// access in between.
//
// Files the dialogs can answer with are made once, at start: good and broken
// archives, bookmark lists, palettes, BMP and TIM2 pictures, a missing file,
// a folder, and names for the saves (removed before each input).
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_state.h"
#include "app/bookmark_list_model.h"
#include "app/bookmark_tree.h"
#include "app/finder_window.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "app/picture_area.h"
#include "bookmarks/bookmark_file.h"
#include "common/content_hash.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/hex_unit.h"
#include "history/journal_file.h"
#include "demo/demo_data.h"
#include "fuzz_input.h"
#include "main_window_script.h"
#include "scripted_prompts.h"
#include "texture/tdib.h"
#include "texture/texture_layout.h"
#include "tim2_fixture.h"

using namespace rastik;
using rastik::testing::ScriptedPrompts;

namespace {

QApplication* g_app = nullptr;
QTemporaryDir* g_dir = nullptr;
QStringList g_files;            // what a file dialog can answer with
QStringList g_outputs;          // the names saves write, removed before each input
std::uint64_t g_steps = 0;
std::uint64_t g_inputs = 0;
// RASTIK_FUZZ_TRACE=1 prints each step and what it showed, for reading a
// reproducer: fuzz_main_window <input file>.
const bool g_trace = std::getenv("RASTIK_FUZZ_TRACE") != nullptr;

void Trace(const QString& line) {
  if (g_trace) std::fprintf(stderr, "  %s\n", qPrintable(line));
}

using namespace rastik::fuzz::script;

QString Number(std::uint8_t b) { return kNumbers[b % kNumbers.size()]; }

void Write(const QString& name, const std::vector<std::uint8_t>& bytes) {
  QFile file(g_dir->filePath(name));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
    std::abort();
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

std::vector<std::uint8_t> Bml(const std::vector<TBookmarkNode>& list) { return BookmarkListBytes(list); }

std::vector<std::uint8_t> Bmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) std::abort();
  return {bytes.begin(), bytes.end()};
}

void MakeFiles() {
  const demo::DemoSet demo = demo::MakeDemoSet();
  Write("demo.txd", demo.txd);
  Write("demo-tim2.txd", demo.tim2Archive);
  Write("demo-ps2.txd", demo.dictionaryArchive);
  Write("demo-raw.txd", demo.rawArchive);
  Write("empty.txd", {});
  Write("short.txd", {1, 2, 3});

  Write("demo.bml", demo.bml);
  Write("huge.bml", Bml({TBookmarkNode("Huge", 0, 2147483647, 1, 8), TBookmarkNode("Small", 64, 16, 4, 8)}));
  Write("odd.bml", Bml({TBookmarkNode("", -5, 16, 4, 4), TBookmarkNode("zero", 0, 0, 0, 0),
                        TBookmarkNode("deep", 0x1000, 128, 128, 16), TBookmarkNode("end", 0x3FFF0, 64, 64, 8)}));
  Write("cut.bml", Cut(demo.bml, demo.bml.size() - 100));
  Write("magic.bml", Cut({'B', 'M', 'L', 1, 0, 0, 0, 0}, 8));
  Write("empty.bml", Bml({}));

  Write("demo.act", demo.act);
  Write("short.act", Cut(demo.act, 10));

  TDIB surface;
  surface.SetBitCount(8);
  surface.ChangeWidth(16);
  surface.ChangeHeight(4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) surface.WritePixel(x, y, std::uint32_t(x * 16 + y));
  Write("indexed.bmp", surface.BmpFileBytes());
  QImage rgb(37, 23, QImage::Format_RGB888);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) rgb.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
  Write("rgb.bmp", Bmp(rgb));
  Write("mono.bmp", Bmp(rgb.convertToFormat(QImage::Format_Mono)));
  Write("cut.bmp", Cut(surface.BmpFileBytes(), 60));
  Write("junk.bmp", {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0x36, 0, 0, 0});

  Write("demo.tm2", demo.tm2);
  rastik::testing::Tim2Fixture tim2;
  tim2.imageType = 5;  // 8 bits, 16 x 4
  tim2.pixelData.resize(64);
  for (std::size_t i = 0; i < 64; ++i) tim2.pixelData[i] = std::uint8_t(i * 3);
  tim2.paletteData.resize(1024);
  for (std::size_t i = 0; i < 1024; ++i) tim2.paletteData[i] = std::uint8_t(i * 7);
  Write("eight.tm2", tim2.Bytes());
  Write("cut.tm2", Cut(demo.tm2, 100));
  tim2.version = 9;
  Write("version.tm2", tim2.Bytes());

  QDir(g_dir->path()).mkdir("out");
  for (const char* name : kFiles) {
    const QString path = QDir::cleanPath(g_dir->filePath(name));
    g_files << path;
    if (QString(name).startsWith("out/")) g_outputs << path;
  }
  // A save to "." gets the dialog's default suffix: a file beside the folder.
  for (const char* suffix : {".txd", ".bml", ".bmp", ".png", ".tm2"}) g_outputs << g_dir->path() + suffix;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "main window fuzz: %s (after %llu steps)\n", what,
               static_cast<unsigned long long>(g_steps));
  std::abort();
}

// What must hold after any step, whatever failed on the way: each command
// the step ran shows at most one box.
void Check(TMainForm& form, const AppState& state, qsizetype boxesBefore, int commands,
           const ScriptedPrompts& prompts) {
  if (prompts.errors.size() + prompts.messages.size() > boxesBefore + commands)
    Fail("more than one box for one command");
  BookmarkListModel& list = form.Bookmarks();
  const QModelIndex clicked = form.ClickedNode();
  if (clicked.isValid() && !list.Bookmark(clicked)) Fail("ClickedNode is not an entry of the list");
  const QModelIndex selected = list.Selected();
  if (selected.isValid() && !list.Bookmark(selected)) Fail("the selection is not an entry of the list");
  const QModelIndexList shown = list.Selection()->selectedRows();
  if (shown.size() > 1) Fail("more than one entry selected");
  if ((shown.isEmpty() ? QModelIndex() : shown.first()) != selected) Fail("the view shows another selection");
  const bool any = list.Count() > 0;
  if (form.Action("UpdateAction")->isEnabled() != any || form.Action("RemoveAction")->isEnabled() != any ||
      form.Action("ClearAction")->isEnabled() != any)
    Fail("enabled states do not follow the list");
  for (const TextureLayout layout : kLayouts) {
    const QAction* item = form.Action(kLayoutActions[static_cast<int>(layout)]);
    if (item->isChecked() != (layout == state.View.Layout()) || item->isEnabled() != LayoutFits(layout, state.View.bpp))
      Fail("the Layout menu does not follow the view");
  }
  if (state.Surface.BitCount() != 8 && !state.Surface.IsEmpty()) Fail("the surface is not 8 bits deep");
  for (FinderWindow* finder : {static_cast<FinderWindow*>(form.PaletteFinder()),
                               static_cast<FinderWindow*>(form.Tim2Finder()),
                               static_cast<FinderWindow*>(form.DictionaryFinder()),
                               static_cast<FinderWindow*>(form.RawTextureFinder())})
    if (finder && !finder->RowsBelongToOpenArchive()) Fail("a Find window lists what another archive holds");
}

// A Find window event: the window picked by `row`, and what is done in it.
// A row it applies or adds must belong to the open archive, or nothing
// happens: no palette and no bookmark comes from an archive no longer open.
int FinderStep(int kind, std::uint8_t row, TMainForm& form, const AppState& state) {
  FinderWindow* const windows[] = {form.PaletteFinder(), form.Tim2Finder(), form.DictionaryFinder(),
                                   form.RawTextureFinder()};
  FinderWindow* window = windows[row % 4];
  if (!window) return 0;
  const int pick = row / 4 % 8;
  FoundListModel& found = window->Found();
  const bool ours = window->RowsBelongToOpenArchive();
  const int before = form.Bookmarks().Count();
  const std::int32_t paletteOffset = state.PaletteOffset;
  switch (kind) {
    case kFinderStop:
      window->StopButton()->click();
      return 0;
    case kFinderClose:
      window->close();
      return 0;
    case kFinderWait: {
      QFuture<SearchResult> run = window->LastRun();
      run.waitForFinished();
      QCoreApplication::processEvents();
      return 0;
    }
    default:
      break;
  }
  if (auto* adder = qobject_cast<BookmarkFinderWindow*>(window)) {
    if (kind == kFinderPick) {
      window->Results()->selectionModel()->clear();
      if (pick < found.Count())
        window->Results()->selectionModel()->select(found.index(pick, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Every row's bookmarks: a texture's levels come with it.
    std::size_t listed = 0;
    for (int i = 0; i < found.Count(); ++i) listed += found.Row(i)->bookmarks.size();
    const QString prefix = window == form.Tim2Finder()         ? "Tim2"
                           : window == form.DictionaryFinder() ? "Dictionary"
                                                               : "RawTexture";
    adder->findChild<QPushButton*>(prefix + (kind == kFinderPick ? "AddSelected" : "AddAll"))->click();
    const int added = form.Bookmarks().Count() - before;
    if (added > (ours ? static_cast<int>(listed) : 0)) Fail("Add put in more bookmarks than the open archive's rows");
  } else {
    if (pick < found.Count()) emit window->Results()->activated(found.index(pick, 0));
    const FoundRow* applied = found.Row(pick);
    if (state.PaletteOffset != paletteOffset && (!ours || !applied || applied->offset != state.PaletteOffset))
      Fail("a palette came from a row that is not the open archive's");
  }
  return 1;
}

// What a step did: how many commands it ran, and whether the program still runs.
struct StepDone {
  int commands = 1;
  bool running = true;
};

// One step: a byte picks what the user does, the next bytes what they
// answer.
StepDone Step(fuzz::FuzzInput& in, TMainForm& form, const AppState& state, ScriptedPrompts& prompts) {
  static_assert(kFinderStop > kDblClickEvent && kFinderWait + 1 == kKinds);
  BookmarkListModel& list = form.Bookmarks();
  BookmarkTree* tree = form.Tree();
  const std::uint8_t what = in.TakeByte();
  const int kind = what % kKinds;
  if (kind < static_cast<int>(kActions.size())) {
    // Answers for whatever the action asks; unused ones are dropped after.
    const std::uint8_t file = in.TakeByte();
    if (file % 8 == kCancelFile)
      prompts.ChooseFile(std::nullopt);
    else
      prompts.ChooseFile(g_files[file % g_files.size()]);
    const std::uint8_t a = in.TakeByte(), b = in.TakeByte(), c = in.TakeByte(), d = in.TakeByte();
    if (d % 16 == 15)
      prompts.AnswerOptions(std::nullopt);
    else
      prompts.AnswerOptions(ScriptedPrompts::Options{Number(a), Number(b), Number(c), d % 2 ? 4 : 8});
    prompts.Answer(d % 16 == 14 ? std::nullopt : std::optional<QString>(Number(a)));
    Trace(QString("%1: file %2, options %3 %4 %5 %6 bpp%7, text %8")
              .arg(kActions[kind], file % 8 == kCancelFile ? "Cancel" : kFiles[file % kFiles.size()], Number(a),
                   Number(b), Number(c))
              .arg(d % 2 ? 4 : 8)
              .arg(d % 16 == 15 ? " (Cancel)" : "", d % 16 == 14 ? "Cancel" : Number(a)));
    // The View menu halves and doubles sizes the program holds but Go to
    // refused (65536 x 65536): from there it reaches surfaces of gigabytes,
    // which the program takes, but which pass the fuzzer's memory limit.
    // A layout decodes the view anew at the size it has, so it stays out too.
    const bool viewStep = (kind >= IndexOf(kActions, "OffsetOnAction") && kind <= IndexOf(kActions, "ZoomFitAction")) ||
                          kind >= IndexOf(kActions, "LayoutSwizzledAction");
    if (viewStep && std::int64_t{state.View.width} * state.View.height > (std::int64_t{1} << 24)) {
      Trace("  skipped: the view is too large to step");
      return {0, true};
    }
    // Likewise a picture import onto a view of up to 2^31 pixels past the
    // archive's end (a bookmark of huge.bml) writes a texture of gigabytes,
    // which the archive grows to take; larger views are refused and stay in.
    const bool import = kind == IndexOf(kActions, "OpenBMP") || kind == IndexOf(kActions, "ImportPngAction") ||
                        kind == IndexOf(kActions, "OpenTM2Action");
    const std::int64_t pixels = std::int64_t{state.View.width} * state.View.height;
    if (import && pixels > (std::int64_t{1} << 24) && pixels <= INT32_MAX) {
      Trace("  skipped: the texture is too large to import into");
      return {0, true};
    }
    // Go to takes a width and a height whose product passes 2^28 but not
    // the surface's limit (65536 x h6000): a surface of gigabytes, which
    // the program takes, but which passes the fuzzer's memory limit.
    if (kind == IndexOf(kActions, "GotoAction") && d % 16 != 15 && IsSignedNumber(Number(b).toStdString()) &&
        IsSignedNumber(Number(c).toStdString())) {
      const std::int64_t w = StrToNum(Number(b).toStdString()), h = StrToNum(Number(c).toStdString());
      if (w > 0 && h > 0 && w * h > (std::int64_t{1} << 28) && w * h <= INT32_MAX) {
        Trace("  skipped: Go to would make a surface of gigabytes");
        prompts.DropUnused();
        return {0, true};
      }
    }
    form.Action(kActions[kind])->trigger();
    return {1, form.isVisible()};
  }
  if (kind >= kFinderStop) {
    const std::uint8_t row = in.TakeByte();
    Trace(QString("Find window event %1 in window %2, row %3").arg(kind).arg(row % 4).arg(row / 4 % 8));
    return {FinderStep(kind, row, form, state), true};
  }
  const int row = in.TakeByte() % 8;  // rows past the end click empty space
  const QModelIndex entry = list.Entry(row);
  Trace(QString("list event %1 on row %2").arg(kind).arg(row));
  const QRect place = entry.isValid() ? tree->visualRect(entry) : QRect(2, tree->viewport()->height() - 4, 2, 2);
  switch (kind) {
    case kClick:
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
      break;
    case kDoubleClick:
      // Two commands: the first click selects (and shows) an entry, the
      // double click shows it again. With the real prompts the first one's
      // box would take the second click.
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, place.center());
      return {2, true};
    case kRightClick:
      QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, place.center());
      break;
    case kRename:
      list.setData(entry, Number(in.TakeByte()) + QString::fromUtf8("\xE2\x82\xAC\xE6\x97\xA5"), Qt::EditRole);
      break;
    case kKey: {
      static const std::array<int, 8> keys = {Qt::Key_Delete, Qt::Key_Up,   Qt::Key_Down, Qt::Key_Home,
                                              Qt::Key_End,    Qt::Key_Space, Qt::Key_A,   Qt::Key_Delete};
      tree->setFocus();
      QTest::keyClick(tree, Qt::Key(keys[row]));
      break;
    }
    case kCtrlClick:
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, place.center());
      break;
    default:  // kDblClickEvent, as the view raises it
      emit tree->DoubleClicked();
      break;
  }
  return {};
}

// The work an input left when its window closed comes back whole from its
// journal: the archive's bytes, and the list when it was not on disk. The
// only refusal allowed is that of an archive a later save wrote over.
void CheckKeptWork(const std::string& journal, const std::vector<std::uint8_t>& archive,
                   const std::vector<TBookmarkNode>* list) {
  AppState state;
  ArchiveDocument document(state);
  const QString live = g_dir->filePath("journal-restored");
  QDir(live).removeRecursively();
  document.SetJournalFolder(live.toStdString());
  try {
    document.RestoreKeptWork(journal);
  } catch (const Refusal& e) {
    const std::optional<JournalContents> kept = ReadJournal(journal);
    if (!kept) Fail("the journal of the work left cannot be read");
    std::vector<std::uint8_t> onDisk;
    try {
      if (!kept->header.archive.path.empty()) onDisk = ReadWholeFile(kept->header.archive.path);
    } catch (const Error&) {
      return;  // gone: a save put a folder or nothing there
    }
    if (ContentHash(onDisk) == kept->header.archive.hash) {
      std::fprintf(stderr, "restore refused: %s\n", e.what());
      Fail("the work left was not restored");
    }
    return;
  }
  if (std::vector<std::uint8_t>(state.Buffer.Data(), state.Buffer.Data() + state.Buffer.Size()) != archive)
    Fail("the restored archive is not the one the window left");
  if (list && document.Bookmarks().Bookmarks() != *list) Fail("the restored list is not the one the window left");
}

}  // namespace

// Fontconfig keeps a cache of every font it was asked for, for the life of
// the process, which the leak check after each input would take for a leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_main_window";
  static char* argv[] = {name, nullptr};
  g_app = new QApplication(argc, argv);
  g_dir = new QTemporaryDir();
  if (!g_dir->isValid()) std::abort();
  MakeFiles();
  std::atexit([] {
    std::fprintf(stderr, "main window fuzz: %llu steps in %llu inputs\n",
                 static_cast<unsigned long long>(g_steps), static_cast<unsigned long long>(g_inputs));
    for (const QString& output : g_outputs) QFile::remove(output);
    delete g_dir;  // the files made at start go with the run
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kMaxSteps = 64;
  for (const QString& output : g_outputs) QFile::remove(output);
  ++g_inputs;
  fuzz::FuzzInput in(data, size);
  AppState state;
  ScriptedPrompts prompts;
  // Each input keeps its unsaved work in a journal of its own.
  const QString journals = g_dir->filePath("journal");
  QDir(journals).removeRecursively();
  std::string left;  // the journal the window left, and what it had
  std::vector<std::uint8_t> archive;
  std::optional<std::vector<TBookmarkNode>> list;
  {
    MainWindows windows = CreateMainWindows(state, prompts);
    windows.document->SetJournalFolder(journals.toStdString());
    TMainForm& form = *windows.form;
    form.show();
    for (std::size_t step = 0; step < kMaxSteps && !in.Rest().empty(); ++step) {
      const qsizetype boxes = prompts.errors.size() + prompts.messages.size();
      const qsizetype errors = prompts.errors.size(), messages = prompts.messages.size();
      const StepDone done = Step(in, form, state, prompts);
      QCoreApplication::processEvents();
      for (qsizetype i = errors; i < prompts.errors.size(); ++i) Trace("    error box: " + prompts.errors[i]);
      for (qsizetype i = messages; i < prompts.messages.size(); ++i) Trace("    message: " + prompts.messages[i]);
      prompts.DropUnused();
      Check(form, state, boxes, done.commands, prompts);
      ++g_steps;
      if (!done.running) break;
    }
    left = windows.document->JournalPath();
    archive.assign(state.Buffer.Data(), state.Buffer.Data() + state.Buffer.Size());
    if (!windows.document->ListOnDisk()) list = windows.document->Bookmarks().Bookmarks();
  }
  if (!left.empty()) CheckKeptWork(left, archive, list ? &*list : nullptr);
  return 0;
}
