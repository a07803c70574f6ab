// The Find menu's windows: the search runs in the background, can be
// stopped, and what it finds is applied or added from the list. A search
// is one run: a new one, closing the window, another archive or a change of
// the bytes drop or stop it, and nothing of a dropped run arrives.
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "app/finder_window.h"
#include "app/palette_candidates.h"
#include "app/status_area.h"
#include "common/hex_unit.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"
#include "import/mip_levels.h"
#include "import/txd_bookmarks.h"
#include "texture/texture_codec.h"
#include "palette/archive_palette.h"
#include "palette/palette_ranking.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// 16 MiB of smooth, opaque entries: every place looks like a palette, so
// a palette search takes a while, long enough to act while it runs.
std::vector<std::uint8_t> SlowArchive() {
  std::vector<std::uint8_t> archive(16 << 20);
  for (std::size_t i = 0; i < archive.size(); i += 4) {
    const auto level = std::uint8_t(i / 4);
    archive[i] = archive[i + 1] = archive[i + 2] = level;
    archive[i + 3] = 128;
  }
  return archive;
}

// Filler with the demo TIM2 picture at each place, at least `size` bytes.
std::vector<std::uint8_t> WithTim2At(std::initializer_list<std::int32_t> places, std::size_t size) {
  const demo::DemoSet demo = demo::MakeDemoSet();
  std::vector<std::uint8_t> archive(size, 0x11);
  for (std::int32_t at : places) {
    archive.resize(std::max(archive.size(), std::size_t(at) + demo.tm2.size() + 0x100), 0x11);
    std::copy(demo.tm2.begin(), demo.tm2.end(), archive.begin() + at);
  }
  return archive;
}

void OpenArchive(GuiFixture& f, const std::vector<std::uint8_t>& bytes, const QString& name) {
  WriteFile(f.File(name), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  f.prompts.ChooseFile(f.File(name));
  f.Trigger("OpenTXDAction");
  QVERIFY(f.prompts.errors.isEmpty());
}

// Lets the events of every worker that is still on its way arrive: of a
// finder window or of the palette candidates.
template <typename Searcher>
void Settle(Searcher* searcher) {
  QFuture<SearchResult> last = searcher->LastRun();
  last.waitForFinished();
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(10);
  }
}

QStringList Column(FinderWindow* window, int column) {
  QStringList texts;
  for (int i = 0; i < window->Found().Count(); ++i) texts << window->Found().Row(i)->texts[column];
  return texts;
}

using Scenario = std::function<void(GuiFixture&)>;

}  // namespace

Q_DECLARE_METATYPE(Scenario)

class TestFinders : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString()); }
  void paletteOfTheTowerIsFoundAndApplied();
  void stoppedSearchKeepsWhatItHas();
  void paletteCandidatesAreSteppedThrough();
  void sixteenBitCandidateIsWidened();
  void tim2PicturesBecomeBookmarks();
  void dictionaryTexturesBecomeBookmarks();
  void rawTexturesBecomeBookmarks();
  void importRemakesTheFurtherLevels();
  void searchesAreJobs_data();
  void searchesAreJobs();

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
  const int tower = Column(window, 1).mid(0, 3).indexOf("h22C00");
  QVERIFY2(tower >= 0, "the tower's palette is among the first three");
  emit window->Results()->activated(window->Found().index(tower, 0));
  QCOMPARE(f.state.PaletteOffset, 0x22C00);
  QCOMPARE(f.state.Surface.ColourTable(), ReadArchivePalette(f.state.Buffer, 0x22C00, 8));
  QVERIFY(f.prompts.errors.isEmpty());
}

