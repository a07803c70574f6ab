// Export of a whole bookmark list and import of it back, on the demo files.
#include "pictures/bookmark_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_names.h"
#include "demo/demo_data.h"
#include "pictures/picture_file_import.h"
#include "test_helpers.h"
#include "texture/texture_codec.h"
#include "texture/view_surface.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::WriteBytes;

// Each test builds its own demo archive, bookmark list and empty picture folder, exports pictures
// there, alters files or bookmarks, imports them and compares the archive with set.txd or with the
// bytes Edit predicts. Member order matters: list is parsed from set and folder is placed in dir,
// so both must be declared after what they read.
struct Demo {
  testing::TempDir dir;
  demo::DemoSet set = demo::MakeDemoSet();
  TextureBuffer archive;
  std::vector<TBookmarkNode> list = ParseBookmarkList(set.bml);
  std::string folder = dir.File("pictures");

  Demo() {
    archive.Assign(set.txd);
    std::filesystem::create_directory(folder);
  }
  Bytes Archive() const { return Bytes(archive.Data(), archive.Data() + archive.Size()); }
  // Stems are worked out from the whole list, because equal names get numbers by position. The
  // path therefore follows any change a test makes to list, so change the list first and ask for
  // paths afterwards.
  std::string File(std::size_t bookmark, ExportFormat format) const {
    return (std::filesystem::path(folder) / (BookmarkFileStems(list)[bookmark] + std::string(ExportExtension(format))))
        .string();
  }
  // A failed ASSERT here ends only this helper; the calling test still runs on.
  void ExportAll(ExportFormat format) {
    for (const ExportedPicture& picture : ExportBookmarks(archive, list, folder, format))
      ASSERT_EQ(picture.error, "") << picture.path;
  }
  // Bookmark i's picture with every seventh pixel moved to the next entry
  // its depth can show, written over its exported file; what the archive
  // should then hold.
  Bytes Edit(std::size_t i, ExportFormat format, Bytes expected) const {
    // The picture is decoded from the current archive, so Edit has to run before an import changes
    // that texture.
    const ViewState view = ViewOf(list[i]);
    TDIB picture = DecodedSurface(archive, view, list[i].Palette);
    // The first column shifts by one each row, so the edits form diagonals instead of columns. The
    // modulus keeps indices within the depth: at 4 bits 15 wraps to 0, at 8 bits 255 does.
    for (int y = 0; y < view.height; ++y)
      for (int x = y % 7; x < view.width; x += 7)
        picture.WritePixel(x, y, (picture.ReadPixel(x, y) + 1) % (view.bpp == 4 ? 16 : 256));
    WriteBytes(File(i, format), ExportFileBytes(picture, view.bpp, format));
    // Only the texture's own range is replaced in the copy passed in, so edits of several
    // bookmarks can be chained by handing one result to the next call.
    const Bytes texture = EncodeView(picture, view);
    std::copy(texture.begin(), texture.end(), expected.begin() + view.offset);
    return expected;
  }
};

// Keeps the order of the result, so that comparing with a vector indexed by bookmark also checks
// that there is one entry for each bookmark, in list order.
std::vector<ImportOutcome> Outcomes(const BatchImport& result) {
  std::vector<ImportOutcome> outcomes;
  for (const ImportedPicture& picture : result.pictures) outcomes.push_back(picture.outcome);
  return outcomes;
}

using K = ImportOutcome;

BatchImportOptions KeepGoing() {
  BatchImportOptions options;
  options.keepGoing = true;
  return options;
}

class BatchRoundTrip : public ::testing::TestWithParam<ExportFormat> {};

TEST_P(BatchRoundTrip, UnchangedPicturesLeaveTheArchiveAsItWas) {
  Demo d;
  d.ExportAll(GetParam());
  // The empty options name no format, so the import has to find each bookmark's file whatever
  // extension it was exported with.
  const BatchImport result = ImportBookmarks(d.archive, d.list, d.folder, {});
  EXPECT_EQ(Outcomes(result), std::vector<K>(d.list.size(), K::kUnchanged));
  EXPECT_FALSE(result.Changed());
  EXPECT_EQ(d.Archive(), d.set.txd);
}

