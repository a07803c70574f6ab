/*
 * Checks that importing a picture by its content leaves behind exactly what the import command for
 * that format leaves. MakeWorld builds a seeded archive and surface, and RunCommand runs a
 * callable on copies of them and gathers the archive, palette, message and palette position into
 * an Outcome. Each parameterised case writes its bytes under a misleading name, runs
 * ImportPictureFile and the matching command from equal starts, and compares the two Outcomes. The
 * World itself is not changed by a run, so both start alike.
 */
#include "pictures/picture_file_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/error.h"
#include "export/tim2_writer.h"
#include "palette/stored_palette.h"
#include "pictures/png_writer.h"
#include "test_helpers.h"
#include "texture/texture_codec.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What a command left behind: the archive, the surface's palette, and the
// error it ended with.
struct Outcome {
  Bytes archive;
  Palette palette{};
  std::string error;  // empty when it ended well
  // Tells a Refusal from another Error, so that two runs with the same text but a different kind
  // of failure do not compare equal.
  bool refused = false;
  std::optional<std::int32_t> palettePosition;

  // Compares every member, so a field added later joins the test without further work.
  bool operator==(const Outcome&) const = default;
};

struct World {
  // Offset 0, 32 x 8 pixels, 8 bits each.
  ViewState view{0, 32, 8, 8};
  Bytes archive;
  TDIB surface;
};

// An 8-bit view whose palette lies in the archive after the texture, and a
// second surface with other colours that the files are exported from.
World MakeWorld(TDIB& other) {
  // The seed is fixed, so each call gives the same data. Adding or moving a draw changes
  // everything drawn after it.
  std::mt19937 rng(4);
  World w;
  Palette palette;
  for (auto& b : palette) b = static_cast<std::uint8_t>(rng());
  // The archive gets the palette in its stored form with the blocks swapped, while the surface
  // below gets the same colours in plain order.
  StoredPalette stored = ToStoredForm(palette);
  SwapPaletteBlocks(stored);
  w.archive.resize(static_cast<std::size_t>(TextureByteCount(w.view)));
  for (auto& b : w.archive) b = static_cast<std::uint8_t>(rng());
  w.archive.insert(w.archive.end(), stored.begin(), stored.end());
  for (TDIB* s : {&w.surface, &other}) {
    s->SetBitCount(8);
    s->ChangeWidth(w.view.width);
    s->ChangeHeight(w.view.height);
  }
  w.surface.ColourTable() = palette;
  w.surface.ApplyPalette();
  for (auto& b : other.ColourTable()) b = static_cast<std::uint8_t>(rng());
  other.ApplyPalette();
  for (int y = 0; y < w.view.height; ++y)
    for (int x = 0; x < w.view.width; ++x) other.WritePixel(x, y, rng());
  return w;
}

// Works on copies, so w can serve several runs. Exceptions other than Refusal and Error are not
// caught here and fail the test.
Outcome RunCommand(const World& w, const std::function<std::optional<std::int32_t>(TDIB&, TextureBuffer&)>& command) {
  TDIB surface;
  surface.CopySurface(w.surface);
  TextureBuffer buffer;
  buffer.Assign(w.archive);
  Outcome o;
  try {
    o.palettePosition = command(surface, buffer);
  } catch (const Refusal& e) {
    o.error = e.what();
    o.refused = true;
  } catch (const Error& e) {
    o.error = e.what();
  }
  // Gathered after the try block, so that a command which failed halfway is also compared by what
  // it had already changed.
  o.archive.assign(buffer.Data(), buffer.Data() + buffer.Size());
  o.palette = surface.ColourTable();
  return o;
}

// The first three have to keep the order of PictureKind, because the test compares the two as
// integers.
enum class Menu { kBmp, kPng, kTim2, kNone };

struct Case {
  const char* name;
  // A function rather than ready bytes: the surface it draws on is made inside the test, after the
  // cases have been listed.
  std::function<Bytes(const TDIB& other)> file;
  Menu menu;  // the command that the file's content calls for
};

class PictureFileImportTest : public ::testing::TestWithParam<Case> {};