void TestFinders::stoppedSearchKeepsWhatItHas() {
  GuiFixture f;
  f.state.Buffer.Assign(SlowArchive());
  f.Trigger("FindPalettesAction");
  FinderWindow* window = f.form.PaletteFinder();
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(window->Running());
  window->StopButton()->click();
  QVERIFY(finished.wait(20000));
  QCOMPARE(finished.first().first().toBool(), false);
  QVERIFY(!window->Running());
  QVERIFY(!window->StopButton()->isEnabled());
  QVERIFY(window->Caption().endsWith("before the search was stopped"));
}

// Shift+F9 and Shift+F7 go through the finder's candidates for the view,
// ranked for its picture as Find palettes lists them: found once in the
// background, then stepped through at once, round at the ends.
void TestFinders::paletteCandidatesAreSteppedThrough() {
  GuiFixture f;
  QCOMPARE(f.form.Action("CandidateOnAction")->shortcut(), QKeySequence("Shift+F9"));
  QCOMPARE(f.form.Action("CandidateBackAction")->shortcut(), QKeySequence("Shift+F7"));
  f.prompts.ChooseFile(samples.filePath("demo.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.AnswerOptions({{"h9000", "64", "256", 8}});
  f.Trigger("GotoAction");
  const RankedPaletteScan expected = FindPalettesForPicture(f.state.Buffer.Bytes(), f.state.Surface, 8);
  const int count = int(expected.palettes.size());
  QVERIFY(count >= 3);
  const auto shows = [&](int number) {
    const PaletteCandidate& c = expected.palettes[std::size_t(number - 1)].candidate;
    QCOMPARE(f.form.Status()->Note(), QString("palette candidate %1 of %2 at %3")
                                          .arg(number)
                                          .arg(count)
                                          .arg(QString::fromStdString(FormatHexOffset(c.offset))));
    QCOMPARE(f.state.PaletteOffset, c.offset);
    QCOMPARE(f.state.Surface.ColourTable(), ReadArchivePalette(f.state.Buffer, c.offset, 8));
  };

  QSignalSpy searches(f.form.Candidates(), &PaletteCandidates::Searching);
  f.Trigger("CandidateOnAction");
  QCOMPARE(f.form.Status()->Note(), QString("Finding the palette candidates for this view..."));
  Settle(f.form.Candidates());
  shows(1);
  f.Trigger("CandidateOnAction");
  shows(2);
  f.Trigger("CandidateBackAction");
  shows(1);
  f.Trigger("CandidateBackAction");
  shows(count);
  f.Trigger("CandidateOnAction");
  shows(1);
  QVERIFY2(searches.size() == 1, "the list was found once");
  // Another palette shown by hand: the steps start again from the first.
  f.Trigger("PaletteOnAction");
  f.Trigger("CandidateOnAction");
  shows(1);
  QVERIFY(f.prompts.errors.isEmpty());

  // The view moved: a search for the new one. The glow's translucent
  // palette comes first, as the README says.
  f.prompts.AnswerOptions({{"h24000", "64", "64", 4}});
  f.Trigger("GotoAction");
  f.Trigger("CandidateOnAction");
  QCOMPARE(searches.size(), 2);
  Settle(f.form.Candidates());
  QCOMPARE(f.form.Status()->Note(), QString("palette candidate 1 of 11 at h24804"));

  // A search whose archive is replaced, or whose bytes change, while it
  // runs never arrives.
  const std::int32_t before = f.state.PaletteOffset;
  f.state.Buffer.Assign(SlowArchive());
  f.Trigger("CandidateOnAction");
  QVERIFY(f.form.Candidates()->Running());
  OpenArchive(f, WithTim2At({}, 4096), "none.txd");
  QVERIFY(!f.form.Candidates()->Running());
  Settle(f.form.Candidates());
  QCOMPARE(f.state.PaletteOffset, before);
  QVERIFY(!f.form.Status()->Note().startsWith("palette candidate"));
  f.state.Buffer.Assign(SlowArchive());
  f.Trigger("CandidateOnAction");
  QVERIFY(f.form.Candidates()->Running());
  f.form.Document().Import("Test", f.state.View, [&] { f.state.Buffer.Overwrite(0, 4)[0] ^= 0xFF; });
  QVERIFY(!f.form.Candidates()->Running());
  Settle(f.form.Candidates());
  QVERIFY(!f.form.Status()->Note().startsWith("palette candidate"));
  QVERIFY(f.prompts.errors.isEmpty());
}

// A candidate of 16-bit entries: its colours widened, its note says so.
void TestFinders::sixteenBitCandidateIsWidened() {
  GuiFixture f;
  std::vector<std::uint8_t> archive(0x2000, 0);
  for (int i = 0; i < 16; ++i) {
    // Shades of one hue, brightening, the top bit set.
    const int v = 0x8000 | (i * 2) | (3 * i / 2 + 4) << 5 | (i / 2 + i * 7 % 5) << 10;
    archive[0x1004 + 2 * std::size_t(i)] = std::uint8_t(v);
    archive[0x1005 + 2 * std::size_t(i)] = std::uint8_t(v >> 8);
  }
  OpenArchive(f, archive, "sixteen.txd");
  f.prompts.AnswerOptions({{"h0", "32", "32", 4}});
  f.Trigger("GotoAction");
  f.Trigger("CandidateOnAction");
  Settle(f.form.Candidates());
  QCOMPARE(f.form.Status()->Note(), QString("palette candidate 1 of 1 at h1004 (16-bit entries)"));
  QCOMPARE(f.state.PaletteOffset, 0x1004);
  QCOMPARE(f.state.Surface.ColourTable(), SixteenBitPaletteAt(archive, 0x1004, 16, 4));
  QVERIFY(f.prompts.errors.isEmpty());
}

void TestFinders::tim2PicturesBecomeBookmarks() {
  GuiFixture f;
  const demo::DemoSet demo = demo::MakeDemoSet();
  std::vector<std::uint8_t> archive = WithTim2At({0x100, 0x1804}, 0x1804 + demo.tm2.size() + 0x100);
  archive.insert(archive.end(), demo.tm2.begin(), demo.tm2.begin() + 40);  // cut short at the end
  f.state.Buffer.Assign(archive);
  f.Trigger("FindTim2Action");
  Tim2FinderWindow* window = f.form.Tim2Finder();
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(finished.wait(20000));
  QCOMPARE(window->Found().Count(), 2);
  window->findChild<QPushButton*>("Tim2AddAll")->click();
  const std::vector<TBookmarkNode>& added = f.form.Bookmarks().Bookmarks();
  QCOMPARE(added.size(), std::size_t(2));
  QCOMPARE(added[0].Name, std::string("TIM2 at h100"));
  QCOMPARE(added[1].Name, std::string("TIM2 at h1804"));
  QCOMPARE(added[0].Width, 256);
  QCOMPARE(added[0].Height, 64);
  QCOMPARE(added[0].Bpp, 4);
  QCOMPARE(added[0].Layout, TextureLayout::kLinear);  // rows in plain order, as TIM2 keeps them
  QVERIFY(added[0].Offset > 0x100 && added[0].Offset < 0x100 + std::int32_t(demo.tm2.size()));
  QVERIFY(f.form.Action("UndoAction")->isEnabled());  // one step, undone at once
  f.Trigger("UndoAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
}

// Every texture of every dictionary is listed by name; its levels become
// bookmarks at their own sizes, in one step of the history.
void TestFinders::dictionaryTexturesBecomeBookmarks() {
  GuiFixture f;
  f.state.Buffer.Assign(demo::MakeDemoSet().dictionaryArchive);
  f.Trigger("FindDictionariesAction");
  DictionaryFinderWindow* window = f.form.DictionaryFinder();
  QVERIFY(window);
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(finished.wait(20000));
  QCOMPARE(Column(window, 0), QStringList({"flag", "brick", "sky", "sign"}));
  QCOMPARE(Column(window, 1).front(), QString("16 x 16 (stored 32 x 16)"));
  QCOMPARE(Column(window, 2), QStringList({"4 bpp", "8 bpp", "32-bit colour", "4 bpp"}));
  QCOMPARE(Column(window, 3), QStringList({"1", "3", "1", "1"}));
  window->findChild<QPushButton*>("DictionaryAddAll")->click();
  const std::vector<TBookmarkNode> added = f.form.Bookmarks().Bookmarks();
  std::vector<std::string> names;
  for (const TBookmarkNode& b : added) names.push_back(b.Name);
  QCOMPARE(names, (std::vector<std::string>{"flag", "brick", "brick, level 2", "brick, level 3", "sign"}));
  // The flag shows at its own size, its padding left out.
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(0));
  QCOMPARE(f.state.Surface.Width(), 16);
  QCOMPARE(f.state.View.storedWidth, 32);
  QCOMPARE(f.state.Surface.ColourTable(), added[0].Palette);
  f.Trigger("UndoAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
  QVERIFY(f.prompts.errors.isEmpty());
}

// Find textures lists the textures of an archive without headers at the
// view's depth, best first, each with its palette; Add makes bookmarks of
// them in one step of the history.
void TestFinders::rawTexturesBecomeBookmarks() {
  GuiFixture f;
  const demo::DemoSet demo = demo::MakeDemoSet();
  OpenArchive(f, demo.rawArchive, "raw.txd");
  f.prompts.AnswerOptions({{"0", "128", "128", 8}});
  f.Trigger("GotoAction");
  f.Trigger("FindRawTexturesAction");
  RawTextureFinderWindow* window = f.form.RawTextureFinder();
  QVERIFY(window && window->isVisible());
  QCOMPARE(window->windowTitle(), QString("Find textures (8 bits, swizzled)"));
  QSignalSpy finished(window, &FinderWindow::Finished);
  QVERIFY(finished.wait(20000));
  QCOMPARE(finished.first().first().toBool(), true);
  // The tower and the grid; the tiles, 4 bits deep, read as 8 come last.
  QCOMPARE(Column(window, 1).mid(0, 2), QStringList({"h1A40", "hA3B0"}));
  QCOMPARE(Column(window, 2).mid(0, 2), QStringList({"64 x 256", "128 x 128"}));
  QCOMPARE(Column(window, 3).mid(0, 2), QStringList({"h5A40", "hE3B0"}));
  QVERIFY(!window->Found().data(window->Found().index(0, 0), Qt::DecorationRole).isNull());  // the thumbnail
  window->Results()->selectionModel()->select(window->Found().index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  window->findChild<QPushButton*>("RawTextureAddSelected")->click();
  const std::vector<TBookmarkNode>& added = f.form.Bookmarks().Bookmarks();
  QCOMPARE(added.size(), std::size_t(1));
  QCOMPARE(added[0].Name, std::string("Texture at h1A40"));
  QCOMPARE(ViewOf(added[0]), (ViewState{0x1A40, 64, 256, 8}));
  QCOMPARE(added[0].Palette, ArchivePaletteAt(demo.rawArchive, 0x5A40, 8));
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(0));
  QCOMPARE(f.state.View, (ViewState{0x1A40, 64, 256, 8}));
  f.Trigger("UndoAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
  QVERIFY(f.prompts.errors.isEmpty());
}

// A picture put into the first level of a texture with further levels makes
// them again from it, in the same step; with the option off they stay.
void TestFinders::importRemakesTheFurtherLevels() {
  GuiFixture f;
  const std::vector<std::uint8_t> archive = demo::MakeDemoSet().dictionaryArchive;
  f.state.Buffer.Assign(archive);
  const std::optional<TxdTexture> bricks = [&]() -> std::optional<TxdTexture> {
    for (const TxdDictionary& d : FindTextureDictionaries(archive).dictionaries)
      for (const TxdTexture& t : d.textures)
        if (t.name == "brick") return t;
    return std::nullopt;
  }();
  QVERIFY(bricks && bricks->levels.size() == 3);
  const ViewState first = LevelView(*bricks, 0);
  f.form.Bookmarks().AppendAll(TextureBookmarks(archive, *bricks));
  f.form.Bookmarks().Select(f.form.Bookmarks().Entry(0));
  QCOMPARE(f.state.View, first);

  // Left half one entry's colour, right half another's.
  TDIB picture;
  picture.CopySurface(f.state.Surface);
  const Palette& palette = picture.ColourTable();
  auto colour = [&](std::uint32_t i) {
    return std::uint32_t(palette[4 * i + 2]) << 16 | std::uint32_t(palette[4 * i + 1]) << 8 | palette[4 * i];
  };
  std::uint32_t left = 1, right = 2;
  while (colour(right) == colour(left)) ++right;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) picture.WritePixel(x, y, x < first.width / 2 ? left : right);
  picture.WriteBmpFile(f.File("halves.bmp").toStdString());

  auto importHalves = [&] {
    f.prompts.ChooseFile(f.File("halves.bmp"));
    f.Trigger("OpenBMP");
    QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join("; ")));
  };
  importHalves();
  for (std::size_t n = 1; n < 3; ++n) {
    const ViewState level = LevelView(*bricks, n);
    TDIB shown;
    shown.Resize(level.width, level.height, 8);
    DecodeView(f.state.Buffer, level, shown);
    for (int y = 0; y < level.height; ++y)
      for (int x = 0; x < level.width; ++x)
        QCOMPARE(colour(shown.ReadPixel(x, y)), colour(x < level.width / 2 ? left : right));
  }
  // Nothing outside the texture's levels changed.
  const QByteArray changed = f.Archive();
  for (qsizetype i = 0; i < changed.size(); ++i) {
    const bool inLevel = std::any_of(bricks->levels.begin(), bricks->levels.end(), [&](const TxdLevel& l) {
      return i >= l.offset && i < l.offset + l.bytes;
    });
    if (!inLevel) QCOMPARE(std::uint8_t(changed[i]), archive[std::size_t(i)]);
  }
  // One step takes back the first level and the others.
  f.Trigger("UndoAction");
  QCOMPARE(f.Archive(), QByteArray(reinterpret_cast<const char*>(archive.data()), qsizetype(archive.size())));

  f.Trigger("RebuildLevelsAction");
  QVERIFY(!f.form.Document().RebuildsLevels());
  importHalves();
  const TxdLevel& second = bricks->levels[1];
  const QByteArray now = f.Archive();
  QVERIFY(now != QByteArray(reinterpret_cast<const char*>(archive.data()), qsizetype(archive.size())));
  QCOMPARE(now.mid(second.offset, second.bytes),
           QByteArray(reinterpret_cast<const char*>(archive.data()) + second.offset, second.bytes));
}

// The faults a search beside the window had, one row each.
void TestFinders::searchesAreJobs_data() {
  QTest::addColumn<Scenario>("scenario");

  // A second search while the first is on its way: only the second one
  // lists, once, and Add takes its rows alone.
  QTest::newRow("started again while running") << Scenario([](GuiFixture& f) {
    OpenArchive(f, WithTim2At({0x100, 0x1804}, 1 << 20), "two.txd");
    f.Trigger("FindTim2Action");
    Tim2FinderWindow* window = f.form.Tim2Finder();
    QSignalSpy finished(window, &FinderWindow::Finished);
    f.Trigger("FindTim2Action");  // the first run may have ended, its report not yet arrived
    OpenArchive(f, WithTim2At({0x2000}, 1 << 20), "one.txd");
    f.Trigger("FindTim2Action");
    Settle(window);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(Column(window, 0), QStringList({"TIM2 at h2000"}));
    window->findChild<QPushButton*>("Tim2AddAll")->click();
    QCOMPARE(f.form.Bookmarks().Count(), 1);
    QCOMPARE(f.form.Bookmarks().Bookmarks()[0].Name, std::string("TIM2 at h2000"));
  });

  // Closing the window stops its search; nothing of it arrives later.
  QTest::newRow("window closed") << Scenario([](GuiFixture& f) {
    f.state.Buffer.Assign(SlowArchive());
    f.Trigger("FindPalettesAction");
    FinderWindow* window = f.form.PaletteFinder();
    QSignalSpy finished(window, &FinderWindow::Finished);
    QVERIFY(window->Running());
    window->close();
    QVERIFY(!window->Running());
    QFuture<SearchResult> run = window->LastRun();
    run.waitForFinished();
    QVERIFY2(!run.result().complete, "the worker stopped before the end of the archive");
    Settle(window);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(window->Found().Count(), 0);
  });

  // Another archive: what was found in the old one goes, and a search of
  // the old one on its way never lists.
  QTest::newRow("another archive opened") << Scenario([](GuiFixture& f) {
    OpenArchive(f, WithTim2At({0x100, 0x1804}, 1 << 20), "two.txd");
    f.Trigger("FindTim2Action");
    Tim2FinderWindow* tim2 = f.form.Tim2Finder();
    Settle(tim2);
    QCOMPARE(tim2->Found().Count(), 2);
    f.state.Buffer.Assign(SlowArchive());
    f.Trigger("FindPalettesAction");
    PaletteFinderWindow* palettes = f.form.PaletteFinder();
    QVERIFY(palettes->Running());
    OpenArchive(f, WithTim2At({}, 4096), "none.txd");
    QVERIFY(!palettes->Running());
    Settle(palettes);
    for (FinderWindow* window : std::initializer_list<FinderWindow*>{tim2, palettes}) {
      QCOMPARE(window->Found().Count(), 0);
      QVERIFY(window->Caption().startsWith("Another archive was opened"));
    }
    tim2->findChild<QPushButton*>("Tim2AddAll")->click();
    QCOMPARE(f.form.Bookmarks().Count(), 0);
  });

  // The search reads the archive's bytes where they are, copying nothing;
  // an import during the search copies them before it writes, and stops
  // the search, which read the archive as it was.
  QTest::newRow("no copy of the archive") << Scenario([](GuiFixture& f) {
    f.state.Buffer.Assign(SlowArchive());
    const std::uint8_t* bytes = f.state.Buffer.Data();
    f.Trigger("FindPalettesAction");
    FinderWindow* window = f.form.PaletteFinder();
    QVERIFY(window->Running());
    QCOMPARE(f.state.Buffer.Data(), bytes);
    QVERIFY2(f.state.Buffer.Share().use_count() >= 3, "the worker shares the bytes");
    ArchiveDocument& document = f.form.Document();
    document.Import("Test", f.state.View, [&] { f.state.Buffer.Overwrite(0, 4)[0] ^= 0xFF; });
    QVERIFY(f.state.Buffer.Data() != bytes);
    QVERIFY(!window->Running());
    QVERIFY(window->Caption().startsWith("Stopped: the archive changed"));
    Settle(window);
    QCOMPARE(window->Found().Count(), 0);
    // Undo, too, marks what was found before it.
    f.state.Buffer.Assign(WithTim2At({0x100}, 4096));
    f.Trigger("FindTim2Action");
    Settle(f.form.Tim2Finder());
    QCOMPARE(f.form.Tim2Finder()->Found().Count(), 1);
    f.Trigger("UndoAction");
    QVERIFY(f.form.Tim2Finder()->Caption().endsWith("before its last change)"));
  });
}

void TestFinders::searchesAreJobs() {
  QFETCH(Scenario, scenario);
  GuiFixture f;
  scenario(f);
  QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join("; ")));
}

QTEST_MAIN(TestFinders)
#include "test_finders.moc"