// The 8-bit tower and the 4-bit banner are edited: only their textures
// change, by exactly the edited pixels, and the counts say how many bytes.
TEST_P(BatchRoundTrip, AnEditedPictureChangesOnlyItsOwnTexture) {
  Demo d;
  d.ExportAll(GetParam());
  Bytes expected = d.Edit(demo::kTowerIndex, GetParam(), d.set.txd);
  // Starts from the bytes that already hold the tower's edit, so expected ends up with both.
  expected = d.Edit(demo::kBannerIndex, GetParam(), expected);

  const BatchImport result = ImportBookmarks(d.archive, d.list, d.folder, {});
  std::vector<K> outcomes(d.list.size(), K::kUnchanged);
  outcomes[demo::kTowerIndex] = outcomes[demo::kBannerIndex] = K::kImported;
  EXPECT_EQ(Outcomes(result), outcomes);
  EXPECT_EQ(d.Archive(), expected);
  for (std::size_t i : {demo::kTowerIndex, demo::kBannerIndex}) {
    const ViewState view = ViewOf(d.list[i]);
    const auto begin = static_cast<std::size_t>(view.offset);
    const auto end = begin + static_cast<std::size_t>(TextureByteCount(view));
    std::int64_t differing = 0;
    // Bytes are counted by comparison, not derived from the number of edited pixels, because at 4
    // bits two pixels share a byte.
    for (std::size_t k = begin; k < end; ++k) differing += expected[k] != d.set.txd[k];
    const ArchiveChange::Difference& changed = result.pictures[i].changed;
    EXPECT_EQ(changed.bytes, differing) << i;
    EXPECT_GE(changed.first, std::int64_t(begin)) << i;
    // The end is one past the texture, hence strictly less here, while first may equal begin.
    EXPECT_LT(changed.last, std::int64_t(end)) << i;
  }
}

// The extension loses its leading dot because GoogleTest does not accept dots in parameter names.
INSTANTIATE_TEST_SUITE_P(Formats, BatchRoundTrip,
                         ::testing::Values(ExportFormat::kPng, ExportFormat::kBmp, ExportFormat::kTim2),
                         [](const auto& info) { return std::string(ExportExtension(info.param).substr(1)); });

TEST(BatchImport, OneFailureTakesBackTheOthersUnlessTheyKeepGoing) {
  Demo d;
  d.ExportAll(ExportFormat::kPng);
  const Bytes edited = d.Edit(demo::kTowerIndex, ExportFormat::kPng, d.set.txd);
  // The name still ends in the PNG extension, so it is the content that makes this import fail.
  WriteBytes(d.File(demo::kBannerIndex, ExportFormat::kPng), {'n', 'o', 'p', 'e'});
  std::vector<K> outcomes(d.list.size(), K::kUnchanged);
  outcomes[demo::kTowerIndex] = K::kImported;
  outcomes[demo::kBannerIndex] = K::kFailed;

  const BatchImport whole = ImportBookmarks(d.archive, d.list, d.folder, {});
  // The tower counts as imported even though its bytes are taken back below: an outcome tells how
  // that picture fared, and undone tells what became of the whole run.
  EXPECT_EQ(Outcomes(whole), outcomes);
  EXPECT_EQ(whole.pictures[demo::kBannerIndex].error, kUnknownPictureFormat);
  EXPECT_TRUE(whole.failed && whole.undone);
  EXPECT_FALSE(whole.Changed());
  EXPECT_EQ(d.Archive(), d.set.txd);

  // This second run can use the same archive and files because the first one put every byte back.
  const BatchImport rest = ImportBookmarks(d.archive, d.list, d.folder, KeepGoing());
  EXPECT_EQ(Outcomes(rest), outcomes);
  EXPECT_TRUE(rest.failed && rest.Changed());
  EXPECT_FALSE(rest.undone);
  EXPECT_EQ(d.Archive(), edited);
}

TEST(BatchImport, MissingPicturesAndPicturesOfTwoFormats) {
  Demo d;
  d.ExportAll(ExportFormat::kPng);
  std::filesystem::remove(d.File(0, ExportFormat::kPng));
  // The copy holds PNG bytes under a TIM2 name. That is enough here, since the first import must
  // refuse the pair and the second must ignore the copy.
  std::filesystem::copy_file(d.File(1, ExportFormat::kPng), d.File(1, ExportFormat::kTim2));

  const BatchImport any = ImportBookmarks(d.archive, d.list, d.folder, {});
  std::vector<K> expected(d.list.size(), K::kUnchanged);
  expected[0] = K::kMissing;
  expected[1] = K::kFailed;
  EXPECT_EQ(Outcomes(any), expected);
  // With no file to point at, the reported path is still the PNG name.
  EXPECT_EQ(any.pictures[0].path, d.File(0, ExportFormat::kPng));
  const std::string both = any.pictures[1].error;
  EXPECT_NE(both.find(std::filesystem::path(d.File(1, ExportFormat::kPng)).filename().string()), std::string::npos);
  EXPECT_NE(both.find(std::filesystem::path(d.File(1, ExportFormat::kTim2)).filename().string()), std::string::npos);

  // Naming a format settles which of bookmark 1's files counts; bookmark 0 stays missing.
  const BatchImport png = ImportBookmarks(d.archive, d.list, d.folder, {.format = ExportFormat::kPng});
  expected[1] = K::kUnchanged;
  EXPECT_EQ(Outcomes(png), expected);
  EXPECT_EQ(d.Archive(), d.set.txd);
}

