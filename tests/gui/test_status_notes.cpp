// The status area: where the view is and what the last command did, told
// after each command, while the caption and the four panels stay as they are.
#include <QImage>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

#include "app/status_area.h"
#include "demo/demo_data.h"
#include "demo/dictionary_builder.h"
#include "common/hex_unit.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// Colours no entry of the table holds, for a picture that cannot go in exactly.
QList<QRgb> ColoursNotIn(const Palette& table, int wanted) {
  QList<QRgb> found;
  // Candidates are 24-bit colour numbers, stepped so that all three channels move: (0, 0, 1), (1,
  // 3, 6), (2, 6, 11). The loop ends only once enough are found, and for the 3 wanted here they
  // all differ from each other.
  for (int c = 1; found.size() < wanted; c += 0x010305) {
    const QRgb colour = qRgb((c >> 16) & 255, (c >> 8) & 255, c & 255);
    bool held = false;
    // An entry is four bytes with blue first, so red is compared at offset 2 and blue at offset 0.
    for (int i = 0; i < kPaletteEntries; ++i)
      held = held || (table[4 * i + 2] == qRed(colour) && table[4 * i + 1] == qGreen(colour) &&
                      table[4 * i] == qBlue(colour));
    if (!held) found << colour;
  }
  return found;
}

// One case of the test: act runs on a window already set up, then both patterns are tried on the
// status area.
struct Row {
  const char* name;
  std::function<void(GuiFixture&, const QTemporaryDir& samples)> act;
  // An empty pattern matches whatever the note says, while "^$" demands that the note be empty.
  QString note;   // a pattern for the note the command leaves
  QString where;  // a pattern for the state after it
};

// Built on first use and then shared, so the offsets and names in the patterns come from the same
// set that initTestCase writes to disk.
const demo::DemoSet& Demo() {
  static const demo::DemoSet demo = demo::MakeDemoSet();
  return demo;
}

QString Hex(std::int32_t offset) { return QString::fromStdString(FormatHexOffset(offset)); }

// Each row starts from the demo archive and list open, the Tower shown.
std::vector<Row> Rows() {
  const demo::DemoTexture& tower = Demo().textures[demo::kTowerIndex];
  // Escaped because the offset is pasted into larger patterns and must match literally there.
  const QString towerAt = QRegularExpression::escape(Hex(tower.offset));
  return {
      {"open archive",
       [](GuiFixture& f, const QTemporaryDir& s) {
         // The file answer has to be set before the trigger, since the command asks for it while
         // it runs. The other rows keep to the same order.
         f.prompts.ChooseFile(s.filePath("demo.txd"));
         f.Trigger("OpenTXDAction");
       },
       R"(^Opened demo\.txd \(\d+ KiB\)$)", "^demo.txd "},
      {"save archive",
       [](GuiFixture& f, const QTemporaryDir&) {
         // Output goes to the fixture's own folder, so the samples stay unchanged for later rows.
         // The state must then name mod.txd: a successful save takes over the new name.
         f.prompts.ChooseFile(f.File("mod.txd"));
         f.Trigger("SaveTXDAction");
       },
       R"(^Saved mod\.txd \(\d+ KiB\)$)", "^mod.txd "},
      {"export bmp",
       [](GuiFixture& f, const QTemporaryDir&) {
         // Unlike a save, an export leaves the archive's name in place, and the palette is still
         // told by the tower's name.
         f.prompts.ChooseFile(f.File("tower.bmp"));
         f.Trigger("SaveBMP");
       },
       R"(^Exported tower\.bmp$)", "^demo.txd +" + towerAt + " +palette of " + QString::fromStdString(tower.name)},
      {"bmp with colours not in the palette",
       [](GuiFixture& f, const QTemporaryDir&) {
         // The picture has the view's size and is filled with entry 0 of the current palette, so
         // the background goes in exactly. Only the three pixels set below carry colours the
         // palette lacks, which gives the count of 3 in the note. The star in the state pattern
         // then marks the changed archive.
         QImage picture(f.state.View.width, f.state.View.height, QImage::Format_RGB32);
         picture.fill(qRgb(f.state.Surface.ColourTable()[2], f.state.Surface.ColourTable()[1],
                           f.state.Surface.ColourTable()[0]));
         const QList<QRgb> strange = ColoursNotIn(f.state.Surface.ColourTable(), 3);
         for (int i = 0; i < 3; ++i) picture.setPixel(i, 0, strange[i]);
         QVERIFY(picture.save(f.File("tower.bmp"), "BMP"));
         f.prompts.ChooseFile(f.File("tower.bmp"));
         f.Trigger("OpenBMP");
       },
       R"(^Imported tower\.bmp: \d+ bytes changed \(h[0-9A-F]+ to h[0-9A-F]+\); 3 colours were not in the )"
       R"(palette and took the nearest entry$)",
       "^demo.txd \\* +" + towerAt},
      {"tim2 whose palette is not in the archive",
       [](GuiFixture& f, const QTemporaryDir& s) {
         // The bookmark is picked before the palette file is opened, so that demo.act is the last
         // palette chosen when the TIM2 comes in. The state pattern looks for it again afterwards,
         // as the import must leave that palette alone.
         f.form.Bookmarks().Select(f.form.Bookmarks().Entry(demo::kBannerIndex));
         f.prompts.ChooseFile(s.filePath("demo.act"));  // a palette the archive does not hold
         f.Trigger("OpenActAction");
         f.prompts.ChooseFile(s.filePath("demo.tm2"));
         f.Trigger("OpenTM2Action");
       },
       "^Open TM2: pixels imported; the view's palette is not in the archive, so the palette was left as it "
       "was$",
       "^demo.txd \\* .* +palette demo.act"},
      {"open a file that is a texture dictionary",
       [](GuiFixture& f, const QTemporaryDir&) {
         // Two textures, each with a single level of 64 bytes and a palette of 1024 bytes, are
         // enough for the note to speak of a dictionary and count 2.
         demo::BuiltDictionary d;
         d.textures.resize(2);
         for (demo::BuiltTexture& t : d.textures) {
           t.levels = {std::vector<std::uint8_t>(64, 7)};
           t.palette = std::vector<std::uint8_t>(1024, 0x80);
         }
         const std::vector<std::uint8_t> bytes = demo::BuildDictionary(d).bytes;
         WriteFile(f.File("icons.txd"), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
         f.prompts.ChooseFile(f.File("icons.txd"));
         f.Trigger("OpenTXDAction");
       },
       R"(^Opened icons\.txd \([\d.]+ (bytes|KiB)\): a texture dictionary of 2 textures; Find > Textures of )"
       R"(dictionaries \(Ctrl\+Shift\+D\) lists them$)",
       "^icons.txd "},
      {"texture stored larger than shown",
       [](GuiFixture& f, const QTemporaryDir&) {
         // Shown 16 wide but stored 32 wide, with no stored height set, so the state has to read
         // 32 x 16.
         TBookmarkNode icon("icon", 0x100, 16, 16, 4);
         icon.StoredWidth = 32;
         f.form.Bookmarks().Append(icon);
         // Picked as a click picks it, after which the status area shows the view.
         f.form.Bookmarks().Selection()->select(f.form.Bookmarks().Entry(f.form.Bookmarks().Count() - 1),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
       },
       "", "^demo.txd +h100 .*stored as 32 x 16"},
      {"get palette",
       [](GuiFixture& f, const QTemporaryDir&) {
         // Only the palette's place changes to h100; the view stays at the tower, and the command
         // must leave no note.
         f.prompts.Answer(Hex(0x100));
         f.Trigger("GetPalette");
       },
       "^$", "^demo.txd +" + towerAt + " +palette h100"},
  };
}

}  // namespace

class TestStatusNotes : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the rows, which all open the same sample files.
  void initTestCase() { demo::WriteDemoFiles(Demo(), samples.path().toStdString()); }
  void eachCommandTellsWhatItDid_data();
  void eachCommandTellsWhatItDid();

 private:
  QTemporaryDir samples;
};

