// Undo and redo of imports and bookmark edits, and the mark for unsaved work.
#include <QCryptographicHash>
#include <QtTest>
#include <functional>
#include <map>

#include "app/bookmark_list_model.h"
#include "app/edit_history.h"
#include "app/status_area.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

QByteArray Hash(const GuiFixture& f) { return QCryptographicHash::hash(f.Archive(), QCryptographicHash::Sha256); }

void Undo(GuiFixture& f) { f.Trigger("UndoAction"); }
void Redo(GuiFixture& f) { f.Trigger("RedoAction"); }

QByteArray ListBytes(GuiFixture& f) {
  f.prompts.ChooseFile(f.File("list.bml"));
  f.Trigger("SaveAction");
  return ReadFile(f.File("list.bml"));
}

// A step of a given cost that holds nothing, for the budget.
class CostlyStep : public HistoryStep {
 public:
  CostlyStep(std::size_t cost, int* undone) : HistoryStep("costly"), cost_(cost), undone_(undone) {}
  void undo() override { ++*undone_; }
  void redo() override {}
  std::size_t Cost() const override { return Kept() ? cost_ : 0; }
  void LetGo() override { setObsolete(true); }

 private:
  std::size_t cost_;
  int* undone_;
};

}  // namespace

class TestHistory : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString()); }
  void importsComeBackExactly();
  void growthIsUndone();
  void bookmarkEdits_data();
  void bookmarkEdits();
  void unsavedMark();
  void oldestStepsGoFirst();

 private:
  void OpenDemo(GuiFixture& f) {
    f.prompts.ChooseFile(samples.filePath("demo.txd"));
    f.Trigger("OpenTXDAction");
    f.prompts.ChooseFile(samples.filePath("demo.bml"));
    f.Trigger("OpenAction");
  }
  QTemporaryDir samples;
};

// A BMP import into the tower, a TIM2 import into the banner with its
// palette written back: undone, the archive and the palette are as before;
// redone, as after.
void TestHistory::importsComeBackExactly() {
  GuiFixture f;
  OpenDemo(f);
  const QByteArray h0 = Hash(f);
  BookmarkListModel& list = f.form.Bookmarks();

  list.Select(list.Entry(demo::kTowerIndex));
  f.prompts.ChooseFile(f.File("tower.bmp"));
  f.Trigger("SaveBMP");
  QByteArray bmp = ReadFile(f.File("tower.bmp"));
  for (int i = 2000; i < 2400; ++i) bmp[i] = char(i * 3);
  WriteFile(f.File("tower.bmp"), bmp);
  f.prompts.ChooseFile(f.File("tower.bmp"));
  f.Trigger("OpenBMP");
  const QByteArray h1 = Hash(f);
  QVERIFY(h1 != h0);

  list.Select(list.Entry(demo::kBannerIndex));
  const Palette bannerPalette = f.state.Surface.ColourTable();
  f.prompts.ChooseFile(samples.filePath("demo.tm2"));
  f.Trigger("OpenTM2Action");
  const QByteArray h2 = Hash(f);
  const Palette tm2Palette = f.state.Surface.ColourTable();
  QVERIFY(h2 != h1 && tm2Palette != bannerPalette);

  Undo(f);
  QCOMPARE(Hash(f), h1);
  QCOMPARE(f.state.Surface.ColourTable(), bannerPalette);
  Undo(f);
  QCOMPARE(Hash(f), h0);
  QCOMPARE(f.state.View, (ViewState{0x9000, 64, 256, 8}));  // it shows the place that came back
  Redo(f);
  Redo(f);
  QCOMPARE(Hash(f), h2);
  QCOMPARE(f.state.Surface.ColourTable(), tm2Palette);
  QVERIFY(!f.form.Action("RedoAction")->isEnabled());
  QVERIFY(f.prompts.errors.isEmpty());
}

void TestHistory::growthIsUndone() {
  GuiFixture f;
  OpenDemo(f);
  const QByteArray before = f.Archive();
  f.prompts.ChooseFile(f.File("small.bmp"));
  f.Trigger("SaveBMP");
  f.prompts.AnswerOptions({{"h3FFF0", "64", "64", 8}});
  f.Trigger("GotoAction");
  f.prompts.ChooseFile(f.File("small.bmp"));
  f.Trigger("OpenBMP");
  QVERIFY(f.state.Buffer.Size() > before.size());
  Undo(f);
  QCOMPARE(f.Archive(), before);
}

