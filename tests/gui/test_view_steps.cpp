// The View menu's keys step through the archive as Go to and Get palette
// would with the next values.
#include <QtTest>

#include "app/bookmark_tree.h"
#include "app/status_area.h"
#include "common/hex_unit.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"
#include "palette/archive_palette.h"

// Lets the data table hold a ViewState in a column. The macro belongs outside any namespace, hence
// the full name.
Q_DECLARE_METATYPE(rastik::ViewState)

using namespace rastik;
using namespace rastik::testing;

class TestViewSteps : public QObject {
  Q_OBJECT

 private slots:
  void keys_data();
  void keys();
  void paletteKeys();
  void snapToTheTexture();
};

// Every row starts from h1000, 100 x 64 at 8 bpp, and gives the whole view expected after one key
// press.
void TestViewSteps::keys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<ViewState>("view");
  const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
  QTest::newRow("next byte") << int(Qt::Key_Right) << ctrl << ViewState{0x1001, 100, 64, 8};
  // At 8 bpp a row is 100 bytes, so the view goes from 4096 back to 3996.
  QTest::newRow("previous row") << int(Qt::Key_Up) << ctrl << ViewState{0x1000 - 100, 100, 64, 8};
  // A texture is 100 * 64 = 6400 bytes, which leads from 4096 to 10496.
  QTest::newRow("next texture") << int(Qt::Key_PageDown) << ctrl << ViewState{0x1000 + 6400, 100, 64, 8};
  QTest::newRow("back h800") << int(Qt::Key_Up) << (ctrl | shift) << ViewState{0x800, 100, 64, 8};
  QTest::newRow("forward h100") << int(Qt::Key_Right) << (ctrl | shift) << ViewState{0x1100, 100, 64, 8};
  QTest::newRow("width + 16") << int(Qt::Key_Right) << alt << ViewState{0x1000, 116, 64, 8};
  QTest::newRow("width / 2") << int(Qt::Key_Left) << (alt | shift) << ViewState{0x1000, 50, 64, 8};
  QTest::newRow("height x 2") << int(Qt::Key_Down) << (alt | shift) << ViewState{0x1000, 100, 128, 8};
  // Only the depth changes; the offset and the size are kept.
  QTest::newRow("other depth") << int(Qt::Key_D) << ctrl << ViewState{0x1000, 100, 64, 4};
}

void TestViewSteps::keys() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(ViewState, view);
  GuiFixture f;
  f.form.show();
  // Shortcuts are delivered to the active window only, so the key must wait for it.
  QVERIFY(QTest::qWaitForWindowActive(&f.form));
  f.prompts.AnswerOptions({{"h1000", "100", "64", 8}});
  f.Trigger("GotoAction");
  f.form.Tree()->setFocus();  // the keys work from the list too
  QTest::keyClick(&f.form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(f.state.View, view);
  // The surface and the panels are checked as well, since a step that changed only the state would
  // leave the old picture up.
  QCOMPARE(f.state.Surface.Width(), view.width);
  QCOMPARE(f.form.PanelText(0), QString("Width: %1").arg(view.width));
  QCOMPARE(f.form.PanelText(2), QString("%1 bpp").arg(view.bpp));
  QVERIFY(f.form.Status()->Where().contains(QString::fromStdString(FormatHexOffset(view.offset))));
  QVERIFY(f.prompts.errors.isEmpty());
}

// Next and previous palette read the palette one palette on or back, as
// Get palette at that offset does; nothing goes below 0.
void TestViewSteps::paletteKeys() {
  GuiFixture f;
  std::vector<std::uint8_t> archive(8192);
  // i * 13 alone repeats every 256 bytes and would make the palettes at 0x440 and 0x840 equal.
  // Adding i / 256 tells them apart: they begin with 68 and 72.
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = std::uint8_t(i * 13 + i / 256);
  f.state.Buffer.Assign(archive);
  f.prompts.Answer(QString("h400"));
  f.Trigger("GetPalette");
  f.Trigger("PaletteOnAction");  // 4 bits at start: 16 entries, 64 bytes
  QCOMPARE(f.state.PaletteOffset, 0x440);
  QCOMPARE(f.state.Surface.ColourTable(), ReadArchivePalette(f.state.Buffer, 0x440, 4));
  // At 8 bits a palette is 256 entries of 4 bytes, so the next step is 0x400, from 0x440 to 0x840.
  f.state.View.bpp = 8;
  f.Trigger("PaletteOnAction");
  QCOMPARE(f.state.PaletteOffset, 0x840);
  QCOMPARE(f.state.Surface.ColourTable(), ReadArchivePalette(f.state.Buffer, 0x840, 8));
  // Going back by 1024 gives 2112, 1088, 64 and then 0, where a full step would be negative. The
  // remaining presses show that it stays there.
  for (int i = 0; i < 40; ++i) f.Trigger("PaletteBackAction");
  QCOMPARE(f.state.PaletteOffset, 0);
  QCOMPARE(f.state.Surface.ColourTable(), ReadArchivePalette(f.state.Buffer, 0, 8));
}

// Ctrl+K moves a view that is off the tower by 1 KiB and twice too wide
// onto it, keeps the palette and says what it changed; pressed again, it
// leaves the view where it is and says why.
void TestViewSteps::snapToTheTexture() {
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowActive(&f.form));
  demo::WriteDemoFiles(demo::MakeDemoSet(), f.dir.path().toStdString());
  f.prompts.ChooseFile(f.File("demo.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.AnswerOptions({{"h8C00", "128", "256", 8}});
  f.Trigger("GotoAction");
  f.prompts.Answer(QString("h22C00"));
  f.Trigger("GetPalette");
  const Palette tower = f.state.Surface.ColourTable();
  QTest::keyClick(&f.form, Qt::Key_K, Qt::ControlModifier);
  QCOMPARE(f.state.View, (ViewState{0x9000, 64, 256, 8}));
  QCOMPARE(f.state.Surface.Width(), 64);
  QCOMPARE(f.form.PanelText(0), QString("Width: 64"));
  QCOMPARE(f.state.Surface.ColourTable(), tower);
  QCOMPARE(f.form.StatusText(), QString("Snapped to h9000, 64 x 256 (was h8C00, 128 x 256)"));
  f.Trigger("SnapAction");
  QCOMPARE(f.state.View, (ViewState{0x9000, 64, 256, 8}));
  QCOMPARE(f.form.StatusText(), QString("Snap: the view's offset and width fit the texture here best; the view stays"));
  QVERIFY(f.prompts.errors.isEmpty());
}

QTEST_MAIN(TestViewSteps)
#include "test_view_steps.moc"
