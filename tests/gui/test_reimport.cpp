// Re-import on save: an export comes back each time its file really changes,
// into the place it came from, whatever the view shows by then.
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include "app/picture_area.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// Counts the re-imports that reach the archive.
struct Counter {
  explicit Counter(TMainForm& form) {
    auto original = form.Document().Reimport().OnChanged;
    form.Document().Reimport().OnChanged = [this, original](const PictureExport& e, std::span<const std::uint8_t> file) {
      const std::optional<std::string> error = original(e, file);
      if (!error) ++imports;
      return error;
    };
  }
  int imports = 0;
};

// In place, as most editors save.
void WriteInPlace(const QString& path, const QByteArray& bytes) { WriteFile(path, bytes); }

// A new file renamed over the old one, as careful editors save.
void WriteAndRename(const QString& path, const QByteArray& bytes) {
  const QString temp = path + ".part";
  WriteFile(temp, bytes);
  QFile::remove(path);
  QVERIFY(QFile::rename(temp, path));
}

// The picture with pixel (x, y) of an 8-bit bottom-up BMP set to `index`.
QByteArray WithPixel(QByteArray bmp, int width, int height, int x, int y, char index) {
  const int offset = qFromLittleEndian<qint32>(bmp.constData() + 10);
  const int stride = (width + 3) / 4 * 4;
  bmp[offset + (height - 1 - y) * stride + x] = index;
  return bmp;
}

}  // namespace

class TestReimport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString()); }
  void everyRealChangeOnce_data();
  void everyRealChangeOnce();
  void stopsWhenUncheckedOrAnotherArchiveOpens();

 private:
  // The demo archive open, the tower shown, re-import on, the tower saved.
  void Start(GuiFixture& f, const QString& exported) {
    f.prompts.ChooseFile(samples.filePath("demo.txd"));
    f.Trigger("OpenTXDAction");
    f.prompts.ChooseFile(samples.filePath("demo.bml"));
    f.Trigger("OpenAction");
    f.form.Bookmarks().Select(f.form.Bookmarks().Entry(demo::kTowerIndex));
    f.form.Action("ReimportAction")->setChecked(true);
    f.prompts.ChooseFile(exported);
    f.Trigger("SaveBMP");
  }
  QTemporaryDir samples;
};

void TestReimport::everyRealChangeOnce_data() {
  QTest::addColumn<bool>("rename");
  QTest::newRow("saved in place") << false;
  QTest::newRow("saved by rename") << true;
}

void TestReimport::everyRealChangeOnce() {
  QFETCH(bool, rename);
  auto save = rename ? WriteAndRename : WriteInPlace;
  GuiFixture f;
  const QString path = f.File("tower.bmp");
  Start(f, path);
  Counter counter(f.form);
  const QByteArray exported = ReadFile(path);
  const ViewState tower = f.state.View;

  // The view moves on before the picture is edited and saved.
  f.prompts.AnswerOptions({{"0", "16", "4", 8}});
  f.Trigger("GotoAction");
  const QByteArray edited = WithPixel(exported, tower.width, tower.height, 5, 7, char(200));
  save(path, edited);
  QVERIFY(QTest::qWaitFor([&] { return counter.imports == 1; }, 5000));
  QCOMPARE(f.state.View, (ViewState{0, 16, 4, 8}));  // the view stays where it was
  QVERIFY(f.form.StatusText().startsWith("Re-imported tower.bmp at h9000, 64 x 256, 8 bpp"));

  // The archive holds exactly what Open BMP at the tower would have made.
  GuiFixture expected;
  Start(expected, f.File("other.bmp"));
  WriteFile(f.File("edited.bmp"), edited);
  expected.prompts.ChooseFile(f.File("edited.bmp"));
  expected.Trigger("OpenBMP");
  QCOMPARE(f.Archive(), expected.Archive());

  // Touched but unchanged: nothing. Caught half-written: read once whole.
  save(path, edited);
  QTest::qWait(3 * ReimportWatcher::kQuietMs);
  QCOMPARE(counter.imports, 1);
  const QByteArray again = WithPixel(edited, tower.width, tower.height, 6, 7, char(201));
  WriteInPlace(path, again.left(100));
  QTest::qWait(2 * ReimportWatcher::kQuietMs);  // read, and found wanting
  QCOMPARE(counter.imports, 1);
  save(path, again);
  QVERIFY(QTest::qWaitFor([&] { return counter.imports == 2; }, 5000));
  QTest::qWait(3 * ReimportWatcher::kQuietMs);
  QCOMPARE(counter.imports, 2);
  QVERIFY(f.prompts.errors.isEmpty() && f.prompts.messages.isEmpty());
  QVERIFY(f.form.StatusText().startsWith("Re-imported"));

  // Back at the tower, a re-import shows at once.
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(demo::kTowerIndex));
  save(path, exported);
  QVERIFY(QTest::qWaitFor([&] { return counter.imports == 3; }, 5000));
  QCOMPARE(f.form.Image()->Picture().ReadPixel(5, 7), f.state.Surface.ReadPixel(5, 7));
}

void TestReimport::stopsWhenUncheckedOrAnotherArchiveOpens() {
  GuiFixture f;
  const QString path = f.File("tower.bmp");
  Start(f, path);
  Counter counter(f.form);
  const QByteArray exported = ReadFile(path);
  const QByteArray archive = f.Archive();

  f.form.Action("ReimportAction")->setChecked(false);
  WriteInPlace(path, WithPixel(exported, 64, 256, 1, 1, char(9)));
  QTest::qWait(4 * ReimportWatcher::kQuietMs);
  QCOMPARE(counter.imports, 0);

  f.form.Action("ReimportAction")->setChecked(true);
  f.prompts.ChooseFile(samples.filePath("demo.txd"));
  f.Trigger("OpenTXDAction");
  WriteInPlace(path, WithPixel(exported, 64, 256, 2, 2, char(9)));
  QTest::qWait(4 * ReimportWatcher::kQuietMs);
  QCOMPARE(counter.imports, 0);
  QCOMPARE(f.Archive(), archive);
}

QTEST_MAIN(TestReimport)
#include "test_reimport.moc"