// A place the window would show as zeros, or grow the archive at, is left
// out both ways; the others go on.
TEST(BookmarkBatch, PlacesNotInsideTheArchiveAreLeftOut) {
  Demo d;
  const std::int32_t size = d.archive.Size();
  // A 16 x 16 picture at 8 bits has 256 pixels of a byte each, so "partly" starts 100 bytes before
  // the end and runs 156 past it. "outside" starts before the archive, and "empty" has no width.
  d.list = {d.list[0], TBookmarkNode("partly", size - 100, 16, 16, 8), TBookmarkNode("outside", -4096, 16, 16, 8),
            TBookmarkNode("empty", 0, 0, 16, 8)};
  const std::vector<ExportedPicture> exported = ExportBookmarks(d.archive, d.list, d.folder, ExportFormat::kPng);
  EXPECT_EQ(exported[0].error, "");
  for (std::size_t i = 1; i < exported.size(); ++i) {
    EXPECT_EQ(exported[i].error, *BookmarkPlaceProblem(d.list[i], size)) << i;
    EXPECT_FALSE(std::filesystem::exists(exported[i].path)) << i;
  }
  EXPECT_NE(exported[1].error.find("does not lie inside the archive"), std::string::npos);

  // Export wrote no files for these bookmarks, so a valid picture is put under each name. The
  // import then fails because of the place and not because a file is missing.
  for (std::size_t i = 1; i < d.list.size(); ++i)
    std::filesystem::copy_file(exported[0].path, d.File(i, ExportFormat::kPng));
  const BatchImport result = ImportBookmarks(d.archive, d.list, d.folder, KeepGoing());
  EXPECT_EQ(Outcomes(result), (std::vector<K>{K::kUnchanged, K::kFailed, K::kFailed, K::kFailed}));
  // Comparing whole vectors also catches an archive that has grown.
  EXPECT_EQ(d.Archive(), d.set.txd);
}

TEST(BatchExport, EqualNamesGetNumberedFilesThatImportReadsBack) {
  Demo d;
  for (TBookmarkNode& bookmark : d.list) bookmark.Name = "tex";
  d.ExportAll(ExportFormat::kBmp);
  for (std::size_t i = 0; i < d.list.size(); ++i) {
    // The number is the position counted from 1 and the first file goes without: i = 0 gives
    // tex.bmp, i = 1 gives tex-2.bmp.
    const std::string name = i == 0 ? "tex.bmp" : "tex-" + std::to_string(i + 1) + ".bmp";
    EXPECT_EQ(ReadBytes(d.folder + "/" + name), BookmarkPictureBytes(d.archive, d.list[i], ExportFormat::kBmp))
        << name;
  }
  // Bookmark 3 belongs to tex-4.bmp, so the edit reaches the right texture only if import numbers
  // equal names as export does.
  const Bytes expected = d.Edit(3, ExportFormat::kBmp, d.set.txd);
  ImportBookmarks(d.archive, d.list, d.folder, {});
  EXPECT_EQ(d.Archive(), expected);
}

TEST(BatchExport, AFileThatCannotBeWrittenFailsAlone) {
  Demo d;
  // A directory already sitting at the file's path makes creating that file fail.
  std::filesystem::create_directory(d.File(2, ExportFormat::kTim2));
  // Called directly, since ExportAll would report the expected error as a test failure.
  const std::vector<ExportedPicture> exported = ExportBookmarks(d.archive, d.list, d.folder, ExportFormat::kTim2);
  for (std::size_t i = 0; i < exported.size(); ++i) {
    if (i == 2) {
      EXPECT_NE(exported[i].error.find("Cannot create file"), std::string::npos) << exported[i].error;
      continue;
    }
    EXPECT_EQ(exported[i].error, "") << i;
    // Checked for bookmarks after the failing one too, which shows that the export went on past
    // it.
    EXPECT_EQ(ReadBytes(exported[i].path), BookmarkPictureBytes(d.archive, d.list[i], ExportFormat::kTim2)) << i;
  }
}

}  // namespace
}  // namespace rastik
