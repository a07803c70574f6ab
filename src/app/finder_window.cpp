/*
 * Each finder runs a search in the background on a snapshot of the archive and shows the rows it
 * returns. A subclass's Find passes a work function to Start, which replaces any earlier run; Done
 * then moves the rows into the list, tagged with the archive they came from. The work functions
 * capture values and not the window, so a dropped run needs nothing from it. Signals from the
 * document drop a run or mark its rows as old, and chosen rows leave through the Apply or Add
 * signal.
 */
#include "app/finder_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/archive_document.h"
#include "common/hex_unit.h"
#include "bookmarks/cp1252.h"
#include "import/raw_textures.h"
#include "import/tim2_finder.h"
#include "import/txd_bookmarks.h"
#include "import/txd_dictionary.h"
#include "texture/texture_codec.h"
#include "palette/archive_palette.h"
#include "palette/palette_finder.h"
#include "palette/palette_ranking.h"

namespace rastik {
namespace {

// An entry takes four bytes in the order blue, green, red, and the fourth is not used here. Entry
// 2, for example, has its red at byte 10.
QColor SwatchColour(const Palette& palette, int i) {
  return QColor(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
}

QString Hex(std::int32_t offset) { return QString::fromStdString(FormatHexOffset(offset)); }

// A bookmark's texture as the view would show it, from the bytes alone.
TDIB DecodedFrom(std::span<const std::uint8_t> archive, const TBookmarkNode& bookmark) {
  const ViewState view = ViewOf(bookmark);
  TDIB texture;
  texture.Resize(view.width, view.height, 8);
  DecodeView(archive, view, texture);
  return texture;
}

// The thumbnail of a bookmark's texture in its own colours.
QImage ThumbnailOf(std::span<const std::uint8_t> archive, const TBookmarkNode& bookmark) {
  return TextureThumbnail(DecodedFrom(archive, bookmark), bookmark.Palette, 48);
}

// The span does not own the bytes, so the snapshot must outlive it. The work functions ensure this
// by holding the snapshot in their capture.
std::span<const std::uint8_t> BytesOf(const TextureBuffer::Snapshot& archive) { return *archive; }

}  // namespace

QImage PaletteSwatch(const Palette& palette, int entries, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::black);
  const int side = entries > 16 ? 16 : 4;  // 16 x 16 entries, or 4 x 4
  QPainter painter(&image);
  for (int i = 0; i < entries; ++i) {
    // Both edges come from the same formula, so neighbouring squares meet without gaps even when
    // size is no multiple of side. At size 48 a 16-entry palette gives squares of 12 pixels and a
    // 256-entry one squares of 3.
    const int x0 = (i % side) * size / side, x1 = (i % side + 1) * size / side;
    const int y0 = (i / side) * size / side, y1 = (i / side + 1) * size / side;
    painter.fillRect(x0, y0, x1 - x0, y1 - y0, SwatchColour(palette, i));
  }
  return image;
}

// The longer side fills the square and the shorter keeps the proportion, centred on grey. A 256 x
// 64 texture at size 48 becomes 48 x 12 with 18 rows above it. At 1024 x 8 the height would round
// to 0, so it is held at 1.
QImage TextureThumbnail(const TDIB& texture, const Palette& palette, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::darkGray);
  if (texture.IsEmpty()) return image;
  const int w = texture.Width(), h = texture.Height();
  const int tw = w >= h ? size : std::max(1, int(std::int64_t{size} * w / h));
  const int th = h >= w ? size : std::max(1, int(std::int64_t{size} * h / w));
  const int left = (size - tw) / 2, top = (size - th) / 2;
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      // Takes one source pixel for each target pixel: with w 256 and tw 48, x 47 reads column 250,
      // so the read stays inside the texture. The mask keeps the index within 256 palette entries.
      const std::uint32_t index =
          texture.ReadPixel(int(std::int64_t{x} * w / tw), int(std::int64_t{y} * h / th)) & 0xFF;
      image.setPixel(left + x, top + y, SwatchColour(palette, int(index)).rgb());
    }
  return image;
}

