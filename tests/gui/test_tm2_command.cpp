/*
 * Runs the Open TM2 command on small TIM2 files built in memory and checks what reaches the
 * archive and the view. Tim2 lays out the bytes, and its parameters let a case spoil one field at
 * a time. One test follows a good picture's pixels to the screen and its palette into the archive;
 * the other feeds in files that must be refused and checks that the archive keeps its bytes. A
 * file is written and its path handed to the prompts before the action is triggered.
 */
#include <QtTest>

#include "app/picture_area.h"
#include "gui_fixture.h"
#include "palette/stored_palette.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// A TIM2 file with one picture: 16-byte file header, 48-byte picture header,
// the pixel rows, then a 32-bit palette of 256 entries.
QByteArray Tim2(int imageType, int width, int height, const QByteArray& pixels, const QByteArray& palette,
                int pictures = 1, int version = 4, int paletteType = 0x83) {
  QByteArray f("TIM2");
  f += char(version);
  f += char(0);  // alignment: picture header at 16
  f += char(pictures & 0xFF);
  f += char(pictures >> 8);
  // Fills the file header to 16 bytes: 4 + 1 + 1 + 2 + 8.
  f += QByteArray(8, 0);
  // Low byte first: 1136, which is 0x470, becomes 70 04 00 00.
  auto le32 = [](int v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
  };
  QByteArray h;
  // Header, pixels and palette together, so 48 + 64 + 1024 = 1136 for the picture imported below.
  // The palette's size comes before the pixels' size, although the pixels come first in the data.
  h += le32(48 + pixels.size() + palette.size());
  h += le32(palette.size());
  h += le32(pixels.size());
  h += char(48);
  h += char(0);
  h += QByteArray(4, 0);
  h += char(paletteType);
  h += char(imageType);
  h += char(width & 0xFF);
  h += char(width >> 8);
  h += char(height & 0xFF);
  h += char(height >> 8);
  // The fields above take 24 bytes. The rest is zero up to 48, which puts the pixels at byte 64 of
  // the file.
  h += QByteArray(48 - h.size(), 0);
  return f + h + pixels + palette;
}

}  // namespace

class TestTm2Command : public QObject {
  Q_OBJECT

 private slots:
  void importReplacesTextureAndPalette();
  void refusals();
};

void TestTm2Command::importReplacesTextureAndPalette() {
  GuiFixture f;
  // The current (grey) palette lies in the archive at 1000, in block order.
  std::vector<std::uint8_t> archive(3000, 0);
  // The import can replace a palette only where it finds the view's current one in the archive, so
  // these bytes must have exactly the stored form. They fill 1000 to 2023, clear of the 64 pixel
  // bytes at 0.
  StoredPalette stored = ToStoredForm(f.state.Surface.ColourTable());
  SwapPaletteBlocks(stored);
  std::copy(stored.begin(), stored.end(), archive.begin() + 1000);
  f.state.Buffer.Assign(archive);
  f.state.View = {0, 16, 4, 8};
  // The view was set directly and not by a command, so the surface has to be brought to the same
  // size by hand.
  f.state.Surface.ChangeWidth(16);
  f.state.Surface.ChangeHeight(4);

  QByteArray pixels(64, 0), palette(1024, 0);
  for (int i = 0; i < 64; ++i) pixels[i] = char(i * 3);
  // The channels differ, so a mix-up shows: entry 8 is red 8, green 247, blue 4.
  for (int i = 0; i < 256; ++i) {
    palette[4 * i] = char(i);            // red
    palette[4 * i + 1] = char(255 - i);  // green
    palette[4 * i + 2] = char(i / 2);    // blue
    palette[4 * i + 3] = char(0x80);
  }
  WriteFile(f.File("pic.tm2"), Tim2(5, 16, 4, pixels, palette));
  f.prompts.ChooseFile(f.File("pic.tm2"));
  f.Trigger("OpenTM2Action");
  QVERIFY2(f.prompts.errors.isEmpty() && f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(';')));
  QCOMPARE(f.prompts.fileAsks.last().title, QString("Open TM2"));
  QCOMPARE(f.prompts.fileAsks.last().filter, QString("TIM2 Image (*.tm2)|*.tm2"));

  // The view shows exactly the picture's indices.
  const TDIB& shown = f.form.Image()->Picture();
  // The cast to an unsigned byte matters from pixel 43 on, where the value 129 would be negative
  // in a signed char.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) QCOMPARE(shown.ReadPixel(x, y), std::uint32_t(std::uint8_t(pixels[y * 16 + x])));
  // The flag is set: the surface takes the file's order, the archive the block order.
  const Palette& p = f.state.Surface.ColourTable();
  // Entry 8 is one that block order moves. Had the blocks been swapped here too, its red would be
  // 16.
  QCOMPARE(p[4 * 8 + 2], std::uint8_t(8));  // red of entry 8
  QCOMPARE(shown.AppliedTable(), p);
  const QByteArray archived = f.Archive().mid(1000 + 4 * 16, 4);  // stored entry 16 = entry 8
  QCOMPARE(archived, palette.mid(4 * 8, 4));
  // The new data overwrites the old in place; nothing is inserted.
  QCOMPARE(f.state.Buffer.Size(), 3000);
}

void TestTm2Command::refusals() {
  GuiFixture f;
  // Filled with 7, which neither the pixels (1) nor the palette (2) contain, so a stray write
  // would show.
  f.state.Buffer.Assign(std::vector<std::uint8_t>(64, 7));
  const QByteArray pixels(64, 1), palette(64, 2);
  struct Case {
    const char* name;
    QByteArray file;
    QString message;  // empty: dropped without a word
  };
  // "cut" ends at byte 70, after both headers but only 6 bytes into the pixels.
  const Case cases[] = {
      {"none", Tim2(5, 16, 4, pixels, palette, 0), "Graphic data not found."},
      {"depth", Tim2(3, 16, 4, pixels, palette), "Graphic data must be 4 or 8 bpp."},
      {"version2", Tim2(5, 16, 4, pixels, palette, 1, 2), ""},
      {"magic", QByteArray("TIM3") + Tim2(5, 16, 4, pixels, palette).mid(4), ""},
      {"cut", Tim2(5, 16, 4, pixels, palette).left(70), "Graphic data not found."},
      {"empty", QByteArray(), ""},
  };
  for (const Case& c : cases) {
    // One fixture serves all the cases and its messages pile up, so silence means an unchanged
    // count.
    const int before = f.prompts.messages.size();
    WriteFile(f.File(QString(c.name) + ".tm2"), c.file);
    f.prompts.ChooseFile(f.File(QString(c.name) + ".tm2"));
    f.Trigger("OpenTM2Action");
    if (c.message.isEmpty())
      QCOMPARE(f.prompts.messages.size(), before);
    else
      QCOMPARE(f.prompts.messages.last(), c.message);
    QCOMPARE(f.Archive(), QByteArray(64, 7));
  }
  // This file is never written. It must give an error box, and the count of 1 also shows that no
  // earlier case raised one.
  f.prompts.ChooseFile(f.File("missing.tm2"));
  f.Trigger("OpenTM2Action");
  QCOMPARE(f.prompts.errors.size(), 1);
  QVERIFY(f.prompts.errors[0].startsWith("Cannot open file \"" + f.File("missing.tm2") + "\""));
}

QTEST_MAIN(TestTm2Command)
#include "test_tm2_command.moc"
