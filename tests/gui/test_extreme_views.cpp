// Every command on view states at the edges: sizes of 0 and -1, offsets of
// -1 and 2147483647, sizes of 2147483647 and sizes whose pixel count passes
// 32 bits. No command may read or write outside a buffer (the sanitizer
// build checks that); each shows its defined error or none.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/bookmark_tree.h"
#include "app/picture_area.h"
#include "dialogs/goto_dialog.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

constexpr const char* kOutOfMemory = "Out of memory.";
constexpr const char* kNoCanvas = "Canvas does not allow drawing.";
constexpr const char* kArchiveTooLarge = "Out of memory while expanding memory stream.";

// A TIM2 file: one 8-bit 16 x 4 picture with a 32-bit palette of 256 entries.
QByteArray Tim2() {
  QByteArray f("TIM2\x04\x00\x01\x00", 8);
  f += QByteArray(8, 0);
  QByteArray h(48, 0);
  h[4] = char(0x00), h[5] = char(0x04);  // palette size 1024
  h[8] = char(64);                        // pixel data size
  h[12] = char(48);                       // header size
  h[18] = char(0x83);
  h[19] = char(5);
  h[20] = char(16);
  h[22] = char(4);
  f += h;
  for (int i = 0; i < 64; ++i) f += char(i);
  for (int i = 0; i < 1024; ++i) f += char(255 - (i & 0xFF));
  return f;
}

