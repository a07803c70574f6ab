// The Find menu's windows: the search runs in the background, can be
// stopped, and what it finds is applied or added from the list.
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "app/finder_window.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"
#include "palette/archive_palette.h"

using namespace rastik;
using namespace rastik::testing;

class TestFinders : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString()); }
  void paletteOfTheTowerIsFoundAndApplied();
  void stoppedSearchKeepsWhatItHas();
  void tim2PicturesBecomeBookmarks();

 private:
  QTemporaryDir samples;
};

void TestFinders::paletteOfTheTowerIsFoundAndApplied() {
  GuiFixture f;
  f.prompts.ChooseFile(samples.filePath("demo.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.AnswerOptions({{"h9000", "64", "256", 8}});
  f.Trigger("GotoAction");
  f.Trigger("FindPalettesAction");
  PaletteFinderWindow* window = f.form.PaletteFinder();
  QVERIFY(window && window->isVisible());
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(finished.wait(20000));
  QCOMPARE(finished.first().first().toBool(), true);
  QTreeWidget* list = window->Results();
  int tower = -1;
  for (int i = 0; i < std::min(3, list->topLevelItemCount()); ++i)
    if (list->topLevelItem(i)->text(1) == "h22C00") tower = i;
  QVERIFY2(tower >= 0, "the tower's palette is among the first three");
  emit list->itemActivated(list->topLevelItem(tower), 0);
  QCOMPARE(f.state.PaletteOffset, 0x22C00);
  QCOMPARE(f.state.Surface.ColourTable(), ReadArchivePalette(f.state.Buffer, 0x22C00, 8));
  QVERIFY(f.prompts.errors.isEmpty());
}

void TestFinders::stoppedSearchKeepsWhatItHas() {
  GuiFixture f;
  // 16 MiB of smooth, opaque entries: every place looks like a palette, so
  // the search takes a while, and the Stop button comes long before its end.
  std::vector<std::uint8_t> archive(16 << 20);
  for (std::size_t i = 0; i < archive.size(); i += 4) {
    const auto level = std::uint8_t(i / 4);
    archive[i] = archive[i + 1] = archive[i + 2] = level;
    archive[i + 3] = 128;
  }
  f.state.Buffer.Assign(archive);
  f.Trigger("FindPalettesAction");
  FinderWindow* window = f.form.PaletteFinder();
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(window->Running());
  window->StopButton()->click();
  QVERIFY(finished.wait(20000));
  QCOMPARE(finished.first().first().toBool(), false);
  QVERIFY(!window->Running());
  QVERIFY(!window->StopButton()->isEnabled());
}

void TestFinders::tim2PicturesBecomeBookmarks() {
  GuiFixture f;
  const demo::DemoSet demo = demo::MakeDemoSet();
  const std::int32_t places[] = {0x100, 0x1804};
  std::vector<std::uint8_t> archive(std::size_t(places[1]) + demo.tm2.size() + 0x100, 0x11);
  for (std::int32_t at : places) std::copy(demo.tm2.begin(), demo.tm2.end(), archive.begin() + at);
  archive.insert(archive.end(), demo.tm2.begin(), demo.tm2.begin() + 40);  // cut short at the end
  f.state.Buffer.Assign(archive);
  f.Trigger("FindTim2Action");
  Tim2FinderWindow* window = f.form.Tim2Finder();
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(finished.wait(20000));
  QCOMPARE(window->Results()->topLevelItemCount(), 2);
  window->findChild<QPushButton*>("Tim2AddAll")->click();
  const std::vector<TBookmarkNode>& added = f.form.Bookmarks().Bookmarks();
  QCOMPARE(added.size(), std::size_t(2));
  QCOMPARE(added[0].Name, std::string("TIM2 at h100"));
  QCOMPARE(added[1].Name, std::string("TIM2 at h1804"));
  QCOMPARE(added[0].Width, 256);
  QCOMPARE(added[0].Height, 64);
  QCOMPARE(added[0].Bpp, 4);
  QVERIFY(added[0].Offset > 0x100 && added[0].Offset < 0x100 + std::int32_t(demo.tm2.size()));
  QVERIFY(f.form.UndoAction->isEnabled());  // one step, undone at once
  f.Trigger("UndoAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
}

QTEST_MAIN(TestFinders)
#include "test_finders.moc"
