/*
 * Checks the two commands that replace the surface's colour table: Open ACT reads it from a
 * palette file, Get palette from the archive at a typed offset. The tests fill the buffer, set the
 * view, queue an answer, trigger the command and compare table entries, which are stored as blue,
 * green, red, reserved. The view's depth matters to Get palette: at 8 bits it takes 256 entries in
 * a changed order, at 4 bits 16 entries with the others set to 0.
 */
#include <QtTest>

#include "app/picture_area.h"
#include "gui_fixture.h"
#include "palette/find_palette.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// Moves the view without the Go to dialog. The surface must have the view's size before RenderView
// draws into it.
void GoTo(GuiFixture& f, ViewState view) {
  f.state.View = view;
  f.state.Surface.ChangeWidth(view.width);
  f.state.Surface.ChangeHeight(view.height);
  f.form.RenderView();
}

// Entry i of the table, as blue, green, red, reserved.
std::array<std::uint8_t, 4> Entry(const Palette& p, int i) { return {p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]}; }

}  // namespace

class TestPaletteCommands : public QObject {
  Q_OBJECT

 private slots:
  void openAct();
  void openActErrorKeepsThePalette();
  void getPaletteEightBit();
  void getPaletteFourBitAndPrefill();
  void getPaletteCancelAndRejectedText();
  void getPaletteThenFindPalette();
};