QByteArray Bmp() {
  TDIB picture;
  picture.SetBitCount(8);
  picture.ChangeWidth(4);
  picture.ChangeHeight(4);
  for (std::size_t i = 0; i < picture.StoreSize(); ++i) picture.Bits()[i] = std::uint8_t(i * 16);
  const std::vector<std::uint8_t> bytes = picture.BmpFileBytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray SurfaceBmp(const TDIB& surface) {
  const std::vector<std::uint8_t> bytes = surface.BmpFileBytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The error box texts a step added, and the plain messages.
struct Shown {
  QStringList errors, messages;
};
Shown Take(GuiFixture& f) {
  Shown s{f.prompts.errors, f.prompts.messages};
  f.prompts.errors.clear();
  f.prompts.messages.clear();
  return s;
}
QStringList Maybe(const QString& text) { return text.isEmpty() ? QStringList() : QStringList{text}; }

}  // namespace

class TestExtremeViews : public QObject {
  Q_OBJECT

 private slots:
  void everyCommand_data();
  void everyCommand();
};

void TestExtremeViews::everyCommand_data() {
  QTest::addColumn<QString>("offset");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<int>("bpp");
  QTest::addColumn<QString>("sizeError");    // Go to and applying a bookmark
  QTest::addColumn<QString>("openBmpError");
  QTest::addColumn<QString>("openTm2Error");
  QTest::newRow("0 x 0") << "0" << "0" << "0" << 4 << "" << kNoCanvas << "";
  QTest::newRow("-1 everywhere") << "-1" << "-1" << "-1" << 8 << "" << kNoCanvas << "";
  QTest::newRow("width -1") << "0" << "-1" << "16" << 8 << "" << "" << "";
  QTest::newRow("height 0") << "0" << "16" << "0" << 8 << "" << kNoCanvas << "";
  QTest::newRow("offset -1") << "-1" << "16" << "4" << 4 << "" << "" << "";
  QTest::newRow("offset 2147483647") << "2147483647" << "16" << "4" << 8 << "" << kArchiveTooLarge
                                     << kArchiveTooLarge;
  QTest::newRow("width 2147483647") << "0" << "2147483647" << "4" << 8 << kOutOfMemory << kOutOfMemory
                                    << kOutOfMemory;
  QTest::newRow("height 2147483647") << "0" << "4" << "2147483647" << 4 << kOutOfMemory << kOutOfMemory
                                     << kOutOfMemory;
  QTest::newRow("all 2147483647") << "2147483647" << "2147483647" << "2147483647" << 8 << kOutOfMemory
                                  << kOutOfMemory << kOutOfMemory;
  // 16 x 2^28 is 2^32 pixels: 0 when kept to 32 bits.
  QTest::newRow("16 x 268435456") << "0" << "16" << "268435456" << 8 << kOutOfMemory << kOutOfMemory
                                  << kOutOfMemory;
  // (2^28 + 1) x 16 is 16 when kept to 32 bits.
  QTest::newRow("268435457 x 16") << "0" << "268435457" << "16" << 4 << kOutOfMemory << kOutOfMemory
                                  << kOutOfMemory;
}

void TestExtremeViews::everyCommand() {
  QFETCH(QString, offset);
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(int, bpp);
  QFETCH(QString, sizeError);
  QFETCH(QString, openBmpError);
  QFETCH(QString, openTm2Error);

  GuiFixture f;
  std::vector<std::uint8_t> archive(4096);
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = std::uint8_t(i * 5 + 1);
  f.state.Buffer.Assign(archive);
  WriteFile(f.File("in.bmp"), Bmp());
  WriteFile(f.File("in.tm2"), Tim2());
  const ViewState view{offset.toInt(), width.toInt(), height.toInt(), bpp};

  // Go to.
  f.prompts.AnswerOptions({{offset, width, height, bpp}});
  f.Trigger("GotoAction");
  QCOMPARE(f.state.View, view);
  QCOMPARE(Take(f).errors, Maybe(sizeError));

  // Decoding, then Save BMP of whatever the surface holds.
  f.form.RenderView();
  QCOMPARE(f.form.Image()->Picture().Width(), f.state.Surface.Width());
  f.prompts.ChooseFile(f.File("out.bmp"));
  f.Trigger("SaveBMP");
  QCOMPARE(Take(f).errors, QStringList());
  QCOMPARE(ReadFile(f.File("out.bmp")), SurfaceBmp(f.state.Surface));

  // Get palette at the far ends and at 0.
  for (const char* answer : {"h7FFFFFFF", "hFFFFFFFF", "h0"}) {
    f.prompts.Answer(QString(answer));
    f.Trigger("GetPalette");
  }
  QCOMPARE(f.state.PaletteOffset, 0);
  QCOMPARE(Take(f).errors, QStringList());

  // Open BMP: a failure leaves the archive, the palette and the pixels as
  // they were (the picture must not stay on a surface the archive lacks).
  const QByteArray before = f.Archive();
  const Palette palette = f.state.Surface.ColourTable();
  const std::vector<std::uint8_t> pixels = f.state.Surface.BmpFileBytes();
  f.prompts.ChooseFile(f.File("in.bmp"));
  f.Trigger("OpenBMP");
  QCOMPARE(Take(f).errors, Maybe(openBmpError));
  QCOMPARE(f.state.Surface.ColourTable(), palette);
  if (!openBmpError.isEmpty()) QVERIFY(f.state.Surface.BmpFileBytes() == pixels);
  if (!openBmpError.isEmpty() || view.offset < 0 || view.width <= 0 || view.height <= 0)
    QCOMPARE(f.Archive(), before);

  // Open TM2: the same.
  const QByteArray beforeTm2 = f.Archive();
  f.prompts.ChooseFile(f.File("in.tm2"));
  f.Trigger("OpenTM2Action");
  QCOMPARE(Take(f).errors, Maybe(openTm2Error));
  if (!openTm2Error.isEmpty()) {
    QCOMPARE(f.Archive(), beforeTm2);
    QCOMPARE(f.state.Surface.ColourTable(), palette);
  }

  // A bookmark of the view, applied when added, again on a double click and
  // when its list file is opened.
  f.Trigger("AddAction");
  QCOMPARE(Take(f).errors, Maybe(sizeError));
  const TBookmarkNode& b = f.form.Bookmarks().Bookmarks().front();
  QCOMPARE((ViewState{b.Offset, b.Width, b.Height, b.Bpp}), view);
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  QTest::mouseDClick(f.form.Tree()->viewport(), Qt::LeftButton, {},
                     f.form.Tree()->visualRect(f.form.Tree()->model()->index(0, 0)).center());
  QCOMPARE(Take(f).errors, Maybe(sizeError));
  f.prompts.ChooseFile(f.File("list.bml"));
  f.Trigger("SaveAction");
  f.prompts.ChooseFile(f.File("list.bml"));
  f.Trigger("OpenAction");
  const Shown opened = Take(f);
  QCOMPARE(opened.errors, QStringList());
  QCOMPARE(opened.messages, Maybe(sizeError.isEmpty() ? QString() : "Cannot open \"" + f.File("list.bml") + "\""));
  QCOMPARE(f.form.Bookmarks().Count(), 1);
  QCOMPARE(f.state.View, view);
  f.form.RenderView();
  QCOMPARE(f.form.Image()->Picture().Height(), f.state.Surface.Height());
}

QTEST_MAIN(TestExtremeViews)
#include "test_extreme_views.moc"
