/*
 * Runs the Save BMP and Open BMP actions of a real main window and checks the files, the archive's
 * bytes, the picture shown and the error texts. Each test starts from a fresh fixture, and GoTo
 * puts the view in place without the Go to dialog. A path has to be queued with ChooseFile before
 * the action is triggered, because the dialog takes it while the action runs; an action with
 * nothing queued is cancelled but still records the name it offered.
 */
#include <QtTest>
#include <random>

#include "app/bookmark_tree.h"
#include "app/picture_area.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// A palette of distinct colours, so that every index survives a round trip.
Palette Distinct() {
  Palette p{};
  for (int i = 0; i < 256; ++i) {
    // Four bytes an entry, blue first. Blue alone already tells the 256 entries apart; the other
    // bytes add variety.
    p[4 * i + 0] = std::uint8_t(i);
    p[4 * i + 1] = std::uint8_t(255 - i);
    p[4 * i + 2] = std::uint8_t((i * 37) & 0xFF);
    p[4 * i + 3] = std::uint8_t(i & 1);  // the fourth byte plays no part
  }
  return p;
}

// Sets what a Go to would: the view, the surface's size and the panel texts. The drawing comes
// last, so that it uses the new values.
void GoTo(GuiFixture& f, ViewState view) {
  f.state.View = view;
  f.state.Surface.ChangeWidth(view.width);
  f.state.Surface.ChangeHeight(view.height);
  f.form.ShowViewInfo(view.width, view.height, view.bpp);
  f.form.RenderView();
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = std::uint8_t(rng());
  return v;
}

}  // namespace

class TestBmpCommands : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip_data();
  void roundTrip();
  void defaultNameFromTheBookmark();
  void stretchedToTheView();
  void intoAnEmptyArchive();
  void readErrorsChangeNothing();
  void emptyViewCannotBeDrawn();
};

// Runs roundTrip once for each row. The widths are multiples of 4, so the rows of the bitmap need
// no padding and the file size can be worked out exactly.
void TestBmpCommands::roundTrip_data() {
  QTest::addColumn<int>("bpp");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("8 bpp 64x32") << 8 << 64 << 32;
  QTest::newRow("4 bpp 128x64") << 4 << 128 << 64;
  QTest::newRow("8 bpp 512x512") << 8 << 512 << 512;
}

// Save BMP then Open BMP of the same file writes back the same bytes.
void TestBmpCommands::roundTrip() {
  QFETCH(int, bpp);
  QFETCH(int, width);
  QFETCH(int, height);
  GuiFixture f;
  // The 100 bytes ahead of the texture show whether a write starts too early. At 4 bits the
  // texture takes only half of the rest: 128 / 2 * 64 = 4096 of 8192 bytes.
  std::vector<std::uint8_t> archive = RandomBytes(100 + width * height, unsigned(width + bpp));
  f.state.Buffer.Assign(archive);
  f.state.Surface.ColourTable() = Distinct();
  f.state.Surface.ApplyPalette();
  GoTo(f, {100, width, height, bpp});

  f.prompts.ChooseFile(f.File("t"));
  f.Trigger("SaveBMP");
  QCOMPARE(f.prompts.fileAsks.last().title, QString("Save BMP"));
  QCOMPARE(f.prompts.fileAsks.last().filter, QString("Windows Bitmap (*.bmp)|*.bmp"));
  QVERIFY(f.prompts.fileAsks.last().overwritePrompt);
  // Headers of 14 and 40 bytes and 256 palette entries of 4 make 1078, then one byte a pixel
  // follows, at 4 bits too: 1078 + 128 * 64 = 9270.
  QCOMPARE(QFileInfo(f.File("t.bmp")).size(), qint64(1078 + width * height));

  // Spoil the texture, then put the picture back.
  for (std::uint8_t& b : f.state.Buffer.Overwrite(100, f.state.Buffer.Size() - 100)) b ^= 0x5A;
  f.prompts.ChooseFile(f.File("t.bmp"));
  f.Trigger("OpenBMP");
  QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join(';')));
  QCOMPARE(f.prompts.fileAsks.last().title, QString("Open BMP"));
  // At 8 bits the texture fills the archive from 100 to its end, so the whole archive can be
  // compared, the bytes ahead of it included.
  if (bpp == 8) {
    QCOMPARE(f.Archive(), QByteArray(reinterpret_cast<const char*>(archive.data()), int(archive.size())));
  } else {
    // At 4 bits only the texture's (W div 2) x H bytes are written.
    const int n = width / 2 * height;
    QCOMPARE(f.Archive().mid(100, n), QByteArray(reinterpret_cast<const char*>(archive.data()) + 100, n));
    QCOMPARE(f.state.Surface.ColourTable(), Distinct());  // entries 16 to 255 put back
  }
  QCOMPARE(f.form.Image()->Picture().ReadPixel(0, 0), f.state.Surface.ReadPixel(0, 0));
}

