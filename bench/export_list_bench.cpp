// rastik-cli's export of a whole list: 1,000 bookmarks of 128 x 128 8-bit
// textures decoded, written as PNG files and put in place one by one, as
// ExportBookmarks does, against Qt's PNG writer encoding the same 1,000
// pictures into memory and nothing else.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pictures/bookmark_batch.h"
#include "qt_png.h"
#include "texture/texture_codec.h"
#include "texture/view_surface.h"

namespace rastik {
namespace {

constexpr int kBookmarks = 1000;
constexpr int kSide = 128;

// Textures as games have them (smooth areas, edges, some noise), each with a
// palette of its own, stored one after the other in an archive.
struct ListScene {
  TextureBuffer archive;
  std::vector<TBookmarkNode> list;

  ListScene() {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < kBookmarks; ++i) {
      TBookmarkNode bookmark("texture " + std::to_string(i), static_cast<std::int32_t>(bytes.size()), kSide, kSide, 8);
      for (int e = 0; e < kPaletteEntries; ++e) {
        bookmark.Palette[4 * e + 0] = static_cast<std::uint8_t>(e + i);
        bookmark.Palette[4 * e + 1] = static_cast<std::uint8_t>(255 - e);
        bookmark.Palette[4 * e + 2] = static_cast<std::uint8_t>(e * 7 + i);
        bookmark.Palette[4 * e + 3] = static_cast<std::uint8_t>(e < 16 ? e * 8 : 128);
      }
      TDIB picture = SurfaceForView(ViewOf(bookmark), bookmark.Palette);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const int band = ((x / 32) ^ (y / 32) ^ i) & 1;
          const int noise = rng() % 8 == 0 ? static_cast<int>(rng() % 6) : 0;
          picture.WritePixel(x, y, static_cast<std::uint32_t>(band * 128 + (x + y + i) / 4 % 96 + noise));
        }
      const std::vector<std::uint8_t> texture = EncodeView(picture, ViewOf(bookmark));
      bytes.insert(bytes.end(), texture.begin(), texture.end());
      list.push_back(std::move(bookmark));
    }
    archive.Assign(std::move(bytes));
  }
};

const ListScene& Scene() {
  static const ListScene scene;
  return scene;
}

// A fresh folder under the system's temporary folder, removed with the object.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rastik-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void BM_ExportList1000Png(benchmark::State& state) {
  const ListScene& scene = Scene();
  const BenchFolder folder;
  for (auto _ : state) {
    const std::vector<ExportedPicture> written = ExportBookmarks(scene.archive, scene.list, folder.Path(), ExportFormat::kPng);
    if (!written.back().error.empty()) state.SkipWithError(written.back().error.c_str());
  }
}
BENCHMARK(BM_ExportList1000Png)->Repetitions(10)->Unit(benchmark::kMillisecond);

// The same pictures as Indexed8 QImages with the same colours and alpha,
// made before the clock starts.
void BM_QtPngWrite1000(benchmark::State& state) {
  const ListScene& scene = Scene();
  std::vector<QImage> images;
  for (const TBookmarkNode& bookmark : scene.list)
    images.push_back(IndexedQImage(DecodedSurface(scene.archive, ViewOf(bookmark), bookmark.Palette)));
  for (auto _ : state)
    for (const QImage& image : images) benchmark::DoNotOptimize(QtPngBytes(image).data());
}
BENCHMARK(BM_QtPngWrite1000)->Repetitions(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastik
