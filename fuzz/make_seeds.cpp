// Writes a small seed corpus for every fuzz target: valid files built here
// from the program's own writers, each behind the prefix its target reads.
// Usage: rastik_fuzz_seeds <folder>; makes <folder>/<target>/seed-N.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmark_file.h"
#include "demo/dictionary_builder.h"
#include "demo/smooth_textures.h"
#include "history/journal_records.h"
#include "main_window_script.h"
#include "palette/stored_palette.h"
#include "pictures/png_writer.h"
#include "texture/tdib.h"
#include "texture/view_state.h"

using namespace rastik;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Put16(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes ViewPrefix(ViewState v) {
  Bytes b;
  for (std::int32_t x : {v.offset, v.width, v.height, v.bpp}) Put32(b, static_cast<std::uint32_t>(x));
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Ramp(std::size_t n, unsigned step) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * step);
  return b;
}

// A TIM2 file with one picture: file header, a 48-byte picture header, the
// pixel rows, the palette.
Bytes Tim2(std::uint8_t imageType, std::uint8_t paletteType, std::uint16_t w, std::uint16_t h,
           std::uint8_t alignment = 0, std::uint8_t version = 4) {
  const bool fourBit = imageType == 4;
  const Bytes pixels = Ramp(static_cast<std::size_t>(fourBit ? w / 2 : w) * h, 5);
  const std::size_t entrySize = (paletteType & 15) == 1 ? 2 : (paletteType & 15) == 2 ? 3 : 4;
  const Bytes palette = Ramp((fourBit ? 16 : 256) * entrySize, 3);
  Bytes f = {'T', 'I', 'M', '2', version, alignment, 1, 0};
  f.resize(alignment ? 128 : 16, 0);
  Put32(f, 0);
  Put32(f, static_cast<std::uint32_t>(palette.size()));
  Put32(f, static_cast<std::uint32_t>(pixels.size()));
  Put16(f, 48);
  Put16(f, 0);
  Put16(f, 0);
  f.push_back(paletteType);
  f.push_back(imageType);
  Put16(f, w);
  Put16(f, h);
  f.resize(f.size() + 24, 0);
  return Cat(Cat(f, pixels), palette);
}

// Small texture dictionaries, one of each kind the listing treats in its own way.
Bytes Dictionary(std::uint32_t stamp, std::uint16_t rasterVersion, bool withDirectColour) {
  demo::BuiltDictionary d;
  d.stamp = stamp;
  demo::BuiltTexture eight;
  eight.name = "eight";
  eight.rasterFormat = demo::kPalette8 | demo::kEntries8888 | demo::kMipmaps;
  eight.rasterVersion = rasterVersion;
  eight.levels = {Ramp(64, 3), Ramp(64, 5)};
  eight.palette = Ramp(1024, 7);
  demo::BuiltTexture four;
  four.name = "four";
  four.width = 32;
  four.depth = 4;
  four.rasterFormat = demo::kPalette4 | demo::kEntries1555;
  four.rasterVersion = rasterVersion;
  four.levels = {Ramp(64, 9)};
  four.palette = Ramp(48, 11);
  d.textures = {eight, four};
  if (withDirectColour) {
    demo::BuiltTexture direct;
    direct.name = "direct";
    direct.width = 4;
    direct.depth = 32;
    direct.rasterFormat = demo::kEntries8888;
    direct.levels = {Ramp(64, 13)};
    d.textures.push_back(direct);
  }
  return demo::BuildDictionary(d).bytes;
}

TDIB Numbered(int bits, int w, int h) {
  TDIB dib;
  dib.SetBitCount(bits);
  dib.ChangeWidth(w);
  dib.ChangeHeight(h);
  for (std::size_t i = 0; i < dib.StoreSize(); ++i) dib.Bits()[i] = static_cast<std::uint8_t>(i * 7);
  return dib;
}

Bytes Surface(int bits, int w, int h) { return Numbered(bits, w, h).BmpFileBytes(); }

// A PNG of a form the program's writer does not make, through Qt's writer.
Bytes QtPng(QImage::Format format, int w, int h) {
  QImage image(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(x * 40, y * 60, (x ^ y) * 30, x * 50));
  QByteArray bytes;
  QBuffer device(&bytes);
  device.open(QIODevice::WriteOnly);
  QImageWriter(&device, "png").write(image);
  return Bytes(bytes.begin(), bytes.end());
}