void TestStatusNotes::eachCommandTellsWhatItDid_data() {
  QTest::addColumn<int>("row");
  const std::vector<Row> rows = Rows();
  // The table carries just the index. The test calls Rows() again and finds the same case there,
  // because the order is fixed.
  for (std::size_t i = 0; i < rows.size(); ++i) QTest::newRow(rows[i].name) << int(i);
}

void TestStatusNotes::eachCommandTellsWhatItDid() {
  QFETCH(int, row);
  // Copied, because the vector Rows() returns is gone at the end of this statement and a reference
  // into it would dangle.
  const Row r = Rows()[std::size_t(row)];
  GuiFixture f;
  // Each row gets a fresh window brought to the same start, so no row depends on what another did.
  f.prompts.ChooseFile(samples.filePath("demo.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.ChooseFile(samples.filePath("demo.bml"));
  f.Trigger("OpenAction");
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(demo::kTowerIndex));

  r.act(f, samples);
  // The boxes are checked first: if a command failed, its own message is printed instead of a
  // puzzling pattern mismatch.
  QVERIFY2(f.prompts.errors.isEmpty() && f.prompts.messages.isEmpty(),
           qPrintable((f.prompts.errors + f.prompts.messages).join("; ")));
  QVERIFY(f.prompts.Drained());
  const QString note = f.form.Status()->Note();
  const QString where = f.form.Status()->Where();
  // A match may lie anywhere in the text, so the anchors decide how strict a row is. The state
  // patterns are fixed at the start and open at the end.
  QVERIFY2(QRegularExpression(r.note).match(note).hasMatch(), qPrintable(note));
  QVERIFY2(QRegularExpression(r.where).match(where).hasMatch(), qPrintable(where));
  // The window's own places say what they always said.
  QCOMPARE(f.form.windowTitle(), QString("Rastik"));
  // Compared with the view's present values, not the tower's, since some rows move to another
  // texture.
  QCOMPARE(f.form.PanelText(0), QString("Width: %1").arg(f.state.View.width));
  QCOMPARE(f.form.PanelText(1), QString("Height: %1").arg(f.state.View.height));
  QCOMPARE(f.form.PanelText(2), QString("%1 bpp").arg(f.state.View.bpp));
  QCOMPARE(f.form.PanelText(3), QString());
}

QTEST_MAIN(TestStatusNotes)
#include "test_status_notes.moc"
