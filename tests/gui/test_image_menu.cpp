// Export and import through the Image menu: an unchanged picture comes back
// to the very same archive bytes, in every format, at both depths.
#include <QImage>
#include <QMenu>
#include <QtTest>

#include "app/status_area.h"
#include "bookmarks/bookmark_names.h"
#include "demo/demo_data.h"
#include "pictures/bookmark_batch.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

class TestImageMenu : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString()); }
  void unchangedRoundTrip_data();
  void unchangedRoundTrip();
  void exportIsTheBookmarksPicture_data();
  void exportIsTheBookmarksPicture();
  void menuAndShortcuts();

 private:
  // The demo archive and list opened, and one bookmark selected.
  void ShowDemoBookmark(GuiFixture& f, int bookmark) {
    f.prompts.ChooseFile(samples.filePath("demo.txd"));
    f.Trigger("OpenTXDAction");
    f.prompts.ChooseFile(samples.filePath("demo.bml"));
    f.Trigger("OpenAction");
    f.form.Bookmarks().Select(f.form.Bookmarks().Entry(bookmark));
  }

  QTemporaryDir samples;
};

void TestImageMenu::unchangedRoundTrip_data() {
  QTest::addColumn<QString>("exportAction");
  QTest::addColumn<QString>("importAction");
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("bookmark");
  for (int bookmark : {demo::kTowerIndex, demo::kBannerIndex}) {
    const QString depth = bookmark == demo::kTowerIndex ? " 8-bit" : " 4-bit";
    QTest::newRow(qPrintable("bmp" + depth)) << "SaveBMP" << "OpenBMP" << "x.bmp" << bookmark;
    QTest::newRow(qPrintable("png" + depth)) << "ExportPngAction" << "ImportPngAction" << "x.png" << bookmark;
    QTest::newRow(qPrintable("tm2" + depth)) << "ExportTm2Action" << "OpenTM2Action" << "x.tm2" << bookmark;
  }
}

void TestImageMenu::unchangedRoundTrip() {
  QFETCH(QString, exportAction);
  QFETCH(QString, importAction);
  QFETCH(QString, file);
  QFETCH(int, bookmark);
  GuiFixture f;
  ShowDemoBookmark(f, bookmark);
  const QByteArray archive = f.Archive();
  const Palette palette = f.state.Surface.ColourTable();

  f.prompts.ChooseFile(f.File(file));
  f.Trigger(qPrintable(exportAction));
  QCOMPARE(f.form.StatusText(), "Exported " + file);
  f.prompts.ChooseFile(f.File(file));
  f.Trigger(qPrintable(importAction));
  QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join("; ")));
  QCOMPARE(f.Archive(), archive);
  // A 4-bit TIM2 file holds the 16 entries a 4-bit view shows; Open TM2
  // gives the rest of the table the grey ramp, as it does for any 4-bit file.
  const int shown = f.state.View.bpp == 4 ? 4 * 16 : kPaletteBytes;
  QVERIFY(std::equal(palette.begin(), palette.begin() + shown, f.state.Surface.ColourTable().begin()));
  QVERIFY(f.form.StatusText().contains("no byte changed"));
  // Nothing changed, so nothing to undo: the last step is still loading the list.
  if (importAction != "OpenTM2Action") QCOMPARE(f.form.Document().History().UndoText(), QString("Open bookmark list"));
}

void TestImageMenu::exportIsTheBookmarksPicture_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("bookmark");
  for (int bookmark = 0; bookmark < int(demo::MakeDemoSet().textures.size()); ++bookmark) {
    const QString row = QString::number(bookmark);
    QTest::newRow(qPrintable("bmp " + row)) << "SaveBMP" << int(ExportFormat::kBmp) << bookmark;
    QTest::newRow(qPrintable("png " + row)) << "ExportPngAction" << int(ExportFormat::kPng) << bookmark;
    QTest::newRow(qPrintable("tm2 " + row)) << "ExportTm2Action" << int(ExportFormat::kTim2) << bookmark;
  }
}

// What the window writes for a selected bookmark, under the name it offers,
// is what an export of the whole list writes for it.
void TestImageMenu::exportIsTheBookmarksPicture() {
  QFETCH(QString, action);
  QFETCH(int, format);
  QFETCH(int, bookmark);
  GuiFixture f;
  ShowDemoBookmark(f, bookmark);
  const auto kind = static_cast<ExportFormat>(format);
  const QString file = f.File("picture" + QString::fromStdString(std::string(ExportExtension(kind))));
  f.prompts.ChooseFile(file);
  f.Trigger(qPrintable(action));

  const std::vector<TBookmarkNode>& list = f.form.Bookmarks().Bookmarks();
  QCOMPARE(f.prompts.fileAsks.last().initialName,
           QString::fromStdString(BookmarkFileStems(list)[bookmark] + std::string(ExportExtension(kind))));
  const std::vector<std::uint8_t> expected = BookmarkPictureBytes(f.state.Buffer, list[bookmark], kind);
  QCOMPARE(ReadFile(file),
           QByteArray(reinterpret_cast<const char*>(expected.data()), qsizetype(expected.size())));
}

void TestImageMenu::menuAndShortcuts() {
  GuiFixture f;
  QMenu* image = f.form.findChild<QMenu*>("ImageMenu");
  QVERIFY(image);
  QStringList texts;
  for (QAction* a : image->actions()) texts << (a->isSeparator() ? "-" : a->text());
  QCOMPARE(texts, QStringList({"Export PNG...", "Import PNG...", "-", "Export TM2...", "-", "Re-import on save",
                               "Mip levels on import"}));
  QCOMPARE(f.form.Action("ExportPngAction")->shortcut(), QKeySequence("Ctrl+E"));
  QCOMPARE(f.form.Action("ImportPngAction")->shortcut(), QKeySequence("Ctrl+I"));
  QCOMPARE(f.form.Action("ExportTm2Action")->shortcut(), QKeySequence("Ctrl+Shift+E"));
  QVERIFY(f.form.Action("ReimportAction")->isCheckable());
  QVERIFY(f.form.Action("RebuildLevelsAction")->isChecked());
}

QTEST_MAIN(TestImageMenu)
#include "test_image_menu.moc"