// The layout order is caption, list, progress row; BookmarkFinderWindow inserts its buttons by
// position and depends on it.
FinderWindow::FinderWindow(ArchiveDocument& document, QStringList headers, QWidget* parent)
    : QDialog(parent), document_(document), found_(std::move(headers)) {
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName("FinderCaption");
  caption_->setWordWrap(true);
  list_ = new QTreeView(this);
  list_->setObjectName("FinderResults");
  list_->setModel(&found_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* row = new QHBoxLayout;
  progress_ = new QProgressBar(this);
  // The bar takes whole numbers, so a fraction from 0 to 1 is shown in thousandths.
  progress_->setRange(0, 1000);
  stopButton_ = new QPushButton("Stop", this);
  stopButton_->setObjectName("FinderStop");
  stopButton_->setEnabled(false);
  connect(stopButton_, &QPushButton::clicked, this, &FinderWindow::Stop);
  row->addWidget(progress_, 1);
  row->addWidget(stopButton_);
  layout->addWidget(caption_);
  layout->addWidget(list_, 1);
  layout->addLayout(row);
  resize(460, 520);
  connect(&document_, &ArchiveDocument::ArchiveReplaced, this, &FinderWindow::ArchiveReplaced);
  connect(&document_, &ArchiveDocument::BytesChanged, this, &FinderWindow::BytesChanged);
}

// The run goes with the window: its worker is asked to stop, never waited for.
FinderWindow::~FinderWindow() = default;

QString FinderWindow::Caption() const { return caption_->text(); }

void FinderWindow::SetCaption(const QString& text) { caption_->setText(text); }

// An empty list counts as belonging, since it holds nothing that could be applied to the wrong
// archive.
bool FinderWindow::RowsBelongToOpenArchive() const {
  return found_.Count() == 0 || found_.ArchiveId() == document_.ArchiveId();
}

void FinderWindow::Start(SearchRun::Work work) {
  run_.reset();  // the search before is dropped, and nothing of it arrives
  found_.Clear();
  changedSinceFound_ = false;
  // Noted at the start, because the rows describe the archive that was open when the snapshot was
  // taken.
  runArchive_ = document_.ArchiveId();
  progress_->setValue(0);
  stopButton_->setEnabled(true);
  SetCaption("Searching...");
  run_ = std::make_unique<SearchRun>(std::move(work));
  // Kept apart from run_, which is reset when the search ends or is dropped, so that LastRun still
  // has a future to give.
  lastRun_ = run_->Future();
  connect(run_.get(), &SearchRun::Progressed, this, [this](double fraction) {
    progress_->setValue(int(fraction * 1000));
    emit Progressed(fraction);
  });
  connect(run_.get(), &SearchRun::Finished, this, &FinderWindow::Done);
}

// Unlike Drop, this leaves run_ in place, so that Done still receives the rows found so far.
void FinderWindow::Stop() {
  if (run_) run_->Stop();
}

// Drops only a search in progress; the rows and caption of a finished one stay for when the window
// is shown again.
void FinderWindow::reject() {
  if (run_) Drop("Stopped: the window was closed");
  QDialog::reject();
}

void FinderWindow::Drop(const QString& caption) {
  run_.reset();
  stopButton_->setEnabled(false);
  progress_->setValue(0);
  SetCaption(caption);
}

// The result is taken out before the reset destroys the run. Rows are listed even when the search
// was stopped or failed, and the caption tells which: 12 rows from a stopped search read "12 found
// before the search was stopped".
void FinderWindow::Done() {
  const SearchResult result = run_->Result();
  run_.reset();
  stopButton_->setEnabled(false);
  found_.Replace(result.rows, runArchive_);
  const QString found = QString("%1 found").arg(found_.Count());
  if (!result.error.isEmpty())
    SetCaption("The search failed: " + result.error);
  else
    SetCaption(result.complete ? found : found + " before the search was stopped");
  // After a stop the bar stays where the search had got to.
  if (result.complete) progress_->setValue(1000);
  emit Finished(result.complete);
}

void FinderWindow::ArchiveReplaced() {
  // Must be read before the clearing below, which would make it miss a run or rows. A window that
  // was never used keeps its empty caption.
  const bool hadAny = run_ || found_.Count() > 0 || !Caption().isEmpty();
  run_.reset();
  found_.Clear();
  stopButton_->setEnabled(false);
  progress_->setValue(0);
  if (hadAny) SetCaption("Another archive was opened: search again to list what it holds");
}

// A running search is dropped, as its snapshot no longer matches the archive. Finished rows stay,
// and the flag lets the note be added to the caption just once, however many changes follow; Start
// clears it.
void FinderWindow::BytesChanged() {
  if (run_) {
    Drop("Stopped: the archive changed during the search; search again");
    return;
  }
  if (found_.Count() > 0 && !changedSinceFound_) {
    changedSinceFound_ = true;
    SetCaption(Caption() + " (in the archive as it was before its last change)");
  }
}

// Returns rows in list order, not in the order they were selected. The pointers lead into the
// model's rows, so use them before the list is cleared or replaced.
std::vector<const FoundRow*> FinderWindow::Chosen(bool selectedOnly) const {
  std::vector<const FoundRow*> chosen;
  if (!RowsBelongToOpenArchive()) return chosen;
  for (int i = 0; i < found_.Count(); ++i)
    if (!selectedOnly || list_->selectionModel()->isRowSelected(i, {})) chosen.push_back(found_.Row(i));
  return chosen;
}

PaletteFinderWindow::PaletteFinderWindow(ArchiveDocument& document, QWidget* parent)
    : FinderWindow(document, {"Palette", "Offset", "Why", "Texture"}, parent) {
  setObjectName("PaletteFinder");
  setWindowTitle("Find palettes");
  list_->setIconSize(QSize(48, 48));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(list_, &QTreeView::activated, this, [this](const QModelIndex& index) {  // double click or Enter
    // A row's offset means nothing in another archive, so activation does nothing once the ids
    // differ.
    if (!RowsBelongToOpenArchive()) return;
    if (const FoundRow* row = Found().Row(index.row()); row && row->palette) emit Apply(*row->palette);
  });
}

// A depth other than 4 is treated as 8 bits in the title and as 256 entries in the swatches.
void PaletteFinderWindow::Find(const TDIB& texture, std::int32_t viewBpp) {
  setWindowTitle(QString("Find palettes (%1 bits)").arg(viewBpp == 4 ? 4 : 8));
  // The search works on its own copy of the texture, because the caller's surface may change or go
  // away while it runs.
  TDIB shown;
  shown.CopySurface(texture);
  Start([archive = Document().Snapshot(), shown = std::move(shown), viewBpp](const ScanControl& control,
                                                                             bool& complete) {
    const std::span<const std::uint8_t> bytes = BytesOf(archive);
    const RankedPaletteScan scan = FindPalettesForPicture(bytes, shown, viewBpp, control);
    complete = scan.complete;
    std::vector<FoundRow> rows;
    const int entries = viewBpp == 4 ? 16 : 256;
    for (const RankedPalette& r : scan.palettes) {
      // Drawing swatches and thumbnails takes time after the scan too, so a stop is heeded between
      // rows. The rows built so far are kept, and the result is marked incomplete.
      if (control.stop.stop_requested()) {
        complete = false;
        break;
      }
      const PaletteCandidate& c = r.candidate;
      const Palette palette = CandidatePalette(bytes, c, viewBpp);
      FoundRow row;
      // Texts and images run parallel to the column headers, so columns with only a picture get an
      // empty text and columns with only text an empty image.
      row.texts = {QString(), Hex(c.offset), QString::fromStdString(DescribeCandidate(c, r.picture)), QString()};
      row.images = {PaletteSwatch(palette, entries, 48), QImage(), QImage(), TextureThumbnail(shown, palette, 48)};
      row.offset = c.offset;
      row.palette = c;
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

BookmarkFinderWindow::BookmarkFinderWindow(ArchiveDocument& document, QStringList headers,
                                           const QString& buttonPrefix, QWidget* parent)
    : FinderWindow(document, std::move(headers), parent) {
  auto* addSelected = new QPushButton("Add selected as bookmarks", this);
  addSelected->setObjectName(buttonPrefix + "AddSelected");
  auto* addAll = new QPushButton("Add all", this);
  addAll->setObjectName(buttonPrefix + "AddAll");
  // The rows are gathered at the click, so the signal carries the selection as it is then. The
  // list is empty if nothing is selected or the rows belong to another archive.
  connect(addSelected, &QPushButton::clicked, this, [this] { emit Add(Bookmarks(true)); });
  connect(addAll, &QPushButton::clicked, this, [this] { emit Add(Bookmarks(false)); });
  connect(list_, &QTreeView::activated, this, [this] { emit Add(Bookmarks(true)); });
  auto* row = new QHBoxLayout;
  row->addWidget(addSelected);
  row->addWidget(addAll);
  row->addStretch(1);
  // The base constructor has installed a QVBoxLayout, so the cast holds. Index 2 puts the buttons
  // after the caption (0) and the list (1), above the progress row.
  static_cast<QVBoxLayout*>(layout())->insertLayout(2, row);
}

// A row can carry no bookmark, one or several, so the result may be shorter or longer than the
// number of rows chosen.
std::vector<TBookmarkNode> BookmarkFinderWindow::Bookmarks(bool selectedOnly) const {
  std::vector<TBookmarkNode> bookmarks;
  for (const FoundRow* row : Chosen(selectedOnly))
    bookmarks.insert(bookmarks.end(), row->bookmarks.begin(), row->bookmarks.end());
  return bookmarks;
}

Tim2FinderWindow::Tim2FinderWindow(ArchiveDocument& document, QWidget* parent)
    : BookmarkFinderWindow(document, {"Name", "Pixels at", "Size", "Depth"}, "Tim2", parent) {
  setObjectName("Tim2Finder");
  setWindowTitle("Find TIM2 pictures");
}

// Each picture becomes one row with one bookmark. The swatch shows 16 entries for a 4 bpp picture
// and 256 otherwise; at 16 pixels wide that makes squares of 4 pixels or of 1.
void Tim2FinderWindow::Find() {
  Start([archive = Document().Snapshot()](const ScanControl& control, bool& complete) {
    const Tim2Scan scan = FindTim2Pictures(BytesOf(archive), control);
    complete = scan.complete;
    std::vector<FoundRow> rows;
    for (const FoundTim2& f : scan.pictures) {
      const TBookmarkNode& b = f.bookmark;
      FoundRow row;
      row.texts = {QString::fromStdString(b.Name), Hex(b.Offset), QString("%1 x %2").arg(b.Width).arg(b.Height),
                   QString("%1 bpp").arg(b.Bpp)};
      row.images = {PaletteSwatch(b.Palette, b.Bpp == 4 ? 16 : 256, 16)};
      row.offset = b.Offset;
      row.bookmarks = {b};
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

namespace {

// The size column: the texture's own size, and the size it is stored at
// when that is larger.
QString SizeText(const TxdTexture& t) {
  QString text = QString("%1 x %2").arg(t.width).arg(t.height);
  if (t.storedWidth > t.width || t.storedHeight > t.height)
    text += QString(" (stored %1 x %2)").arg(t.storedWidth).arg(t.storedHeight);
  return text;
}

// Direct colour at depth 32 reads "32-bit colour", while an indexed texture of depth 8 reads "8
// bpp".
QString DepthText(const TxdTexture& t) {
  return t.directColour ? QString("%1-bit colour").arg(t.depth) : QString("%1 bpp").arg(t.depth);
}

}  // namespace

DictionaryFinderWindow::DictionaryFinderWindow(ArchiveDocument& document, QWidget* parent)
    : BookmarkFinderWindow(document, {"Name", "Size", "Depth", "Levels", "Pixels at"}, "Dictionary", parent) {
  setObjectName("DictionaryFinder");
  setWindowTitle("Textures of dictionaries");
  list_->setIconSize(QSize(48, 48));
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  resize(640, 520);
}

// Lists each dictionary's textures, then the entries passed over in it, and last the dictionaries
// passed over as a whole. A stop among the textures returns at once, leaving out the rows that
// would follow.
void DictionaryFinderWindow::Find() {
  Start([archive = Document().Snapshot()](const ScanControl& control, bool& complete) {
    const std::span<const std::uint8_t> bytes = BytesOf(archive);
    const TxdScan scan = FindTextureDictionaries(bytes, control);
    complete = scan.complete;
    std::vector<FoundRow> rows;
    for (const TxdDictionary& dictionary : scan.dictionaries) {
      for (const TxdTexture& t : dictionary.textures) {
        if (control.stop.stop_requested()) {
          complete = false;
          return rows;
        }
        FoundRow row;
        row.texts = {QString::fromStdString(Cp1252ToUtf8(t.name)), SizeText(t), DepthText(t),
                     QString::number(t.levels.size()), Hex(t.levels.front().offset)};
        row.offset = t.levels.front().offset;
        // All bookmarks of the texture go on one row, so adding the row adds them together. The
        // thumbnail uses the first, and stays empty when there is none.
        row.bookmarks = TextureBookmarks(bytes, t);
        row.images = {row.bookmarks.empty() ? QImage() : ThumbnailOf(bytes, row.bookmarks.front())};
        rows.push_back(std::move(row));
      }
      // These rows have no bookmarks, so "Add all" takes nothing from them; they are there to show
      // the reason.
      for (const TxdSkip& skip : dictionary.skipped) {
        FoundRow row;
        row.texts = {QString::fromStdString(Cp1252ToUtf8(skip.name)), QString(),
                     "passed over: " + QString::fromStdString(skip.reason), QString(), Hex(skip.offset)};
        row.offset = skip.offset;
        rows.push_back(std::move(row));
      }
    }
    for (const TxdSkip& skip : scan.skipped) {
      FoundRow row;
      row.texts = {QString("Dictionary at %1").arg(Hex(skip.offset)), QString(),
                   "passed over: " + QString::fromStdString(skip.reason), QString(), Hex(skip.offset)};
      row.offset = skip.offset;
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

RawTextureFinderWindow::RawTextureFinderWindow(ArchiveDocument& document, QWidget* parent)
    : BookmarkFinderWindow(document, {"Texture", "Offset", "Size", "Palette at", "Score"}, "RawTexture", parent) {
  setObjectName("RawTextureFinder");
  setWindowTitle("Find textures");
  list_->setIconSize(QSize(48, 48));
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// Depth and layout are settled before the title is set and the search starts, so both use the same
// values. A view of 16 bits, for instance, is searched as 8.
void RawTextureFinderWindow::Find(std::int32_t viewBpp, TextureLayout layout) {
  const std::int32_t bpp = viewBpp == 4 ? 4 : 8;
  layout = EffectiveLayout(layout, bpp);
  const std::string_view name = LayoutName(layout);
  // A string_view need not end in a null, so its length is passed along.
  setWindowTitle(QString("Find textures (%1 bits, %2)").arg(bpp).arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
  Start([archive = Document().Snapshot(), bpp, layout](const ScanControl& control, bool& complete) {
    const std::span<const std::uint8_t> bytes = BytesOf(archive);
    const RawTextureScan scan = FindRawTextures(bytes, bpp, layout, control);
    complete = scan.complete;
    std::vector<FoundRow> rows;
    for (const FoundRawTexture& t : scan.textures) {
      // As each row decodes a texture for its thumbnail, a stop is checked before each one.
      if (control.stop.stop_requested()) {
        complete = false;
        break;
      }
      const TBookmarkNode& b = t.bookmark;
      FoundRow row;
      row.texts = {QString(), Hex(b.Offset), QString("%1 x %2").arg(b.Width).arg(b.Height),
                   t.paletteOffset ? Hex(*t.paletteOffset) : QString("none"), QString::number(t.perPixel, 'f', 2)};
      row.images = {ThumbnailOf(bytes, b)};
      row.offset = b.Offset;
      row.bookmarks = {b};
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

}  // namespace rastik