// A 24-bit BMP of w x h pixels with a 40-byte info header.
Bytes TrueColourBmp(int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(54 + stride * h));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  return Cat(b, Ramp(static_cast<std::size_t>(stride * h), 29));
}

// An 8-bit run-length BMP: one run per row, then the end code.
Bytes RunLengthBmp(int w, int h) {
  Bytes pixels;
  for (int y = 0; y < h; ++y) {
    pixels.push_back(static_cast<std::uint8_t>(w));
    pixels.push_back(static_cast<std::uint8_t>(y));
    pixels.push_back(0);
    pixels.push_back(0);
  }
  pixels.push_back(0);
  pixels.push_back(1);
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(54 + 1024 + pixels.size()));
  Put32(b, 0);
  Put32(b, 54 + 1024);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 1);
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  return Cat(Cat(b, Ramp(1024, 1)), pixels);
}

Bytes Bookmarks(int count) {
  std::vector<TBookmarkNode> list;
  for (int i = 0; i < count; ++i) {
    TBookmarkNode b("Bookmark " + std::to_string(i), 256 * i, 16 << i, 4 << i, i % 2 ? 8 : 4);
    b.Palette = GreyRamp();
    list.push_back(b);
  }
  return BookmarkListBytes(list);
}

// An archive holding the grey ramp's stored form at `at`, in block order.
Bytes ArchiveWithPalette(std::size_t size, std::size_t at) {
  Bytes archive = Ramp(size, 17);
  StoredPalette stored = ToStoredForm(GreyRamp());
  SwapPaletteBlocks(stored);
  std::copy(stored.begin(), stored.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
  return archive;
}

// Steps of the main window fuzzer (main_window_script.h).
namespace steps {
using namespace fuzz::script;
Bytes Action(std::string_view action, std::string_view file = "", std::string_view offset = "0",
             std::string_view width = "16", std::string_view height = "4", int bpp = 8) {
  if (IndexOf(kActions, action) == 0xFF) {
    std::fprintf(stderr, "no action named %.*s\n", int(action.size()), action.data());
    std::abort();
  }
  return {IndexOf(kActions, action), file.empty() ? kCancelFile : FileByte(file), IndexOf(kNumbers, offset),
          IndexOf(kNumbers, width), IndexOf(kNumbers, height), static_cast<std::uint8_t>(bpp == 4)};
}
Bytes List(ListEvent event, int row) { return {event, static_cast<std::uint8_t>(row)}; }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out = Cat(out, p);
  return out;
}
}  // namespace steps