void TestHistory::bookmarkEdits_data() {
  QTest::addColumn<QString>("edit");
  for (const char* edit : {"add", "rename", "move", "update", "delete", "clear", "open"}) QTest::newRow(edit) << edit;
}

// Each edit undone gives the list file of before, redone the one of after.
void TestHistory::bookmarkEdits() {
  QFETCH(QString, edit);
  GuiFixture f;
  OpenDemo(f);
  BookmarkListModel& list = f.form.Bookmarks();
  list.Select(list.Entry(1));
  const QByteArray before = ListBytes(f);
  std::map<QString, std::function<void()>> edits = {
      {"add", [&] { f.Trigger("AddAction"); }},
      {"rename", [&] { list.setData(list.Entry(2), "Renamed", Qt::EditRole); }},
      {"move", [&] { f.Trigger("MoveDownAction"); }},
      {"update", [&] {
         f.prompts.AnswerOptions({{"h40", "32", "32", 4}});
         f.Trigger("GotoAction");
         f.Trigger("UpdateAction");
       }},
      {"delete", [&] { f.Trigger("RemoveAction"); }},
      {"clear", [&] { f.Trigger("ClearAction"); }},
      {"open", [&] {
         QByteArray one = ReadFile(samples.filePath("demo.bml"));
         one[4] = 1;
         WriteFile(f.File("other.bml"), one);
         f.prompts.ChooseFile(f.File("other.bml"));
         f.Trigger("OpenAction");
       }},
  };
  edits[edit]();
  const QByteArray after = ListBytes(f);
  QVERIFY(after != before);
  Undo(f);
  QCOMPARE(ListBytes(f), before);
  QCOMPARE(list.Selected().row(), 1);
  Redo(f);
  QCOMPARE(ListBytes(f), after);
  Undo(f);
  QCOMPARE(ListBytes(f), before);
}

// The mark: set by an import, cleared by Save TXD, set again by undo past
// the save, cleared by redo back to it; a new archive starts clean.
void TestHistory::unsavedMark() {
  GuiFixture f;
  OpenDemo(f);
  auto marked = [&] { return f.form.Status()->Where().startsWith("demo.txd *") ||
                             f.form.Status()->Where().startsWith("saved.txd *"); };
  QVERIFY(f.form.Status()->Where().startsWith("demo.txd"));
  QVERIFY(!marked());
  f.prompts.ChooseFile(f.File("a.bmp"));
  f.Trigger("SaveBMP");
  QByteArray bmp = ReadFile(f.File("a.bmp"));
  bmp[bmp.size() - 1] = char(bmp[bmp.size() - 1] + 1);
  WriteFile(f.File("a.bmp"), bmp);
  f.prompts.ChooseFile(f.File("a.bmp"));
  f.Trigger("OpenBMP");
  QVERIFY(marked());
  f.Trigger("AddAction");  // a bookmark is no change of the archive
  f.prompts.ChooseFile(f.File("saved.txd"));
  f.Trigger("SaveTXDAction");
  QVERIFY(!marked());
  QVERIFY(f.form.Status()->Where().startsWith("saved.txd"));
  Undo(f);  // the bookmark
  QVERIFY(!marked());
  Undo(f);  // the import
  QVERIFY(marked());
  Redo(f);
  QVERIFY(!marked());
  f.prompts.ChooseFile(samples.filePath("demo.txd"));
  f.Trigger("OpenTXDAction");
  QVERIFY(!marked());
  QVERIFY(!f.form.Action("UndoAction")->isEnabled());
}

// Over the budget, the oldest steps let go of their bytes first and can no
// longer be undone; the newest is always kept.
void TestHistory::oldestStepsGoFirst() {
  EditHistory history;
  int undone = 0;
  const std::size_t quarter = EditHistory::kBudget / 4;
  for (int i = 0; i < 6; ++i) history.Push(new CostlyStep(quarter, &undone));
  QVERIFY(history.Cost() <= EditHistory::kBudget);
  QCOMPARE(history.KeptCount(), 4);
  for (int i = 0; i < 6; ++i) history.Undo();
  QCOMPARE(undone, 4);
  QVERIFY(!history.CanUndo());
  history.Push(new CostlyStep(2 * EditHistory::kBudget, &undone));
  QCOMPARE(history.KeptCount(), 1);
}

QTEST_MAIN(TestHistory)
#include "test_history.moc"
