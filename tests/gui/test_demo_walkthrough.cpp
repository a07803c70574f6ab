// The README's walkthrough on the demo files, step by step.
#include <QtTest>

#include "app/bookmark_tree.h"
#include "app/picture_area.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

QByteArray Bytes(const std::vector<std::uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// The shown picture holds exactly these indices.
bool Shows(const TDIB& shown, int width, int height, const std::vector<std::uint8_t>& pixels) {
  // A size mismatch ends the check here, so the loops ask only for pixels inside the picture;
  // pixels must hold width * height indices, row by row. With width 4, pixel (1, 2) is compared
  // with entry 2 * 4 + 1 = 9.
  if (shown.Width() != width || shown.Height() != height) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (shown.ReadPixel(x, y) != pixels[std::size_t(y) * width + x]) return false;
  return true;
}

}  // namespace

// The demo set and its files are made once and then only read. Each test opens them in a
// GuiFixture of its own, so neither depends on what the other changed.
class TestDemoWalkthrough : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    demo = demo::MakeDemoSet();
    QVERIFY(samples.isValid());
    demo::WriteDemoFiles(demo, samples.path().toStdString());
  }
  void everyBookmarkShowsItsPicture();
  void paletteExportImportAndTim2();

 private:
  QString Sample(const char* name) const { return samples.filePath(name); }
  demo::DemoSet demo;
  QTemporaryDir samples;
};

void TestDemoWalkthrough::everyBookmarkShowsItsPicture() {
  GuiFixture f;
  f.prompts.ChooseFile(Sample("demo.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.ChooseFile(Sample("demo.bml"));
  f.Trigger("OpenAction");
  QVERIFY(f.prompts.errors.isEmpty() && f.prompts.messages.isEmpty());
  // The loop uses one index for both lists, so a differing count has to end the test before it.
  QCOMPARE(f.form.Bookmarks().Count(), int(demo.textures.size()));
  for (int i = 0; i < f.form.Bookmarks().Count(); ++i) {
    const demo::DemoTexture& t = demo.textures[std::size_t(i)];
    f.form.Bookmarks().Select(f.form.Bookmarks().Entry(i));
    QCOMPARE(f.form.Bookmarks().data(f.form.Bookmarks().Entry(i), Qt::DisplayRole).toString(),
             QString::fromStdString(t.name));
    QCOMPARE(f.state.View, (ViewState{t.offset, t.width, t.height, t.bpp}));
    QVERIFY2(Shows(f.form.Image()->Picture(), t.width, t.height, t.pixels), t.name.c_str());
    QCOMPARE(f.state.Surface.ColourTable(), t.palette);

    // Get palette at the documented offset gives the same colours.
    f.state.Surface.ColourTable() = GreyRamp();
    // The grey ramp has replaced the colours just compared, so the check below cannot pass on what
    // the selection left behind.
    f.state.Surface.ApplyPalette();
    // The answer is "h" and upper-case hex digits: an offset of 4096 is typed as h1000.
    f.prompts.Answer("h" + QString::number(t.paletteOffset, 16).toUpper());
    f.Trigger("GetPalette");
    // A 4-bit texture has only its first 16 entries compared, 64 bytes; the others have all 256,
    // 1024 bytes.
    for (int e = 0; e < (t.bpp == 4 ? 16 : 256); ++e)
      for (int k = 0; k < 4; ++k) QCOMPARE(f.state.Surface.ColourTable()[4 * e + k], t.palette[4 * e + k]);
  }
}

void TestDemoWalkthrough::paletteExportImportAndTim2() {
  GuiFixture f;
  f.prompts.ChooseFile(Sample("demo.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.ChooseFile(Sample("demo.bml"));
  f.Trigger("OpenAction");

  // The tower by night, then its own colours back with a double click.
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(demo::kTowerIndex));
  f.prompts.ChooseFile(Sample("demo.act"));
  f.Trigger("OpenActAction");
  // The table keeps red in byte 2 of each four-byte entry, while the ACT file has three bytes per
  // entry, red first. Red of entry 1 is therefore byte 6 here and byte 3 there.
  QCOMPARE(f.state.Surface.ColourTable()[4 * 1 + 2], std::uint8_t(demo.act[3]));
  f.form.TreeDblClick();
  QCOMPARE(f.state.Surface.ColourTable(), demo.textures[demo::kTowerIndex].palette);

  // Export and import every texture: the archive stays byte for byte the same.
  for (int i = 0; i < f.form.Bookmarks().Count(); ++i) {
    f.form.Bookmarks().Select(f.form.Bookmarks().Entry(i));
    f.prompts.ChooseFile(f.File(QString("t%1.bmp").arg(i)));
    f.Trigger("SaveBMP");
    // Each command takes its own answer; the same name makes the import read what the export just
    // wrote.
    f.prompts.ChooseFile(f.File(QString("t%1.bmp").arg(i)));
    f.Trigger("OpenBMP");
  }
  QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join(';')));
  // This also shows that the night palette loaded earlier left nothing in the archive.
  QCOMPARE(f.Archive(), Bytes(demo.txd));

  // The new banner: its pixels and its palette, in the archive too.
  const demo::DemoTexture& banner = demo.textures[demo::kBannerIndex];
  // The loop ended on the last bookmark, and the TIM2 picture goes into the selected view.
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(demo::kBannerIndex));
  f.prompts.ChooseFile(Sample("demo.tm2"));
  f.Trigger("OpenTM2Action");
  QVERIFY(f.prompts.messages.isEmpty());
  QVERIFY(Shows(f.form.Image()->Picture(), banner.width, banner.height, demo.tm2Pixels));
  QCOMPARE(f.state.Surface.ColourTable(), demo.tm2Palette);
  // The archive stores red first, so its byte 0 matches byte 2 of the table's entry.
  const QByteArray stored = f.Archive().mid(banner.paletteOffset, 4);
  QCOMPARE(std::uint8_t(stored[0]), demo.tm2Palette[2]);  // red of entry 0
  f.prompts.ChooseFile(f.File("patched.txd"));
  f.Trigger("SaveTXDAction");
  QCOMPARE(ReadFile(f.File("patched.txd")), f.Archive());
}

QTEST_MAIN(TestDemoWalkthrough)
#include "test_demo_walkthrough.moc"