// A journal of an import into a 256-byte archive that grows it, a bookmark
// added and renamed, an undo and a redo; `cut` drops part of the last record.
Bytes Journal(bool cut) {
  TextureBuffer buffer;
  buffer.Resize(256);
  const ArchiveChange change = ArchiveChange::Record(buffer, [&] {
    buffer.SetPosition(240);
    const Bytes written(32, 0xA5);
    buffer.Write(written.data(), 32);
  });
  JournalShown shown;
  shown.view = {240, 16, 2, 8};
  JournalList list;
  list.bookmarks.push_back(TBookmarkNode("seed", 240, 16, 2, 8));
  list.selected = 0;
  Bytes journal = EncodeJournalHeader({1, {"/seed.txd", 256, 2, 3}});
  JournalList renamed = list;
  renamed.bookmarks[0].Name = "renamed";
  for (const Bytes& r : {EncodeArchiveStep("Import", change, shown, shown, false), EncodeListStep("Add", {}, list),
                         EncodeListChange("Rename", list, renamed), EncodeUndo(), EncodeRedo()})
    journal.insert(journal.end(), r.begin(), r.end());
  if (cut) journal.resize(journal.size() - 12);
  return journal;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <folder>\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  int failures = 0;
  auto write = [&](const std::string& target, const std::vector<Bytes>& seeds) {
    std::filesystem::create_directories(root / target);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
      std::ofstream out(root / target / ("seed-" + std::to_string(i)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
      if (!out) ++failures;
    }
  };

  const std::vector<Bytes> tim2 = {Tim2(5, 3, 16, 4), Tim2(4, 1, 16, 4), Tim2(5, 0x82, 8, 8, 1),
                                   Tim2(4, 2, 7, 3, 0, 3), Tim2(5, 0, 3, 5)};
  write("fuzz_tim2_reader", tim2);

  // Import prefix: view, placement byte (bit 0: the archive holds the palette), archive size / 16.
  const ViewState views[] = {{0, 16, 4, 8}, {64, 16, 4, 4}, {-1, 32, 8, 8}, {100, 17, 3, 8}, {0, 0, 4, 4}};
  std::vector<Bytes> imports;
  for (std::size_t i = 0; i < tim2.size(); ++i)
    imports.push_back(Cat(Cat(ViewPrefix(views[i]), {static_cast<std::uint8_t>(1 + 2 * i), 128}), tim2[i]));
  write("fuzz_tim2_import", imports);

  const Bytes bmps[] = {Surface(8, 16, 4), Surface(4, 16, 4), TrueColourBmp(3, 2), RunLengthBmp(8, 4),
                        Surface(8, 5, 3)};
  std::vector<Bytes> bmpImports;
  for (std::size_t i = 0; i < std::size(bmps); ++i)
    bmpImports.push_back(Cat(Cat(ViewPrefix(views[i]), {static_cast<std::uint8_t>(i + 1), 64}), bmps[i]));
  write("fuzz_bmp_import", bmpImports);

  // PNG import prefix: view, palette shape, archive size / 16, CRC mending.
  const Bytes pngs[] = {PngFileBytes(Numbered(8, 16, 4), 8), PngFileBytes(Numbered(8, 16, 4), 4),
                        QtPng(QImage::Format_RGB32, 3, 2),   QtPng(QImage::Format_ARGB32, 4, 4),
                        QtPng(QImage::Format_Grayscale16, 5, 3)};
  std::vector<Bytes> pngImports;
  for (std::size_t i = 0; i < std::size(pngs); ++i)
    pngImports.push_back(Cat(Cat(ViewPrefix(views[i]), {static_cast<std::uint8_t>(i + 1), 64, 1}), pngs[i]));
  write("fuzz_png_import", pngImports);

  write("fuzz_bookmark_list", {Bookmarks(0), Bookmarks(1), Bookmarks(3)});
  write("fuzz_journal_reader", {Cat({1}, Journal(false)), Cat({0}, Journal(false)), Cat({1}, Journal(true))});
  write("fuzz_act_palette", {Ramp(768, 1), Ramp(100, 3), Ramp(800, 5)});

  std::vector<Bytes> getPalette;
  for (std::int32_t bpp : {8, 4, 16}) {
    Bytes prefix;
    Put32(prefix, 100);
    Put32(prefix, static_cast<std::uint32_t>(bpp));
    getPalette.push_back(Cat(prefix, ArchiveWithPalette(2048, 100)));
  }
  write("fuzz_archive_palette", getPalette);

  // Finder prefix: depth (0: 4 bits, 1: 8 bits, 2: 16), candidates kept.
  std::vector<Bytes> palettes;
  for (std::uint8_t depth : {0, 1, 2}) {
    palettes.push_back(Cat({depth, 200}, ArchiveWithPalette(2048, 100)));
    palettes.push_back(Cat({depth, 3}, ArchiveWithPalette(4096, 4 * 301)));
  }
  palettes.push_back(Cat({0, 10}, Bytes(1024, 0)));
  write("fuzz_palette_finder", palettes);

  // TIM2 files among other bytes, the last one cut short.
  std::vector<Bytes> archives;
  for (std::size_t i = 0; i < tim2.size(); ++i) {
    const Bytes file = i + 1 < tim2.size() ? tim2[i] : Bytes(tim2[i].begin(), tim2[i].end() - 5);
    archives.push_back(Cat(Cat(Ramp(37 * i + 3, 11), file), Cat(Ramp(50, 3), tim2[0])));
  }
  write("fuzz_tim2_finder", archives);

  // Texture dictionaries alone, at 4-byte places among other bytes, and cut short.
  const Bytes newer = Dictionary(demo::kStamp3603, 2, true);
  const Bytes older = Dictionary(demo::kStamp310, 2, false);
  const Bytes first = Dictionary(demo::kStamp3302, 1, false);
  write("fuzz_txd_dictionaries", {newer, older, Cat(Cat(Ramp(36, 11), first), Cat(Ramp(8, 3), newer)),
                                  Cat(Ramp(100, 7), Bytes(older.begin(), older.end() - 20))});

  // Find textures prefix: depth and layout, the view Snap starts from; then
  // small smooth textures among random bytes, and zeros.
  std::vector<Bytes> rawTextures;
  for (std::uint8_t kind : {0, 1, 2, 3, 5, 7}) {
    std::mt19937 rng(kind);
    const std::int32_t bpp = kind & 1 ? 4 : 8;
    const TextureLayout layout = kLayouts[(kind >> 1) & 3];
    const demo::RawTextureArchive raw = demo::MakeRawTextureArchive(
        {{0, 32, 32, bpp, layout}, {0, 64, 32, bpp, layout}}, 300, 900, rng);
    Bytes prefix = {kind};
    for (std::int32_t x : {raw.textures[0].view.offset - 200, 64, 64}) Put32(prefix, static_cast<std::uint32_t>(x));
    rawTextures.push_back(Cat(prefix, raw.bytes));
  }
  rawTextures.push_back(Cat({1, 0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0}, Bytes(4096, 0)));
  write("fuzz_raw_textures", rawTextures);

  std::vector<Bytes> decodes;
  for (const ViewState& v : {ViewState{0, 16, 4, 8}, ViewState{8, 32, 8, 4}, ViewState{-4, 17, 6, 8},
                             ViewState{1000, 64, 64, 8}, ViewState{0, 2147483647, 2, 4}, ViewState{3, 50, 7, 4},
                             ViewState{0, 31, 10, 8}})
    decodes.push_back(Cat(ViewPrefix(v), Ramp(1200, 3)));
  write("fuzz_decode_view", decodes);

  // Encode prefix: archive size / 16, view, picture depth (odd: 4 bits), width, height.
  std::vector<Bytes> encodes;
  for (const ViewState& v : {ViewState{0, 16, 4, 8}, ViewState{32, 32, 8, 4}, ViewState{-1, 16, 4, 8},
                             ViewState{5000, 17, 5, 8}, ViewState{0, 47, 9, 4}, ViewState{7, 20, 6, 8}})
    encodes.push_back(Cat(Cat({40}, ViewPrefix(v)),
                          Cat({static_cast<std::uint8_t>(v.bpp == 4), static_cast<std::uint8_t>(v.width - 1),
                               static_cast<std::uint8_t>(v.height - 1)},
                              Ramp(512, 9))));
  write("fuzz_encode_view", encodes);

  {
    using namespace steps;
    write("fuzz_main_window",
          {// A bookmark the surface cannot take, added and deleted, then the list used on.
           Join({Action("GotoAction", "", "0", "65536", "65536"), Action("AddAction"), Action("RemoveAction"),
                 List(kDoubleClick, 0), Action("UpdateAction"), Action("ClearAction")}),
           // The walkthrough: archive, list, pictures in and out, saves.
           Join({Action("OpenTXDAction", "demo.txd"), Action("OpenAction", "demo.bml"), List(kClick, 2),
                 Action("GetPalette", "", "h22C00"), Action("SaveBMP", "out/out.bmp"),
                 Action("OpenBMP", "out/out.bmp"), List(kClick, 1), Action("OpenTM2Action", "demo.tm2"),
                 Action("SaveTXDAction", "out/out.txd"), Action("SaveAction", "out/out.bml"),
                 Action("OpenAction", "out/out.bml"), List(kKey, 0)}),
           // Lists that are broken or hold what the view cannot show.
           Join({Action("OpenAction", "huge.bml"), List(kKey, 0), Action("OpenAction", "odd.bml"),
                 List(kKey, 2), Bytes{kRename, 0, 29}, Action("MoveDownAction"), Action("OpenAction", "cut.bml"),
                 Action("OpenActAction", "short.act"), Action("OpenTM2Action", "cut.tm2")}),
           // The later menus: round trips through PNG and TIM2, steps of the
           // view, and the history back and forth over them.
           Join({Action("OpenTXDAction", "demo.txd"), Action("OpenAction", "demo.bml"), List(kClick, 1),
                 Action("ExportPngAction", "out/out.png"), Action("OffsetOnAction"),
                 Action("ImportPngAction", "out/out.png"), Action("UndoAction"), Action("RedoAction"),
                 Action("DepthAction"), Action("PaletteOnAction"), Action("ZoomInAction"),
                 Action("ExportTm2Action", "out/out.tm2"), Action("OpenTM2Action", "out/out.tm2"),
                 Action("WidthDoubleAction"), Action("RemoveAction"), Action("UndoAction"), Action("UndoAction"),
                 Action("UndoAction")}),
           // The Find windows: searches started again, stopped, closed, their
           // rows used while imports, undo and another archive come between.
           Join({Action("OpenTXDAction", "demo.txd"), Action("OpenAction", "demo.bml"), List(kClick, 2),
                 Action("FindPalettesAction"), Action("FindPalettesAction"), List(kFinderWait, 0),
                 List(kFinderPick, 0), Action("FindTim2Action"), Action("OpenTM2Action", "demo.tm2"),
                 Action("FindTim2Action"), List(kFinderWait, 1), List(kFinderAddAll, 1),
                 Action("FindPalettesAction"), Action("ImportPngAction", "out/out.png"), Action("UndoAction"),
                 List(kFinderPick, 2), Action("OpenTXDAction", "demo.txd"), List(kFinderPick, 3),
                 Action("FindTim2Action"), List(kFinderStop, 1), List(kFinderClose, 0), Action("RedoAction"),
                 Action("FindPalettesAction"), Action("OpenTXDAction", "short.txd"), List(kFinderWait, 0),
                 List(kFinderPick, 4)}),
           // Layouts: each one on a 4-bit texture, a picture put back through
           // one, those that do not fit 8 bits, a list that keeps them saved
           // and read back, and the linear bookmarks of a TIM2 file inside.
           Join({Action("OpenTXDAction", "demo.txd"), Action("OpenAction", "demo.bml"), List(kClick, 3),
                 Action("LayoutLinearAction"), Action("LayoutLinearHighAction"), Action("LayoutNative4Action"),
                 Action("AddAction"), Action("ExportPngAction", "out/out.png"), Action("NextLayoutAction"),
                 Action("ImportPngAction", "out/out.png"), Action("UndoAction"), Action("DepthAction"),
                 Action("LayoutNative4Action"), Action("NextLayoutAction"), Action("UpdateAction"),
                 Action("SaveAction", "out/out.bml"), Action("OpenAction", "out/out.bml"), List(kClick, 5),
                 Action("OpenTXDAction", "demo-tim2.txd"), Action("FindTim2Action"), List(kFinderWait, 1),
                 List(kFinderAddAll, 1), List(kClick, 7), Action("NextLayoutAction"),
                 Action("ExportTm2Action", "out/out.tm2"), Action("OpenTM2Action", "out/out.tm2")}),
           // Dictionaries: their textures added, a padded one and a level put
           // back through an export, with and without the levels made again.
           Join({Action("OpenTXDAction", "demo-ps2.txd"), Action("FindDictionariesAction"), List(kFinderWait, 2),
                 List(kFinderAddAll, 2), List(kClick, 0), Action("ExportPngAction", "out/out.png"),
                 Action("ImportPngAction", "out/out.png"), List(kClick, 1), Action("SaveBMP", "out/out.bmp"),
                 Action("OpenBMP", "out/out.bmp"), Action("RebuildLevelsAction"), Action("OpenBMP", "out/out.bmp"),
                 Action("UndoAction"), Action("WidthDoubleAction"), Action("FindDictionariesAction"),
                 List(kFinderPick, 5), List(kFinderClose, 2)}),
           // Textures without headers: snapped to from beside them, found,
           // added, found again at another depth and stopped, and snapped to
           // from where nothing is.
           Join({Action("OpenTXDAction", "demo-raw.txd"), Action("GotoAction", "", "h1000", "128", "256"),
                 Action("SnapAction"), Action("FindRawTexturesAction"), List(kFinderWait, 3),
                 List(kFinderAddAll, 3), List(kClick, 1), Action("SnapAction"), Action("DepthAction"),
                 Action("FindRawTexturesAction"), List(kFinderStop, 3), List(kFinderPick, 7),
                 Action("OpenTXDAction", "short.txd"), Action("SnapAction"), List(kFinderAddAll, 3)}),
           // Palette candidates: stepped through on the glow, found again for
           // another view, and searches dropped by an import, undo and
           // another archive.
           Join({Action("OpenTXDAction", "demo.txd"), Action("OpenAction", "demo.bml"), List(kClick, 5),
                 Action("CandidateOnAction"), List(kFinderWait, 0), Action("CandidateOnAction"),
                 Action("CandidateBackAction"), Action("CandidateBackAction"), List(kClick, 2),
                 Action("CandidateOnAction"), Action("ImportPngAction", "out/out.png"), Action("CandidateBackAction"),
                 Action("UndoAction"), Action("CandidateOnAction"), Action("OpenTXDAction", "short.txd"),
                 Action("CandidateOnAction"), Action("DepthAction"), Action("CandidateOnAction")})});
  }

  return failures == 0 ? 0 : 1;
}