// Whatever the file's name, its content picks the command, and the result
// is that command's to the byte: archive, palette, message.
TEST_P(PictureFileImportTest, DoesWhatTheCommandForItsContentDoes) {
  const Case c = GetParam();
  TDIB other;
  const World w = MakeWorld(other);
  testing::TempDir dir;
  const std::string path = dir.File("dropped.bmp");  // the name says BMP, whatever it holds
  testing::WriteBytes(path, c.file(other));

  // Filled from inside the callable, since RunCommand passes on only the palette position. It
  // stays empty when the import throws.
  std::optional<PictureKind> kind;
  const Outcome got = RunCommand(w, [&](TDIB& s, TextureBuffer& b) {
    const PictureFileImport r = ImportPictureFile(path, w.view, s, b);
    kind = r.kind;
    return r.tim2.palettePosition;
  });
  Outcome expected;
  switch (c.menu) {
    case Menu::kBmp:
      expected = RunCommand(w, [&](TDIB& s, TextureBuffer& b) { ImportBmpFile(path, w.view, s, b); return std::nullopt; });
      break;
    case Menu::kPng:
      expected = RunCommand(w, [&](TDIB& s, TextureBuffer& b) { ImportPngFile(path, w.view, s, b); return std::nullopt; });
      break;
    case Menu::kTim2:
      expected = RunCommand(w, [&](TDIB& s, TextureBuffer& b) { return ImportTim2File(path, w.view, s, b).palettePosition; });
      break;
    case Menu::kNone:
      expected = RunCommand(w, [](TDIB&, TextureBuffer&) -> std::optional<std::int32_t> { throw Refusal(kUnknownPictureFormat); });
      break;
  }
  EXPECT_EQ(got.error, expected.error);
  EXPECT_EQ(got.refused, expected.refused);
  // Covers the archive, palette and palette position too; the two checks before it only make a
  // differing message or kind easier to read.
  EXPECT_TRUE(got == expected);
  if (got.error.empty() && !got.refused) {  // a silent refusal has no message either
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(static_cast<int>(*kind), static_cast<int>(c.menu));
    // The archive holds the surface's palette, which a TIM2 file replaces.
    EXPECT_EQ(got.palettePosition.has_value(), c.menu == Menu::kTim2);
  }
}

// Meant for shortening; a size beyond the end would pad with zeros.
Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// Damaged files still belong to their format and have to fail as its command does. Five bytes of
// the PNG signature are enough to choose PNG, while a lone 'B' chooses nothing. The two altered
// tm2 files keep their first four bytes, so they are still taken for TIM2.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureFileImportTest,
    ::testing::Values(
        Case{"bmp", [](const TDIB& o) { return o.BmpFileBytes(); }, Menu::kBmp},
        Case{"png", [](const TDIB& o) { return PngFileBytes(o, 8); }, Menu::kPng},
        Case{"tm2_whose_palette_replaces_the_archives", [](const TDIB& o) { return Tim2FileBytes(o, 8); }, Menu::kTim2},
        Case{"tm2_4bit", [](const TDIB& o) { return Tim2FileBytes(o, 4); }, Menu::kTim2},
        Case{"bmp_cut_short", [](const TDIB& o) { return Cut(o.BmpFileBytes(), 100); }, Menu::kBmp},
        Case{"png_cut_short", [](const TDIB& o) { return Cut(PngFileBytes(o, 8), 40); }, Menu::kPng},
        Case{"png_signature_cut_short", [](const TDIB& o) { return Cut(PngFileBytes(o, 8), 5); }, Menu::kPng},
        Case{"tm2_without_pictures", [](const TDIB& o) { Bytes b = Tim2FileBytes(o, 8); b[6] = 0; return b; }, Menu::kTim2},
        Case{"tm2_of_another_version", [](const TDIB& o) { Bytes b = Tim2FileBytes(o, 8); b[4] = 2; return b; }, Menu::kTim2},
        Case{"empty", [](const TDIB&) { return Bytes{}; }, Menu::kNone},
        Case{"another_format", [](const TDIB&) { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}; }, Menu::kNone},
        Case{"one_letter_of_a_signature", [](const TDIB&) { return Bytes{'B'}; }, Menu::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// With no content to judge by, the result still has to equal that of the PNG command. The text is
// also written out, so that both sides cannot change together unnoticed.
TEST(PictureFileImport, FileThatCannotBeRead) {
  TDIB other;
  const World w = MakeWorld(other);
  testing::TempDir dir;
  const std::string missing = dir.File("missing.png");
  const Outcome got = RunCommand(w, [&](TDIB& s, TextureBuffer& b) { return ImportPictureFile(missing, w.view, s, b).tim2.palettePosition; });
  const Outcome expected = RunCommand(w, [&](TDIB& s, TextureBuffer& b) { ImportPngFile(missing, w.view, s, b); return std::nullopt; });
  EXPECT_EQ(got.error, "Cannot open file \"" + missing + "\". No such file or directory");
  EXPECT_TRUE(got == expected);
}

}  // namespace
}  // namespace rastik