void TestPaletteCommands::openAct() {
  GuiFixture f;
  GoTo(f, {0, 16, 4, 8});
  QByteArray act(800, 0);
  for (int i = 0; i < 768; ++i) act[i] = char(i * 7);
  WriteFile(f.File("p.act"), act);
  // Assigned after GoTo has drawn from the empty buffer, so the picture still holds 0 and a second
  // decoding would bring in these 1s.
  f.state.Buffer.Assign(std::vector<std::uint8_t>(64, 1));
  f.prompts.ChooseFile(f.File("p.act"));
  f.Trigger("OpenActAction");
  QCOMPARE(f.prompts.fileAsks.last().title, QString("Open ACT"));
  QCOMPARE(f.prompts.fileAsks.last().filter, QString("Photoshop Palette (*.act)|*.act|All Files (*.*)|*.*"));
  const Palette& p = f.state.Surface.ColourTable();
  // No reordering even at 8 bits; reserved bytes 0.
  for (int i : {0, 8, 16, 255}) {
    // The file has red first, so entry 8 is act[26], act[25], act[24]. Entries 8 and 16 are among
    // those Get palette exchanges at 8 bits. The 32 bytes after the first 768 play no part.
    const std::array<std::uint8_t, 4> expected{std::uint8_t(act[3 * i + 2]), std::uint8_t(act[3 * i + 1]),
                                              std::uint8_t(act[3 * i]), 0};
    QCOMPARE(Entry(p, i), expected);
  }
  QCOMPARE(f.form.Image()->Picture().AppliedTable(), p);
  // The pixels were not decoded again.
  QCOMPARE(f.form.Image()->Picture().ReadPixel(0, 0), 0u);

  // A short file: the entries it does not reach are black.
  WriteFile(f.File("short.act"), QByteArray(6, char(0xFF)));
  f.prompts.ChooseFile(f.File("short.act"));
  f.Trigger("OpenActAction");
  // Six bytes reach entries 0 and 1 only.
  QCOMPARE(Entry(f.state.Surface.ColourTable(), 1), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
  // The file loaded before gave this entry colours, so black here shows that old entries are not
  // left standing.
  QCOMPARE(Entry(f.state.Surface.ColourTable(), 2), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

void TestPaletteCommands::openActErrorKeepsThePalette() {
  GuiFixture f;
  f.prompts.ChooseFile(f.File("missing.act"));
  f.Trigger("OpenActAction");
  QCOMPARE(f.prompts.errors, QStringList({"Cannot open file \"" + f.File("missing.act") + "\". No such file or directory."}));
  QCOMPARE(f.state.Surface.ColourTable(), GreyRamp());
}

void TestPaletteCommands::getPaletteEightBit() {
  GuiFixture f;
  std::vector<std::uint8_t> archive(3000);
  // Adding i >> 8 keeps the pattern from repeating every 256 bytes, so entries read from a wrong
  // place differ.
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = std::uint8_t(i * 13 + (i >> 8));
  f.state.Buffer.Assign(archive);
  GoTo(f, {0, 16, 4, 8});
  // Without a leading h the text is decimal; with it, hexadecimal.
  f.prompts.Answer("1000");
  f.Trigger("GetPalette");
  QCOMPARE(f.state.PaletteOffset, 1000);
  const Palette& p = f.state.Surface.ColourTable();
  auto stored = [&](int entry) {
    const std::size_t at = 1000 + 4 * entry;
    // red, green, blue, fourth byte -> blue, green, red, reserved
    return std::array<std::uint8_t, 4>{archive[at + 2], archive[at + 1], archive[at], archive[at + 3]};
  };
  // The checked entries follow an exchange of 8 to 15 with 16 to 23 inside each group of 32: entry
  // 16 comes from byte 1000 + 4 * 8 = 1032, and entry 233 (group 7, place 9) from stored entry
  // 241. Entries 0 and 31 stay in place.
  QCOMPARE(Entry(p, 16), stored(8));
  QCOMPARE(Entry(p, 8), stored(16));
  QCOMPARE(Entry(p, 0), stored(0));
  QCOMPARE(Entry(p, 31), stored(31));
  QCOMPARE(Entry(p, 32 * 7 + 9), stored(32 * 7 + 17));
  QCOMPARE(f.form.Image()->Picture().AppliedTable(), p);
}

void TestPaletteCommands::getPaletteFourBitAndPrefill() {
  GuiFixture f;
  f.state.Buffer.Assign(std::vector<std::uint8_t>(2000, 0xAB));
  f.prompts.Answer("1000");
  f.Trigger("GetPalette");
  QCOMPARE(f.prompts.inputAsks.last().caption, QString("Get palette"));
  QCOMPARE(f.prompts.inputAsks.last().label, QString("Offset:"));
  // The box opens with the current palette offset in hexadecimal; after the first answer it is
  // h3E8, which is 1000.
  QCOMPARE(f.prompts.inputAsks.last().text, QString("h0"));
  QCOMPARE(f.prompts.inputAsks.last().maxLength, 255);
  const Palette& p = f.state.Surface.ColourTable();
  QCOMPARE(Entry(p, 15), (std::array<std::uint8_t, 4>{0xAB, 0xAB, 0xAB, 0xAB}));
  // The entries beyond the 16 are cleared and do not keep the grey ramp from start-up.
  for (int i = 16; i < 256; ++i) QCOMPARE(Entry(p, i), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  f.Trigger("GetPalette");  // cancelled
  QCOMPARE(f.prompts.inputAsks.last().text, QString("h3E8"));

  // Near the end: what arrives is used, the rest is 0.
  f.prompts.Answer("h7CC");  // 1996: four bytes remain
  f.Trigger("GetPalette");
  QCOMPARE(f.state.PaletteOffset, 1996);
  QCOMPARE(Entry(f.state.Surface.ColourTable(), 0), (std::array<std::uint8_t, 4>{0xAB, 0xAB, 0xAB, 0xAB}));
  QCOMPARE(Entry(f.state.Surface.ColourTable(), 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

void TestPaletteCommands::getPaletteCancelAndRejectedText() {
  GuiFixture f;
  std::vector<std::uint8_t> archive(1024, 0);
  archive[0] = 50;  // red of entry 0
  f.state.Buffer.Assign(archive);
  f.Trigger("GetPalette");  // Cancel right after start: reads offset 0
  // Cancel gives back the prefilled h0, so the palette is read all the same; the archive's first
  // byte, red, lands in byte 2 of the table.
  QCOMPARE(f.state.Surface.ColourTable()[2], 50);

  // A sign, no text, a stray letter and a number too large for 32 bits are each refused.
  for (const char* bad : {"-1", "", "12x", "+4", "h123456789"}) {
    // The mark 7 differs from the 50 stored at offset 0, so a rejected text that still caused a
    // read would show.
    f.state.Surface.ColourTable()[2] = 7;
    f.state.Surface.ApplyPalette();
    f.prompts.Answer(QString(bad));
    f.Trigger("GetPalette");
    QCOMPARE(f.state.Surface.ColourTable()[2], 7);
    QCOMPARE(f.state.PaletteOffset, 0);
  }
  // Refused text is dropped without a message.
  QVERIFY(f.prompts.messages.isEmpty() && f.prompts.errors.isEmpty());
}

void TestPaletteCommands::getPaletteThenFindPalette() {
  for (int bpp : {4, 8}) {
    GuiFixture f;
    std::vector<std::uint8_t> archive(5000);
    // Scatters the values so that the colours read at h9A1 are not also found earlier in the
    // archive.
    for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = std::uint8_t((i * 2654435761u) >> 13);
    f.state.Buffer.Assign(archive);
    GoTo(f, {0, 16, 4, bpp});
    f.prompts.Answer("h9A1");
    f.Trigger("GetPalette");
    // The search needs the same depth and entry count as the read, because the depth decides the
    // order of the entries. The offset 2465 is odd, so the search may not step by whole entries.
    const auto found = FindPalette(f.state.Buffer, f.state.Surface.ColourTable(), bpp == 4 ? 16 : 256, bpp);
    QVERIFY(found.has_value());
    QCOMPARE(*found, 0x9A1);
  }
}

QTEST_MAIN(TestPaletteCommands)
#include "test_palette_commands.moc"