void TestBmpCommands::defaultNameFromTheBookmark() {
  GuiFixture f;
  f.prompts.ChooseFile(f.File("first.bmp"));
  f.Trigger("SaveBMP");
  f.Trigger("SaveBMP");  // cancelled: it offered the name last chosen
  QCOMPARE(f.prompts.fileAsks.last().initialName, f.File("first.bmp"));
  // The new bookmark is selected, and from here its name is offered in place of the file chosen
  // before, by Open as well as Save.
  f.Trigger("AddAction");
  f.Trigger("SaveBMP");
  QCOMPARE(f.prompts.fileAsks.last().initialName, QString("Bookmark.bmp"));
  f.Trigger("OpenBMP");
  QCOMPARE(f.prompts.fileAsks.last().initialName, QString("Bookmark.bmp"));
  // A slash would read as a folder in a file name, so it is offered as an underscore.
  f.form.Bookmarks().Bookmark(f.form.Bookmarks().First())->Name = "a/b";
  f.Trigger("SaveBMP");
  QCOMPARE(f.prompts.fileAsks.last().initialName, QString("a_b.bmp"));
}

void TestBmpCommands::stretchedToTheView() {
  GuiFixture f;
  // A 3 x 1 picture of white, black, white into a 16 x 4 view: each axis
  // stretched on its own, the nearest pixel repeated.
  TDIB picture;
  // Depth and size have to be set before the pixels are written. The middle pixel is not written
  // and counts on being 0.
  picture.SetBitCount(8);
  picture.ChangeWidth(3);
  picture.ChangeHeight(1);
  picture.WritePixel(0, 0, 255);
  picture.WritePixel(2, 0, 255);
  picture.WriteBmpFile(f.File("p.bmp").toStdString());
  GoTo(f, {0, 16, 4, 8});
  f.prompts.ChooseFile(f.File("p.bmp"));
  f.Trigger("OpenBMP");
  // The archive was empty and grows to the view's 16 * 4 bytes.
  QCOMPARE(f.state.Buffer.Size(), 64);
  const TDIB& shown = f.form.Image()->Picture();
  for (int y = 0; y < 4; ++y) {
    // Three pixels over 16 columns change near columns 5 and 11, so columns 0, 7 and 15 lie well
    // inside the first, second and third, whatever the rounding at the edges.
    QCOMPARE(shown.ReadPixel(0, y), 255u);
    QCOMPARE(shown.ReadPixel(7, y), 0u);
    QCOMPARE(shown.ReadPixel(15, y), 255u);
  }
}

void TestBmpCommands::intoAnEmptyArchive() {
  GuiFixture f;
  GoTo(f, {0, 32, 8, 4});
  // The surface serves as the drawing board for the input file. One pixel a column on a repeating
  // diagonal uses each of the 16 indices twice, so a swapped nibble or row would show.
  f.state.Surface.FillPixels(0);
  for (int x = 0; x < 32; ++x) f.state.Surface.WritePixel(x, x % 8, std::uint32_t(x % 16));
  f.state.Surface.WriteBmpFile(f.File("in.bmp").toStdString());
  f.prompts.ChooseFile(f.File("in.bmp"));
  f.Trigger("OpenBMP");
  QCOMPARE(f.state.Buffer.Size(), 32 / 2 * 8);
  for (int x = 0; x < 32; ++x) QCOMPARE(f.form.Image()->Picture().ReadPixel(x, x % 8), std::uint32_t(x % 16));

  // A zero-length file is an empty picture: the texture becomes all 0.
  WriteFile(f.File("zero.bmp"), QByteArray());
  f.prompts.ChooseFile(f.File("zero.bmp"));
  f.Trigger("OpenBMP");
  QVERIFY(f.prompts.errors.isEmpty());
  QCOMPARE(f.Archive(), QByteArray(128, 0));
}

// Three kinds of broken input in turn: the wrong format, pixel data that ends 10 bytes early, and
// no file at all. Each gives one error box, and the archive is compared after the last.
void TestBmpCommands::readErrorsChangeNothing() {
  GuiFixture f;
  f.state.Buffer.Assign(std::vector<std::uint8_t>(512 * 512, 3));
  GoTo(f, {0, 16, 4, 8});
  f.state.Surface.WriteBmpFile(f.File("good.bmp").toStdString());
  const QByteArray good = ReadFile(f.File("good.bmp"));
  WriteFile(f.File("notbmp.bmp"), QByteArray("PK\x03\x04 not a bitmap at all"));
  WriteFile(f.File("cut.bmp"), good.left(good.size() - 10));
  const QByteArray before = f.Archive();

  f.prompts.ChooseFile(f.File("notbmp.bmp"));
  f.Trigger("OpenBMP");
  f.prompts.ChooseFile(f.File("cut.bmp"));
  f.Trigger("OpenBMP");
  f.prompts.ChooseFile(f.File("missing.bmp"));
  f.Trigger("OpenBMP");
  QCOMPARE(f.prompts.errors,
           QStringList({"Bitmap image is not valid.", "Stream read error.",
                        "Cannot open file \"" + f.File("missing.bmp") + "\". No such file or directory."}));
  QCOMPARE(f.Archive(), before);

  // Saving fails too when the folder does not exist.
  f.prompts.ChooseFile(f.File("no/folder/x.bmp"));
  f.Trigger("SaveBMP");
  QVERIFY(f.prompts.errors.last().startsWith("Cannot create file \""));
}

void TestBmpCommands::emptyViewCannotBeDrawn() {
  GuiFixture f;
  f.state.Buffer.Assign(std::vector<std::uint8_t>(64, 1));
  f.state.Surface.ColourTable()[4] = 9;
  f.state.Surface.ApplyPalette();
  // Written from a copy while the surface still has a size, so the file is a good picture and the
  // error below comes from the view.
  TDIB(f.state.Surface).WriteBmpFile(f.File("p.bmp").toStdString());
  // A height of 0 leaves the surface with no pixels to draw on.
  GoTo(f, {0, 4, 0, 8});
  QVERIFY(f.state.Surface.IsEmpty());
  f.prompts.ChooseFile(f.File("p.bmp"));
  f.Trigger("OpenBMP");
  QCOMPARE(f.prompts.errors, QStringList({"Canvas does not allow drawing."}));
  QCOMPARE(f.Archive(), QByteArray(64, 1));

  f.prompts.ChooseFile(f.File("empty.bmp"));
  f.Trigger("SaveBMP");
  // An empty view is saved as a file of no bytes, which Open BMP reads as an empty picture.
  QCOMPARE(QFileInfo(f.File("empty.bmp")).size(), 0);
}

// The tests build real windows, so they need the full application object.
QTEST_MAIN(TestBmpCommands)
#include "test_bmp_commands.moc"
